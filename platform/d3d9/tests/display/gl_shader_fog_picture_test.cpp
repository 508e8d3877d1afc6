/*
 * Checks that fog gives the same colour whether a draw uses fixed function, a vertex shader, a
 * pixel shader or both. Each table row sets one fog mode and the blend factor worked out for it;
 * the test draws four red quads side by side at one depth and compares a pixel of each with the
 * red and blue mix. Table fog rows leave the vertex shader without fog lines, while vertex fog
 * rows make it write oFog itself.
 */
#include "platform/d3d9/tests/display/gl_shader_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

namespace d3d9 {
namespace {

// Every quad stands at this eye depth; fog goes from red towards blue.
constexpr float kDepth = 20.0f;
constexpr D3DCOLOR kFogColour = 0xFF0000FF;

struct FogRow {
    const char* name;
    D3DFOGMODE tableMode;
    D3DFOGMODE vertexMode;
    float start, end, density;
    // The vertex shader's fog lines: r0.w is the eye depth (the row of c3), c5 holds the terms.
    const char* fogText;
    // Loaded into c5. For linear fog, x is -1 / (end - start) and y is end / (end - start), so
    // depth 20 gives 20 * -0.05 + 1.5 = 0.5.
    Vector4 terms;
    float factor;  // 1 is no fog
};

// gtest finds this by argument lookup and prints the row's name in place of its raw bytes.
void PrintTo(const FogRow& row, std::ostream* out)
{
    *out << row.name;
}

// expp raises 2 to a power, so an exponent of e is first multiplied by this: 2^(x * log2 e) = e^x.
constexpr float kLog2e = 1.442695f;

// At depth 20 the linear rows give 0.5, the exponential ones e^-0.8, about 0.449, and the squared
// one e^-0.64, about 0.527. The exponential shader computes e^0.8 and takes its reciprocal.
const FogRow kFogRows[] = {
    {"linear table fog", D3DFOG_LINEAR, D3DFOG_NONE, 10.0f, 30.0f, 0.0f, "", {}, (30.0f - kDepth) / 20.0f},
    {"exponential table fog", D3DFOG_EXP, D3DFOG_NONE, 0.0f, 1.0f, 0.04f, "", {}, std::exp(-0.04f * kDepth)},
    {"squared exponential table fog",
     D3DFOG_EXP2,
     D3DFOG_NONE,
     0.0f,
     1.0f,
     0.04f,
     "",
     {},
     std::exp(-(0.04f * kDepth) * (0.04f * kDepth))},
    {"linear vertex fog",
     D3DFOG_NONE,
     D3DFOG_LINEAR,
     10.0f,
     30.0f,
     0.0f,
     "mad oFog, r0.w, c5.x, c5.y\n",
     {-1.0f / 20.0f, 30.0f / 20.0f, 0.0f, 0.0f},
     (30.0f - kDepth) / 20.0f},
    {"exponential vertex fog",
     D3DFOG_NONE,
     D3DFOG_EXP,
     0.0f,
     1.0f,
     0.04f,
     "mul r0.w, r0.w, c5.x\nexpp r0.w, r0.w\nrcp oFog, r0.w\n",
     {0.04f * kLog2e, 0.0f, 0.0f, 0.0f},
     std::exp(-0.04f * kDepth)},
};

class ShaderFog : public GlShaderPictureTest, public ::testing::WithParamInterface<FogRow> {};

// A fixed-function quad, then the same through a vertex shader alone, a pixel shader alone and
// both: each of the four columns of the view shows the fog the formula gives.
TEST_P(ShaderFog, ShaderDrawsAreFoggedAsFixedFunctionDraws)
{
    const FogRow& row = GetParam();
    LookDownZ();
    const D3DMATRIX projection = PerspectiveLeftHanded(1.5707963f, 1.0f, 100.0f);
    std::vector<Vector4> rows(4);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Direct3D matrices multiply row vectors, while m4x4 takes a dot product with each
            // constant, so each constant must hold a column of the projection.
            rows[r][c] = projection.m[c][r];
        }
    }
    VertexConstants(0, rows);
    // c4 is the same opaque red as the vertices' colour, so the columns with and without the
    // vertex shader should match.
    VertexConstants(4, {{1.0f, 0.0f, 0.0f, 1.0f}, row.terms});
    const Ref<IDirect3DVertexShader9> vertex = VertexShader(
        std::string("vs_2_0\ndcl_position0 v0\nm4x4 oPos, v0, c0\nmov oD0, c4\ndp4 r0.w, v0, c3\n") + row.fogText);
    const Ref<IDirect3DPixelShader9> pixel = PixelShader("ps_1_1\nmov r0, v0\n");
    UseDiffuseOnly();
    m_device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    m_device->SetRenderState(D3DRS_FOGCOLOR, kFogColour);
    m_device->SetRenderState(D3DRS_FOGTABLEMODE, row.tableMode);
    m_device->SetRenderState(D3DRS_FOGVERTEXMODE, row.vertexMode);
    // SetRenderState takes a DWORD, so floats are passed as their bit patterns.
    m_device->SetRenderState(D3DRS_FOGSTART, FloatBits(row.start));
    m_device->SetRenderState(D3DRS_FOGEND, FloatBits(row.end));
    m_device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(row.density));
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetFVF(kWorldFvf);
    const std::pair<IDirect3DVertexShader9*, IDirect3DPixelShader9*> halves[] = {
        {nullptr, nullptr}, {vertex.Get(), nullptr}, {nullptr, pixel.Get()}, {vertex.Get(), pixel.Get()}};
    for (int column = 0; column < 4; ++column) {
        m_device->SetVertexShader(halves[column].first);
        m_device->SetPixelShader(halves[column].second);
        // The field of view is 90 degrees, so at depth 20 the view reaches from -20 to 20 and each
        // column is 10 wide: column 1 runs from -10 to 0.
        const float left = kDepth * (-1.0f + 0.5f * column), right = left + kDepth * 0.5f;
        const std::vector<WorldVertex> quad = {{left, kDepth, kDepth, 0xFFFF0000},
                                               {right, kDepth, kDepth, 0xFFFF0000},
                                               {left, -kDepth, kDepth, 0xFFFF0000},
                                               {right, -kDepth, kDepth, 0xFFFF0000}};
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(WorldVertex)), D3D_OK);
    }
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    // Fog blends factor * red + (1 - factor) * blue, so a factor of 0.5 expects half red and half
    // blue.
    const D3DCOLOR expected = Rgb(row.factor, 0.0f, 1.0f - row.factor);
    for (UINT column = 0; column < 4; ++column) {
        EXPECT_TRUE(ColourNear(Pixel(frame, 8 + 16 * column, 32), expected)) << "column " << column;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ShaderFog, ::testing::ValuesIn(kFogRows), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) {
        // gtest names may hold only letters, digits and underscores, so "linear table fog" becomes
        // linear_table_fog. The cast matters because isalnum is undefined for negative values.
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
});

}  // namespace
}  // namespace d3d9
