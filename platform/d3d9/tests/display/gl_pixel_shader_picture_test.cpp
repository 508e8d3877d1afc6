/*
 * Runs a table of short pixel shaders, versions 1.1 to 1.4, and compares the drawn colour with one
 * computed in C++ from the same inputs. Each row holds the shader's text and its expected colour,
 * and a single parameterised test sets the shared textures, constants and colours, draws the quad
 * and reads its middle pixel. The inputs are written twice, once as the device takes them and once
 * as vectors for the formulas, so the two forms must change together.
 */
#include "platform/d3d9/tests/display/gl_shader_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>

namespace d3d9 {
namespace {

// What every row of the table reads: the vertex colours, four constants, four coordinate sets and
// the textures of stages 0, 1 and 3.
constexpr D3DCOLOR kDiffuse = 0x806699CC;
constexpr D3DCOLOR kSpecular = 0xFF336699;
// The diffuse colour again as red, green, blue, alpha. The packed form has alpha on top, so its
// leading 0x80 comes last here.
constexpr Vector4 kV0{0x66 / 255.0f, 0x99 / 255.0f, 0xCC / 255.0f, 0x80 / 255.0f};
constexpr Vector4 kV1{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f};
// Alpha is exactly one half, the limit of cnd, which picks its first choice only above it. The
// alpha of 1 in kC1 gives the other case.
constexpr Vector4 kC0{0.5f, 0.25f, 0.75f, 0.5f};
constexpr Vector4 kC1{0.25f, 0.5f, 0.125f, 1.0f};
// Beyond [-1, 1] in x: pixel shaders 1.x see 1.
constexpr Vector4 kC2{2.0f, -0.5f, 0.0f, 1.0f};
constexpr Vector4 kC3{0.1f, 0.2f, 0.3f, 0.6f};
// Set 0 has a negative component, for texkill; set 1 a w of 2, for the divide by w.
constexpr std::array<Vector4, 4> kSets{
    {{0.25f, -0.25f, 0.0f, 1.0f}, {0.5f, 0.25f, 1.5f, 2.0f}, {0.75f, 0.25f, 0.0f, 1.0f}, {0.0f, 0.5f, 0.0f, 1.0f}}};
constexpr D3DCOLOR kTexture0 = 0x80FF8040;
constexpr D3DCOLOR kTexture1 = 0xFF408020;
// Texture 0 as red, green, blue, alpha, in step with the packed colour above.
constexpr Vector4 kT0{1.0f, 0x80 / 255.0f, 0x40 / 255.0f, 0x80 / 255.0f};
constexpr Vector4 kT1{0x40 / 255.0f, 0x80 / 255.0f, 0x20 / 255.0f, 1.0f};
// Stage 3 holds either 2 x 2 texels (red, green on top; blue, white below) or a cube of these faces.
constexpr std::array<D3DCOLOR, 6> kFaces{0xFF800000, 0xFF008000, 0xFF000080, 0xFF808000, 0xFF008080, 0xFF800080};
constexpr D3DCOLOR kGreenTexel = 0x00FF00;
// Differs from what the other rows expect, so a pixel removed by texkill can be told from one
// drawn.
constexpr D3DCOLOR kClear = 0xFF203040;

D3DCOLOR Of(const Vector4& v)
{
    return Rgb(v[0], v[1], v[2]);
}

// Componentwise a x b + c.
D3DCOLOR Mad(const Vector4& a, const Vector4& b, const Vector4& c)
{
    // With kOne as b this is a plain sum, and with kZero as c a plain product. Rgb clamps the
    // result to [0, 1], as the render target does.
    return Rgb(a[0] * b[0] + c[0], a[1] * b[1] + c[1], a[2] * b[2] + c[2]);
}

D3DCOLOR Scaled(const Vector4& v, float scale)
{
    return Rgb(v[0] * scale, v[1] * scale, v[2] * scale);
}

// One case of the table. The name also becomes part of the test's name, and cubeOnStage3 has to be
// set when the shader samples stage 3 with a three-part direction.
struct PixelRow {
    const char* name;
    const char* text;
    D3DCOLOR expected;
    bool cubeOnStage3 = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the row.
void PrintTo(const PixelRow& row, std::ostream* out)
{
    *out << row.name;
}

constexpr Vector4 kZero{};
constexpr Vector4 kOne{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Vector4 kHalf{0.5f, 0.5f, 0.5f, 0.5f};

// Expected colours follow the instruction's formula, not a recorded picture. By component, cnd
// tests c0 = (0.5, 0.25, 0.75) against one half, so only blue comes from v0; cmp tests c2 for zero
// or more, so red and blue come from v0 and green from c3. In the co-issued pair, alpha must read
// the blue that r0 had before the pair, 0.3 from c3, not the 0.8 that v0 writes. Where c2 is held
// within one, red is 1 x 0.5; unheld it would be 1.
const PixelRow kPixelRows[] = {
    {"diffuse", "ps_1_1\nmov r0, v0", Of(kV0)},
    {"specular", "ps_1_1\nmov r0, v1", Of(kV1)},
    {"add", "ps_1_1\nadd r0, v0, c3", Mad(kV0, kOne, kC3)},
    {"sub", "ps_1_1\nsub r0, v0, c3", Rgb(kV0[0] - kC3[0], kV0[1] - kC3[1], kV0[2] - kC3[2])},
    {"mul", "ps_1_1\nmul r0, v0, c0", Mad(kV0, kC0, kZero)},
    {"mad", "ps_1_1\nmad r0, v0, c0, c3", Mad(kV0, kC0, kC3)},
    {"dp3", "ps_1_1\ndp3 r0, v0, c3", Grey(Dot3(kV0, kC3))},
    {"dp4", "ps_1_2\ndp4 r0, v0, c3", Grey(Dot3(kV0, kC3) + kV0[3] * kC3[3])},
    {"lrp", "ps_1_1\nlrp r0, c0, v0, c3",
     Rgb(kC0[0] * kV0[0] + (1 - kC0[0]) * kC3[0], kC0[1] * kV0[1] + (1 - kC0[1]) * kC3[1],
         kC0[2] * kV0[2] + (1 - kC0[2]) * kC3[2])},
    {"cnd at one half", "ps_1_1\nmov r0, c0\ncnd r0, r0.a, v0, c3", Of(kC3)},
    {"cnd above one half", "ps_1_1\nmov r0, c1\ncnd r0, r0.a, v0, c3", Of(kV0)},
    {"cnd by component", "ps_1_4\ncnd r0, c0, v0, c3", Rgb(kC3[0], kC3[1], kV0[2])},
    {"cmp", "ps_1_2\ncmp r0, c2, v0, c3", Rgb(kV0[0], kC3[1], kV0[2])},
    {"bias", "ps_1_1\nmov r0, v0_bias", Mad(kV0, kOne, {-0.5f, -0.5f, -0.5f, 0.0f})},
    {"negated bias", "ps_1_1\nmov r0, -c3_bias", Rgb(0.5f - kC3[0], 0.5f - kC3[1], 0.5f - kC3[2])},
    {"signed scale", "ps_1_1\nmov r0, v0_bx2", Rgb(2 * kV0[0] - 1, 2 * kV0[1] - 1, 2 * kV0[2] - 1)},
    {"negated signed scale", "ps_1_1\nmov r0, -c3_bx2", Rgb(1 - 2 * kC3[0], 1 - 2 * kC3[1], 1 - 2 * kC3[2])},
    {"complement", "ps_1_1\nmov r0, 1-v0", Rgb(1 - kV0[0], 1 - kV0[1], 1 - kV0[2])},
    {"negation", "ps_1_1\nadd r0, v0, -c3", Rgb(kV0[0] - kC3[0], kV0[1] - kC3[1], kV0[2] - kC3[2])},
    {"source times two", "ps_1_4\nmov r0, c3_x2", Scaled(kC3, 2.0f)},
    {"negated source times two", "ps_1_4\nadd r0, v0, -c3_x2",
     Rgb(kV0[0] - 2 * kC3[0], kV0[1] - 2 * kC3[1], kV0[2] - 2 * kC3[2])},
    {"alpha replicated", "ps_1_1\nmov r0, v0.a", Grey(kV0[3])},
    {"blue replicated", "ps_1_4\nmov r0, v0.b", Grey(kV0[2])},
    {"write mask", "ps_1_1\nmov r0, v0\nmov r0.g, c3", Rgb(kV0[0], kC3[1], kV0[2])},
    {"co-issue reads before writing", "ps_1_1\nmov r0, c3\nmov r0.rgb, v0\n+mov r0.a, r0.b\nmov r0, r0.a",
     Grey(kC3[2])},
    {"result times two", "ps_1_1\nmul_x2 r0, v0, c0",
     Rgb(2 * kV0[0] * kC0[0], 2 * kV0[1] * kC0[1], 2 * kV0[2] * kC0[2])},
    {"result times four", "ps_1_1\nmul_x4 r0, c3, c0",
     Rgb(4 * kC3[0] * kC0[0], 4 * kC3[1] * kC0[1], 4 * kC3[2] * kC0[2])},
    {"result halved", "ps_1_1\nmov_d2 r0, v0", Scaled(kV0, 0.5f)},
    {"saturation", "ps_1_1\nadd_sat r0, v0, v0\nmul r0, r0, c0",
     Rgb(std::min(2 * kV0[0], 1.0f) * kC0[0], std::min(2 * kV0[1], 1.0f) * kC0[1],
         std::min(2 * kV0[2], 1.0f) * kC0[2])},
    {"result times eight", "ps_1_4\nmul_x8 r0, c3, c0",
     Rgb(8 * kC3[0] * kC0[0], 8 * kC3[1] * kC0[1], 8 * kC3[2] * kC0[2])},
    {"result quartered", "ps_1_4\nmov_d4 r0, v0", Scaled(kV0, 0.25f)},
    {"result eighthed", "ps_1_4\nmov_d8 r0, v0", Scaled(kV0, 0.125f)},
    // 8 squared is held at the device's 8, so an eighth of it times c0 is c0 itself.
    {"registers held within the maximum value", "ps_1_4\nmov_x8 r1, c1.a\nmul r1, r1, r1\nmul_d8 r0, r1, c0", Of(kC0)},
    {"constants held within one", "ps_1_1\nmul r0, c2, c0", Rgb(kC0[0], 0.0f, 0.0f)},
    {"definition", "ps_1_1\ndef c4, 0.3, 0.6, 0.9, 1\nmov r0, c4", Rgb(0.3f, 0.6f, 0.9f)},
    {"definition held within one", "ps_1_1\ndef c5, 3, 0, 0, 0\nmul r0, c5, c0", Rgb(kC0[0], 0.0f, 0.0f)},
    {"nop", "ps_1_1\nnop\nmov r0, v1", Of(kV1)},
    {"tex", "ps_1_1\ntex t0\nmov r0, t0", Of(kT0)},
    {"tex times diffuse", "ps_1_1\ntex t1\nmul r0, t1, v0", Mad(kT1, kV0, kZero)},
    {"tex of a cube texture", "ps_1_1\ntex t3\nmov r0, t3", kFaces[2] & 0xFFFFFF, true},
    {"texcoord clamps the coordinates", "ps_1_1\ntexcoord t1\nmov r0, t1", Rgb(kSets[1][0], kSets[1][1], 1.0f)},
    {"texkill of a negative coordinate", "ps_1_1\ntexkill t0\nmov r0, v0", kClear & 0xFFFFFF},
    {"texkill of positive coordinates", "ps_1_1\ntexkill t1\nmov r0, v0", Of(kV0)},
    // (0.75 + 0.25 x t0.g, 0.5 x t0.g) falls on the upper right texel.
    {"texm3x2pad and texm3x2tex", "ps_1_1\ntex t0\ntexm3x2pad t2, t0\ntexm3x2tex t3, t0\nmov r0, t3", kGreenTexel},
    // (1.0, 0.88, 0.25) points along +x.
    {"texm3x3pad and texm3x3tex", "ps_1_1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3tex t3, t0\nmov r0, t3",
     kFaces[0] & 0xFFFFFF, true},
    {"texld", "ps_1_4\ntexld r0, t0", Of(kT0)},
    {"texld after a phase reads computed coordinates", "ps_1_4\ntexcrd r1.rgb, t2\nphase\ntexld r3, r1\nmov r0, r3",
     kGreenTexel},
    {"texld of a cube texture", "ps_1_4\ntexld r3, t3\nmov r0, r3", kFaces[2] & 0xFFFFFF, true},
    {"texcrd", "ps_1_4\ntexcrd r0.rgb, t1", Rgb(kSets[1][0], kSets[1][1], kSets[1][2])},
    {"texcrd divided by z", "ps_1_4\ntexcrd r0.rgb, t1_dz",
     Rgb(kSets[1][0] / kSets[1][2], kSets[1][1] / kSets[1][2], 1.0f)},
    {"texcrd divided by w", "ps_1_4\ntexcrd r0.rgb, t1_dw",
     Rgb(kSets[1][0] / kSets[1][3], kSets[1][1] / kSets[1][3], kSets[1][2] / kSets[1][3])},
    {"texkill of a register", "ps_1_4\ntexcrd r1.rgb, t0\ntexkill r1\nmov r0, v0", kClear & 0xFFFFFF},
};

// Joins the shader fixture's device and helpers to the table's rows, so every row runs on a device
// of its own.
class PixelInstruction : public GlShaderPictureTest, public ::testing::WithParamInterface<PixelRow> {};

// Each row draws a pre-transformed quad through the fixed-function vertex half and its pixel shader.
TEST_P(PixelInstruction, DrawsTheColourItsFormulaGives)
{
    const PixelRow& row = GetParam();
    const Ref<IDirect3DPixelShader9> shader = PixelShader(row.text);
    ASSERT_TRUE(shader);
    const Ref<IDirect3DTexture9> texture0 = SolidTexture(kTexture0);
    const Ref<IDirect3DTexture9> texture1 = SolidTexture(kTexture1);
    // Bytes run blue, green, red, alpha, two texels to a row of 8 bytes. Four different colours
    // show which texel the computed coordinates reached.
    const Ref<IDirect3DTexture9> texels =
        MakeTexture(2, D3DFMT_A8R8G8B8, {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255}, 8);
    const Ref<IDirect3DCubeTexture9> cube = CubeTexture(kFaces);
    m_device->SetTexture(0, texture0.Get());
    m_device->SetTexture(1, texture1.Get());
    // The two arms have different pointer types, so one is cast to their common base for the
    // conditional to compile.
    m_device->SetTexture(3, row.cubeOnStage3 ? static_cast<IDirect3DBaseTexture9*>(cube.Get()) : texels.Get());
    // Point sampling returns one texel unmixed; filtering would blend neighbouring colours of the
    // two by two texture.
    for (DWORD stage = 0; stage < 4; ++stage) {
        m_device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        m_device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    }
    // Loaded as c0 to c3, the numbers the shader texts use; c4 and c5 are left to the rows that
    // define their own.
    PixelConstants(0, {kC0, kC1, kC2, kC3});
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    ASSERT_EQ(m_device->SetPixelShader(shader.Get()), D3D_OK);
    // The quad fills the target with one diffuse colour, one specular colour and one value for
    // each coordinate set, so the middle pixel can speak for the whole quad.
    DrawShadedScreenQuad(0, 0, kSide, kSide, kDiffuse, kSpecular, kSets);
    EXPECT_TRUE(ColourNear(Pixel(ReadBackBuffer(), 32, 32), row.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, PixelInstruction, ::testing::ValuesIn(kPixelRows), [](const auto& info) {
    std::string name;
    // GoogleTest allows only letters, digits and underscores in a test name, so "write mask"
    // becomes write_mask. Row names must still differ after this, as duplicate test names are
    // refused. The cast matters because isalnum is undefined for negative values, which a plain
    // char may hold.
    for (const char* c = info.param.name; *c; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
});

}  // namespace
}  // namespace d3d9
