/*
 * Checks what the engine sets up around the scene-object modules: the tag that a pipeline leaves
 * in a written atomic or material, the default pipelines, the order of plug-in registration, and
 * what stopping, closing and terminating the engine releases. Fixtures built on WorldTest have a
 * started engine when the test body runs; AttachTest only initialises one, so its tests choose
 * when to attach and open. The tag tests write an object into memory, inspect or cut the bytes,
 * read them back and then look at the static record that the rights callback fills.
 */
#include <cstdlib>

#include "engine/core/camera.h"
#include "engine/core/chunk.h"
#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/pipeline.h"
#include "engine/d3d9/d3d9_device.h"
#include "engine/world/atomic.h"
#include "engine/world/atomic_group.h"
#include "engine/world/geometry.h"
#include "engine/world/light.h"
#include "engine/world/material.h"
#include "engine/world/particle.h"
#include "engine/world/particle_batch.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_module.h"
#include "engine/world/world_plugin.h"
#include "engine/world/world_registries.h"
#include "world_fixture.h"

namespace ox::test {

namespace {

constexpr std::uint32_t kTestPluginId = 0x120;

struct RightsCall {
    int calls = 0;
    std::uint32_t data = 0;
    void* object = nullptr;
};

// The callback receives no pointer to the test, so it leaves its findings here. RegisterPlugins
// resets the record for each test; without that the counts would carry over from the test before.
RightsCall rights;

// Keeps the object and data of the last call only; the count tells whether there was more than
// one.
int RecordRights(void* object, std::int32_t, std::int32_t, std::uint32_t value)
{
    ++rights.calls;
    rights.data = value;
    rights.object = object;
    return 1;
}

class RenderTagTest : public WorldTest {
protected:
    // Runs from WorldTest::SetUp, after the world attach and before the engine opens. The plug-in
    // asks for 0 bytes and has no callbacks of its own: it is there so that its id can carry a
    // rights callback. An offset of 0 or more means the registration was taken.
    void RegisterPlugins() override
    {
        rights = RightsCall{};
        ASSERT_GE(AtomicRegisterPlugin(0, kTestPluginId, nullptr, nullptr, nullptr), 0);
        ASSERT_GE(AtomicSetStreamRightsCallback(kTestPluginId, &RecordRights), 0);
    }

    // The geometry is released straight after it is set, so the atomic's own reference keeps it
    // until AtomicDestroy. The pipeline is only pointed at: it stays with the caller, who destroys
    // it after the last use.
    Bytes WriteAtomic(Pipeline* pipeline)
    {
        Atomic* atomic = AtomicCreate();
        Geometry* geometry = GeometryCreateEmpty(1.0f);
        AtomicSetGeometry(atomic, geometry, 0);
        GeometryDestroy(geometry);
        atomic->pipeline = pipeline;
        const Bytes bytes = WriteBytes([&](Stream* s) { return AtomicStreamWrite(atomic, s) != nullptr; });
        AtomicDestroy(atomic);
        return bytes;
    }

    // Null when the bytes hold no atomic chunk or the read fails. Otherwise the caller owns the
    // atomic and has to destroy it.
    static Atomic* ReadAtomic(const Bytes& bytes)
    {
        return ReadBytes(bytes, [](Stream* stream) {
            return StreamFindChunk(stream, kChunkAtomic, nullptr, nullptr) ? AtomicStreamRead(stream) : nullptr;
        });
    }
};

TEST_F(RenderTagTest, PipelineOfAPluginIsTaggedAndHandedBackToItsRights)
{
    Pipeline* pipeline = PipelineCreate();
    // The tag is made from these two fields: kind becomes its first word and ownerWord its second.
    pipeline->kind = static_cast<std::int32_t>(kTestPluginId);
    pipeline->ownerWord = 7;
    const Bytes bytes = WriteAtomic(pipeline);
    const std::int64_t tag = FindChunk(bytes, kPluginIdRenderTag);
    ASSERT_GE(tag, 0);
    // The second word of a chunk header is the size of what follows the header: two words, the id
    // and the data, make 8.
    EXPECT_EQ(WordAt(bytes, tag + 4), 8u);
    Atomic* read = ReadAtomic(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(rights.calls, 1);
    EXPECT_EQ(rights.data, 7u);
    EXPECT_EQ(rights.object, read);
    AtomicDestroy(read);
    PipelineDestroy(pipeline);
}

TEST_F(RenderTagTest, TagOfOnlyAnIdGivesTheRightsData0)
{
    Pipeline* pipeline = PipelineCreate();
    pipeline->kind = static_cast<std::int32_t>(kTestPluginId);
    pipeline->ownerWord = 9;
    Bytes bytes = WriteAtomic(pipeline);
    const std::int64_t tag = FindChunk(bytes, kPluginIdRenderTag);
    // A header is 12 bytes, so this is right only while the tag is the first chunk in the
    // extension. The assertion below stops the test before it edits the wrong words if that
    // changes.
    const std::int64_t extension = tag - 12;
    ASSERT_EQ(WordAt(bytes, extension), kChunkExtension);
    // Turns the tag into one that holds an id and no data. Its size goes from 8 to 4 and the
    // extension around it shrinks by the same 4, so that both agree with the bytes left after the
    // erase.
    SetWord(bytes, tag + 4, 4);
    SetWord(bytes, extension + 4, WordAt(bytes, extension + 4) - 4);
    // The header takes tag to tag + 11 and the id tag + 12 to tag + 15; the four bytes after them
    // are the data word.
    bytes.erase(bytes.begin() + tag + 16, bytes.begin() + tag + 20);
    Atomic* read = ReadAtomic(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(rights.calls, 1);
    EXPECT_EQ(rights.data, 0u);
    AtomicDestroy(read);
    PipelineDestroy(pipeline);
}

TEST_F(RenderTagTest, NoPipelineOrAPipelineOfId0WritesNoTag)
{
    Pipeline* untagged = PipelineCreate();
    untagged->kind = 0;
    // The cast gives the list one element type; a bare nullptr next to a Pipeline* would not
    // deduce.
    for (Pipeline* pipeline : {static_cast<Pipeline*>(nullptr), untagged}) {
        const Bytes bytes = WriteAtomic(pipeline);
        EXPECT_EQ(FindChunk(bytes, kPluginIdRenderTag), -1);
        Atomic* read = ReadAtomic(bytes);
        ASSERT_NE(read, nullptr);
        AtomicDestroy(read);
    }
    // Covers both passes, as the record is not reset between them.
    EXPECT_EQ(rights.calls, 0);
    PipelineDestroy(untagged);
}

TEST_F(RenderTagTest, MaterialsCarryTheTagToo)
{
    Pipeline* pipeline = PipelineCreate();
    pipeline->kind = 0x133;
    pipeline->ownerWord = 1;
    Material* material = MaterialCreate();
    material->pipeline = pipeline;
    const Bytes bytes = WriteBytes([&](Stream* s) { return MaterialStreamWrite(material, s) != nullptr; });
    const std::int64_t tag = FindChunk(bytes, kPluginIdRenderTag);
    ASSERT_GE(tag, 0);
    // The payload starts after the 12 header bytes: kind at tag + 12, ownerWord at tag + 16.
    EXPECT_EQ(WordAt(bytes, tag + 12), 0x133u);
    EXPECT_EQ(WordAt(bytes, tag + 16), 1u);
    MaterialDestroy(material);
    PipelineDestroy(pipeline);
}

using DefaultPipelineTest = WorldTest;

TEST_F(DefaultPipelineTest, DefaultsAreSetAndANullRestoresTheBuiltInOneNotNull)
{
    Pipeline* pipeline = PipelineCreate();
    // The engine's open gives atomics and sectors a built-in pipeline; materials have none.
    const struct {
        int (*set)(Pipeline*);
        Pipeline* (*get)();
        bool hasBuiltIn;
    } kinds[] = {{&AtomicSetDefaultPipeline, &AtomicGetDefaultPipeline, true},
                 {&WorldSectorSetDefaultPipeline, &WorldSectorGetDefaultPipeline, true},
                 {&MaterialSetDefaultPipeline, &MaterialGetDefaultPipeline, false}};
    for (const auto& kind : kinds) {
        // Taken before the set, so that the last check compares with what the open left. For
        // materials that is null, and a null set then has to lead back to null.
        Pipeline* builtIn = kind.get();
        EXPECT_EQ(builtIn != nullptr, kind.hasBuiltIn);
        EXPECT_EQ(kind.set(pipeline), 1);
        EXPECT_EQ(kind.get(), pipeline);
        EXPECT_EQ(kind.set(nullptr), 1);
        EXPECT_EQ(kind.get(), builtIn);
    }
    PipelineDestroy(pipeline);
}

TEST_F(DefaultPipelineTest, OpenMakesTheAllInOnePipelinesTheBuiltInDefaults)
{
    ASSERT_NE(AtomicGetDefaultPipeline(), nullptr);
    ASSERT_NE(WorldSectorGetDefaultPipeline(), nullptr);
    // A default that is merely not null could be any pipeline; looking for the node by name shows
    // that it is the one with the all-in-one node.
    EXPECT_NE(PipelineFindNodeByName(AtomicGetDefaultPipeline(), "nodeD3D9AtomicAllInOne.nde", nullptr, nullptr),
              nullptr);
    EXPECT_NE(
        PipelineFindNodeByName(WorldSectorGetDefaultPipeline(), "nodeD3D9WorldSectorAllInOne.nde", nullptr, nullptr),
        nullptr);
    EXPECT_EQ(MaterialGetDefaultPipeline(), nullptr);
}

TEST_F(DefaultPipelineTest, RenderingWithoutAnyPipelineFailsCleanly)
{
    // Kept and put back at the end, so that the engine is closed with the same built-in pipeline
    // it was opened with.
    Pipeline* builtIn = AtomicGetDefaultPipeline();
    DefaultPipelineSetBuiltIn(kDefaultPipelineAtomic, nullptr);
    Atomic* atomic = AtomicCreate();
    EXPECT_EQ(AtomicGetDefaultPipeline(), nullptr);
    // The atomic has no pipeline of its own and the default is gone, so nothing can draw it: the
    // call returns null and leaves an error code.
    EXPECT_EQ(AtomicRenderDefault(atomic), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidArgument);
    // The same failure has to come out through the group. The atomic goes with the group when that
    // is destroyed, hence no AtomicDestroy.
    AtomicGroup* group = AtomicGroupCreate();
    AtomicGroupAddAtomic(group, atomic);
    EXPECT_EQ(AtomicGroupRender(group), nullptr);
    AtomicGroupDestroy(group);
    DefaultPipelineSetBuiltIn(kDefaultPipelineAtomic, builtIn);
}

// Registration order and the refusal after open need an engine of their own.
class AttachTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SKARNHOLM_VIDEO", "null", 1);
        EngineSetDriver(D3D9GetEngineDriver());
        // Null memory functions: these tests do without the counting allocator of WorldTest.
        ASSERT_EQ(EngineInit(nullptr, 0, 0x400000), 1);
    }
    void TearDown() override
    {
        // Closes only from the opened state. A test that starts the engine must stop it itself, or
        // the EngineTerm below would meet a started engine.
        if (engineInstance->state == kEngineStateOpened) {
            EngineClose();
        }
        EXPECT_EQ(EngineTerm(), 1);
    }
};

TEST_F(AttachTest, ModulesAreRegisteredInTheirOrder)
{
    ASSERT_TRUE(WorldPluginAttach());
    const std::uint32_t order[] = {kPluginIdMaterials, kPluginIdMeshes,   kPluginIdGeometry,
                                   kPluginIdAtomics,   kPluginIdLights,   kPluginIdWorldSectors,
                                   kPluginIdWorlds,    kPluginIdBinWorld, kPluginIdWorldObjects};
    // Room in the engine's data is handed out as modules register, so offsets that never fall show
    // the order. Equal offsets pass, because a module that asks for no room leaves the next one at
    // the same place.
    std::int32_t previous = -1;
    for (const std::uint32_t id : order) {
        const std::int32_t offset = EngineGetPluginOffset(id);
        EXPECT_GE(offset, previous) << std::hex << id;
        previous = offset;
    }
    EXPECT_GE(CameraGetPluginOffset(kPluginIdGroupLink), 0);
    EXPECT_GE(LightGetPluginOffset(kPluginIdGroupLink), 0);
    // The smaller offset shows that the world's data was added to lights before the group link.
    EXPECT_LT(LightGetPluginOffset(kPluginIdWorldObjects), LightGetPluginOffset(kPluginIdGroupLink));
    EXPECT_GE(GeometryGetPluginOffset(kPluginIdBinMesh), 0);
    EXPECT_GE(MaterialGetPluginOffset(kPluginIdRenderTag), 0);
}

TEST_F(AttachTest, AttachingAfterTheEngineOpenedFails)
{
    EngineOpenParams params{nullptr};
    ASSERT_EQ(EngineOpen(&params), 1);
    // The test ends with the engine open, and TearDown closes it.
    EXPECT_FALSE(WorldPluginAttach());
}

TEST_F(AttachTest, PlugInsAttachedToAnEarlierEngineAreNotAttachedToTheNext)
{
    ASSERT_TRUE(WorldPluginAttach());
    ASSERT_EQ(ParticleBatchPluginAttach(), 1);
    ASSERT_EQ(ParticlePluginAttach(), 1);
    EngineOpenParams params{nullptr};
    ASSERT_EQ(EngineOpen(&params), 1);
    ASSERT_EQ(EngineStart(), 1);
    // Shows that the plug-in works in the first engine; without this the null from the second
    // would prove nothing.
    Atomic* batch = ParticleBatchCreate(4, kParticlePosition, 0);
    ASSERT_NE(batch, nullptr);
    ParticleBatchDestroy(batch);
    ASSERT_EQ(EngineStop(), 1);
    ASSERT_EQ(EngineClose(), 1);
    ASSERT_EQ(EngineTerm(), 1);

    // The next engine has neither: its atomics have no room for their data.
    ASSERT_EQ(EngineInit(nullptr, 0, 0x400000), 1);
    // Only the world modules are attached again. If the particle plug-ins kept an offset from the
    // first engine, the calls below would reach past the data these atomics have.
    ASSERT_TRUE(WorldPluginAttach());
    ASSERT_EQ(EngineOpen(&params), 1);
    ASSERT_EQ(EngineStart(), 1);
    EXPECT_EQ(ParticleBatchCreate(4, kParticlePosition, 0), nullptr);
    Atomic* atomic = AtomicCreate();
    EXPECT_EQ(ParticleBatchOf(atomic), nullptr);
    EXPECT_EQ(ParticleAtomicGetEmitter(atomic), nullptr);
    AtomicDestroy(atomic);
    // Back to the opened state, from which TearDown closes and terminates.
    EXPECT_EQ(EngineStop(), 1);
}

using EngineCloseTest = WorldTest;

TEST_F(EngineCloseTest, ModulesWithoutObjectsCountEachStartUntilItsStop)
{
    // SetUp has started the engine once, so both counts begin at 1.
    EXPECT_EQ(WorldSectorModuleOpenCount(), 1);
    EXPECT_EQ(BinWorldModuleOpenCount(), 1);
    ASSERT_EQ(EngineStop(), 1);
    EXPECT_EQ(WorldSectorModuleOpenCount(), 0);
    EXPECT_EQ(BinWorldModuleOpenCount(), 0);
    // A stop of a stopped engine closes nothing a second time; a new start counts once again.
    EXPECT_EQ(EngineStop(), 0);
    EXPECT_EQ(WorldSectorModuleOpenCount(), 0);
    EXPECT_EQ(BinWorldModuleOpenCount(), 0);
    // Drops whatever error the refused stop left, so that it does not mix with the start that
    // follows.
    TakeError();
    ASSERT_EQ(EngineStart(), 1);
    EXPECT_EQ(WorldSectorModuleOpenCount(), 1);
    EXPECT_EQ(BinWorldModuleOpenCount(), 1);
}

// Nothing made here is destroyed by the test. Each pass leaves a group with an atomic, a light and
// a camera on one frame, a loose atomic and a loose light, and shutting the engine down has to
// free them all.
TEST_F(EngineCloseTest, LiveGroupsAndLooseObjectsGoWithTheEngine)
{
    for (int i = 0; i < 3; ++i) {
        AtomicGroup* group = AtomicGroupCreate();
        Frame* root = FrameCreate();
        AtomicGroupSetFrame(group, root);
        Geometry* grid = MakeGrid(2, 2, kGeometryStrips, nullptr);
        Atomic* atomic = AtomicCreate();
        AtomicSetGeometry(atomic, grid, 0);
        AtomicSetFrame(atomic, root);
        AtomicGroupAddAtomic(group, atomic);
        Light* light = LightCreate(kLightDirectional);
        LightSetFrame(light, root);
        AtomicGroupAddLight(group, light);
        Camera* camera = CameraCreate();
        FramedObjectSetFrame(&camera->object, root);
        AtomicGroupAddCamera(group, camera);
        // Shares the grid with the atomic in the group. After GeometryDestroy drops the creator's
        // reference, the geometry lives until both atomics are gone.
        Atomic* loose = AtomicCreate();
        AtomicSetGeometry(loose, grid, 0);
        GeometryDestroy(grid);
        // The pointer is dropped, so only the engine itself can still find this light.
        LightCreate(kLightAmbient);
    }
    ASSERT_EQ(EngineStop(), 1);
    ASSERT_EQ(EngineClose(), 1);
    ASSERT_EQ(EngineTerm(), 1);
    // The counter is a static of the fixture and outlives the engine, so it can be read after
    // EngineTerm. A value above 0 is a leaked block, one below 0 a block freed twice.
    EXPECT_EQ(Memory().live, 0);
}

}  // namespace

}  // namespace ox::test
