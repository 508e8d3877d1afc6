/*
 * Works out how much memory a format's pixels take and writes single colour or depth pixels in
 * that format. Layouts are expressed in blocks, so one pair of pitch and row formulas serves both
 * plain and block-compressed formats. The encoders pack the channels into an integer and store it
 * low byte first. Formats outside the tables are reported by false or a size of 0 instead of an
 * error code.
 */
#include "platform/d3d9/null/format_layout.h"

#include <algorithm>
#include <cstring>

namespace d3d9 {

namespace {

// Zero means the format has no per-pixel size here. GetFormatLayout handles the DXT formats before
// asking, since their size cannot be given per pixel.
UINT PixelBytes(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
        return 1;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8P8:
    case D3DFMT_A8L8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_D16:
    case D3DFMT_L16:
    case D3DFMT_R16F:
    case D3DFMT_CxV8U8:
    case D3DFMT_INDEX16:
        return 2;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_G16R16:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16:
    case D3DFMT_A2W10V10U10:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8:
    case D3DFMT_G16R16F:
    case D3DFMT_R32F:
    case D3DFMT_INDEX32:
        return 4;
    case D3DFMT_A16B16G16R16:
    case D3DFMT_Q16W16V16U16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F:
        return 8;
    case D3DFMT_A32B32G32R32F:
        return 16;
    default:
        return 0;
    }
}

// Shifting makes the byte order independent of the host: 0xF800 in two bytes is stored as 00 F8.
// At most 4 bytes may be asked for, because a DWORD has no more bits to shift out.
void StoreLittleEndian(DWORD value, std::size_t bytes, BYTE* pixel)
{
    for (std::size_t i = 0; i < bytes; ++i) {
        pixel[i] = static_cast<BYTE>(value >> (8 * i));
    }
}

}  // namespace

bool GetFormatLayout(D3DFORMAT format, FormatLayout* layout)
{
    if (format == D3DFMT_DXT1) {
        *layout = FormatLayout{8, 4};
        return true;
    }
    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 || format == D3DFMT_DXT5) {
        *layout = FormatLayout{16, 4};
        return true;
    }
    const UINT bytes = PixelBytes(format);
    if (bytes == 0) {
        // The caller's layout is left untouched on failure.
        return false;
    }
    *layout = FormatLayout{bytes, 1};
    return true;
}

UINT LayoutPitch(const FormatLayout& layout, UINT width)
{
    // Rounds up to whole blocks: a DXT1 row 5 pixels wide takes (5 + 3) / 4 = 2 blocks, 16 bytes.
    // Rows get no alignment padding, so 5 pixels of R8G8B8 take exactly 15 bytes.
    return (width + layout.blockSide - 1) / layout.blockSide * layout.blockBytes;
}

UINT LayoutRows(const FormatLayout& layout, UINT height)
{
    // A compressed level 1 or 2 pixels high still takes one full row of blocks.
    return (height + layout.blockSide - 1) / layout.blockSide;
}

bool IsDepthFormat(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D16:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8:
        return true;
    default:
        return false;
    }
}

bool IsLockableDepthFormat(D3DFORMAT format)
{
    return format == D3DFMT_D16_LOCKABLE || format == D3DFMT_D32F_LOCKABLE;
}

bool DepthFormatHasStencil(D3DFORMAT format)
{
    return format == D3DFMT_D15S1 || format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4 || format == D3DFMT_D24FS8;
}

std::size_t EncodeColour(D3DFORMAT format, D3DCOLOR colour, BYTE* pixel)
{
    const DWORD a = colour >> 24, r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        StoreLittleEndian(colour, 4, pixel);
        return 4;
    case D3DFMT_R5G6B5:
        // Channels are narrowed by dropping their low bits, not by rounding. Opaque red,
        // 0xFFFF0000, becomes 31 << 11 = 0xF800.
        StoreLittleEndian((r >> 3) << 11 | (g >> 2) << 5 | b >> 3, 2, pixel);
        return 2;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        // One alpha bit remains, set for alpha 128 and above. The X1 format receives it too, in
        // its unused bit.
        StoreLittleEndian((a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3, 2, pixel);
        return 2;
    case D3DFMT_A4R4G4B4:
        StoreLittleEndian((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4, 2, pixel);
        return 2;
    case D3DFMT_L8:
    case D3DFMT_A8:
        // L8 takes the red channel as its brightness, which is exact for greys only.
        pixel[0] = static_cast<BYTE>(format == D3DFMT_A8 ? a : r);
        return 1;
    default:
        return 0;
    }
}

std::size_t EncodeDepthStencil(D3DFORMAT format, float depth, DWORD stencil, BYTE* pixel)
{
    // Double precision matters for D32: a float cannot hold 0xFFFFFFFF exactly, while here depth 1
    // gives 4294967295.5, which truncates to the largest DWORD. Adding 0.5 rounds to nearest, so
    // depth 0.5 in D16 is 32768.
    const double z = std::clamp(static_cast<double>(depth), 0.0, 1.0);
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        StoreLittleEndian(static_cast<DWORD>(z * 0xFFFF + 0.5), 2, pixel);
        return 2;
    case D3DFMT_D15S1:
        // Depth fills the upper 15 bits and the lowest bit is stencil, so depth 1 with stencil 1
        // gives 0xFFFF.
        StoreLittleEndian(static_cast<DWORD>(z * 0x7FFF + 0.5) << 1 | (stencil & 1), 2, pixel);
        return 2;
    case D3DFMT_D32:
        StoreLittleEndian(static_cast<DWORD>(z * 0xFFFFFFFF + 0.5), 4, pixel);
        return 4;
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4: {
        // Stencil is masked to the bits the format has, so it cannot spill into its neighbours:
        // stencil 0x1F at depth 1 gives 0xFFFFFF1F in D24S8, 0xFFFFFF0F in D24X4S4 and 0xFFFFFF00
        // in D24X8.
        const DWORD stencilBits = format == D3DFMT_D24S8     ? (stencil & 0xFF)
                                  : format == D3DFMT_D24X4S4 ? (stencil & 0xF)
                                                             : 0;
        StoreLittleEndian(static_cast<DWORD>(z * 0xFFFFFF + 0.5) << 8 | stencilBits, 4, pixel);
        return 4;
    }
    case D3DFMT_D32F_LOCKABLE: {
        const float value = static_cast<float>(z);
        std::memcpy(pixel, &value, 4);
        return 4;
    }
    // D24FS8 also ends here although IsDepthFormat accepts it, so callers must be ready for 0 even
    // with a depth format.
    default:
        return 0;
    }
}

}  // namespace d3d9
