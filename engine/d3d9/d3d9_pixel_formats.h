#pragma once
// The two format tables (device format codes to engine format words and back) and the one-pixel
// readers and writers keyed by device format, with the colour and pixel-value standard functions.

#include <cstdint>

#include "engine/core/image.h"
#include "platform/d3d9/d3d9.h"

namespace ox {

// A row of the table indexed by device format code (codes 0 to 127; zero for codes not listed).
struct D3D9FormatInfo {
    std::uint8_t alpha;
    std::uint8_t bits;
    std::uint16_t engineWord;
};
constexpr std::uint32_t kD3D9FormatTableSize = 128;
extern D3D9FormatInfo D3D9FormatTable[kD3D9FormatTableSize];
// Clears the table and fills the rows of the formats the driver knows.
void D3D9FillFormatTable();
// The row of a format, or null for a code outside the table (block-compressed formats).
const D3D9FormatInfo* D3D9GetFormatInfo(D3DFORMAT format);

// A row of the constant table indexed by the engine word's pixel nibble.
struct D3D9RasterFormatEntry {
    D3DFORMAT format;
    std::uint8_t bits;
    std::uint8_t alpha;
};
constexpr std::uint32_t kD3D9PixelNibbleCount = 16;
extern const D3D9RasterFormatEntry D3D9RasterFormatTable[kD3D9PixelNibbleCount];
// The row of the pixel nibble (bits 8-11) of a format word.
const D3D9RasterFormatEntry& D3D9RasterFormatOf(std::int32_t formatWord);

// Engine format words.
constexpr std::int32_t kD3D9PixelNibbleMask = 0x0F00;
constexpr std::int32_t kD3D9Format1555 = 0x0100;
constexpr std::int32_t kD3D9Format565 = 0x0200;
constexpr std::int32_t kD3D9Format4444 = 0x0300;
constexpr std::int32_t kD3D9FormatLum8 = 0x0400;
constexpr std::int32_t kD3D9Format8888 = 0x0500;
constexpr std::int32_t kD3D9Format888 = 0x0600;
constexpr std::int32_t kD3D9FormatDepth16 = 0x0700;
constexpr std::int32_t kD3D9FormatDepth24 = 0x0800;
constexpr std::int32_t kD3D9FormatDepth32 = 0x0900;
constexpr std::int32_t kD3D9Format555 = 0x0A00;
constexpr std::int32_t kD3D9FormatAutoMipmap = 0x1000;
constexpr std::int32_t kD3D9FormatPalette8 = 0x2000;
constexpr std::int32_t kD3D9FormatPalette4 = 0x4000;
constexpr std::int32_t kD3D9FormatMipmap = 0x8000;
constexpr std::int32_t kD3D9FormatBothMipmaps = kD3D9FormatMipmap | kD3D9FormatAutoMipmap;

// Four-bit palettes have no device format: a word that asks for one gets the 8-bit palette, which
// holds the 16 entries and their indices as they are.
std::int32_t D3D9WidenPalette4(std::int32_t formatWord);

// Depth formats are the codes from D16_LOCKABLE to D16.
bool D3D9IsDepthFormat(D3DFORMAT format);

using D3D9PixelReader = ColorRGBA (*)(std::uint32_t pixel);
using D3D9PixelWriter = std::uint32_t (*)(ColorRGBA colour);
// Null for a format without a reader or writer.
D3D9PixelReader D3D9GetPixelReader(D3DFORMAT format);
D3D9PixelWriter D3D9GetPixelWriter(D3DFORMAT format);

// 30 r + 59 g + 11 b over 100, the luminance the 8-bit writers store.
std::uint32_t D3D9Luminance(ColorRGBA colour);

// Standard function 2: the pixel value of the colour in the word's pixel format (0 means 8888).
int D3D9RGBAToPixel(void* out, void* in, std::int32_t formatWord);
// Standard function 3: the colour of a pixel value; with the 8-bit palette bit the value is a
// palette entry's four bytes.
int D3D9PixelToRGBA(void* out, void* in, std::int32_t formatWord);

}  // namespace ox
