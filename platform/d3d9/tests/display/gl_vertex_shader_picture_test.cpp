/*
 * Draws quads through assembled vertex shaders on a real device, reads the back buffer and
 * compares single pixels with colours worked out on the CPU. The table-driven test wraps one
 * instruction body per row in a small shader that passes the position through and sends r0 out as
 * diffuse. The remaining tests check how shader outputs reach the fixed-function stages, where
 * clip space lands on the 64 x 64 view, and that constants follow a change of program. In each
 * test, state and constants are set before the draw they affect, and pixels are read after the
 * last draw.
 */
#include "platform/d3d9/tests/display/gl_shader_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

namespace d3d9 {
namespace {

// The constants every row of the instruction table reads.
constexpr Vector4 kVertexC1{0.25f, 0.5f, 0.75f, 4.0f};
// The w of 0.5 is the exponent in the lit row, where blue becomes 0.25 ^ 0.5 = 0.5; x also scales
// the logp result into colour range.
constexpr Vector4 kVertexC2{0.5f, 0.25f, 0.125f, 0.5f};
constexpr Vector4 kVertexC3{0.1f, 0.2f, 0.3f, 0.4f};
// x and y lie above 1 so that their logarithms are positive: log2(1.5) is about 0.585. z is
// negative so that floor differs from truncation: floor(-0.75) is -1, which leaves a fraction of
// 0.25.
constexpr Vector4 kVertexC4{1.5f, 2.5f, -0.75f, 0.6f};
// Matrix rows.
constexpr Vector4 kVertexC5{0.1f, 0.2f, 0.3f, 0.4f};
// Runs opposite to c5 so that their cross product is not zero: (-0.05, 0.1, -0.05).
constexpr Vector4 kVertexC6{0.4f, 0.3f, 0.2f, 0.1f};
// c5 to c8 must stay in consecutive registers, because the matrix instructions name only the first
// row and take the following ones from the next registers.
constexpr Vector4 kVertexC7{0.25f, 0.25f, 0.25f, 0.25f};
// The zero y keeps green at 0 in the nrm row, while x and z become 0.5 / sqrt(0.5), about 0.707.
constexpr Vector4 kVertexC8{0.5f, 0.0f, 0.5f, 0.0f};

// Adds the w product that Dot3 leaves out. For c2 and c3 that is 0.1375 + 0.4 * 0.5 = 0.3375, far
// enough from 0.1375 to tell dp4 from dp3.
float Dot4(const Vector4& a, const Vector4& b)
{
    return Dot3(a, b) + a[3] * b[3];
}

// One case of the instruction table. The name also becomes part of the test's name, so it must
// stay unique after punctuation and spaces are replaced.
struct VertexRow {
    const char* name;
    const char* version;
    const char* body;  // leaves its result in r0
    D3DCOLOR expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const VertexRow& row, std::ostream* out)
{
    *out << row.name;
}

const VertexRow kVertexRows[] = {
    {"mov", "vs_1_1", "mov r0, c1", Rgb(kVertexC1[0], kVertexC1[1], kVertexC1[2])},
    {"add", "vs_1_1", "add r0, c1, c2",
     Rgb(kVertexC1[0] + kVertexC2[0], kVertexC1[1] + kVertexC2[1], kVertexC1[2] + kVertexC2[2])},
    {"sub", "vs_1_1", "sub r0, c1, c2",
     Rgb(kVertexC1[0] - kVertexC2[0], kVertexC1[1] - kVertexC2[1], kVertexC1[2] - kVertexC2[2])},
    {"mul", "vs_1_1", "mul r0, c1, c2",
     Rgb(kVertexC1[0] * kVertexC2[0], kVertexC1[1] * kVertexC2[1], kVertexC1[2] * kVertexC2[2])},
    {"mad", "vs_1_1", "mad r0, c1, c2, c3",
     Rgb(kVertexC1[0] * kVertexC2[0] + kVertexC3[0], kVertexC1[1] * kVertexC2[1] + kVertexC3[1],
         kVertexC1[2] * kVertexC2[2] + kVertexC3[2])},
    {"dp3", "vs_1_1", "dp3 r0, c1, c2", Grey(Dot3(kVertexC1, kVertexC2))},
    {"dp4", "vs_1_1", "dp4 r0, c2, c3", Grey(Dot4(kVertexC2, kVertexC3))},
    {"rcp of a replicated component", "vs_1_1", "rcp r0, c1.w", Grey(1.0f / kVertexC1[3])},
    {"rcp without a swizzle reads w", "vs_1_1", "rcp r0, c1", Grey(1.0f / kVertexC1[3])},
    {"rsq", "vs_1_1", "rsq r0, c1.w", Grey(1.0f / std::sqrt(kVertexC1[3]))},
    {"min", "vs_1_1", "min r0, c1, c2",
     Rgb(std::min(kVertexC1[0], kVertexC2[0]), std::min(kVertexC1[1], kVertexC2[1]),
         std::min(kVertexC1[2], kVertexC2[2]))},
    {"max", "vs_1_1", "max r0, c1, c2",
     Rgb(std::max(kVertexC1[0], kVertexC2[0]), std::max(kVertexC1[1], kVertexC2[1]),
         std::max(kVertexC1[2], kVertexC2[2]))},
    {"slt", "vs_1_1", "slt r0, c2, c1", Rgb(0.0f, 1.0f, 1.0f)},
    {"sge", "vs_1_1", "sge r0, c2, c1", Rgb(1.0f, 0.0f, 0.0f)},
    {"exp", "vs_1_1", "exp r0, c4.z", Grey(std::exp2(kVertexC4[2]))},
    {"log of the absolute value", "vs_1_1", "log r0, -c4.x", Grey(std::log2(kVertexC4[0]))},
    {"expp in four parts in 1.1", "vs_1_1", "expp r0, c4.z",
     Rgb(std::exp2(std::floor(kVertexC4[2])), kVertexC4[2] - std::floor(kVertexC4[2]), std::exp2(kVertexC4[2]))},
    {"expp as one value in 2.0", "vs_2_0", "expp r0, c4.z", Grey(std::exp2(kVertexC4[2]))},
    {"logp in four parts in 1.1", "vs_1_1", "logp r1, c4.y\nmul r0, r1, c2.x",
     Rgb(std::floor(std::log2(kVertexC4[1])) * kVertexC2[0],
         kVertexC4[1] / std::exp2(std::floor(std::log2(kVertexC4[1]))) * kVertexC2[0],
         std::log2(kVertexC4[1]) * kVertexC2[0])},
    {"logp as one value in 2.0", "vs_2_0", "logp r0, c4.x", Grey(std::log2(kVertexC4[0]))},
    {"lit", "vs_1_1", "lit r0, c2", Rgb(1.0f, kVertexC2[0], std::pow(kVertexC2[1], kVertexC2[3]))},
    {"lit facing away", "vs_1_1", "lit r0, -c2", Rgb(1.0f, 0.0f, 0.0f)},
    {"dst", "vs_1_1", "dst r0, c1, c2", Rgb(1.0f, kVertexC1[1] * kVertexC2[1], kVertexC1[2])},
    {"frc", "vs_1_1", "frc r0.xy, c4", Rgb(kVertexC4[0] - 1.0f, kVertexC4[1] - 2.0f, 0.0f)},
    {"m4x4", "vs_1_1", "m4x4 r0, c2, c5",
     Rgb(Dot4(kVertexC2, kVertexC5), Dot4(kVertexC2, kVertexC6), Dot4(kVertexC2, kVertexC7))},
    {"m4x3", "vs_1_1", "m4x3 r0.xyz, c2, c6",
     Rgb(Dot4(kVertexC2, kVertexC6), Dot4(kVertexC2, kVertexC7), Dot4(kVertexC2, kVertexC8))},
    {"m3x4", "vs_1_1", "m3x4 r0, c2, c5",
     Rgb(Dot3(kVertexC2, kVertexC5), Dot3(kVertexC2, kVertexC6), Dot3(kVertexC2, kVertexC7))},
    {"m3x3", "vs_1_1", "m3x3 r0.xyz, c2, c6",
     Rgb(Dot3(kVertexC2, kVertexC6), Dot3(kVertexC2, kVertexC7), Dot3(kVertexC2, kVertexC8))},
    {"m3x2", "vs_1_1", "m3x2 r0.xy, c2, c7", Rgb(Dot3(kVertexC2, kVertexC7), Dot3(kVertexC2, kVertexC8), 0.0f)},
    {"lrp", "vs_2_0", "lrp r0, c2, c1, c3",
     Rgb(kVertexC2[0] * kVertexC1[0] + (1 - kVertexC2[0]) * kVertexC3[0],
         kVertexC2[1] * kVertexC1[1] + (1 - kVertexC2[1]) * kVertexC3[1],
         kVertexC2[2] * kVertexC1[2] + (1 - kVertexC2[2]) * kVertexC3[2])},
    {"pow", "vs_2_0", "pow r0, c2.y, c2.x", Grey(std::pow(kVertexC2[1], kVertexC2[0]))},
    {"crs", "vs_2_0", "crs r1.xyz, c5, c6\nabs r0, r1",
     Rgb(std::fabs(kVertexC5[1] * kVertexC6[2] - kVertexC5[2] * kVertexC6[1]),
         std::fabs(kVertexC5[2] * kVertexC6[0] - kVertexC5[0] * kVertexC6[2]),
         std::fabs(kVertexC5[0] * kVertexC6[1] - kVertexC5[1] * kVertexC6[0]))},
    {"abs", "vs_2_0", "abs r0, -c3", Rgb(kVertexC3[0], kVertexC3[1], kVertexC3[2])},
    {"nrm", "vs_2_0", "nrm r0, c8",
     Rgb(kVertexC8[0] / std::sqrt(Dot3(kVertexC8, kVertexC8)), 0.0f,
         kVertexC8[2] / std::sqrt(Dot3(kVertexC8, kVertexC8)))},
    {"negation", "vs_1_1", "mov r0, -c4.z", Grey(-kVertexC4[2])},
    {"swizzle", "vs_1_1", "mov r0, c1.zyxw", Rgb(kVertexC1[2], kVertexC1[1], kVertexC1[0])},
    {"write mask", "vs_1_1", "mov r0, c3\nmov r0.y, c1.x", Rgb(kVertexC3[0], kVertexC1[0], kVertexC3[2])},
    {"summed constant number", "vs_1_1", "mov r0, c[1 + 2]", Rgb(kVertexC3[0], kVertexC3[1], kVertexC3[2])},
    {"definition", "vs_1_1", "def c9, 0.6, 0.7, 0.8, 1\nmov r0, c9", Rgb(0.6f, 0.7f, 0.8f)},
    {"nop and the last temporary register", "vs_2_0", "nop\nmov r11, c3\nmov r0, r11",
     Rgb(kVertexC3[0], kVertexC3[1], kVertexC3[2])},
};

// Joins the picture fixture with a row parameter, so each row runs as a test of its own with a
// fresh fixture object.
class VertexInstruction : public GlShaderPictureTest, public ::testing::WithParamInterface<VertexRow> {};

// Each row computes r0 from the constants; the shader hands it on as the diffuse colour, which the
// fixed-function stage draws.
TEST_P(VertexInstruction, DrawsTheColourItsFormulaGives)
{
    const VertexRow& row = GetParam();
    // The version has to come first and the declaration before v0 is read. A body of several
    // instructions brings its own line breaks; the closing newline ends the final mov.
    const std::string text =
        std::string(row.version) + "\ndcl_position0 v0\nmov oPos, v0\n" + row.body + "\nmov oD0, r0\n";
    const Ref<IDirect3DVertexShader9> shader = VertexShader(text);
    ASSERT_TRUE(shader);
    // The list starts at register 1, so its order fixes the numbering: the eighth entry is c8.
    VertexConstants(1, {kVertexC1, kVertexC2, kVertexC3, kVertexC4, kVertexC5, kVertexC6, kVertexC7, kVertexC8});
    UseDiffuseOnly();
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(m_device->SetVertexShader(shader.Get()), D3D_OK);
    DrawClipQuad(-1.0f, 1.0f, 1.0f, -1.0f);
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    // The bodies read only constants, so all vertices carry the same colour, interpolation leaves
    // it flat, and the centre pixel can stand for the whole quad.
    EXPECT_TRUE(ColourNear(Pixel(frame, 32, 32), row.expected));
}

// GoogleTest accepts only letters, digits and underscores here and needs distinct names. "expp in
// four parts in 1.1" becomes "expp_in_four_parts_in_1_1".
INSTANTIATE_TEST_SUITE_P(Table, VertexInstruction, ::testing::ValuesIn(kVertexRows), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) {
        // The cast matters because std::isalnum is undefined for negative values, which a plain
        // char can hold.
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
});

// A complete shader by itself that writes no colour. It ends in a newline so that further
// instructions can be appended directly.
const char kPassPosition[] = "vs_1_1\ndcl_position0 v0\nmov oPos, v0\n";

// 2 x 2 texels: red, green on top, blue, white below.
std::vector<BYTE> FourTexels()
{
    // A8R8G8B8 lies in memory as blue, green, red, alpha on a little-endian machine, so 0, 0, 255,
    // 255 is opaque red.
    return {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
}

// Sends diffuse, specular and a texture coordinate from the shader into a modulate stage, then
// draws the left half without specular and the right half with it. The left shows green times 0.5,
// or (0, 0.5, 0); the right adds the specular colour for (0.25, 0.5, 0.125).
TEST_F(GlShaderPictureTest, VertexShaderOutputsFeedTheFixedFunctionStages)
{
    const Ref<IDirect3DTexture9> texture = MakeTexture(2, D3DFMT_A8R8G8B8, FourTexels(), 8);
    const Ref<IDirect3DVertexShader9> shader =
        VertexShader(std::string(kPassPosition) + "mov oD0, c1\nmov oD1, c2\nmov oT0, c3\n");
    const Vector4 diffuse{0.5f, 0.5f, 0.5f, 1.0f}, specular{0.25f, 0.0f, 0.125f, 0.0f};
    // The green texel.
    VertexConstants(1, {diffuse, specular, {0.75f, 0.25f, 0.0f, 1.0f}});
    m_device->SetTexture(0, texture.Get());
    // Point filtering returns one texel unblended. The coordinate (0.75, 0.25) is the centre of
    // column 1, row 0.
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_device->SetVertexShader(shader.Get());
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    DrawClipQuad(-1.0f, 1.0f, 0.0f, -1.0f);
    m_device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    DrawClipQuad(0.0f, 1.0f, 1.0f, -1.0f);
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(frame, 16, 32), Rgb(0.0f, diffuse[1], 0.0f)));
    EXPECT_TRUE(ColourNear(Pixel(frame, 48, 32), Rgb(specular[0], diffuse[1] + specular[1], specular[2])));
}

// The black clear makes sure that white at the centre can come only from the quad, whose shader
// never writes oD0.
TEST_F(GlShaderPictureTest, UnwrittenDiffuseReadsOpaqueWhite)
{
    const Ref<IDirect3DVertexShader9> shader = VertexShader(kPassPosition);
    UseDiffuseOnly();
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetVertexShader(shader.Get());
    DrawClipQuad(-1.0f, 1.0f, 1.0f, -1.0f);
    EXPECT_TRUE(ColourNear(Pixel(ReadBackBuffer(), 32, 32), 0xFFFFFF));
}

// Clip space as the platform has it: y up, depth from 0 to w, pixel centres on integers.
TEST_F(GlShaderPictureTest, ClipSpaceOfAVertexShaderIsThePlatforms)
{
    const Ref<IDirect3DVertexShader9> shader = VertexShader(std::string(kPassPosition) + "mov oD0, c1\n");
    VertexConstants(1, {{1.0f, 1.0f, 1.0f, 1.0f}});
    UseDiffuseOnly();
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetVertexShader(shader.Get());
    m_device->SetFVF(kClipFvf);
    // The upper left quarter, and in front of the near plane (depth below 0) the whole view.
    const ClipVertex quarter[] = {{-1.0f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.5f}, {-1.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.5f}};
    // With w at 1, a depth of -0.25 lies outside 0 to w but inside OpenGL's own range of -w to w.
    // Without a depth conversion this quad would turn the whole view white.
    const ClipVertex nearer[] = {
        {-1.0f, 1.0f, -0.25f}, {1.0f, 1.0f, -0.25f}, {-1.0f, -1.0f, -0.25f}, {1.0f, -1.0f, -0.25f}};
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quarter, sizeof(ClipVertex)), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, nearer, sizeof(ClipVertex)), D3D_OK);
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(frame, 0, 0), 0xFFFFFF));
    EXPECT_TRUE(ColourNear(Pixel(frame, 31, 31), 0xFFFFFF));
    // Clip x = 0 maps to (0 + 1) * 64 / 2 = 32, so the quarter's right edge passes through the
    // centre of pixel 32. The fill rule gives that pixel to the right-hand side, making 31 the
    // last white column; rows behave alike.
    EXPECT_TRUE(ColourNear(Pixel(frame, 32, 31), 0x000000));
    EXPECT_TRUE(ColourNear(Pixel(frame, 31, 32), 0x000000));
    EXPECT_TRUE(ColourNear(Pixel(frame, 48, 48), 0x000000));
}

// Four vertical strips, each 16 pixels wide, cover the ways a constant can change relative to the
// bound program.
TEST_F(GlShaderPictureTest, ConstantsChangedBetweenDrawsReachEveryProgram)
{
    const Ref<IDirect3DVertexShader9> first = VertexShader(std::string(kPassPosition) + "mov oD0, c1\n");
    const Ref<IDirect3DVertexShader9> second = VertexShader(std::string(kPassPosition) + "mov oD0, c1.zyxw\n");
    UseDiffuseOnly();
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetVertexShader(first.Get());
    VertexConstants(1, {{1.0f, 0.0f, 0.0f, 1.0f}});
    DrawClipQuad(-1.0f, 1.0f, -0.5f, -1.0f);
    VertexConstants(1, {{0.0f, 1.0f, 0.0f, 1.0f}});
    DrawClipQuad(-0.5f, 1.0f, 0.0f, -1.0f);
    // No constants are uploaded after this switch, so the second program must pick up the current
    // green. Its swizzle swaps red and blue, which leaves green alone but would show a stale red
    // as blue.
    m_device->SetVertexShader(second.Get());
    DrawClipQuad(0.0f, 1.0f, 0.5f, -1.0f);
    // Changed while the second program is bound. The first must draw blue once it returns, not the
    // green it last used.
    VertexConstants(1, {{0.0f, 0.0f, 1.0f, 1.0f}});
    m_device->SetVertexShader(first.Get());
    DrawClipQuad(0.5f, 1.0f, 1.0f, -1.0f);
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(frame, 8, 32), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(frame, 24, 32), 0x00FF00));
    EXPECT_TRUE(ColourNear(Pixel(frame, 40, 32), 0x00FF00));
    EXPECT_TRUE(ColourNear(Pixel(frame, 56, 32), 0x0000FF));
}

}  // namespace
}  // namespace d3d9
