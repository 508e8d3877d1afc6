/*
 * Turns a Direct3D 9 format into the internal format, transfer format and type that describe its
 * bytes to OpenGL, with flags for compressed and paletted data. Paletted images take a second
 * step: they are described as the four-byte pixels that the palette expansion produces, not as the
 * index bytes. Nothing here calls OpenGL or keeps state.
 */
#include "platform/d3d9/gl/gl_formats.h"

namespace d3d9 {

namespace {

GlPixelFormat Plain(GLenum internalFormat, GLenum format, GLenum type)
{
    GlPixelFormat pixel;
    pixel.internalFormat = internalFormat;
    pixel.format = format;
    pixel.type = type;
    return pixel;
}

// DXT2 and DXT4 hold premultiplied colour in the blocks of DXT3 and DXT5.
GLenum CompressedFormat(D3DFORMAT format)
{
    // The RGBA variant keeps DXT1's one-bit transparency, which the RGB variant would drop.
    if (format == D3DFMT_DXT1) {
        return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    }
    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
        return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    }
    return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
}

}  // namespace

bool GetGlPixelFormat(D3DFORMAT format, GlPixelFormat* pixel)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
        *pixel = Plain(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
        return true;
    // The transfer still reads four bytes a pixel, but the internal format stores no alpha, so the
    // X byte is ignored and sampling gives alpha 1.
    case D3DFMT_X8R8G8B8:
        *pixel = Plain(GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE);
        return true;
    case D3DFMT_R8G8B8:
        *pixel = Plain(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE);
        return true;
    case D3DFMT_R5G6B5:
        *pixel = Plain(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        return true;
    // With GL_BGRA the REV type puts blue in the lowest five bits and the first bit of the word,
    // the highest, in alpha.
    case D3DFMT_X1R5G5B5:
        *pixel = Plain(GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
        return true;
    case D3DFMT_A1R5G5B5:
        *pixel = Plain(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
        return true;
    case D3DFMT_A4R4G4B4:
        *pixel = Plain(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
        return true;
    case D3DFMT_X4R4G4B4:
        *pixel = Plain(GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
        return true;
    case D3DFMT_L8:
        *pixel = Plain(GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE);
        return true;
    case D3DFMT_A8L8:
        *pixel = Plain(GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE);
        return true;
    case D3DFMT_A8:
        *pixel = Plain(GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE);
        return true;
    case D3DFMT_V8U8:
        *pixel = Plain(GL_RG8_SNORM, GL_RG, GL_BYTE);
        return true;
    case D3DFMT_Q8W8V8U8:
        *pixel = Plain(GL_RGBA8_SNORM, GL_RGBA, GL_BYTE);
        return true;
    // The triple describes the expanded pixels, so the indices must go through
    // ExpandThroughPalette before the upload.
    case D3DFMT_P8:
    case D3DFMT_A8P8:
        *pixel = Plain(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
        pixel->paletted = true;
        return true;
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        *pixel = Plain(CompressedFormat(format), 0, 0);
        pixel->compressed = true;
        return true;
    default:
        return false;
    }
}

std::vector<BYTE> ExpandThroughPalette(const BYTE* indices, UINT width, UINT height, UINT pitch, bool alphaByte,
                                       const PALETTEENTRY* palette)
{
    std::vector<BYTE> pixels(static_cast<std::size_t>(width) * height * 4);
    const UINT step = alphaByte ? 2 : 1;
    for (UINT y = 0; y < height; ++y) {
        const BYTE* row = indices + static_cast<std::size_t>(y) * pitch;
        for (UINT x = 0; x < width; ++x) {
            const PALETTEENTRY& entry = palette[row[x * step]];
            // The output rows are packed without the source's pitch: at width 3, the pixel x = 2,
            // y = 1 starts at byte (1 * 3 + 2) * 4 = 20.
            BYTE* out = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            out[0] = entry.peBlue;
            out[1] = entry.peGreen;
            out[2] = entry.peRed;
            out[3] = alphaByte ? row[x * step + 1] : entry.peFlags;
        }
    }
    return pixels;
}

}  // namespace d3d9
