/*
 * Checks the normal map plug-in: the data it adds to materials, atomics and worlds, its choice of
 * pixel shaders, and the constants and states its render callback sends to the null device. The
 * stream tests write an object, inspect or damage the bytes, and read it back. The render tests
 * draw a hand-made record in a fixed order: set the lights, run the sector or atomic lighting
 * callback, then render, since the render call itself is given no light. The chosen lights, the
 * current world and the device caps are shared state, so tests that change the lights or the world
 * put them back.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/chunk.h"
#include "engine/core/engine_instance.h"
#include "engine/core/frame.h"
#include "engine/core/pipeline.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/world/all_in_one.h"
#include "engine/world/atomic.h"
#include "engine/world/dynamic_geometry.h"
#include "engine/world/geometry.h"
#include "engine/world/light.h"
#include "engine/world/material.h"
#include "engine/world/normal_map.h"
#include "engine/world/vertex_shader_cache.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_membership.h"
#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/null/null_device.h"
#include "world_fixture.h"

namespace ox::test {

namespace {

class NormalMapTest : public WorldTest {
protected:
    // The fixture calls this hook to let a test add plug-ins; the material, atomic and world data
    // used below exist because of this attach.
    void RegisterPlugins() override { ASSERT_TRUE(NormalMapPluginAttach()); }
};

struct ChunkCase {
    const char* name;
    bool environment;
    bool timesBase;
    // Bit 0x01 stands for the normal map, 0x10 for the environment map and 0x20 for its
    // multiplication by the base, so all three together give 0x31.
    std::uint32_t flags;
};

TEST_F(NormalMapTest, MaterialChunkCarriesTheMapsItsFlagsNameAndReadsBack)
{
    const ChunkCase cases[] = {
        {"normal map alone", false, false, 0x01},
        {"with environment", true, false, 0x11},
        {"environment times base", true, true, 0x31},
    };
    Texture* normal = MakeNamedTexture("bumps");
    Texture* environment = MakeNamedTexture("sky");
    for (const ChunkCase& c : cases) {
        Material* material = MaterialCreate();
        NormalMapMaterialSetNormalMap(material, normal);
        if (c.environment) {
            NormalMapMaterialSetEnvironmentMap(material, environment);
            NormalMapMaterialSetEnvironmentCoefficient(material, 0.25f);
            NormalMapMaterialSetEnvironmentTimesBase(material, c.timesBase);
        }
        const Bytes bytes = WriteMaterial(material);
        const std::int64_t chunk = FindChunk(bytes, kPluginIdNormalMap);
        ASSERT_GE(chunk, 0) << c.name;
        // The flags are the first word of the plug-in's payload, right behind its 12-byte header.
        EXPECT_EQ(WordAt(bytes, chunk + 12), c.flags) << c.name;
        // The size word in the header must agree with the size reported beforehand, because a
        // reader skips the chunk by that word.
        EXPECT_EQ(WordAt(bytes, chunk + 4), static_cast<std::uint32_t>(NormalMapMaterialStreamGetSize(material, 0, 0)))
            << c.name;
        Material* read = ReadMaterial(bytes);
        ASSERT_NE(read, nullptr) << c.name;
        const NormalMapMaterial* data = NormalMapMaterialData(read);
        // The file carries the texture's name, and reading finds the same texture object again, so
        // the pointers can be compared.
        EXPECT_EQ(data->normalMap, normal) << c.name;
        EXPECT_EQ(data->environmentMap, c.environment ? environment : nullptr) << c.name;
        // Without an environment map no coefficient is restored and the default of 1 stays. Since
        // 0.25 is exact in binary, plain equality will do.
        EXPECT_EQ(data->environmentCoefficient, c.environment ? 0.25f : 1.0f) << c.name;
        EXPECT_EQ(data->environmentTimesBase, c.timesBase ? 1u : 0u) << c.name;
        MaterialDestroy(read);
        MaterialDestroy(material);
    }
}

TEST_F(NormalMapTest, EnvironmentMapWithoutNormalMapWritesNoExtension)
{
    Material* material = MaterialCreate();
    NormalMapMaterialSetEnvironmentMap(material, MakeNamedTexture("sky"));
    // The extension depends on the normal map: an environment map alone gives size 0, and the
    // chunk is left out altogether.
    EXPECT_EQ(NormalMapMaterialStreamGetSize(material, 0, 0), 0);
    EXPECT_EQ(FindChunk(WriteMaterial(material), kPluginIdNormalMap), -1);
    MaterialDestroy(material);
}

TEST_F(NormalMapTest, NormalMapThatCannotBeFoundLeavesBothMapsNullAndTheReadGoesOn)
{
    Material* material = MaterialCreate();
    Texture* normal = MakeNamedTexture("lost");
    NormalMapMaterialSetNormalMap(material, normal);
    NormalMapMaterialSetEnvironmentMap(material, MakeNamedTexture("sky"));
    const Bytes bytes = WriteMaterial(material);
    MaterialDestroy(material);
    // The bytes are written while the texture still has its name. Taking it out of the dictionary
    // afterwards makes the lookup by name fail during the read.
    TextureDictionaryRemoveTexture(normal);
    TextureDestroy(normal);
    Material* read = ReadMaterial(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(NormalMapMaterialData(read)->normalMap, nullptr);
    // The environment map's texture can still be found, yet it is not set either: a missing normal
    // map leaves the material without both.
    EXPECT_EQ(NormalMapMaterialData(read)->environmentMap, nullptr);
    EXPECT_EQ(TakeError().code, kErrorNone);
    MaterialDestroy(read);
}

TEST_F(NormalMapTest, ABrokenTextureChunkFailsTheMaterialRead)
{
    Material* material = MaterialCreate();
    NormalMapMaterialSetNormalMap(material, MakeNamedTexture("bumps"));
    Bytes bytes = WriteMaterial(material);
    MaterialDestroy(material);
    const std::int64_t chunk = FindChunk(bytes, kPluginIdNormalMap);
    ASSERT_GE(chunk, 0);
    // The flags at chunk + 12 still announce a normal map, so the reader expects a texture chunk
    // next. Finding another type fails the whole material, unlike a texture that is well formed
    // but cannot be found.
    SetWord(bytes, chunk + 16, 0x7);  // the texture chunk's type
    EXPECT_EQ(ReadMaterial(bytes), nullptr);
}

TEST_F(NormalMapTest, CopyingAMaterialTakesMapsFrameAndFlagButNotTheCoefficient)
{
    Material* material = MaterialCreate();
    Texture* normal = MakeNamedTexture("bumps");
    Frame* frame = FrameCreate();
    NormalMapMaterialSetNormalMap(material, normal);
    NormalMapMaterialSetEnvironmentFrame(material, frame);
    NormalMapMaterialSetEnvironmentCoefficient(material, 0.5f);
    NormalMapMaterialSetEnvironmentTimesBase(material, true);
    // Taken after the material has its reference, so that the copy's share shows as exactly one
    // more and is gone again when the copy is destroyed.
    const std::int32_t references = normal->refCount;
    Material* copy = MaterialClone(material);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(NormalMapMaterialData(copy)->normalMap, normal);
    EXPECT_EQ(normal->refCount, references + 1);
    // The copy points to the same frame; the frame is not cloned.
    EXPECT_EQ(NormalMapMaterialData(copy)->environmentFrame, frame);
    EXPECT_EQ(NormalMapMaterialData(copy)->environmentTimesBase, 1u);
    // The original has 0.5, but the copy starts with the default of 1.
    EXPECT_EQ(NormalMapMaterialData(copy)->environmentCoefficient, 1.0f);
    MaterialDestroy(copy);
    EXPECT_EQ(normal->refCount, references);
    MaterialDestroy(material);
    // The frame goes last, after both materials that pointed to it.
    FrameDestroy(frame);
}

TEST_F(NormalMapTest, AtomicReadWithTheTagOfTheNormalMapPipelineGetsItBackAndAsksForTangents)
{
    Atomic* atomic = AtomicCreate();
    Geometry* geometry = GeometryCreateEmpty(1.0f);
    AtomicSetGeometry(atomic, geometry, 0);
    GeometryDestroy(geometry);
    // Setting the pipeline before writing is what puts its tag into the file; the reader uses the
    // tag to find the pipeline again.
    atomic->pipeline = NormalMapGetAtomicPipeline();
    const Bytes bytes = WriteBytes([&](Stream* s) { return AtomicStreamWrite(atomic, s) != nullptr; });
    AtomicDestroy(atomic);
    Atomic* read = ReadBytes(bytes, [](Stream* stream) {
        return StreamFindChunk(stream, kChunkAtomic, nullptr, nullptr) ? AtomicStreamRead(stream) : nullptr;
    });
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->pipeline, NormalMapGetAtomicPipeline());
    // Comparing with the mask itself, not with zero, demands the whole mask even if it has more
    // than one bit.
    EXPECT_EQ(GeometryGetDynamicParts(read->geometry) & kPartTangents, kPartTangents);
    AtomicDestroy(read);
}

struct ChoiceCase {
    bool environment;
    bool base;
    bool timesBase;
    bool prelit;
    NormalMapPixelShader shader;
    bool specular;
};

TEST_F(NormalMapTest, PixelShaderChoiceFollowsTheMapsTheBaseAndPrelitColour)
{
    const ChoiceCase cases[] = {
        {false, true, false, false, kNormalMapShaderA, false}, {false, true, true, true, kNormalMapShaderB, false},
        {false, false, true, false, kNormalMapShaderC, false}, {false, false, false, true, kNormalMapShaderD, false},
        {true, true, false, false, kNormalMapShaderE, false},  {true, true, false, true, kNormalMapShaderF, true},
        {true, false, true, false, kNormalMapShaderG, false},  {true, false, false, true, kNormalMapShaderH, true},
        {true, true, true, false, kNormalMapShaderI, false},   {true, true, true, true, kNormalMapShaderJ, true},
    };
    for (const ChoiceCase& c : cases) {
        const NormalMapPixelShader shader = NormalMapChoosePixelShader(c.environment, c.base, c.timesBase, c.prelit);
        EXPECT_EQ(shader, c.shader) << c.environment << c.base << c.timesBase << c.prelit;
        EXPECT_EQ(NormalMapShaderReadsSpecular(shader), c.specular) << shader;
    }
}

TEST_F(NormalMapTest, EveryPixelShaderTextAssemblesInItsVersion)
{
    for (int i = 0; i < kNormalMapShaderCount; ++i) {
        for (const bool version14 : {false, true}) {
            const std::string text = NormalMapPixelShaderText(static_cast<NormalMapPixelShader>(i), version14);
            LPD3DXBUFFER tokens = nullptr;
            LPD3DXBUFFER errors = nullptr;
            const HRESULT result = D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr,
                                                      D3DXSHADER_SKIPOPTIMIZATION, &tokens, &errors);
            EXPECT_EQ(result, D3D_OK) << i << " " << version14 << " "
                                      << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
            // The shaders from E on are the ones with an environment map. They alone have a 1.4
            // text; A to D stay at 1.1 whichever version is asked for.
            const bool environment = i >= kNormalMapShaderE;
            if (tokens) {
                const DWORD version = *static_cast<const DWORD*>(tokens->GetBufferPointer());
                // The first token carries the version in its low 16 bits, major number in the high
                // byte: 0x104 is 1.4 and 0x101 is 1.1. The mask drops the marker for pixel shaders
                // in the upper half.
                EXPECT_EQ(version & 0xFFFF, environment && version14 ? 0x104u : 0x101u) << i;
                tokens->Release();
            }
            if (errors) {
                errors->Release();
            }
        }
    }
}

TEST_F(NormalMapTest, ShaderDeviceGetsPipelinesOfItsOwnAndTenPixelShaders)
{
    ASSERT_TRUE(NormalMapShadersUsable());
    ASSERT_NE(NormalMapGetAtomicPipeline(), nullptr);
    ASSERT_NE(NormalMapGetSectorPipeline(), nullptr);
    EXPECT_EQ(NormalMapGetAtomicPipeline()->kind, static_cast<std::int32_t>(kPluginIdNormalMap));
    // The owner word tells the two pipelines apart: 1 for atomics, 0 for world sectors.
    EXPECT_EQ(NormalMapGetAtomicPipeline()->ownerWord, 1u);
    EXPECT_EQ(NormalMapGetSectorPipeline()->ownerWord, 0u);
    for (int i = 0; i < kNormalMapShaderCount; ++i) {
        EXPECT_NE(NormalMapGetPixelShader(static_cast<NormalMapPixelShader>(i)), nullptr) << i;
    }
}

// A record of one mesh drawn without buffers: enough for the states a render sets.
struct OneMeshRecord {
    // The render call gets just the address of the record, so the mesh must lie directly behind
    // it. Keep the two members in this order with nothing between them.
    InstancedGeometry record;
    MeshDraw mesh;
};

class NormalMapRenderTest : public NormalMapTest {
protected:
    void SetUp() override
    {
        NormalMapTest::SetUp();
        m_frame = FrameCreate();
        m_material = MaterialCreate();
        // Zeroing leaves the buffers, streams and declaration null; the lines below fill in what
        // the render needs for one triangle.
        m_draw = OneMeshRecord{};
        m_draw.record.meshCount = 1;
        m_draw.record.primitiveType = D3DPT_TRIANGLELIST;
        m_draw.mesh.material = m_material;
        m_draw.mesh.primitiveCount = 1;
        // An empty list must point to itself. Left zeroed, a walk over the sector's lights would
        // follow a null link.
        ListLinkInitHead(&m_sector.lightTies);
    }

    void TearDown() override
    {
        // The plug-in keeps the light pointers it was given, so they are cleared before the lights
        // are destroyed.
        NormalMapSetLights(nullptr, nullptr);
        for (Light* light : m_lights) {
            // The lights hang on the shared frame, so they are detached before they go and before
            // the frame is destroyed below.
            LightSetFrame(light, nullptr);
            LightDestroy(light);
        }
        MaterialDestroy(m_material);
        FrameDestroy(m_frame);
        NormalMapTest::TearDown();
    }

    Light* MakeLight(std::int32_t type, float radius)
    {
        Light* light = LightCreate(type);
        LightSetFrame(light, m_frame);
        LightSetRadius(light, radius);
        // TearDown destroys what is in this list, so a test must not destroy such a light itself.
        m_lights.push_back(light);
        return light;
    }

    // Draws the record as a world sector lit by the light.
    void RenderSectorLitBy(Light* light)
    {
        NormalMapSetLights(light, nullptr);
        NormalMapSectorLighting(&m_sector);
        NormalMapRender(&m_draw.record, &m_sector, kInstanceOwnerWorldSector, 0);
    }

    // The vertex shader constant c[index] as the null device last received it, four floats long.
    static const float* Register(UINT index) { return &Null().State().vertexShaderConstants[index][0]; }

    Frame* m_frame = nullptr;
    Material* m_material = nullptr;
    OneMeshRecord m_draw{};
    WorldSector m_sector{};
    std::vector<Light*> m_lights;
};

TEST_F(NormalMapRenderTest, LightTermsOfPointAndSpotLightsFollowTheirKindAndCone)
{
    struct Case {
        const char* name;
        std::int32_t type;
        float angle;
        float hardness;  // c8.x
    };
    const float k30 = std::cos(0.5f);
    // The hardness of a soft spot is 1 / (1 - cos angle), about 8.17 for 0.5 radians. At 0.01
    // radians the cosine is 0.99995 and the formula would give about 20000, so the cosine is held
    // at 0.999 and the result stays near 1000. A hard spot gets that same limit however wide its
    // cone is.
    const Case cases[] = {
        {"point", 0x80, 0.0f, 0.0f},
        {"spot, wide cone still hard", 0x81, 0.5f, 999.99994f},
        {"soft spot", 0x82, 0.5f, 1.0f / (1.0f - k30)},
        {"soft spot narrower than cos 0.999", 0x82, 0.01f, 999.99994f},
    };
    for (const Case& c : cases) {
        Light* light = MakeLight(c.type, 4.0f);
        LightSetConeAngle(light, c.angle);
        RenderSectorLitBy(light);
        // c5.x is -1 / radius, here -1/4.
        EXPECT_FLOAT_EQ(Register(5)[0], -0.25f) << c.name;
        EXPECT_FLOAT_EQ(Register(5)[1], 1.0f) << c.name;
        EXPECT_FLOAT_EQ(Register(6)[3], 0.5f) << c.name;
        if (c.type != 0x80) {
            // The tolerance grows with the value: about 0.01 for the limit near 1000, and 0.00008
            // for the soft spot.
            EXPECT_NEAR(Register(8)[0], c.hardness, c.hardness * 1e-5f) << c.name;
        }
    }
}

// Under a world matrix scaling by 2 a light of radius 4 reaches 2 object units.
TEST_F(NormalMapRenderTest, PointLightRadiusIsMeasuredInTheAtomicsSpace)
{
    Geometry* grid = MakeGrid(1, 1, kGeometryPositions | kGeometryNormals, m_material);
    Atomic* atomic = AtomicCreate();
    Frame* frame = FrameCreate();
    const Vector3 twice{2.0f, 2.0f, 2.0f};
    FrameScale(frame, &twice, 0);
    AtomicSetGeometry(atomic, grid, 0);
    GeometryDestroy(grid);
    AtomicSetFrame(atomic, frame);
    Light* light = MakeLight(0x80, 4.0f);
    NormalMapSetLights(light, nullptr);
    NormalMapAtomicLighting(atomic);
    NormalMapRender(&m_draw.record, atomic, kInstanceOwnerAtomic, 0);
    // The radius of 2 in object space gives -1/2, where the unscaled radius would give -1/4.
    EXPECT_NEAR(Register(5)[0], -0.5f, 1e-5f);
    AtomicDestroy(atomic);
    FrameDestroy(frame);
}

// The spot count shares its key byte with the texture-set count: a spot light must keep the sets,
// or a textured atomic gets a shader that reads no texture coordinates.
TEST_F(NormalMapRenderTest, SpotLightsKeepTheTextureSetsInTheShaderKey)
{
    Geometry* grid = MakeGrid(1, 1, kGeometryPositions | kGeometryNormals | kGeometryTextured, m_material);
    Atomic* atomic = AtomicCreate();
    AtomicSetGeometry(atomic, grid, 0);
    GeometryDestroy(grid);
    for (const std::int32_t type : {kLightSpot, kLightSoftSpot}) {
        Light* light = MakeLight(type, 4.0f);
        NormalMapSetLights(light, nullptr);
        NormalMapAtomicLighting(atomic);
        NormalMapRender(&m_draw.record, atomic, kInstanceOwnerAtomic, 0);
        // The key is built again by hand from the atomic, with the same two changes a normal map
        // draw makes. The cache answers one shader for one key, so finding the bound shader under
        // this key shows that the render used an equal key.
        VertexShaderKey key{};
        VertexShaderKeyFromObject(atomic, kInstanceOwnerAtomic, &key);
        key.k1 = static_cast<std::uint8_t>(key.k1 | 1);
        key.k3 = static_cast<std::uint8_t>(kEffectModeNormalMap << kKeyModeShift);
        VertexShaderRegisterMap map{};
        EXPECT_EQ(d3d9Bindings.vertexShader, VertexShaderCacheLookup(key, &map)) << type;
    }
    AtomicDestroy(atomic);
}

TEST_F(NormalMapRenderTest, MeshChoosesItsPixelShaderSpecularAndSendsItsColours)
{
    Light* light = MakeLight(kLightDirectional, 0.0f);
    const LightColor red{1.0f, 0.0f, 0.0f, 1.0f};
    LightSetColor(light, &red);
    Light* ambient = LightCreate(kLightAmbient);
    const LightColor grey{0.5f, 0.5f, 0.5f, 1.0f};
    LightSetColor(ambient, &grey);
    // This light has no frame and does not come from MakeLight, so it is added by hand for
    // TearDown to destroy.
    m_lights.push_back(ambient);
    NormalMapMaterialSetNormalMap(m_material, MakeNamedTexture("bumps"));
    NormalMapMaterialSetEnvironmentMap(m_material, MakeNamedTexture("sky"));
    NormalMapMaterialSetEnvironmentCoefficient(m_material, 0.75f);
    // The values are ambient, specular and diffuse, in that order. They differ so that the
    // constants below show which one was used.
    m_material->surfaceProperties = SurfaceProperties{0.5f, 0.0f, 0.8f};
    NormalMapSetLights(light, ambient);
    NormalMapSectorLighting(&m_sector);
    // With an environment map, no base texture and prelit colour this draw falls under shader H,
    // one of those that read specular.
    NormalMapRender(&m_draw.record, &m_sector, kInstanceOwnerWorldSector, kGeometryPrelit);
    const auto& pixel = Null().State().pixelShaderConstants;
    // c0 is the light's colour times the diffuse value: red 1 x 0.8, green 0 x 0.8.
    EXPECT_FLOAT_EQ(pixel[0][0], 0.8f);
    EXPECT_FLOAT_EQ(pixel[0][1], 0.0f);
    EXPECT_FLOAT_EQ(pixel[0][3], 1.0f);
    // c1 is the ambient light times the ambient value, 0.5 x 0.5, with the environment coefficient
    // in w.
    EXPECT_FLOAT_EQ(pixel[1][0], 0.25f);
    EXPECT_FLOAT_EQ(pixel[1][3], 0.75f);
    // Directional: c5 is the direction towards the light with the bias in w.
    EXPECT_FLOAT_EQ(Register(5)[2], -1.0f);
    EXPECT_FLOAT_EQ(Register(5)[3], 0.5f);
    // After the draw the render leaves no pixel shader and specular off.
    EXPECT_EQ(Null().State().pixelShader.Get(), nullptr);
    // Starts at 1 so that a query which writes nothing cannot pass for specular being off.
    DWORD specular = 1;
    D3D9GetRenderState(D3DRS_SPECULARENABLE, &specular);
    EXPECT_EQ(specular, 0u);
}

TEST_F(NormalMapRenderTest, SectorsTakeTheWorldsFirstDirectionalLightAndSumItsAmbientOnes)
{
    const BoundingBox box{{10.0f, 10.0f, 10.0f}, {-10.0f, -10.0f, -10.0f}};
    World* world = WorldCreate(&box);
    world->format |= kGeometryLight;
    const LightColor quarter{0.25f, 0.25f, 0.25f, 1.0f};
    Light* ambients[2] = {MakeLight(kLightAmbient, 0.0f), MakeLight(kLightAmbient, 0.0f)};
    Light* directional[2] = {MakeLight(kLightDirectional, 0.0f), MakeLight(kLightDirectional, 0.0f)};
    // Each light added goes to the front of the world's list.
    for (Light* light : {directional[1], ambients[1], directional[0], ambients[0]}) {
        LightSetColor(light, &quarter);
        WorldAddLight(world, light);
    }
    World* previous = engineInstance->currentWorld;
    engineInstance->currentWorld = world;
    // With no lights set, the lighting callback falls back to the lights of the current world.
    NormalMapSetLights(nullptr, nullptr);
    NormalMapSectorLighting(&m_sector);
    EXPECT_EQ(NormalMapCurrentLight(), directional[0]);
    // Two ambient lights of 0.25 add up to 0.5. Their alpha of 1 is left out of the sum.
    EXPECT_FLOAT_EQ(NormalMapCurrentAmbient().r, 0.5f);
    EXPECT_FLOAT_EQ(NormalMapCurrentAmbient().a, 0.0f);
    // Lights set explicitly win over the world's: the second directional light is taken, and one
    // ambient light counts instead of the sum.
    NormalMapSetLights(directional[1], ambients[0]);
    NormalMapSectorLighting(&m_sector);
    EXPECT_EQ(NormalMapCurrentLight(), directional[1]);
    EXPECT_FLOAT_EQ(NormalMapCurrentAmbient().r, 0.25f);
    // Restored before the world is destroyed, so the engine is not left pointing at it.
    engineInstance->currentWorld = previous;
    NormalMapSetLights(nullptr, nullptr);
    for (Light* light : m_lights) {
        // The world must let go of the lights first: it is destroyed here, while the lights live
        // on until TearDown.
        WorldRemoveLight(world, light);
    }
    WorldDestroy(world);
}

TEST_F(NormalMapRenderTest, WithoutALightTheAmbientColourComesThroughTheTextureFactor)
{
    Light* ambient = LightCreate(kLightAmbient);
    const LightColor colour{0.5f, 1.0f, 0.0f, 1.0f};
    LightSetColor(ambient, &colour);
    m_lights.push_back(ambient);
    m_material->surfaceProperties = SurfaceProperties{0.5f, 0.0f, 1.0f};
    NormalMapSetLights(nullptr, ambient);
    NormalMapSectorLighting(&m_sector);
    ASSERT_EQ(NormalMapCurrentLight(), nullptr);
    NormalMapRender(&m_draw.record, &m_sector, kInstanceOwnerWorldSector, 0);
    DWORD factor = 0;
    D3D9GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
    // Red is 0.5 x 0.5 x 255 = 63.75, rounded to 64 (0x40); green is 127.5, rounded to 128 (0x80).
    EXPECT_EQ(factor, 0xFF408000u);  // 0.5 x 255 x (0.5, 1, 0), opaque
}

WorldSector* FirstSector(WorldSector* sector, void* data)
{
    *static_cast<WorldSector**>(data) = sector;
    // Returning null ends the walk, so the sector stored is the first one visited.
    return nullptr;
}

std::uint32_t SectorParts(World* world)
{
    WorldSector* sector = nullptr;
    WorldForAllSectors(world, &FirstSector, &sector);
    // The pointer stays null if the walk met no sector; the odd value then stands in for the parts
    // instead of a call on null.
    return sector ? WorldSectorGetDynamicParts(sector) : 0xDEADu;
}

TEST_F(NormalMapTest, EnablingAWorldAsksItsSectorsForTangentsAndWritesItsFlag)
{
    const BoundingBox box{{1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, -1.0f}};
    World* world = WorldCreate(&box);
    ASSERT_NE(world, nullptr);
    EXPECT_FALSE(NormalMapWorldIsEnabled(world));
    EXPECT_EQ(NormalMapWorldStreamGetSize(world, 0, 0), 0);
    NormalMapWorldEnable(world);
    EXPECT_TRUE(NormalMapWorldIsEnabled(world));
    EXPECT_EQ(SectorParts(world) & kPartTangents, kPartTangents);
    // An enabled world writes one 4-byte word; the size of 0 above means that a plain world writes
    // nothing.
    EXPECT_EQ(NormalMapWorldStreamGetSize(world, 0, 0), 4);
    WorldDestroy(world);
}

TEST_F(NormalMapTest, WithoutPixelShadersThePipelinesDrawAsTheAllInOneOnesAndAskForNoTangents)
{
    // The module looks at the device caps when it opens, so it has to be closed before the version
    // is lowered and opened again afterwards. Version 1.0 is below the 1.1 that the shader texts
    // need.
    NormalMapModuleClose(nullptr, 0, 0);
    d3d9Device.caps.PixelShaderVersion = D3DPS_VERSION(1, 0);
    ASSERT_NE(NormalMapModuleOpen(engineInstance, 0, 0), nullptr);
    EXPECT_FALSE(NormalMapShadersUsable());
    ASSERT_NE(NormalMapGetAtomicPipeline(), nullptr);
    PipelineNode* node =
        PipelineFindNodeByName(NormalMapGetAtomicPipeline(), D3D9GetAtomicAllInOneNode()->name, nullptr, nullptr);
    // The pipelines still exist, but their all-in-one node keeps the stock render and lighting
    // callbacks, so callers need no special case for such devices.
    EXPECT_EQ(AllInOneNodeGetRenderCallback(node), &AllInOneRender);
    EXPECT_EQ(AllInOneNodeGetLightingCallback(node), &AtomicAllInOneLighting);
    for (int i = 0; i < kNormalMapShaderCount; ++i) {
        EXPECT_EQ(NormalMapGetPixelShader(static_cast<NormalMapPixelShader>(i)), nullptr) << i;
    }
    const BoundingBox box{{1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, -1.0f}};
    World* world = WorldCreate(&box);
    NormalMapWorldEnable(world);
    EXPECT_TRUE(NormalMapWorldIsEnabled(world));
    // The world still counts as enabled; just the request for tangents is dropped, since the stock
    // callbacks are used here.
    EXPECT_EQ(SectorParts(world) & kPartTangents, 0u);
    WorldDestroy(world);
}

}  // namespace

}  // namespace ox::test
