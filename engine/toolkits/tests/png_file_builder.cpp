/*
 * Encodes PNG files in memory with libpng and patches their headers for tests. BuildPNG sets up
 * the write struct, Encode makes the calls that describe and write the picture, and Collect
 * appends the output to the vector that BuildPNG returns. SetPNGWidth works on finished bytes, so
 * it can give a file a width that the rows do not match.
 */
#include "engine/toolkits/tests/png_file_builder.h"

#include <zlib.h>

#include <csetjmp>

namespace ox::testing {

namespace {

void Collect(png_structp png, png_bytep data, png_size_t length)
{
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

// Without a flush function libpng would use its default one, which treats the I/O pointer as a
// FILE, and here that pointer is a vector.
void NoFlush(png_structp) {}

void Put32BigEndian(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

bool Encode(png_structp png, png_infop info, const PNGFile& file, std::vector<png_bytep>& rows)
{
    // A libpng error jumps back here. The vectors live in BuildPNG, so the jump skips no
    // destructor.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_IHDR(png, info, file.width, file.height, file.bitDepth, file.colourType,
                 file.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!file.palette.empty()) {
        png_set_PLTE(png, info, file.palette.data(), static_cast<int>(file.palette.size()));
    }
    if (!file.alphas.empty()) {
        png_set_tRNS(png, info, file.alphas.data(), static_cast<int>(file.alphas.size()), nullptr);
    }
    png_write_info(png, info);
    if (file.interlaced) {
        png_set_interlace_handling(png);
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::vector<std::uint8_t> BuildPNG(const PNGFile& file)
{
    std::vector<std::uint8_t> bytes;
    // libpng takes pointers to writable rows, and the description is const.
    std::vector<std::vector<std::uint8_t>> copies = file.rows;
    std::vector<png_bytep> rows;
    for (auto& row : copies) {
        rows.push_back(row.data());
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, &Collect, &NoFlush);
    if (!Encode(png, info, file, rows)) {
        bytes.clear();
    }
    png_destroy_write_struct(&png, &info);
    return bytes;
}

void SetPNGWidth(std::vector<std::uint8_t>& bytes, std::uint32_t width)
{
    // Signature (8), chunk length (4), "IHDR" (4), then width at 16; the checksum covers type and data.
    Put32BigEndian(bytes, 16, width);
    // The 17 bytes are the 4 of the type and the 13 of the header data, offsets 12 to 28, so the
    // width must be in place first.
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, bytes.data() + 12, 17));
    Put32BigEndian(bytes, 29, crc);
}

}  // namespace ox::testing
