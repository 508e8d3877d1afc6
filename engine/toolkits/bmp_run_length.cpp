#include "engine/toolkits/bmp_run_length.h"

#include <cstring>

#include "engine/core/error.h"
#include "engine/toolkits/bmp_image_file.h"

namespace ox {

namespace {

constexpr std::uint8_t kEscapeEndOfLine = 0;
constexpr std::uint8_t kEscapeEndOfBitmap = 1;
constexpr std::uint8_t kEscapeDelta = 2;

enum class RowEnd {
    kEndOfLine,
    kEndOfBitmap,
    kFailed
};

RowEnd Refuse()
{
    ErrorReport(kPluginIdBMPImageFiles, kErrorImageFormatNotSupported);
    return RowEnd::kFailed;
}

// Fills the row buffer from the runs up to the escape that ends the row.
RowEnd DecodeRow(Stream* stream, std::uint8_t* row, std::uint32_t rowSize)
{
    std::uint32_t x = 0;
    for (;;) {
        std::uint8_t pair[2];
        if (StreamRead(stream, pair, sizeof(pair)) != sizeof(pair)) {
            return RowEnd::kFailed;
        }
        const std::uint8_t count = pair[0];
        const std::uint8_t value = pair[1];
        if (count > 0) {
            if (count > rowSize - x) {
                return Refuse();
            }
            std::memset(row + x, value, count);
            x += count;
            continue;
        }
        switch (value) {
        case kEscapeEndOfLine:
            return RowEnd::kEndOfLine;
        case kEscapeEndOfBitmap:
            return RowEnd::kEndOfBitmap;
        case kEscapeDelta:
            return Refuse();
        default:
            break;
        }
        // An absolute run of value bytes, padded to a whole word.
        if (value > rowSize - x) {
            return Refuse();
        }
        const std::uint32_t length = value + (value & 1u);
        std::uint8_t run[256];
        if (StreamRead(stream, run, length) != length) {
            return RowEnd::kFailed;
        }
        std::memcpy(row + x, run, value);
        x += value;
    }
}

}  // namespace

bool BMPReadRunLength(Stream* stream, Image* image, std::int32_t bitsPerPixel, std::uint8_t* row, std::uint32_t rowSize)
{
    for (std::int32_t y = image->height - 1; y >= 0; --y) {
        const RowEnd end = DecodeRow(stream, row, rowSize);
        if (end == RowEnd::kFailed || !BMPRowToImage(image, y, row, bitsPerPixel)) {
            return false;
        }
        // The unfinished row stays where its runs put it: its pixels are that row's, and taking it as
        // the top row would draw a line of the picture out of place. The rows above keep what they hold.
        if (end == RowEnd::kEndOfBitmap) {
            return true;
        }
    }
    return true;
}

}  // namespace ox
