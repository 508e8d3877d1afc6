/*
 * Copies, scales and fills rectangles of surface memory on the CPU. All three operations find
 * their bytes through PixelAt, which turns a pixel position into an address from the surface's
 * layout and pitch, and then move them with memcpy. No bounds are tested here, so rectangles must
 * fit their surfaces beforehand.
 */
#include "platform/d3d9/null/surface_copy.h"

#include <algorithm>
#include <cstring>

namespace d3d9 {

namespace {

BYTE* PixelAt(NullSurface* surface, LONG x, LONG y)
{
    // Positions are divided by the block side because compressed formats store whole blocks. With
    // a side of 4, pixel (5, 9) lies in block column 1 of block row 2, and the address is that
    // block's first byte.
    const FormatLayout& layout = surface->Layout();
    return surface->Bits() + static_cast<std::size_t>(y / layout.blockSide) * surface->Pitch() +
           static_cast<std::size_t>(x / layout.blockSide) * layout.blockBytes;
}

const BYTE* PixelAt(const NullSurface& surface, LONG x, LONG y)
{
    return PixelAt(const_cast<NullSurface*>(&surface), x, y);
}

}  // namespace

void CopyRect(const NullSurface& source, const RECT& sourceRect, NullSurface* dest, POINT destPoint)
{
    const FormatLayout& layout = source.Layout();
    const LONG side = static_cast<LONG>(layout.blockSide);
    // Rounds up to whole blocks: a width of 6 with a side of 4 gives (6 + 3) / 4 = 2 blocks.
    const std::size_t rowBytes =
        static_cast<std::size_t>((sourceRect.right - sourceRect.left + side - 1) / side) * layout.blockBytes;
    for (LONG y = sourceRect.top; y < sourceRect.bottom; y += side) {
        std::memcpy(PixelAt(dest, destPoint.x, destPoint.y + (y - sourceRect.top)), PixelAt(source, sourceRect.left, y),
                    rowBytes);
    }
}

void StretchPixels(const NullSurface& source, const RECT& sourceRect, NullSurface* dest, const RECT& destRect)
{
    const std::size_t pixelBytes = source.Layout().blockBytes;
    const LONG sourceWidth = sourceRect.right - sourceRect.left, sourceHeight = sourceRect.bottom - sourceRect.top;
    const LONG destWidth = destRect.right - destRect.left, destHeight = destRect.bottom - destRect.top;
    for (LONG y = 0; y < destHeight; ++y) {
        // Multiplying before dividing keeps the fraction: 2 source rows over 4 destination rows
        // give 0, 0, 1, 1. An empty destination never reaches the division.
        const LONG sourceY = sourceRect.top + y * sourceHeight / destHeight;
        for (LONG x = 0; x < destWidth; ++x) {
            const LONG sourceX = sourceRect.left + x * sourceWidth / destWidth;
            std::memcpy(PixelAt(dest, destRect.left + x, destRect.top + y), PixelAt(source, sourceX, sourceY),
                        pixelBytes);
        }
    }
}

void FillPixels(NullSurface* dest, const RECT& rect, const BYTE* pixel, std::size_t pixelBytes)
{
    if (pixelBytes == 0 || rect.right <= rect.left || rect.bottom <= rect.top) {
        return;
    }
    // One pixel, the first row doubled into itself, then that row into every other: a whole screen's clear
    // is a few hundred copies rather than one a pixel, which under the address checker was most of a played
    // frame's time.
    const std::size_t rowBytes = static_cast<std::size_t>(rect.right - rect.left) * pixelBytes;
    BYTE* first = PixelAt(dest, rect.left, rect.top);
    std::memcpy(first, pixel, pixelBytes);
    // Each pass copies what is already filled, so source and target never overlap. For 40 bytes of
    // 4-byte pixels the filled length runs 4, 8, 16, 32, 40, with the last chunk cut to 8.
    for (std::size_t filled = pixelBytes; filled < rowBytes;) {
        const std::size_t chunk = std::min(filled, rowBytes - filled);
        std::memcpy(first + filled, first, chunk);
        filled += chunk;
    }
    for (LONG y = rect.top + 1; y < rect.bottom; ++y) {
        std::memcpy(PixelAt(dest, rect.left, y), first, rowBytes);
    }
}

}  // namespace d3d9
