#pragma once

#include "platform/d3d9/null/null_surface.h"

#include <cstddef>

namespace d3d9 {

// Pixel moves between null surfaces. Rectangles have been checked to fit (RectFits).

// Copies whole blocks of a rectangle to a point of a surface of the same layout.
void CopyRect(const NullSurface& source, const RECT& sourceRect, NullSurface* dest, POINT destPoint);
// Scales a rectangle into another, nearest pixel, between surfaces of the same pixel size.
void StretchPixels(const NullSurface& source, const RECT& sourceRect, NullSurface* dest, const RECT& destRect);
// Writes one pixel value over a rectangle.
void FillPixels(NullSurface* dest, const RECT& rect, const BYTE* pixel, std::size_t pixelBytes);

}  // namespace d3d9
