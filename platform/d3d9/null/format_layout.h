#pragma once

#include "platform/d3d9/d3d9_formats.h"

#include <cstddef>

namespace d3d9 {

// How the pixels of a format lie in memory: uncompressed formats have 1 x 1 blocks of their pixel
// size; block-compressed formats 4 x 4 blocks of 8 or 16 bytes.
struct FormatLayout {
    UINT blockBytes;
    UINT blockSide;
};

// False for formats the layer has no layout for (such resources cannot be made).
bool GetFormatLayout(D3DFORMAT format, FormatLayout* layout);

// Bytes of one row of blocks, and the number of block rows.
UINT LayoutPitch(const FormatLayout& layout, UINT width);
UINT LayoutRows(const FormatLayout& layout, UINT height);

bool IsDepthFormat(D3DFORMAT format);
bool IsLockableDepthFormat(D3DFORMAT format);
bool DepthFormatHasStencil(D3DFORMAT format);

// One pixel of a colour (A8R8G8B8 value) or of a depth and stencil value in a format; the answer is
// the pixel's size, or 0 for formats the null device does not paint.
std::size_t EncodeColour(D3DFORMAT format, D3DCOLOR colour, BYTE* pixel);
std::size_t EncodeDepthStencil(D3DFORMAT format, float depth, DWORD stencil, BYTE* pixel);

}  // namespace d3d9
