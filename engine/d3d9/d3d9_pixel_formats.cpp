/*
 * Translates between Direct3D 9 format codes and engine format words, and converts single pixels
 * to and from 8-bit RGBA. One table is indexed by device code and stays zero until
 * D3D9FillFormatTable has run; the other is constant and indexed by the word's pixel nibble.
 * Converters are small functions found by device format through two lookup lists. The two standard
 * functions turn the nibble into a device format, fetch its converter and apply it, or report an
 * error and return 0.
 */
#include "engine/d3d9/d3d9_pixel_formats.h"

#include <cstring>

#include "engine/core/error.h"

namespace ox {

D3D9FormatInfo D3D9FormatTable[kD3D9FormatTableSize];

// The position is the nibble itself: word 0x0500 selects row 5, A8R8G8B8 with 32 bits and alpha.
// Rows 0 and 11 to 15 have no device format, so reordering or removing a row would shift the
// meaning of the words.
const D3D9RasterFormatEntry D3D9RasterFormatTable[kD3D9PixelNibbleCount] = {
    {D3DFMT_UNKNOWN, 0, 0}, {D3DFMT_A1R5G5B5, 16, 1}, {D3DFMT_R5G6B5, 16, 0},   {D3DFMT_A4R4G4B4, 16, 1},
    {D3DFMT_L8, 8, 0},      {D3DFMT_A8R8G8B8, 32, 1}, {D3DFMT_X8R8G8B8, 32, 0}, {D3DFMT_D16, 16, 0},
    {D3DFMT_D24X8, 32, 0},  {D3DFMT_D32, 32, 0},      {D3DFMT_X1R5G5B5, 16, 0}, {D3DFMT_UNKNOWN, 0, 0},
    {D3DFMT_UNKNOWN, 0, 0}, {D3DFMT_UNKNOWN, 0, 0},   {D3DFMT_UNKNOWN, 0, 0},   {D3DFMT_UNKNOWN, 0, 0},
};

namespace {

struct FormatRow {
    D3DFORMAT format;
    D3D9FormatInfo info;
};

// Each row is a device code, then alpha flag, bits per pixel and engine word. A zero word marks a
// format listed for its size and alpha alone. Several codes may share a word, so going back
// through the raster table can give another format: code 73 has 0x0700, which leads to D16, code
// 80.
constexpr FormatRow kFormatRows[] = {
    {20, {0, 24, 0x0000}},   {21, {1, 32, 0x0500}},  {22, {0, 32, 0x0600}},  {23, {0, 16, 0x0200}},
    {24, {0, 16, 0x0A00}},   {25, {1, 16, 0x0100}},  {26, {1, 16, 0x0300}},  {27, {0, 8, 0x0000}},
    {28, {1, 8, 0x0000}},    {29, {1, 16, 0x0000}},  {30, {0, 16, 0x0000}},  {31, {1, 32, 0x0000}},
    {32, {1, 32, 0x0000}},   {33, {0, 32, 0x0000}},  {34, {0, 32, 0x0000}},  {35, {1, 32, 0x0000}},
    {36, {1, 64, 0x0000}},   {40, {1, 16, 0x0000}},  {41, {0, 8, 0x2000}},   {50, {0, 8, 0x0400}},
    {51, {1, 16, 0x0000}},   {52, {1, 8, 0x0000}},   {60, {0, 16, 0x0000}},  {61, {0, 16, 0x0000}},
    {62, {0, 32, 0x0000}},   {63, {0, 32, 0x0000}},  {64, {0, 32, 0x0000}},  {67, {1, 32, 0x0000}},
    {70, {0, 16, 0x0700}},   {71, {0, 32, 0x0900}},  {73, {0, 16, 0x0700}},  {75, {0, 32, 0x0900}},
    {77, {0, 32, 0x0900}},   {79, {0, 32, 0x0900}},  {80, {0, 16, 0x0700}},  {81, {0, 16, 0x0000}},
    {82, {0, 32, 0x0900}},   {83, {0, 32, 0x0900}},  {110, {0, 64, 0x0000}}, {111, {0, 16, 0x0000}},
    {112, {0, 32, 0x0000}},  {113, {1, 64, 0x0000}}, {114, {0, 32, 0x0000}}, {115, {0, 64, 0x0000}},
    {116, {1, 128, 0x0000}}, {117, {0, 16, 0x0000}},
};

// Keeps the low eight bits. The readers rely on this to drop neighbouring channels, as in p << 3,
// where the green bits move past bit 7.
std::uint8_t Byte(std::uint32_t value)
{
    return static_cast<std::uint8_t>(value);
}

ColorRGBA Grey(std::uint8_t level, std::uint8_t alpha)
{
    return ColorRGBA{level, level, level, alpha};
}

// Narrow channels move to the top of their byte and the low bits stay zero, so a full 5-bit
// channel reads as 0xF8, not 0xFF. Pixel 0x7FFF gives 248, 248, 248.
ColorRGBA ReadX1R5G5B5(std::uint32_t p)
{
    return {Byte((p >> 7) & 0xF8), Byte((p >> 2) & 0xF8), Byte(p << 3), 0xFF};
}
ColorRGBA ReadA1R5G5B5(std::uint32_t p)
{
    return {Byte((p >> 7) & 0xF8), Byte((p >> 2) & 0xF8), Byte(p << 3), Byte((p & 0x8000) != 0 ? 0xFF : 0)};
}
ColorRGBA ReadR5G6B5(std::uint32_t p)
{
    return {Byte((p >> 8) & 0xF8), Byte((p >> 3) & 0xFC), Byte(p << 3), 0xFF};
}
// Full alpha is widened to 0xFF so that opaque pixels stay opaque, while lower values keep a zero
// low nibble: alpha 0xE reads as 0xE0. Colour channels get no such treatment, so 0xF reads as
// 0xF0.
ColorRGBA ReadA4R4G4B4(std::uint32_t p)
{
    return {Byte((p >> 4) & 0xF0), Byte(p & 0xF0), Byte(p << 4), Byte((p & 0xF000) == 0xF000 ? 0xFF : (p >> 8) & 0xF0)};
}
ColorRGBA ReadX4R4G4B4(std::uint32_t p)
{
    return {Byte((p >> 4) & 0xF0), Byte(p & 0xF0), Byte(p << 4), 0xFF};
}
ColorRGBA ReadR3G3B2(std::uint32_t p)
{
    return {Byte(p & 0xE0), Byte((p & 0x1C) << 3), Byte(p << 6), 0xFF};
}
ColorRGBA ReadA8R3G3B2(std::uint32_t p)
{
    return {Byte(p & 0xE0), Byte((p & 0x1C) << 3), Byte(p << 6), Byte(p >> 8)};
}
ColorRGBA ReadA8R8G8B8(std::uint32_t p)
{
    return {Byte(p >> 16), Byte(p >> 8), Byte(p), Byte(p >> 24)};
}
ColorRGBA ReadX8R8G8B8(std::uint32_t p)
{
    return {Byte(p >> 16), Byte(p >> 8), Byte(p), 0xFF};
}
ColorRGBA ReadA8B8G8R8(std::uint32_t p)
{
    return {Byte(p), Byte(p >> 8), Byte(p >> 16), Byte(p >> 24)};
}
ColorRGBA ReadX8B8G8R8(std::uint32_t p)
{
    return {Byte(p), Byte(p >> 8), Byte(p >> 16), 0xFF};
}
// The two bytes are carried raw into red and green, without sign conversion, so WriteV8U8 restores
// them exactly.
ColorRGBA ReadV8U8(std::uint32_t p)
{
    return {Byte(p), Byte(p >> 8), 0, 0xFF};
}
ColorRGBA ReadL6V5U5(std::uint32_t p)
{
    return {Byte(p << 3), Byte((p >> 2) & 0xF8), Byte((p >> 8) & 0xFC), 0xFF};
}
ColorRGBA ReadL8(std::uint32_t p)
{
    return Grey(Byte(p), 0xFF);
}
ColorRGBA ReadA8(std::uint32_t p)
{
    return {0xFF, 0xFF, 0xFF, Byte(p)};
}
// The comparison with 0xEF tests for an alpha nibble of 0xF, which becomes 0xFF as in
// ReadA4R4G4B4.
ColorRGBA ReadA4L4(std::uint32_t p)
{
    return Grey(Byte(p << 4), Byte(Byte(p) > 0xEF ? 0xFF : p & 0xF0));
}
ColorRGBA ReadA8L8(std::uint32_t p)
{
    return Grey(Byte(p), Byte(p >> 8));
}
ColorRGBA ReadL16(std::uint32_t p)
{
    return Grey(Byte(p >> 8), 0xFF);
}

// Widens before shifting: a bare byte would promote to signed int, and a shift by 24 could then
// reach the sign bit.
std::uint32_t Wide(std::uint8_t value)
{
    return value;
}

std::uint32_t WriteA8R8G8B8(ColorRGBA c)
{
    return Wide(c.alpha) << 24 | Wide(c.red) << 16 | Wide(c.green) << 8 | c.blue;
}
std::uint32_t WriteX8R8G8B8(ColorRGBA c)
{
    return 0xFF000000u | Wide(c.red) << 16 | Wide(c.green) << 8 | c.blue;
}
// Low bits are cut off, not rounded. Red 255, green 128, blue 0 give 0xF800 | 0x0400 = 0xFC00.
std::uint32_t WriteR5G6B5(ColorRGBA c)
{
    return (Wide(c.red) & 0xF8) << 8 | (Wide(c.green) & 0xFC) << 3 | Wide(c.blue) >> 3;
}
std::uint32_t WriteX1R5G5B5(ColorRGBA c)
{
    return (Wide(c.red) & 0xF8) << 7 | (Wide(c.green) & 0xF8) << 2 | Wide(c.blue) >> 3;
}
// One alpha bit remains, the top one: alpha 128 sets bit 15 and 127 leaves it clear.
std::uint32_t WriteA1R5G5B5(ColorRGBA c)
{
    return (Wide(c.alpha) & 0x80) << 8 | WriteX1R5G5B5(c);
}
std::uint32_t WriteA4R4G4B4(ColorRGBA c)
{
    return (Wide(c.alpha) & 0xF0) << 8 | (Wide(c.red) & 0xF0) << 4 | (Wide(c.green) & 0xF0) | Wide(c.blue) >> 4;
}
// The unused nibble is written as ones, whereas WriteX1R5G5B5 leaves its unused bit zero.
std::uint32_t WriteX4R4G4B4(ColorRGBA c)
{
    return 0xF000u | (Wide(c.red) & 0xF0) << 4 | (Wide(c.green) & 0xF0) | Wide(c.blue) >> 4;
}
std::uint32_t WriteA8R3G3B2(ColorRGBA c)
{
    return Wide(c.alpha) << 8 | (Wide(c.red) & 0xE0) | (Wide(c.green) & 0xE0) >> 3 | Wide(c.blue) >> 6;
}
std::uint32_t WriteA8B8G8R8(ColorRGBA c)
{
    return Wide(c.alpha) << 24 | Wide(c.blue) << 16 | Wide(c.green) << 8 | c.red;
}
std::uint32_t WriteX8B8G8R8(ColorRGBA c)
{
    return 0xFF000000u | Wide(c.blue) << 16 | Wide(c.green) << 8 | c.red;
}
std::uint32_t WriteV8U8(ColorRGBA c)
{
    return Wide(c.green) << 8 | c.red;
}
std::uint32_t WriteL6V5U5(ColorRGBA c)
{
    return (Wide(c.blue) & 0xFC) << 8 | (Wide(c.green) & 0xF8) << 2 | Wide(c.red) >> 3;
}
// The format has no room for alpha, so the level is scaled by it: white at alpha 128 stores 128.
// WriteA8L8 keeps alpha in its own byte and leaves the level unscaled.
std::uint32_t WriteL8(ColorRGBA c)
{
    return D3D9Luminance(c) * c.alpha / 255;
}
std::uint32_t WriteA8L8(ColorRGBA c)
{
    return D3D9Luminance(c) | Wide(c.alpha) << 8;
}
// The division comes first and yields a level from 0 to 255, which is then multiplied by 255;
// opaque white gives 65025. The largest product before it, 25500 * 255, fits in 32 bits.
std::uint32_t WriteL16(ColorRGBA c)
{
    return (30 * Wide(c.red) + 59 * Wide(c.green) + 11 * Wide(c.blue)) * c.alpha / 25500 * 255;
}

struct ReaderRow {
    D3DFORMAT format;
    D3D9PixelReader reader;
};

// Formats with the same bit layout share a reader, such as Q8W8V8U8 and A8B8G8R8.
constexpr ReaderRow kReaders[] = {
    {D3DFMT_X1R5G5B5, &ReadX1R5G5B5},
    {D3DFMT_A1R5G5B5, &ReadA1R5G5B5},
    {D3DFMT_R5G6B5, &ReadR5G6B5},
    {D3DFMT_A4R4G4B4, &ReadA4R4G4B4},
    {D3DFMT_X4R4G4B4, &ReadX4R4G4B4},
    {D3DFMT_R3G3B2, &ReadR3G3B2},
    {D3DFMT_A8R3G3B2, &ReadA8R3G3B2},
    {D3DFMT_A8R8G8B8, &ReadA8R8G8B8},
    {D3DFMT_X8R8G8B8, &ReadX8R8G8B8},
    {D3DFMT_A8B8G8R8, &ReadA8B8G8R8},
    {D3DFMT_Q8W8V8U8, &ReadA8B8G8R8},
    {D3DFMT_X8B8G8R8, &ReadX8B8G8R8},
    {D3DFMT_X8L8V8U8, &ReadX8B8G8R8},
    {D3DFMT_V8U8, &ReadV8U8},
    {D3DFMT_CxV8U8, &ReadV8U8},
    {D3DFMT_L6V5U5, &ReadL6V5U5},
    {D3DFMT_L8, &ReadL8},
    {D3DFMT_A8, &ReadA8},
    {D3DFMT_A4L4, &ReadA4L4},
    {D3DFMT_A8L8, &ReadA8L8},
    {D3DFMT_L16, &ReadL16},
};

struct WriterRow {
    D3DFORMAT format;
    D3D9PixelWriter writer;
};

// R3G3B2, A8 and A4L4 can be read but have no row here, so a writer lookup for them returns null.
constexpr WriterRow kWriters[] = {
    {D3DFMT_A8R8G8B8, &WriteA8R8G8B8}, {D3DFMT_X8R8G8B8, &WriteX8R8G8B8},
    {D3DFMT_R5G6B5, &WriteR5G6B5},     {D3DFMT_X1R5G5B5, &WriteX1R5G5B5},
    {D3DFMT_A1R5G5B5, &WriteA1R5G5B5}, {D3DFMT_A4R4G4B4, &WriteA4R4G4B4},
    {D3DFMT_X4R4G4B4, &WriteX4R4G4B4}, {D3DFMT_A8R3G3B2, &WriteA8R3G3B2},
    {D3DFMT_A8B8G8R8, &WriteA8B8G8R8}, {D3DFMT_Q8W8V8U8, &WriteA8B8G8R8},
    {D3DFMT_X8B8G8R8, &WriteX8B8G8R8}, {D3DFMT_X8L8V8U8, &WriteX8B8G8R8},
    {D3DFMT_V8U8, &WriteV8U8},         {D3DFMT_CxV8U8, &WriteV8U8},
    {D3DFMT_L6V5U5, &WriteL6V5U5},     {D3DFMT_L8, &WriteL8},
    {D3DFMT_A8L8, &WriteA8L8},         {D3DFMT_L16, &WriteL16},
};

// The device format whose converters a pixel nibble of the colour functions uses.
D3DFORMAT NibbleFormat(std::int32_t formatWord)
{
    // Each format returned here needs a row in both kReaders and kWriters, because the standard
    // functions call the converter without a null check. Depth nibbles fall to the default and are
    // refused.
    switch (formatWord & kD3D9PixelNibbleMask) {
    case kD3D9Format1555:
        return D3DFMT_A1R5G5B5;
    case kD3D9Format565:
        return D3DFMT_R5G6B5;
    case kD3D9Format4444:
        return D3DFMT_A4R4G4B4;
    case kD3D9FormatLum8:
        return D3DFMT_L8;
    case kD3D9Format8888:
        return D3DFMT_A8R8G8B8;
    case kD3D9Format888:
        return D3DFMT_X8R8G8B8;
    case kD3D9Format555:
        return D3DFMT_X1R5G5B5;
    default:
        return D3DFMT_UNKNOWN;
    }
}

// The array is taken by reference so that its length is deduced and new rows need no count
// changed.
template <typename Row, std::size_t Count> const Row* FindRow(const Row (&rows)[Count], D3DFORMAT format)
{
    for (const Row& row : rows) {
        if (row.format == format) {
            return &row;
        }
    }
    return nullptr;
}

int RefuseNibble()
{
    ErrorReport(kPluginIdCore, kErrorImageFormatNotSupportedByDriver);
    return 0;
}

}  // namespace

void D3D9FillFormatTable()
{
    // Clearing first gives unlisted codes a zero row, so a repeated call leaves the same contents.
    std::memset(D3D9FormatTable, 0, sizeof(D3D9FormatTable));
    for (const FormatRow& row : kFormatRows) {
        D3D9FormatTable[row.format] = row.info;
    }
}

const D3D9FormatInfo* D3D9GetFormatInfo(D3DFORMAT format)
{
    // An unlisted code below 128 returns a zero row, not null, so callers must check the bits as
    // well as the pointer.
    return format < kD3D9FormatTableSize ? &D3D9FormatTable[format] : nullptr;
}

const D3D9RasterFormatEntry& D3D9RasterFormatOf(std::int32_t formatWord)
{
    // The mask limits the index to 0 to 15, so palette and mipmap bits cannot push it out of the
    // table: 0x8500 selects row 5.
    return D3D9RasterFormatTable[(formatWord & kD3D9PixelNibbleMask) >> 8];
}

std::int32_t D3D9WidenPalette4(std::int32_t formatWord)
{
    // Other bits are kept: 0x4500 becomes 0x2500.
    return (formatWord & kD3D9FormatPalette4) != 0 ? (formatWord & ~kD3D9FormatPalette4) | kD3D9FormatPalette8
                                                   : formatWord;
}

bool D3D9IsDepthFormat(D3DFORMAT format)
{
    // Relies on the numeric order of the codes, 70 to 80; L16, code 81, falls just outside.
    return format >= D3DFMT_D16_LOCKABLE && format <= D3DFMT_D16;
}

D3D9PixelReader D3D9GetPixelReader(D3DFORMAT format)
{
    const ReaderRow* row = FindRow(kReaders, format);
    return row != nullptr ? row->reader : nullptr;
}

D3D9PixelWriter D3D9GetPixelWriter(D3DFORMAT format)
{
    const WriterRow* row = FindRow(kWriters, format);
    return row != nullptr ? row->writer : nullptr;
}

std::uint32_t D3D9Luminance(ColorRGBA colour)
{
    // The weights add up to 100, so the result stays within 0 to 255. The division truncates: pure
    // green gives 15045 / 100 = 150.
    return (30 * Wide(colour.red) + 59 * Wide(colour.green) + 11 * Wide(colour.blue)) / 100;
}

int D3D9RGBAToPixel(void* out, void* in, std::int32_t formatWord)
{
    // Only the nibble is tested, so a palette word such as 0x2000 also becomes 8888.
    // D3D9PixelToRGBA has no such default and refuses a zero nibble unless the 8-bit palette bit
    // is set.
    if ((formatWord & kD3D9PixelNibbleMask) == 0) {
        formatWord |= kD3D9Format8888;
    }
    const D3DFORMAT format = NibbleFormat(formatWord);
    if (format == D3DFMT_UNKNOWN) {
        return RefuseNibble();
    }
    *static_cast<std::uint32_t*>(out) = D3D9GetPixelWriter(format)(*static_cast<const ColorRGBA*>(in));
    return 1;
}

int D3D9PixelToRGBA(void* out, void* in, std::int32_t formatWord)
{
    // Four bytes are read whatever the format, so even a 16-bit pixel must be passed in a 32-bit
    // variable.
    const std::uint32_t pixel = *static_cast<const std::uint32_t*>(in);
    auto* colour = static_cast<ColorRGBA*>(out);
    // Tested before the nibble, so with this bit set the pixel format has no effect and the bytes
    // are copied in memory order.
    if ((formatWord & kD3D9FormatPalette8) != 0) {
        std::memcpy(colour, &pixel, sizeof(*colour));
        return 1;
    }
    const D3DFORMAT format = NibbleFormat(formatWord);
    if (format == D3DFMT_UNKNOWN) {
        return RefuseNibble();
    }
    *colour = D3D9GetPixelReader(format)(pixel);
    return 1;
}

}  // namespace ox
