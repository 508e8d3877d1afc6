/*
 * Decodes one UTF-8 sequence: the high bits of the first byte fix its length, and every further
 * byte adds six bits.
 */
#include "engine/toolkit2d/utf8_decode.h"

namespace ox {

std::size_t Utf8Decode(const char* text, std::size_t available, std::uint32_t* code)
{
    if (available == 0) {
        return 0;
    }
    const auto first = static_cast<std::uint8_t>(text[0]);
    std::size_t length = 0;
    std::uint32_t value = 0;
    if (first < 0x80) {
        *code = first;
        return 1;
    }
    if ((first & 0xE0) == 0xC0) {
        length = 2;
        value = first & 0x1F;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        value = first & 0x0F;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        value = first & 0x07;
    } else if ((first & 0xFC) == 0xF8) {
        length = 5;
        value = first & 0x03;
    } else if ((first & 0xFE) == 0xFC) {
        length = 6;
        value = first & 0x01;
    } else {
        return 0;
    }
    // Checked before the loop, which reads past the first byte, so a sequence cut off by the end
    // of the text is never overrun.
    if (length > available) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        // The bytes 0xC3 0xA9 give 0x03, then 0x03 << 6 | 0x29 = 0xE9.
        value = value << 6 | (next & 0x3F);
    }
    *code = value;
    return length;
}

}  // namespace ox
