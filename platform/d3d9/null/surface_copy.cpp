#include "platform/d3d9/null/surface_copy.h"

#include <cstring>

namespace d3d9 {

namespace {

BYTE* PixelAt(NullSurface* surface, LONG x, LONG y)
{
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
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        BYTE* row = PixelAt(dest, rect.left, y);
        for (LONG x = rect.left; x < rect.right; ++x, row += pixelBytes) {
            std::memcpy(row, pixel, pixelBytes);
        }
    }
}

}  // namespace d3d9
