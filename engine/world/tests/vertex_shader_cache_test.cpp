/*
 * Checks the cache that maps a vertex shader key to a device shader. Tests look keys up and count
 * the null device's CreateVertexShader calls, which tells a cached answer from a newly generated
 * one. The cases cover repeated keys, insertion below existing keys, a generation that fails, and
 * eviction when the cache is full. Use is dated by the engine's render frame, which the eviction
 * test sets by hand.
 */
#include <vector>

#include "engine/core/engine_instance.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/world/vertex_shader_cache.h"
#include "platform/d3d9/null/null_device.h"
#include "world_fixture.h"

namespace ox::test {

namespace {

constexpr std::uint8_t kNormalMapKeyMode = kEffectModeNormalMap << kKeyModeShift;

std::size_t ShadersMade()
{
    return Null().Calls().Count("CreateVertexShader");
}

// Distinct keys of one light each way that all assemble, in ascending order of their values.
VertexShaderKey LitKey(std::uint8_t lights)
{
    // Only the light byte varies, so 256 different keys can be made.
    return VertexShaderKey{lights, 0x10, kKeyNormals, kNormalMapKeyMode};
}

class VertexShaderCacheTest : public WorldTest {
protected:
    IDirect3DVertexShader9* Lookup(VertexShaderKey key)
    {
        // The register map is dropped here; the test of a failed generation passes its own.
        VertexShaderRegisterMap map{};
        return VertexShaderCacheLookup(key, &map);
    }
};

TEST_F(VertexShaderCacheTest, KeyAskedAgainAnswersItsShaderWithoutGeneratingAnother)
{
    IDirect3DVertexShader9* first = Lookup(LitKey(1));
    ASSERT_NE(first, nullptr);
    const std::size_t made = ShadersMade();
    EXPECT_EQ(Lookup(LitKey(1)), first);
    IDirect3DVertexShader9* second = Lookup(LitKey(2));
    EXPECT_NE(second, first);
    EXPECT_EQ(Lookup(LitKey(1)), first);
    EXPECT_EQ(Lookup(LitKey(2)), second);
    // Of the four lookups after the first count, only the first one for key 2 may create a shader.
    EXPECT_EQ(ShadersMade(), made + 1);
    EXPECT_EQ(VertexShaderCacheCount(), 2u);
}

TEST_F(VertexShaderCacheTest, KeyBelowAllOthersMovesThemUpAndEveryKeyIsStillFound)
{
    std::vector<IDirect3DVertexShader9*> shaders;
    for (std::uint8_t lights = 16; lights < 32; ++lights) {
        shaders.push_back(Lookup(LitKey(lights)));
    }
    // Sorts below the sixteen keys already stored, so their entries shift and each must keep its
    // own shader.
    IDirect3DVertexShader9* lowest = Lookup(LitKey(1));
    const std::size_t made = ShadersMade();
    for (std::uint8_t lights = 16; lights < 32; ++lights) {
        EXPECT_EQ(Lookup(LitKey(lights)), shaders[lights - 16]) << int(lights);
    }
    EXPECT_EQ(Lookup(LitKey(1)), lowest);
    EXPECT_EQ(ShadersMade(), made);
}

TEST_F(VertexShaderCacheTest, FailedGenerationIsCachedAsNull)
{
    d3d9Device.caps.VertexShaderVersion = D3DVS_VERSION(0, 0);
    // The profile is chosen at initialization, so the cache must be restarted for the changed
    // version to count.
    VertexShaderCacheRelease();
    VertexShaderCacheInit();
    EXPECT_EQ(VertexShaderGetProfile(), kVertexShaderProfileNone);
    VertexShaderRegisterMap map{};
    EXPECT_EQ(VertexShaderCacheLookup(LitKey(1), &map), nullptr);
    // The null result takes an entry, so a key that cannot be generated is not tried again at each
    // lookup.
    EXPECT_EQ(VertexShaderCacheCount(), 1u);
    // The map started as zeros, so this value must have been written despite the failure.
    EXPECT_EQ(map.fog, kRegisterUnassigned);
}

// The 257th key takes the place of the least recently used entry: the evicted shader is released,
// and the new key and every other key are found again afterwards without generating anything.
TEST_F(VertexShaderCacheTest, FullCacheEvictsTheLeastRecentlyUsedAndKeepsEveryKeyFindable)
{
    engineInstance->renderFrame = 1;
    std::vector<IDirect3DVertexShader9*> shaders;
    for (int lights = 0; lights < 256; ++lights) {
        shaders.push_back(Lookup(LitKey(static_cast<std::uint8_t>(lights))));
        ASSERT_NE(shaders.back(), nullptr);
    }
    constexpr int kStale = 100;
    engineInstance->renderFrame = 2;
    // Leaves entry 100 dated frame 1 while the other 255 move to frame 2, which makes it the one
    // to evict.
    for (int lights = 0; lights < 256; ++lights) {
        if (lights != kStale) {
            Lookup(LitKey(static_cast<std::uint8_t>(lights)));
        }
    }
    IDirect3DVertexShader9* stale = shaders[kStale];
    // An extra reference keeps the evicted shader readable. When it is released, a count of 0
    // proves that the cache gave up its own.
    stale->AddRef();
    // Same lights as LitKey(1) but another mode, so it is not among the 256 stored keys.
    const VertexShaderKey below{1, 0x10, kKeyNormals, 0};
    IDirect3DVertexShader9* newest = Lookup(below);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(stale->Release(), 0u);
    EXPECT_EQ(VertexShaderCacheCount(), 256u);
    const std::size_t made = ShadersMade();
    for (int lights = 0; lights < 256; ++lights) {
        // Looking up the evicted key would generate it again and push out another entry.
        if (lights != kStale) {
            EXPECT_EQ(Lookup(LitKey(static_cast<std::uint8_t>(lights))), shaders[lights]) << lights;
        }
    }
    EXPECT_EQ(Lookup(below), newest);
    EXPECT_EQ(ShadersMade(), made);
}

}  // namespace

}  // namespace ox::test
