#pragma once

#include "platform/d3d9/d3d9_interfaces.h"
#include "platform/d3d9/gl/gl_api.h"

#include <array>
#include <vector>

namespace d3d9 {

// Translations of the layer's state values into OpenGL's, and the matrices of the conventions.

GLenum GlCompare(DWORD function);
GLenum GlBlendFactor(DWORD blend);
GLenum GlStencilOperation(DWORD operation);
GLenum GlPrimitive(D3DPRIMITIVETYPE type);
float StateFloat(DWORD bits);
std::array<float, 4> ColourFloats(D3DCOLOR colour);

// Appended to the platform's projection: depth 0..w becomes -w..w, y is negated (the back end keeps
// row 0 at the top in every framebuffer, see gl_device.h), and the image moves half a pixel, since
// the platform's pixel centres lie on integer coordinates and OpenGL's on half-integers.
D3DMATRIX ClipConversion(float viewportWidth, float viewportHeight);
// The projection of pre-transformed vertices (screen pixels, depth 0..1) on a target of this size,
// with the same half-pixel move.
D3DMATRIX PixelProjection(float targetWidth, float targetHeight);

// The elements a flexible vertex format stands for, the terminating element not included.
std::vector<D3DVERTEXELEMENT9> FvfElements(DWORD fvf);

}  // namespace d3d9
