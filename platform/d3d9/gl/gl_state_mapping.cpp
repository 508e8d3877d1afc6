/*
 * Turns Direct3D state values, matrix conventions and vertex formats into what OpenGL or a vertex
 * declaration expects. The functions keep no state and make no OpenGL calls, so their order does
 * not matter. The enum switches answer an unlisted value with a default instead of failing.
 * FvfElements adds up offsets in the order the fields lie in a vertex.
 */
#include "platform/d3d9/gl/gl_state_mapping.h"

#include <cstring>

namespace d3d9 {

namespace {

// The position kind must be compared as a whole under this mask, since kPositionXyzw also contains
// the D3DFVF_XYZ bit.
constexpr DWORD kPositionMask = 0x400E;
constexpr DWORD kPositionXyzw = 0x4002;
constexpr DWORD kTexCountMask = 0xF00;

D3DVERTEXELEMENT9 Element(WORD offset, BYTE type, BYTE usage, BYTE usageIndex = 0)
{
    return D3DVERTEXELEMENT9{0, offset, type, D3DDECLMETHOD_DEFAULT, usage, usageIndex};
}

// Texture-coordinate set sizes are two bits per set from bit 16: 0 two floats, 1 three, 2 four, 3 one.
BYTE TexCoordType(DWORD fvf, UINT set)
{
    // Set 1, for instance, has its code in bits 18 and 19.
    switch ((fvf >> (16 + 2 * set)) & 3) {
    case 1:
        return D3DDECLTYPE_FLOAT3;
    case 2:
        return D3DDECLTYPE_FLOAT4;
    case 3:
        return D3DDECLTYPE_FLOAT1;
    default:
        return D3DDECLTYPE_FLOAT2;
    }
}

WORD FloatBytes(BYTE type)
{
    // Relies on D3DDECLTYPE_FLOAT1 to FLOAT4 being consecutive: FLOAT3 gives 4 * (2 + 1) = 12
    // bytes.
    return static_cast<WORD>(4 * (type - D3DDECLTYPE_FLOAT1 + 1));
}

}  // namespace

GLenum GlCompare(DWORD function)
{
    switch (function) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

GLenum GlBlendFactor(DWORD blend)
{
    switch (blend) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum GlStencilOperation(DWORD operation)
{
    // The names cross over: the platform's INCR and DECR wrap around, while GL_INCR and GL_DECR
    // saturate and so stand for the SAT variants.
    switch (operation) {
    case D3DSTENCILOP_ZERO:
        return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
        return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
        return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
        return GL_DECR;
    case D3DSTENCILOP_INVERT:
        return GL_INVERT;
    case D3DSTENCILOP_INCR:
        return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

GLenum GlPrimitive(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

float StateFloat(DWORD bits)
{
    // Float states travel as raw bits in a DWORD; a numeric cast would turn 0x3F800000 into about
    // a billion instead of 1.0.
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::array<float, 4> ColourFloats(D3DCOLOR colour)
{
    // D3DCOLOR holds alpha in its top byte, while OpenGL wants red first: 0x80FF0000 becomes {1,
    // 0, 0, 0.502}.
    return {((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
            (colour >> 24) / 255.0f};
}

D3DMATRIX ClipConversion(float viewportWidth, float viewportHeight)
{
    // Laid out for row vectors, so row 3 is multiplied by w and the move survives the perspective
    // division. The clip range is 2 wide, which makes half a pixel 1 / width. Both sizes must be
    // non-zero.
    D3DMATRIX conversion{};
    conversion.m[0][0] = 1.0f;
    conversion.m[1][1] = -1.0f;
    conversion.m[2][2] = 2.0f;
    conversion.m[3][0] = 1.0f / viewportWidth;
    conversion.m[3][1] = 1.0f / viewportHeight;
    conversion.m[3][2] = -1.0f;
    conversion.m[3][3] = 1.0f;
    return conversion;
}

D3DMATRIX PixelProjection(float targetWidth, float targetHeight)
{
    // On a target 640 wide, x = 0 maps to 1/640 - 1, the centre of the first pixel, and x = 639 to
    // 1 - 1/640, the centre of the last.
    D3DMATRIX projection{};
    projection.m[0][0] = 2.0f / targetWidth;
    projection.m[1][1] = 2.0f / targetHeight;
    projection.m[2][2] = 2.0f;
    projection.m[3][0] = 1.0f / targetWidth - 1.0f;
    projection.m[3][1] = 1.0f / targetHeight - 1.0f;
    projection.m[3][2] = -1.0f;
    projection.m[3][3] = 1.0f;
    return projection;
}

std::vector<D3DVERTEXELEMENT9> FvfElements(DWORD fvf)
{
    // The order of the blocks below is the memory order. A position of three floats with a normal,
    // a diffuse colour and one two-float texture set gives offsets 0, 12, 24 and 28.
    std::vector<D3DVERTEXELEMENT9> elements;
    WORD offset = 0;
    const DWORD position = fvf & kPositionMask;
    if (position == D3DFVF_XYZRHW || position == kPositionXyzw) {
        elements.push_back(Element(offset, D3DDECLTYPE_FLOAT4,
                                   position == D3DFVF_XYZRHW ? D3DDECLUSAGE_POSITIONT : D3DDECLUSAGE_POSITION));
        offset += 16;
    } else if (position != 0) {
        elements.push_back(Element(offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION));
        // XYZB1 (6) to XYZB5 (14) follow the position with one to five blend weights.
        const WORD weights = position == D3DFVF_XYZ ? 0 : static_cast<WORD>((position - 4) / 2);
        // The weights only advance the offset: XYZB2 (8) has (8 - 4) / 2 = 2 of them, so the next
        // field starts at 20.
        offset = static_cast<WORD>(offset + 12 + 4 * weights);
    }
    if (fvf & D3DFVF_NORMAL) {
        elements.push_back(Element(offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL));
        offset += 12;
    }
    if (fvf & D3DFVF_PSIZE) {
        elements.push_back(Element(offset, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE));
        offset += 4;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        elements.push_back(Element(offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0));
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        elements.push_back(Element(offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1));
        offset += 4;
    }
    const UINT sets = (fvf & kTexCountMask) >> D3DFVF_TEXCOUNT_SHIFT;
    for (UINT set = 0; set < sets && set < 8; ++set) {
        const BYTE type = TexCoordType(fvf, set);
        elements.push_back(Element(offset, type, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(set)));
        offset = static_cast<WORD>(offset + FloatBytes(type));
    }
    return elements;
}

}  // namespace d3d9
