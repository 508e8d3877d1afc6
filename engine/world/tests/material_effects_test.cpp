/*
 * Tests material effects from the data kept with a material to the draws they cause on a null
 * Direct3D 9 device. The first fixture covers effect types and slots, texture references,
 * streaming, cloning and shader assembly. The render fixture builds on it: it can rewrite the
 * device capabilities and reopen the effects to pick a path, then draws one quad and inspects the
 * recorded draws, states and vertex bytes. A third fixture wraps that set-up in a display that
 * also offers a palettised texture format.
 */
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/chunk.h"
#include "engine/core/frame.h"
#include "engine/core/matrix.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/instance_layout.h"
#include "engine/world/instanced_geometry.h"
#include "engine/world/material.h"
#include "engine/world/material_effects.h"
#include "engine/world/material_effects_render_state.h"
#include "engine/world/vertex_elements.h"
#include "engine/world/world_ids.h"
#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/null/null_device.h"
#include "platform/d3d9/null/null_display.h"
#include "world_fixture.h"

namespace ox::test {

namespace {

class MaterialEffectsTest : public WorldTest {
protected:
    void RegisterPlugins() override { ASSERT_TRUE(MaterialEffectsPluginAttach()); }
};

// Setting the type a material already has leaves its slot alone, while a change of type starts
// from defaults: blends 5 and 6 and no texture for dual, null matrices for transform. Going back
// to transform therefore does not revive the earlier pointers.
TEST_F(MaterialEffectsTest, TransformSetTwiceKeepsItsMatricesAndDualAfterwardsClearsThem)
{
    Material* material = MaterialCreate();
    Matrix first{};
    Matrix second{};
    MaterialEffectsSetType(material, kMaterialEffectTransform);
    MaterialEffectsSetUVTransformMatrices(material, &first, &second);
    MaterialEffectsSetType(material, kMaterialEffectTransform);
    const Matrix* a = nullptr;
    const Matrix* b = nullptr;
    MaterialEffectsGetUVTransformMatrices(material, &a, &b);
    // Compared by address: the material keeps the caller's pointers and copies nothing, so the
    // matrices must outlive their use.
    EXPECT_EQ(a, &first);
    EXPECT_EQ(b, &second);
    MaterialEffectsSetType(material, kMaterialEffectDual);
    EXPECT_EQ(MaterialEffectsOf(material)->slots[0].kind, kEffectSlotDual);
    std::uint32_t source = 0;
    std::uint32_t destination = 0;
    MaterialEffectsGetDualBlend(material, &source, &destination);
    EXPECT_EQ(source, 5u);
    EXPECT_EQ(destination, 6u);
    EXPECT_EQ(MaterialEffectsGetDualTexture(material), nullptr);
    MaterialEffectsSetType(material, kMaterialEffectTransform);
    MaterialEffectsGetUVTransformMatrices(material, &a, &b);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    MaterialDestroy(material);
}

TEST_F(MaterialEffectsTest, AccessorsOfASlotTheTypeLacksDoNothingAndYieldZero)
{
    Material* material = MaterialCreate();
    Texture* texture = MakeNamedTexture("sky");
    const std::int32_t references = texture->refCount;
    MaterialEffectsSetType(material, kMaterialEffectDual);
    MaterialEffectsSetEnvironmentTexture(material, texture);
    MaterialEffectsSetBumpCoefficient(material, 2.0f);
    // A setter without a slot to fill must not take a reference, since no slot would be there to
    // release it later.
    EXPECT_EQ(texture->refCount, references);
    EXPECT_EQ(MaterialEffectsGetEnvironmentTexture(material), nullptr);
    EXPECT_EQ(MaterialEffectsGetBumpCoefficient(material), 0.0f);
    EXPECT_FALSE(MaterialEffectsHasBump(material));
    // The types in use end at 6, so 7 is the first one past them; the call answers null and leaves
    // the dual type in place.
    EXPECT_EQ(MaterialEffectsSetType(material, 7), nullptr);
    EXPECT_EQ(MaterialEffectsGetType(material), kMaterialEffectDual);
    MaterialDestroy(material);
}

// The mended fault: a bump slot whose reciprocal width has no texture to be measured from stores 0
// instead of dividing by the width of a texture that is not there.
TEST_F(MaterialEffectsTest, BumpWithoutATextureToMeasureHasAReciprocalWidthOfZero)
{
    Material* material = MaterialCreate();
    MaterialEffectsSetType(material, kMaterialEffectBump);
    MaterialEffectsSetBumpHeightTexture(material, nullptr);
    EXPECT_EQ(MaterialEffectsOf(material)->slots[0].bump.reciprocalWidth, 0.0f);
    EXPECT_EQ(MaterialEffectsGetBumpTexture(material), nullptr);
    MaterialDestroy(material);
}

TEST_F(MaterialEffectsTest, BumpHeightTextureMakesAMaskedTextureOnceAndSharesItByName)
{
    Material* first = MaterialCreate();
    Material* second = MaterialCreate();
    Texture* base = MakeNamedTexture("rock");
    Texture* height = MakeNamedTexture("hgt");
    for (Material* material : {first, second}) {
        MaterialSetTexture(material, base);
        MaterialEffectsSetType(material, kMaterialEffectBump);
        MaterialEffectsSetBump(material, height, nullptr, 0.5f);
    }
    Texture* bumped = MaterialEffectsGetBumpTexture(first);
    ASSERT_NE(bumped, nullptr);
    // The name takes letters from base and height in turn, r-h, o-g, c-t, and then the k left over
    // from the longer name. The second material finds the texture under this name instead of
    // making another.
    EXPECT_STREQ(bumped->name, "rhogctk");
    EXPECT_EQ(MaterialEffectsGetBumpTexture(second), bumped);
    EXPECT_EQ(TextureDictionaryFindNamedTexture(TextureDictionaryGetCurrent(), "rhogctk"), bumped);
    EXPECT_EQ(MaterialEffectsOf(first)->slots[0].bump.reciprocalWidth, 1.0f / bumped->raster->width);
    EXPECT_EQ(MaterialEffectsGetBumpCoefficient(first), 0.5f);
    // The slot stores the coefficient negated and the getter turns the sign back, so code that
    // reads the slot directly sees -0.5 for a given 0.5.
    EXPECT_EQ(MaterialEffectsOf(first)->slots[0].bump.coefficient, -0.5f);
    MaterialDestroy(first);
    MaterialDestroy(second);
}

struct RoundTripCase {
    const char* name;
    std::uint32_t type;
};

// All three setters run for each type, and those whose slot is absent do nothing. The getters then
// yield zero or null for both materials, so one list of comparisons serves all six types.
TEST_F(MaterialEffectsTest, EveryEffectTypeReadsBackWhatWasWritten)
{
    const RoundTripCase cases[] = {{"bump", 1}, {"environment", 2}, {"bump and environment", 3},
                                   {"dual", 4}, {"transform", 5},   {"transform and dual", 6}};
    Texture* base = MakeNamedTexture("rock");
    Texture* height = MakeNamedTexture("hgt");
    Texture* sky = MakeNamedTexture("sky");
    Texture* second = MakeNamedTexture("moss");
    for (const RoundTripCase& c : cases) {
        Material* material = MaterialCreate();
        MaterialSetTexture(material, base);
        MaterialEffectsSetType(material, c.type);
        MaterialEffectsSetBump(material, height, nullptr, 0.25f);
        MaterialEffectsSetEnvironment(material, sky, nullptr, true, 0.5f);
        // Blends 9 and 1 differ from the defaults 5 and 6, so a read that skipped the stored pair
        // would show.
        MaterialEffectsSetDual(material, second, 9, 1);
        const Bytes bytes = WriteMaterial(material);
        const std::int64_t chunk = FindChunk(bytes, kPluginIdMaterialEffects);
        ASSERT_GE(chunk, 0) << c.name;
        // The word at +4 is the chunk's data size. It has to equal what the size function
        // announces, or a reader skipping the chunk would resume at the wrong byte.
        EXPECT_EQ(WordAt(bytes, chunk + 4), static_cast<std::uint32_t>(MaterialEffectsStreamGetSize(material, 0, 0)))
            << c.name;
        Material* read = ReadMaterial(bytes);
        ASSERT_NE(read, nullptr) << c.name;
        EXPECT_EQ(MaterialEffectsGetType(read), c.type) << c.name;
        // Equal pointers mean the read ended up with the very textures the written material uses,
        // not with duplicates of them.
        EXPECT_EQ(MaterialEffectsGetBumpTexture(read), MaterialEffectsGetBumpTexture(material)) << c.name;
        EXPECT_EQ(MaterialEffectsGetBumpHeightTexture(read), MaterialEffectsGetBumpHeightTexture(material)) << c.name;
        EXPECT_EQ(MaterialEffectsGetBumpCoefficient(read), MaterialEffectsGetBumpCoefficient(material)) << c.name;
        EXPECT_EQ(MaterialEffectsGetEnvironmentTexture(read), MaterialEffectsGetEnvironmentTexture(material)) << c.name;
        EXPECT_EQ(MaterialEffectsGetEnvironmentCoefficient(read), MaterialEffectsGetEnvironmentCoefficient(material))
            << c.name;
        EXPECT_EQ(MaterialEffectsGetEnvironmentFrameBufferAlpha(read),
                  MaterialEffectsGetEnvironmentFrameBufferAlpha(material))
            << c.name;
        EXPECT_EQ(MaterialEffectsGetDualTexture(read), MaterialEffectsGetDualTexture(material)) << c.name;
        std::uint32_t blends[4] = {};
        MaterialEffectsGetDualBlend(read, &blends[0], &blends[1]);
        MaterialEffectsGetDualBlend(material, &blends[2], &blends[3]);
        EXPECT_EQ(blends[0], blends[2]) << c.name;
        EXPECT_EQ(blends[1], blends[3]) << c.name;
        MaterialDestroy(read);
        MaterialDestroy(material);
    }
}

// A material that never had an effect and one set back to none both write no chunk; FindChunk
// answers -1 for a chunk it does not find.
TEST_F(MaterialEffectsTest, MaterialWithoutAnEffectWritesNoExtension)
{
    Material* material = MaterialCreate();
    EXPECT_EQ(FindChunk(WriteMaterial(material), kPluginIdMaterialEffects), -1);
    MaterialEffectsSetType(material, kMaterialEffectDual);
    MaterialEffectsSetType(material, kMaterialEffectNone);
    EXPECT_EQ(FindChunk(WriteMaterial(material), kPluginIdMaterialEffects), -1);
    MaterialDestroy(material);
}

TEST_F(MaterialEffectsTest, TypeOutsideTheTableOrASlotKindNotItsTypesFailsTheRead)
{
    Material* material = MaterialCreate();
    // A transform slot stores nothing after its kind, so the words to break lie side by side: the
    // type at +12, the first slot's kind at +16 and the second's at +20.
    MaterialEffectsSetType(material, kMaterialEffectTransformDual);
    MaterialEffectsSetDual(material, MakeNamedTexture("moss"), 2, 2);
    const Bytes bytes = WriteMaterial(material);
    MaterialDestroy(material);
    const std::int64_t chunk = FindChunk(bytes, kPluginIdMaterialEffects);
    ASSERT_GE(chunk, 0);
    const LiveObjects before = CountLiveObjects();
    struct Break {
        const char* name;
        std::int64_t offset;
        std::uint32_t value;
    };
    // 0x80000001 is negative when taken as signed, so an upper bound tested on a signed value
    // would let it through. The two slot breaks use kinds that exist but do not belong at that
    // place in this type.
    const Break breaks[] = {
        {"type 7", chunk + 12, 7},
        {"type far past the table", chunk + 12, 0x80000001u},
        {"first slot not a transform", chunk + 16, kEffectSlotBump},
        {"second slot not a dual", chunk + 20, kEffectSlotEnvironment},
    };
    for (const Break& b : breaks) {
        Bytes broken = bytes;
        SetWord(broken, b.offset, b.value);
        EXPECT_EQ(ReadMaterial(broken), nullptr) << b.name;
        EXPECT_EQ(CountLiveObjects(), before) << b.name;
        TakeError();
    }
}

TEST_F(MaterialEffectsTest, CopyTakesEverySlotWithReferencesOfItsOwn)
{
    Material* material = MaterialCreate();
    Texture* sky = MakeNamedTexture("sky");
    Frame* frame = FrameCreate();
    MaterialEffectsSetType(material, kMaterialEffectEnvironment);
    MaterialEffectsSetEnvironment(material, sky, frame, true, 0.75f);
    // Taken after the effect is set, so it includes the original's reference and the + 1 below is
    // the clone's own.
    const std::int32_t references = sky->refCount;
    Material* copy = MaterialClone(material);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(MaterialEffectsGetEnvironmentTexture(copy), sky);
    EXPECT_EQ(MaterialEffectsGetEnvironmentFrame(copy), frame);
    EXPECT_TRUE(MaterialEffectsGetEnvironmentFrameBufferAlpha(copy));
    EXPECT_EQ(MaterialEffectsGetEnvironmentCoefficient(copy), 0.75f);
    EXPECT_EQ(sky->refCount, references + 1);
    MaterialDestroy(copy);
    MaterialDestroy(material);
    FrameDestroy(frame);
}

TEST_F(MaterialEffectsTest, EnabledAtomicGetsThePipelineAndKeepsItsFlagThroughItsStream)
{
    Atomic* atomic = AtomicCreate();
    EXPECT_FALSE(MaterialEffectsAtomicIsEnabled(atomic));
    MaterialEffectsAtomicEnable(atomic);
    EXPECT_TRUE(MaterialEffectsAtomicIsEnabled(atomic));
    // Enabling points the atomic at effects pipeline 1. Numbers 1 and 2 yield a pipeline, and 3
    // yields null.
    EXPECT_EQ(atomic->pipeline, MaterialEffectsGetPipeline(1));
    EXPECT_NE(MaterialEffectsGetPipeline(2), nullptr);
    EXPECT_EQ(MaterialEffectsGetPipeline(3), nullptr);
    AtomicDestroy(atomic);
}

// The engine closes this plug-in before it destroys the atomics still alive: the effect record of
// their material must still be there to be freed (the address checker watches the fixture's stop).
TEST_F(MaterialEffectsTest, AtomicsLeftAtEngineStopFreeTheirMaterialsEffects)
{
    Material* material = MaterialCreate();
    MaterialEffectsSetType(material, kMaterialEffectTransform);
    ASSERT_NE(MaterialEffectsOf(material), nullptr);
    Geometry* grid = MakeGrid(1, 1, kGeometryPositions, material);
    // Dropping the creator's reference here, and the grid's below, leaves a single chain of
    // ownership: atomic to geometry to material to effect record. The test ends without destroying
    // the atomic, so the engine's stop has to release the whole chain.
    MaterialDestroy(material);
    Atomic* atomic = AtomicCreate();
    AtomicSetGeometry(atomic, grid, 0);
    GeometryDestroy(grid);
    MaterialEffectsAtomicEnable(atomic);
    EXPECT_EQ(MaterialEffectsGetType(atomic->geometry->materials.materials[0]), kMaterialEffectTransform);
}

TEST_F(MaterialEffectsTest, EverySixPixelShaderTextAssemblesAsVersionOnePointOne)
{
    for (int i = 0; i < kEffectsShaderCount; ++i) {
        const char* text = MaterialEffectsPixelShaderText(static_cast<MaterialEffectsPixelShader>(i));
        LPD3DXBUFFER tokens = nullptr;
        LPD3DXBUFFER errors = nullptr;
        EXPECT_EQ(D3DXAssembleShader(text, static_cast<UINT>(std::strlen(text)), nullptr, nullptr, 0, &tokens, &errors),
                  D3D_OK)
            << i << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        if (tokens) {
            // The first token of an assembled shader is its version: 0xFFFF marks a pixel shader
            // and 0x0101 means major 1, minor 1.
            EXPECT_EQ(*static_cast<const DWORD*>(tokens->GetBufferPointer()), 0xFFFF0101u) << i;
            tokens->Release();
        }
        if (errors) {
            errors->Release();
        }
        EXPECT_NE(MaterialEffectsGetPixelShader(static_cast<MaterialEffectsPixelShader>(i)), nullptr) << i;
    }
}

// An atomic of one textured quad drawn through the effects pipeline on the null device, whose device
// paths are chosen again from the capabilities the test sets.
class MaterialEffectsRenderTest : public MaterialEffectsTest {
protected:
    void SetUp() override
    {
        MaterialEffectsTest::SetUp();
        m_material = MaterialCreate();
        MaterialSetTexture(m_material, MakeNamedTexture("rock"));
        m_frame = FrameCreate();
    }

    // The atomic goes before the material and frame it draws with, and the base fixture comes last
    // because these destroys still need the engine. A test that makes no atomic leaves m_atomic
    // null.
    void TearDown() override
    {
        if (m_atomic) {
            AtomicDestroy(m_atomic);
        }
        MaterialDestroy(m_material);
        FrameDestroy(m_frame);
        MaterialEffectsTest::TearDown();
    }

    void UseDevice(DWORD stages, DWORD pixelShaderVersion)
    {
        // The order matters: the paths are chosen on opening, so the capabilities must be changed
        // before the effects open again.
        MaterialEffectsRenderClose();
        d3d9Device.caps.MaxTextureBlendStages = stages;
        d3d9Device.caps.MaxSimultaneousTextures = stages;
        d3d9Device.caps.PixelShaderVersion = pixelShaderVersion;
        ASSERT_TRUE(MaterialEffectsRenderOpen());
    }

    // Draws the atomic (made on first use with the geometry flags) and answers the draws it made.
    std::size_t Render(std::uint32_t flags, bool lighting)
    {
        // The flags count on the first call alone. Later calls, and tests that set m_atomic
        // themselves, draw the geometry that is already there.
        if (!m_atomic) {
            m_atomic = AtomicCreate();
            Geometry* grid = MakeGrid(1, 1, flags, m_material);
            // Texture coordinates follow the grid's x and z.
            for (std::int32_t v = 0; (flags & kGeometryTextured) != 0 && v < grid->vertexCount; ++v) {
                const Vector3& position = grid->morphTargets[0].positions[v];
                grid->texCoords[0][v] = TexCoords{position.x, position.z};
            }
            AtomicSetGeometry(m_atomic, grid, 0);
            GeometryDestroy(grid);
            AtomicSetFrame(m_atomic, m_frame);
            MaterialEffectsAtomicEnable(m_atomic);
        }
        D3D9SetRenderState(D3DRS_LIGHTING, lighting ? 1 : 0);
        // The device's list of draws grows over the whole test, so the result is a difference of
        // two sizes.
        const std::size_t before = Null().Draws().size();
        d3d9Device.device->BeginScene();
        AtomicRenderDefault(m_atomic);
        d3d9Device.device->EndScene();
        return Null().Draws().size() - before;
    }

    Material* m_material = nullptr;
    Frame* m_frame = nullptr;
    Atomic* m_atomic = nullptr;
};

constexpr std::uint32_t kQuad = kGeometryPositions | kGeometryTextured | kGeometryPrelit;

// The matrix is used as a two-dimensional affine map: right and up fill the first two rows and
// pos, not at, supplies the offsets in the third. Coordinates (1, 1) become (2 + 0 + 0.25, 0.5 + 3
// + 0.75) = (2.25, 4.25).
TEST_F(MaterialEffectsRenderTest, TransformTypeGivesStageZeroTheMatrixsAffinePart)
{
    Matrix matrix{};
    matrix.right = Vector3{2.0f, 0.5f, 0.0f};
    matrix.up = Vector3{0.0f, 3.0f, 0.0f};
    matrix.at = Vector3{0.0f, 0.0f, 1.0f};
    matrix.pos = Vector3{0.25f, 0.75f, 0.0f};
    MaterialEffectsSetType(m_material, kMaterialEffectTransform);
    MaterialEffectsSetUVTransformMatrices(m_material, &matrix, nullptr);
    EXPECT_EQ(Render(kQuad, false), 1u);
    const D3DMATRIX& texture = Null().State().transforms.at(D3DTS_TEXTURE0);
    EXPECT_EQ(texture.m[0][0], 2.0f);
    EXPECT_EQ(texture.m[0][1], 0.5f);
    EXPECT_EQ(texture.m[1][1], 3.0f);
    EXPECT_EQ(texture.m[2][0], 0.25f);
    EXPECT_EQ(texture.m[2][1], 0.75f);
    EXPECT_EQ(texture.m[2][2], 1.0f);
    EXPECT_EQ(texture.m[3][3], 0.0f);
    // Starts at 1 so that the 0 has to come from the call. The draw switches the coordinate
    // transform off again, though the matrix itself stays on the device.
    DWORD flags = 1;
    D3D9GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &flags);
    EXPECT_EQ(flags, 0u);
}

// No blends are set, so the default pair 5 and 6 applies. With two stages the base and the second
// texture take a draw each, and a third stage lets a single draw do both.
TEST_F(MaterialEffectsRenderTest, DualBlendingByAlphaOverABaseOnTwoStagesDrawsTwice)
{
    UseDevice(2, 0);
    MaterialEffectsSetType(m_material, kMaterialEffectDual);
    MaterialEffectsSetDualTexture(m_material, MakeNamedTexture("moss"));
    EXPECT_EQ(Render(kQuad, false), 2u);
    UseDevice(3, 0);
    MaterialEffectsAtomicEnable(m_atomic);
    // The atomic outlives UseDevice, which closed and reopened the effects, so it is pointed at
    // the pipeline that is current now and not left with the pointer it had before.
    m_atomic->pipeline = MaterialEffectsGetPipeline(1);
    EXPECT_EQ(Render(kQuad, false), 1u);
}

// A device that keeps 8-bit palettised textures, for the test's life.
class PalettisedDeviceTest : public MaterialEffectsRenderTest {
protected:
    void SetUp() override
    {
        // The display is shared state that outlives the test. The format is added before the base
        // set-up runs and removed after its tear-down, and pop_back relies on it still being the
        // last entry.
        d3d9::MutableNullDisplay().adapters.at(0).textureFormats.push_back(D3DFMT_P8);
        MaterialEffectsRenderTest::SetUp();
    }

    void TearDown() override
    {
        MaterialEffectsRenderTest::TearDown();
        d3d9::MutableNullDisplay().adapters.at(0).textureFormats.pop_back();
    }
};

TEST_F(PalettisedDeviceTest, DualTextureOverADifferentPalettisedBaseIsMadeTrueColour)
{
    // Format bits are shifted up when passed in the creation flags, while raster->format holds
    // them unshifted, which is how the checks below test them.
    const std::int32_t palettised = kRasterTypeTexture | ((kRasterFormatPalette8 | 0x05) << kRasterFormatShift);
    Texture* base = TextureCreate(RasterCreate(4, 4, 8, palettised));
    Texture* second = TextureCreate(RasterCreate(4, 4, 8, palettised));
    ASSERT_NE(base->raster, nullptr);
    ASSERT_NE(second->raster, nullptr);
    // Without this the final check could pass on a raster that was never palettised, with no
    // conversion done.
    ASSERT_NE(second->raster->format & kRasterFormatPalette8, 0);
    MaterialSetTexture(m_material, base);
    MaterialEffectsSetType(m_material, kMaterialEffectDual);
    MaterialEffectsSetDualTexture(m_material, second);
    Render(kQuad, false);
    EXPECT_EQ(second->raster->format & kRasterFormatPalette8, 0);
    EXPECT_NE(base->raster->format & kRasterFormatPalette8, 0);
    // Drops the test's own references; the material lets go of its textures in the tear-down.
    TextureDestroy(base);
    TextureDestroy(second);
}

TEST_F(MaterialEffectsRenderTest, EnvironmentCoefficientRoundingToNoFactorDrawsOnlyTheBase)
{
    UseDevice(1, 0);
    MaterialEffectsSetType(m_material, kMaterialEffectEnvironment);
    // On the 0 to 255 scale of a colour byte, 1/510 is about 0.5, which ends up as no factor, so
    // the environment pass is left out. A coefficient of 0.5 gives about 127 and brings the second
    // draw back.
    MaterialEffectsSetEnvironment(m_material, MakeNamedTexture("sky"), nullptr, false, 1.0f / 510.0f);
    EXPECT_EQ(Render(kQuad, false), 1u);
    MaterialEffectsSetEnvironmentCoefficient(m_material, 0.5f);
    EXPECT_EQ(Render(kQuad, false), 2u);
}

TEST_F(MaterialEffectsRenderTest, UnlitAtomicWithoutPrelitColourDrawsOpaqueBlack)
{
    EXPECT_EQ(Render(kGeometryPositions | kGeometryTextured, false), 1u);
    // With lighting off and no vertex colours there is no colour to take, so stage 0 selects its
    // second argument, the texture factor, holding alpha FF over black.
    EXPECT_EQ(Null().State().renderStates[D3DRS_TEXTUREFACTOR], 0xFF000000u);
    EXPECT_EQ(Null().State().stageStates[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_SELECTARG2));
    EXPECT_EQ(Null().State().stageStates[0][D3DTSS_COLORARG2], static_cast<DWORD>(D3DTA_TFACTOR));
}

TEST_F(MaterialEffectsRenderTest, BumpWithoutPixelShadersDrawsTwiceWithCoordinatesShiftedTowardsTheLight)
{
    UseDevice(2, 0);
    Frame* lightFrame = FrameCreate();
    const Vector3 above{0.5f, 4.0f, 0.5f};
    FrameTranslate(lightFrame, &above, 0);
    MaterialEffectsSetType(m_material, kMaterialEffectBump);
    MaterialEffectsSetBump(m_material, MakeNamedTexture("hgt"), lightFrame, 2.0f);
    ASSERT_NE(MaterialEffectsGetBumpTexture(m_material), nullptr);
    ASSERT_EQ(Render(kQuad, false), 2u);
    const d3d9::DrawRecord& draw = Null().Draws().back();
    // A vertex is 44 bytes with two coordinate pairs in its last 16, since 28 + 16 = 44. The first
    // pair is the original and the second the shifted one.
    ASSERT_EQ(draw.stride, 44u);
    ASSERT_GE(draw.vertices.size(), 44u * 4);
    bool shifted = false;
    for (std::size_t v = 0; v < 4; ++v) {
        float sets[4];
        std::memcpy(sets, draw.vertices.data() + v * 44 + 28, sizeof sets);
        // One vertex whose pairs differ is enough: this checks that a shift happens, not its size.
        shifted = shifted || sets[0] != sets[2] || sets[1] != sets[3];
    }
    EXPECT_TRUE(shifted);
    FrameDestroy(lightFrame);
}

// With pixel shaders the draw asks for tangents and shifts the second set along each vertex's own:
// (u, v) - s (L . t, L . (t x n)). The quad's far corner has its v stretched, so the tangents of the
// corners the second triangle holds lean towards z, unlike the first triangle naming them.
TEST_F(MaterialEffectsRenderTest, BumpWithPixelShadersShiftsAlongTheVerticesOwnTangents)
{
    UseDevice(4, D3DPS_VERSION(1, 1));
    Frame* lightFrame = FrameCreate();
    const Vector3 east{1000.0f, 0.0f, 0.5f};
    FrameTranslate(lightFrame, &east, 0);
    MaterialEffectsSetType(m_material, kMaterialEffectBump);
    MaterialEffectsSetBump(m_material, MakeNamedTexture("hgt"), lightFrame, 2.0f);
    // Built here and not in Render, because it needs normals and bent coordinates. Render then
    // finds m_atomic set and ignores its flags.
    Geometry* grid = MakeGrid(1, 1, kQuad | kGeometryNormals, m_material);
    for (std::int32_t v = 0; v < grid->vertexCount; ++v) {
        const Vector3& position = grid->morphTargets[0].positions[v];
        // v is z × (1 + x): at z = 1 it is 1 where x = 0 but 2 where x = 1, so the two triangles
        // map the texture differently and get different tangents.
        grid->texCoords[0][v] = TexCoords{position.x, position.z * (1.0f + position.x)};
        grid->morphTargets[0].normals[v] = Vector3{0.0f, 1.0f, 0.0f};
    }
    m_atomic = AtomicCreate();
    AtomicSetGeometry(m_atomic, grid, 0);
    GeometryDestroy(grid);
    AtomicSetFrame(m_atomic, m_frame);
    MaterialEffectsAtomicEnable(m_atomic);
    ASSERT_EQ(Render(kQuad, false), 1u);
    const BumpSlot& bump = MaterialEffectsOf(m_material)->slots[0].bump;
    // The slot holds the given 2.0 negated, so s is -2 divided by the bump texture's width. Were s
    // zero, the pairs would be equal and the comparisons below would prove nothing.
    const float s = bump.coefficient * bump.reciprocalWidth;
    ASSERT_NE(s, 0.0f);
    // The record is there once Render has instanced the geometry. Its declaration tells in which
    // stream, at which offset and in which type the tangents are stored, so the test assumes no
    // packing of its own.
    const InstancedGeometry* record = InstancedGeometryOf(m_atomic->geometry->resourceEntry);
    ASSERT_NE(record, nullptr);
    InstanceLayout layout{};
    ASSERT_TRUE(InstanceLayoutRead(record->declaration, &layout));
    const D3DVERTEXELEMENT9* tangent = InstanceLayoutFind(&layout, D3DDECLUSAGE_TANGENT, 0);
    ASSERT_NE(tangent, nullptr);
    const d3d9::DrawRecord& draw = Null().Draws().back();
    ASSERT_EQ(draw.stride, 44u);
    const VertexStream& stream = record->streams[tangent->Stream];
    // After the null check, the checks up to Unlock are all EXPECT ones: a fatal one would leave
    // the test with the buffer still locked.
    const std::uint8_t* built = InstanceStreamLock(stream, record->vertexCount, D3DLOCK_READONLY);
    ASSERT_NE(built, nullptr);
    bool leaning = false;
    for (std::size_t v = 0; v < 4; ++v) {
        float sets[4];
        std::memcpy(sets, draw.vertices.data() + v * 44 + 28, sizeof sets);
        float t[3];
        VertexElementRead3(tangent->Type, t, built + v * stream.stride + tangent->Offset);
        // If t.z were 0 at each corner, the v comparison would hold without any tangent being
        // used, so at least one must lean.
        leaning = leaning || std::abs(t[2]) > 0.1f;
        // The light stands far along +x: L is (1, 0, 0) to within a thousandth, and L . (t x n) = -t.z.
        EXPECT_NEAR(sets[2], sets[0] - s * t[0], 1e-2f * std::abs(s)) << v;
        // With n = (0, 1, 0), t x n is (-t.z, 0, t.x), and L along x picks out -t.z. Subtracting s
        // times that gives the plus sign. The tolerance of 1% of s scales with the shift and
        // covers the light's slightly slanted direction.
        EXPECT_NEAR(sets[3], sets[1] + s * t[2], 1e-2f * std::abs(s)) << v;
    }
    EXPECT_TRUE(leaning);
    stream.buffer->Unlock();
    FrameDestroy(lightFrame);
}

}  // namespace

}  // namespace ox::test
