/*
 * Turns a BMP file into a new engine image in one forward pass over a stream: file header, info
 * header, palette, gap, pixel rows. Each step relies on the bytes the steps before it consumed, so
 * the order of the reads is fixed. The header is parsed and checked before an image is created,
 * and its fields then steer the palette size, the skip and the choice between plain and run-length
 * rows. A failure at any step destroys the image and ends as null, with the stream closed.
 */
#include <limits>

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/core/stream.h"
#include "engine/toolkits/bmp_image_file.h"
#include "engine/toolkits/bmp_run_length.h"

namespace ox {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
// Reading 4 bytes and then 14 takes the whole file header and the size word of the next header, 18
// bytes in all.
constexpr std::uint32_t kSignatureReadSize = 4;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
// The size word, 32-bit width and height, planes and bits a pixel.
constexpr std::uint32_t kSmallestLongHeaderSize = 16;
// The header after its size word, and later the palette, share this buffer.
constexpr std::uint32_t kHeaderBufferSize = 1024;
// The size word is consumed before the buffer is filled, so a header of 1028 bytes leaves exactly
// 1024 for it.
constexpr std::uint32_t kLargestHeaderSize = kHeaderBufferSize + 4;

constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionRunLength8 = 1;
constexpr std::uint32_t kCompressionRunLength4 = 2;

constexpr MemoryHint kHintRowBuffer = kMemoryHintTemporary;

// ParseHeader fills the fields from width to colourCount and CheckHeader sets runLength;
// pixelOffset counts from the start of the file, and headerSize includes its own size word.
struct BMPHeader {
    std::uint32_t pixelOffset;
    std::uint32_t headerSize;
    std::int32_t width;
    std::int32_t height;
    std::int32_t bitsPerPixel;
    std::uint32_t compression;
    std::uint32_t colourCount;
    bool runLength;
};

std::uint16_t Word(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t DoubleWord(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(Word(bytes)) | static_cast<std::uint32_t>(Word(bytes + 2)) << 16;
}

// Returns false so that a check can report and fail in one return statement.
bool Refuse(std::uint32_t code)
{
    ErrorReport(kPluginIdBMPImageFiles, code);
    return false;
}

// A short read counts as failure; this function reports no error of its own.
bool ReadExactly(Stream* stream, void* buffer, std::uint32_t length)
{
    return StreamRead(stream, buffer, length) == length;
}

bool HeaderSizeSupported(std::uint32_t size)
{
    return size == kCoreHeaderSize || (size >= kSmallestLongHeaderSize && size <= kLargestHeaderSize);
}

bool BitsSupported(std::int32_t bits)
{
    switch (bits) {
    case 1:
    case 4:
    case 8:
    case 15:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

// The fields after the size word; those a shorter header lacks read as 0 from the zeroed buffer.
void ParseHeader(const std::uint8_t* fields, BMPHeader* header)
{
    if (header->headerSize == kCoreHeaderSize) {
        // Sign extension makes a stored value above 32767 negative, which CheckHeader then
        // refuses.
        header->width = static_cast<std::int16_t>(Word(fields));
        header->height = static_cast<std::int16_t>(Word(fields + 2));
        header->bitsPerPixel = Word(fields + 6);
        header->compression = kCompressionNone;
    } else {
        header->width = static_cast<std::int32_t>(DoubleWord(fields));
        header->height = static_cast<std::int32_t>(DoubleWord(fields + 4));
        header->bitsPerPixel = Word(fields + 10);
        header->compression = DoubleWord(fields + 12);
    }
    // A long header too short for this field yields 0 here, which means the full palette.
    const std::uint32_t used = header->headerSize == kCoreHeaderSize ? 0 : DoubleWord(fields + 28);
    const std::uint32_t most = header->bitsPerPixel <= 8 ? 1u << header->bitsPerPixel : 0;
    // At 4 bits a count of 0 or 300 becomes 16, while 10 stays 10. The limit keeps the palette
    // within the shared buffer: at most 256 entries of 4 bytes, 1024 in all.
    header->colourCount = used > 0 && used <= most ? used : most;
}

// Refuses what the image could not hold or the rows could not be decoded from.
bool CheckHeader(BMPHeader* header)
{
    if (!BitsSupported(header->bitsPerPixel)) {
        return Refuse(kErrorImageDepthNotHandled);
    }
    if (header->width <= 0 || header->height == 0) {
        return Refuse(kErrorInvalidValue);
    }
    if (header->height < 0) {
        return Refuse(kErrorImageFormatNotSupported);
    }
    // With this bound the widest row, 16384 pixels of 32 bits, takes 65536 bytes.
    if (header->width > kBMPLargestSide || header->height > kBMPLargestSide) {
        return Refuse(kErrorInvalidValue);
    }
    // At 24 and 32 bits the compression field does not select a decoder: apart from the value
    // refused below, the rows are read as plain pixels.
    const bool uncompressed = header->compression == kCompressionNone || header->bitsPerPixel >= 24;
    header->runLength = !uncompressed && header->compression == kCompressionRunLength8;
    if (header->compression == kCompressionRunLength4 || (!uncompressed && !header->runLength)) {
        return Refuse(kErrorImageFormatNotSupported);
    }
    const bool palette = header->bitsPerPixel <= 8;
    // Images with a palette are taken only with a header of 12 or 40 bytes; longer headers pass
    // only for direct colour.
    if (palette && header->headerSize != kCoreHeaderSize && header->headerSize != kInfoHeaderSize) {
        return Refuse(kErrorImageFormatNotSupported);
    }
    return true;
}

bool ReadHeader(Stream* stream, BMPHeader* header, std::uint8_t* buffer)
{
    std::uint8_t lead[kSignatureReadSize];
    if (!ReadExactly(stream, lead, sizeof(lead))) {
        return false;
    }
    if (lead[0] != 'B' || lead[1] != 'M') {
        return Refuse(kErrorImageFormatNotSupported);
    }
    std::uint8_t rest[kFileHeaderSize];
    if (!ReadExactly(stream, rest, sizeof(rest))) {
        return false;
    }
    // The array starts at file offset 4, so index 6 is offset 10 (the pixel offset) and index 10
    // is offset 14 (the header size).
    header->pixelOffset = DoubleWord(rest + 6);
    header->headerSize = DoubleWord(rest + 10);
    if (!HeaderSizeSupported(header->headerSize)) {
        return Refuse(kErrorImageFormatNotSupported);
    }
    // HeaderSizeSupported must come first: it keeps this length from wrapping below zero and from
    // exceeding the buffer.
    if (!ReadExactly(stream, buffer, header->headerSize - 4)) {
        return false;
    }
    ParseHeader(buffer, header);
    return CheckHeader(header);
}

std::int32_t ImageDepthFor(std::int32_t bitsPerPixel)
{
    return bitsPerPixel <= 4 ? 4 : bitsPerPixel == 8 ? 8 : 32;
}

// The 12-byte header goes with three-byte entries, the longer ones with four-byte entries.
std::uint32_t PaletteEntrySize(const BMPHeader& header)
{
    return header.headerSize == kCoreHeaderSize ? 3 : 4;
}

// Entries past the file's colour count are opaque black, so that no stray index shows old memory.
bool ReadPalette(Stream* stream, Image* image, const BMPHeader& header, std::uint8_t* buffer)
{
    // Nothing is read for an image without a palette; SkipToPixels tests the same pointer, so the
    // two agree on how far the stream has moved.
    if (image->palette == nullptr) {
        return true;
    }
    const std::uint32_t entrySize = PaletteEntrySize(header);
    if (!ReadExactly(stream, buffer, header.colourCount * entrySize)) {
        return false;
    }
    const auto entries = static_cast<std::uint32_t>(ImagePaletteEntries(image->depth));
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint8_t* entry = buffer + i * entrySize;
        // The file stores blue, green, red; a fourth byte, where there is one, is ignored and the
        // colour made opaque. A 1-bit file with two colours fills entries 0 and 1 and blackens the
        // rest.
        image->palette[i] =
            i < header.colourCount ? ColorRGBA{entry[2], entry[1], entry[0], 255} : ColorRGBA{0, 0, 0, 255};
    }
    return true;
}

bool SkipToPixels(Stream* stream, const Image* image, const BMPHeader& header)
{
    const std::uint32_t paletteBytes = image->palette != nullptr ? header.colourCount * PaletteEntrySize(header) : 0;
    // An 8-bit file with a 40-byte header and 256 colours has consumed 14 + 40 + 1024 = 1078
    // bytes; with a pixel offset of 1078 nothing is skipped.
    const std::uint32_t consumed = kFileHeaderSize + header.headerSize + paletteBytes;
    // The stream only moves forward here, and the unsigned subtraction below would wrap for a
    // smaller offset.
    if (header.pixelOffset < consumed) {
        return Refuse(kErrorImageFormatNotSupported);
    }
    return StreamSkip(stream, header.pixelOffset - consumed) != nullptr;
}

// File row i becomes image row height - 1 - i.
bool ReadRows(Stream* stream, Image* image, std::int32_t bitsPerPixel, std::uint8_t* row, std::uint32_t rowSize)
{
    for (std::int32_t y = image->height - 1; y >= 0; --y) {
        if (!ReadExactly(stream, row, rowSize) || !BMPRowToImage(image, y, row, bitsPerPixel)) {
            return false;
        }
    }
    return true;
}

// Rows the runs never reach read as a row of zero bytes does (opaque black, or index 0) rather than
// show old memory; the row buffer is still all zeros.
bool BlankRows(Image* image, std::int32_t bitsPerPixel, const std::uint8_t* zeros)
{
    for (std::int32_t y = 0; y < image->height; ++y) {
        if (!BMPRowToImage(image, y, zeros, bitsPerPixel)) {
            return false;
        }
    }
    return true;
}

bool ReadPixels(Stream* stream, Image* image, const BMPHeader& header)
{
    const std::uint64_t rowSize = BMPRowSize(image->width, header.bitsPerPixel);
    // The row readers take 32-bit lengths, so the casts below depend on this check.
    if (rowSize > std::numeric_limits<std::uint32_t>::max()) {
        return Refuse(kErrorInvalidValue);
    }
    // The zeroed memory matters for run-length data: BlankRows converts it as a blank row, and
    // bytes that the first runs do not reach stay 0.
    auto* row = static_cast<std::uint8_t*>(MemoryCalloc(1, static_cast<std::size_t>(rowSize), kHintRowBuffer));
    if (row == nullptr) {
        return Refuse(kErrorOutOfMemory);
    }
    bool read = false;
    if (header.runLength) {
        // Blanking comes first because the decoder overwrites the row buffer and may stop before
        // the top row.
        read = BlankRows(image, header.bitsPerPixel, row) &&
               BMPReadRunLength(stream, image, header.bitsPerPixel, row, static_cast<std::uint32_t>(rowSize));
    } else {
        read = ReadRows(stream, image, header.bitsPerPixel, row, static_cast<std::uint32_t>(rowSize));
    }
    MemoryFree(row);
    return read;
}

Image* ReadImage(Stream* stream)
{
    std::uint8_t buffer[kHeaderBufferSize] = {};
    BMPHeader header{};
    if (!ReadHeader(stream, &header, buffer)) {
        return nullptr;
    }
    Image* image = ImageCreate(header.width, header.height, ImageDepthFor(header.bitsPerPixel));
    if (image == nullptr) {
        return nullptr;
    }
    // The calls follow the layout of the file, and the first failure stops the chain before later
    // steps read from a misplaced stream.
    if (ImageAllocatePixels(image) == nullptr || !ReadPalette(stream, image, header, buffer) ||
        !SkipToPixels(stream, image, header) || !ReadPixels(stream, image, header)) {
        ImageDestroy(image);
        return nullptr;
    }
    return image;
}

}  // namespace

Image* ImageReadBMP(const char* path)
{
    if (path == nullptr) {
        Refuse(kErrorInvalidArgument);
        return nullptr;
    }
    Stream* stream = StreamOpen(kStreamTypeFileName, kStreamAccessRead, path);
    if (stream == nullptr) {
        return nullptr;
    }
    Image* image = ReadImage(stream);
    // The stream is closed whether or not an image came back; the caller owns the image.
    StreamClose(stream, nullptr);
    return image;
}

}  // namespace ox
