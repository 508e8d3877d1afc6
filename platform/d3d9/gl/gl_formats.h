#pragma once

#include "platform/d3d9/d3d9_formats.h"
#include "platform/d3d9/gl/gl_api.h"

#include <vector>

namespace d3d9 {

// How the bytes of a format go to OpenGL: uncompressed formats as (format, type) pixel transfers of
// the layer's little-endian layouts; DXT as compressed blocks; palette formats are expanded to
// B8G8R8A8 through the current palette before upload. Depth surfaces are renderbuffers, never uploaded.
struct GlPixelFormat {
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    bool compressed = false;
    bool paletted = false;
};

// False for formats the gl back end holds in no texture (depth formats among them).
bool GetGlPixelFormat(D3DFORMAT format, GlPixelFormat* pixel);

// The B8G8R8A8 pixels of a P8 (one index byte) or A8P8 (index, then alpha) image; the palette has 256
// entries and gives alpha from its flags for P8.
std::vector<BYTE> ExpandThroughPalette(const BYTE* indices, UINT width, UINT height, UINT pitch, bool alphaByte,
                                       const PALETTEENTRY* palette);

}  // namespace d3d9
