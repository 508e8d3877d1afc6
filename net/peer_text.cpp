#include "net/peer_text.h"

namespace gd {

std::string CleanPeerText(const char* bytes, std::size_t length, std::size_t maxCharacters)
{
    std::string text;
    for (std::size_t k = 0; k < length && k < maxCharacters && bytes[k] != '\0'; ++k) {
        const auto character = static_cast<unsigned char>(bytes[k]);
        text += character < 0x20 || character == 0x7F ? '?' : static_cast<char>(character);
    }
    return text;
}

}  // namespace gd
