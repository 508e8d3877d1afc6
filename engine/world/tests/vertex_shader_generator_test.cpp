/*
 * Checks how a vertex shader key becomes assembly text, a map of constant registers and finally a
 * device shader. Device capabilities are the shared input: a test writes them into the device
 * state and restarts the cache, which then picks the profile and the constant count. The table of
 * text cases pairs a device and a key with the expected source, and one parameterized test runs
 * each row through the text generator, the assembler and the full generation. The other tests
 * cover the profile choice, the declaration types and the numbering of registers.
 */
#include <sstream>
#include <string>
#include <vector>

#include "engine/d3d9/d3d9_device_state.h"
#include "engine/world/vertex_shader_cache.h"
#include "platform/d3d9/d3dx9.h"
#include "world_fixture.h"

namespace ox::test {

namespace {

// The mode sits above the fog type in the same key byte, so the two are joined with a bitwise or.
constexpr std::uint8_t kMode8 = kEffectModeNormalMap << kKeyModeShift;
constexpr std::uint8_t kMode9 = kEffectModeNormalMapEnvironment << kKeyModeShift;
constexpr std::uint8_t kFogLinear = 1;
constexpr std::uint8_t kFogExp = 2;
constexpr std::uint8_t kFogExp2 = 3;
constexpr std::uint8_t kNone = kRegisterUnassigned;

// Comparing lines instead of one long string lets a failure show which instruction differs. A
// final newline adds no empty line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// With wFog the expected text writes oFog straight from the transformed depth; without it, the
// shader computes fog from a constant register.
struct DeviceSettings {
    DWORD version;
    bool wFog;
};

class VertexShaderGeneratorTest : public WorldTest {
protected:
    void Use(DeviceSettings settings)
    {
        d3d9Device.caps.VertexShaderVersion = settings.version;
        // Flow control depth 0 keeps a 2.0 device on the plain 2.0 profile; with a depth of 24 it
        // would become 2.x.
        d3d9Device.caps.VS20Caps.DynamicFlowControlDepth = 0;
        if (settings.wFog) {
            d3d9Device.caps.RasterCaps |= D3DPRASTERCAPS_WFOG;
        } else {
            d3d9Device.caps.RasterCaps &= ~D3DPRASTERCAPS_WFOG;
        }
        // The restart must follow the capability changes, because initialization is where they are
        // read.
        VertexShaderCacheRelease();
        VertexShaderCacheInit();
    }
};

struct TextCase {
    const char* name;
    DeviceSettings device;
    // The first byte counts directional lights in its low digit and point lights in its high
    // digit; the second counts spot lights in the low digit and texture coordinate sets in the
    // high one. So 0x10, 0x20 means one point light and two sets.
    VertexShaderKey key;
    std::uint8_t map[4];  // material colour, fog, effect, morph
    // Light constants start at c5. For one spot light, c5 is shared and c6 to c9 belong to the
    // light, so material colour, fog and effect follow at 10, 11 and 12. The environment effect
    // reads two registers there, c12 and c13.
    const char* text;
};

// The keys the normal-map pipelines build and the registers each reads, written out by hand.
const TextCase kTextCases[] = {
    {"directional light, one set",
     {D3DVS_VERSION(2, 0), true},
     {0x01, 0x10, kKeyNormals, kMode8},
     {kNone, kNone, kNone, kNone},
     "vs_2_0\ndcl_position0 v0\ndcl_normal0 v3\ndcl_tangent0 v13\ndcl_texcoord0 v5\nm4x4 oPos.xyzw, v0, c[0]\n"
     "mov r4, v13\nmul r2, r4.zxyw, v3.yzxw\nmad r2, r4.yzxw, v3.zxyw, -r2\n"
     "dp3 r1.x, c[5], r4\ndp3 r1.y, c[5], r2\ndp3 r1.z, c[5], v3\ndp3 r1.w, r1, r1\nrsq r1.w, r1.w\n"
     "mul r1.xyz, r1, r1.w\nmad oT2.xyz, r1, c[5].w, c[5].w\nmov oT0.xy, v5\nmov oT1.xy, v5\n"},
    {"point light, prelit, renormalised, two sets, W fog",
     {D3DVS_VERSION(2, 0), true},
     {0x10, 0x20, kKeyPrelit | kKeyNormals | kKeyRenormalise, kMode8 | kFogLinear},
     {kNone, kNone, kNone, kNone},
     "vs_2_0\ndcl_position0 v0\ndcl_color0 v4\ndcl_normal0 v3\ndcl_tangent0 v13\ndcl_texcoord0 v5\n"
     "dcl_texcoord1 v6\nm4x4 oPos.xyzw, v0, c[0]\ndp4 oFog, v0, c[3]\n"
     "dp3 r5.w, v3, v3\nrsq r5.w, r5.w\nmul r5.xyz, v3, r5.w\n"
     "mov r4, v13\nmul r2, r4.zxyw, r5.yzxw\nmad r2, r4.yzxw, r5.zxyw, -r2\n"
     "dp3 r2.w, r2, r2\nrsq r2.w, r2.w\nmul r2.xyz, r2, r2.w\nmov oD0, v4\n"
     "add r7.xyz, c[1 + 5].xyz, -v0.xyz\ndp3 r7.w, r7, r7\nrsq r7.w, r7.w\nmul r7.xyz, r7, r7.w\n"
     "rcp r7.w, r7.w\nmad r7.w, r7.w, c[5].x, c[5].y\nmax r7.w, r7.w, c[5].w\n"
     "dp3 r1.x, r7, r4\ndp3 r1.y, r7, r2\ndp3 r1.z, r7, r5\ndp3 r1.w, r1, r1\nrsq r1.w, r1.w\n"
     "mul r1.xyz, r1, r1.w\nmul r1.xyz, r1, r7.w\nmad oT2.xyz, r1, c[5].z, c[5].z\n"
     "mov oT0.xy, v6\nmov oT1.xy, v5\n"},
    {"spot light, environment, prelit, modulated, linear fog register",
     {D3DVS_VERSION(2, 0), false},
     {0x00, 0x11, kKeyPrelit | kKeyNormals | kKeyModulate, kMode9 | kFogLinear},
     {10, 11, 12, kNone},
     "vs_2_0\ndcl_position0 v0\ndcl_color0 v4\ndcl_normal0 v3\ndcl_tangent0 v13\ndcl_texcoord0 v5\n"
     "m4x4 oPos.xyzw, v0, c[0]\ndp4 r0.w, v0, c[3]\nmad oFog, r0.w, c[11].x, c[11].y\n"
     "mov r4, v13\nmul r2, r4.zxyw, v3.yzxw\nmad r2, r4.yzxw, v3.zxyw, -r2\nmov oD0, v4\n"
     "add r7.xyz, c[1 + 5].xyz, -v0.xyz\ndp3 r7.w, r7, r7\nrsq r7.w, r7.w\nmul r7.xyz, r7, r7.w\n"
     "dp3 r9.w, r7, c[2 + 5]\nmad r9.w, r9.w, c[3 + 5].x, c[3 + 5].y\n"
     "rcp r7.w, r7.w\nmad r7.w, r7.w, c[5].x, c[5].y\nmax r7.w, r7.w, c[5].w\nmax r9.w, r9.w, c[5].w\n"
     "dp3 r1.x, r7, r4\ndp3 r1.y, r7, r2\ndp3 r1.z, r7, v3\ndp3 r1.w, r1, r1\nrsq r1.w, r1.w\n"
     "mul r1.xyz, r1, r1.w\nmul r1.xyz, r1, r7.w\nmul r1.xyz, r1, r9.w\nmad oD1.xyz, r1, c[5].z, c[5].z\n"
     "dp3 oT2.x, c[12], r4\ndp3 oT2.y, c[12], r2\ndp3 oT2.z, c[12], v3\n"
     "dp3 oT3.x, c[13], r4\ndp3 oT3.y, c[13], r2\ndp3 oT3.z, c[13], v3\nmov oT0.xy, v5\nmov oT1.xy, v5\n"},
    {"directional light, environment, exponential fog register, profile 1.1",
     {D3DVS_VERSION(1, 1), false},
     {0x01, 0x10, kKeyNormals, kMode9 | kFogExp},
     {kNone, 7, 8, kNone},
     "vs_1_1\ndcl_position0 v0\ndcl_normal0 v3\ndcl_tangent0 v13\ndcl_texcoord0 v5\n"
     "m4x4 oPos.xyzw, v0, c[0]\ndp4 r0.w, v0, c[3]\nmul r0.w, r0.w, c[7].x\nexpp r0.w, r0.w\nrcp oFog, r0.w\n"
     "mov r4, v13\nmul r2, r4.zxyw, v3.yzxw\nmad r2, r4.yzxw, v3.zxyw, -r2\n"
     "dp3 r1.x, c[5], r4\ndp3 r1.y, c[5], r2\ndp3 r1.z, c[5], v3\ndp3 r1.w, r1, r1\nrsq r1.w, r1.w\n"
     "mul r1.xyz, r1, r1.w\nmad oD0.xyz, r1, c[5].w, c[5].w\n"
     "dp3 oT2.x, c[8], r4\ndp3 oT2.y, c[8], r2\ndp3 oT2.z, c[8], v3\n"
     "dp3 oT3.x, c[9], r4\ndp3 oT3.y, c[9], r2\ndp3 oT3.z, c[9], v3\nmov oT0.xy, v5\nmov oT1.xy, v5\n"},
    {"no normals, prelit, modulated, exponential squared fog register",
     {D3DVS_VERSION(2, 0), false},
     {0x01, 0x10, kKeyPrelit | kKeyModulate, kMode8 | kFogExp2},
     {7, 8, kNone, kNone},
     "vs_2_0\ndcl_position0 v0\ndcl_color0 v4\ndcl_texcoord0 v5\nm4x4 oPos.xyzw, v0, c[0]\n"
     "dp4 r0.w, v0, c[3]\nmul r0.w, r0.w, c[8].x\nmul r0.w, r0.w, r0.w\nexpp r0.w, r0.w\nrcp oFog, r0.w\n"
     "add r11, v4, c[4]\nmul oD0, r11, c[7]\n"},
    {"no light",
     {D3DVS_VERSION(2, 0), true},
     {0x00, 0x10, kKeyNormals, kMode8},
     {kNone, kNone, kNone, kNone},
     "vs_2_0\ndcl_position0 v0\ndcl_normal0 v3\ndcl_tangent0 v13\ndcl_texcoord0 v5\nm4x4 oPos.xyzw, v0, c[0]\n"
     "mov r4, v13\nmul r2, r4.zxyw, v3.yzxw\nmad r2, r4.yzxw, v3.zxyw, -r2\nmov oT0.xy, v5\nmov oT1.xy, v5\n"},
    {"morphing, renormalised",
     {D3DVS_VERSION(2, 0), true},
     {0x01, 0x10, kKeyMorph | kKeyNormals | kKeyRenormalise, kMode8},
     {kNone, kNone, kNone, 7},
     "vs_2_0\ndcl_position0 v0\ndcl_normal0 v3\ndcl_tangent0 v13\ndcl_texcoord0 v5\ndcl_position1 v14\n"
     "dcl_normal1 v15\nmul r3, v0, c[7].x\nmad r3, v14, c[7].y, r3\nmul r5, v3, c[7].x\nmad r5, v15, c[7].y, r5\n"
     "mov r3.w, v0.w\nm4x4 oPos.xyzw, r3, c[0]\ndp3 r5.w, r5, r5\nrsq r5.w, r5.w\nmul r5.xyz, r5, r5.w\n"
     "mov r4, v13\nmov r5.w, v3.w\nmul r2, r4.zxyw, r5.yzxw\nmad r2, r4.yzxw, r5.zxyw, -r2\n"
     "dp3 r2.w, r2, r2\nrsq r2.w, r2.w\nmul r2.xyz, r2, r2.w\n"
     "dp3 r1.x, c[5], r4\ndp3 r1.y, c[5], r2\ndp3 r1.z, c[5], r5\ndp3 r1.w, r1, r1\nrsq r1.w, r1.w\n"
     "mul r1.xyz, r1, r1.w\nmad oT2.xyz, r1, c[5].w, c[5].w\nmov oT0.xy, v5\nmov oT1.xy, v5\n"},
    {"environment without normals",
     {D3DVS_VERSION(2, 0), true},
     {0x01, 0x10, 0, kMode9},
     {kNone, kNone, 7, kNone},
     "vs_2_0\ndcl_position0 v0\ndcl_texcoord0 v5\nm4x4 oPos.xyzw, v0, c[0]\nmov oD0, c[4]\n"},
};

TEST_F(VertexShaderGeneratorTest, ProfileFollowsTheVertexShaderVersionAndFlowControl)
{
    struct Case {
        DWORD version;
        int flowControlDepth;
        VertexShaderProfile profile;
    };
    // 0xFFFE00FF is major 0, minor 255, still below 1.1, so it gives no profile. The flow depth
    // matters only at 2.0: 1.1 ignores a depth of 24, and 3.0 gets 2.x even with depth 0.
    const Case cases[] = {
        {D3DVS_VERSION(0, 0), 0, kVertexShaderProfileNone}, {0xFFFE00FF, 0, kVertexShaderProfileNone},
        {D3DVS_VERSION(1, 1), 0, kVertexShaderProfile11},   {D3DVS_VERSION(1, 1), 24, kVertexShaderProfile11},
        {D3DVS_VERSION(2, 0), 0, kVertexShaderProfile20},   {D3DVS_VERSION(2, 0), 24, kVertexShaderProfile2x},
        {D3DVS_VERSION(3, 0), 0, kVertexShaderProfile2x},
    };
    for (const Case& c : cases) {
        d3d9Device.caps.VertexShaderVersion = c.version;
        d3d9Device.caps.VS20Caps.DynamicFlowControlDepth = c.flowControlDepth;
        d3d9Device.caps.MaxVertexShaderConst = 96;
        VertexShaderCacheRelease();
        VertexShaderCacheInit();
        EXPECT_EQ(VertexShaderGetProfile(), c.profile) << std::hex << c.version << " " << c.flowControlDepth;
        // Without a profile the constant count is 0, whatever the device offers.
        EXPECT_EQ(VertexShaderConstantCount(), c.profile == kVertexShaderProfileNone ? 0u : 96u);
    }
    // A device may report far more constants than are used; the count is capped at 256.
    d3d9Device.caps.MaxVertexShaderConst = 8192;
    VertexShaderCacheRelease();
    VertexShaderCacheInit();
    EXPECT_EQ(VertexShaderConstantCount(), 256u);
}

TEST_F(VertexShaderGeneratorTest, Version11DeviceLosesTheNormalisedShortAndByteDeclarationTypes)
{
    // Sets ten type bits; the version 1.1 restart must clear 0x3E of them, leaving 0x3C1. The
    // order of the two devices matters, since initialization edits the capabilities in place and
    // the cleared bits do not come back.
    d3d9Device.caps.DeclTypes = 0x3FF;
    Use({D3DVS_VERSION(2, 0), true});
    EXPECT_EQ(d3d9Device.caps.DeclTypes, 0x3FFu);
    Use({D3DVS_VERSION(1, 1), true});
    EXPECT_EQ(d3d9Device.caps.DeclTypes,
              D3DDTCAPS_UBYTE4 | 0x040u | D3DDTCAPS_DEC3N | D3DDTCAPS_FLOAT16_2 | D3DDTCAPS_FLOAT16_4);
}

TEST_F(VertexShaderGeneratorTest, RegistersFollowTheLightsOfEveryKindInGroupsOfFour)
{
    Use({D3DVS_VERSION(2, 0), false});
    struct Case {
        VertexShaderKey key;
        std::uint8_t map[4];
    };
    // Two directional lights take c5 to c8; five point lights two shared registers and ten more
    // (c9 to c20); three spot lights one shared register and twelve more (c21 to c33).
    const Case cases[] = {
        {{0x52, 0x03, kKeyModulate | kKeyMorph, kFogLinear | 1 << kKeyModeShift}, {34, 35, 37, 36}},
        {{0x00, 0x00, 0, kFogExp}, {kNone, 5, kNone, kNone}},
        {{0x00, 0x00, 0, 3 << kKeyModeShift}, {kNone, kNone, 5, kNone}},
        {{0x00, 0x00, 0, 5 << kKeyModeShift}, {kNone, kNone, kNone, kNone}},
    };
    for (const Case& c : cases) {
        std::string text;
        VertexShaderRegisterMap map{};
        // The answer and the text are left unchecked, since only the register map matters here.
        VertexShaderGenerateText(c.key, &text, &map);
        EXPECT_EQ(map.materialColour, c.map[0]);
        EXPECT_EQ(map.fog, c.map[1]);
        EXPECT_EQ(map.effect, c.map[2]);
        EXPECT_EQ(map.morph, c.map[3]);
    }
}

// Joins the device setup of the generator fixture with one table row as the test's parameter.
class GeneratedText : public VertexShaderGeneratorTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(GeneratedText, IsTheKeysTextLineByLineAndAssembles)
{
    const TextCase& c = GetParam();
    Use(c.device);
    std::string text;
    VertexShaderRegisterMap map{};
    ASSERT_TRUE(VertexShaderGenerateText(c.key, &text, &map));
    EXPECT_EQ(Lines(text), Lines(c.text));
    // The map is compared as eight raw bytes. The last four must be unassigned too, and as the map
    // starts as zeros, the generator has to write each of them.
    const std::uint8_t expected[8] = {c.map[0], c.map[1], c.map[2], c.map[3], kNone, kNone, kNone, kNone};
    EXPECT_EQ(std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&map),
                                        reinterpret_cast<const std::uint8_t*>(&map) + 8),
              std::vector<std::uint8_t>(expected, expected + 8));
    LPD3DXBUFFER tokens = nullptr;
    LPD3DXBUFFER errors = nullptr;
    // The assembler judges the text independently of the table, so a mistake copied into both the
    // generator and the expected text can still be caught.
    EXPECT_EQ(D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), nullptr, nullptr,
                                 D3DXSHADER_SKIPOPTIMIZATION, &tokens, &errors),
              D3D_OK)
        << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    // Each buffer is set only in some outcomes: tokens on success, errors when there are messages.
    // Those that exist are the test's to release.
    if (tokens) {
        tokens->Release();
    }
    if (errors) {
        errors->Release();
    }
    // Runs the whole path from key to device shader. The result bypasses the cache and belongs to
    // the caller, who releases it.
    IDirect3DVertexShader9* shader = VertexShaderGenerate(c.key, &map);
    EXPECT_NE(shader, nullptr);
    if (shader) {
        shader->Release();
    }
}

// Test names may hold only letters, digits and underscores, so "no light" becomes "no_light". Row
// names must still differ after the replacement.
INSTANTIATE_TEST_SUITE_P(Keys, GeneratedText, ::testing::ValuesIn(kTextCases), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) {
        // The cast matters because isalnum is undefined for negative char values.
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
});

}  // namespace

}  // namespace ox::test
