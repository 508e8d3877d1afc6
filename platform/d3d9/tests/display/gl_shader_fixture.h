#pragma once

#include "platform/d3d9/tests/display/gl_picture_fixture.h"

#include <array>
#include <string>
#include <vector>

namespace d3d9 {

using Vector4 = std::array<float, 4>;

// The dot product of x, y and z, as dp3 takes it.
inline float Dot3(const Vector4& a, const Vector4& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A grey of the value in each of red, green and blue.
inline D3DCOLOR Grey(float value)
{
    return Rgb(value, value, value);
}

// A vertex of clip space, drawn through vertex shaders that pass v0 on as oPos.
struct ClipVertex {
    float x, y, z;
};
constexpr DWORD kClipFvf = D3DFVF_XYZ;

// A pre-transformed vertex with both colours and four sets of four coordinates, for pixel shaders
// on fixed-function vertices.
struct ShadedScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    Vector4 sets[4];
};
// Four sets (the count from bit 8), each of four floats (size code 2, two bits per set from bit 16).
constexpr DWORD kShadedScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | 4 << D3DFVF_TEXCOUNT_SHIFT |
                                   2 << 16 | 2 << 18 | 2 << 20 | 2 << 22;

// Picture tests that assemble and draw shaders.
class GlShaderPictureTest : public GlPictureTest {
protected:
    static std::vector<DWORD> Tokens(const std::string& text);
    Ref<IDirect3DVertexShader9> VertexShader(const std::string& text);
    Ref<IDirect3DPixelShader9> PixelShader(const std::string& text);
    void VertexConstants(UINT start, const std::vector<Vector4>& values);
    void PixelConstants(UINT start, const std::vector<Vector4>& values);
    // A quad over the clip-space rectangle, through the bound vertex shader.
    void DrawClipQuad(float left, float top, float right, float bottom);
    // A pre-transformed quad over the pixels [left, right) x [top, bottom) with the same values at
    // every corner.
    void DrawShadedScreenQuad(float left, float top, float right, float bottom, D3DCOLOR diffuse, D3DCOLOR specular,
                              const std::array<Vector4, 4>& sets);
    Ref<IDirect3DTexture9> SolidTexture(D3DCOLOR colour);
    // One colour per face, +x first.
    Ref<IDirect3DCubeTexture9> CubeTexture(const std::array<D3DCOLOR, 6>& faces);
    unsigned ProgramsLinked();
};

}  // namespace d3d9
