#include "platform/d3d9/tests/display/gl_shader_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace d3d9 {
namespace {

const char kPassPositionAndConstantColour[] = "vs_1_1\ndcl_position0 v0\nmov oPos, v0\nmov oD0, c0\n";

TEST_F(GlShaderPictureTest, RebindingAShaderPairLinksNoNewProgram)
{
    const Ref<IDirect3DVertexShader9> vertex = VertexShader(kPassPositionAndConstantColour);
    const Ref<IDirect3DPixelShader9> plain = PixelShader("ps_1_1\nmov r0, v0\n");
    const Ref<IDirect3DPixelShader9> halved = PixelShader("ps_1_1\nmov_d2 r0, v0\n");
    VertexConstants(0, {{1.0f, 1.0f, 1.0f, 1.0f}});
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetVertexShader(vertex.Get());
    const unsigned before = ProgramsLinked();
    for (int round = 0; round < 3; ++round) {
        m_device->SetPixelShader(plain.Get());
        DrawClipQuad(-1.0f, 1.0f, 0.0f, -1.0f);
        m_device->SetPixelShader(halved.Get());
        DrawClipQuad(0.0f, 1.0f, 1.0f, -1.0f);
        // A fixed-function draw in between links its vertex program in the first round only.
        m_device->SetVertexShader(nullptr);
        m_device->SetPixelShader(nullptr);
        UseDiffuseOnly();
        DrawScreenQuad(PixelQuad(0, 0, 1, 1, 0xFFFFFFFF));
        m_device->SetVertexShader(vertex.Get());
    }
    EXPECT_EQ(ProgramsLinked(), before + 3);
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(frame, 16, 32), 0xFFFFFF));
    EXPECT_TRUE(ColourNear(Pixel(frame, 48, 32), 0x808080));
    // Fog is part of the program: turning it on links once more for the pair drawn.
    m_device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    m_device->SetPixelShader(plain.Get());
    DrawClipQuad(-1.0f, 1.0f, 0.0f, -1.0f);
    DrawClipQuad(-1.0f, 1.0f, 0.0f, -1.0f);
    EXPECT_EQ(ProgramsLinked(), before + 4);
}

// The same shader samples a 2D or a cube texture as the stage has one bound, each with a program
// of its own.
TEST_F(GlShaderPictureTest, PixelShaderSamplersFollowTheBoundTextureKind)
{
    const Ref<IDirect3DPixelShader9> shader = PixelShader("ps_1_1\ntex t0\nmov r0, t0\n");
    const Ref<IDirect3DTexture9> flat = SolidTexture(0xFF00FF00);
    const Ref<IDirect3DCubeTexture9> cube =
        CubeTexture({0xFFFF0000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000});
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetPixelShader(shader.Get());
    // Coordinates pointing along +x.
    const std::array<Vector4, 4> sets{{{1.0f, 0.25f, 0.25f, 1.0f}}};
    const unsigned before = ProgramsLinked();
    m_device->SetTexture(0, flat.Get());
    DrawShadedScreenQuad(0, 0, 32, 64, 0xFFFFFFFF, 0, sets);
    m_device->SetTexture(0, cube.Get());
    DrawShadedScreenQuad(32, 0, 64, 64, 0xFFFFFFFF, 0, sets);
    EXPECT_EQ(ProgramsLinked(), before + 2);
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(frame, 16, 32), 0x00FF00));
    EXPECT_TRUE(ColourNear(Pixel(frame, 48, 32), 0xFF0000));
}

// A pixel shader over fixed-function vertices reads the coordinates the fixed function made, here
// through the stage's texture transform (two coordinates out).
TEST_F(GlShaderPictureTest, PixelShaderReadsTheFixedFunctionsTransformedCoordinates)
{
    const Ref<IDirect3DPixelShader9> shader = PixelShader("ps_1_4\ntexcrd r1.rgb, t1\nmov r0.rg, r1\n");
    D3DMATRIX scale{};
    scale.m[0][0] = 0.5f;
    scale.m[1][1] = 0.25f;
    scale.m[2][2] = 1.0f;
    scale.m[3][3] = 1.0f;
    m_device->SetTransform(D3DTS_TEXTURE0 + 1, &scale);
    m_device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetPixelShader(shader.Get());
    const std::array<Vector4, 4> sets{{{}, {1.0f, 1.0f, 0.0f, 1.0f}}};
    DrawShadedScreenQuad(0, 0, kSide, kSide, 0xFFFFFFFF, 0, sets);
    EXPECT_TRUE(ColourNear(Pixel(ReadBackBuffer(), 32, 32), Rgb(0.5f, 0.25f, 0.0f)));
}

}  // namespace
}  // namespace d3d9
