/*
 * Checks how a world ties atomics, lights, groups and cameras to its sectors, and when those ties
 * are made, renewed and dropped. The scene has three sectors, kept in walk order in m_sectors, and
 * expected results are indexes into that list. Most tests add or change an object, let DrawFrame
 * or FrameSyncDirtyList bring the ties up to date, and then count them through the walk functions
 * or look at the list heads. Removing an object from the world is checked without a
 * synchronisation in between, since its ties have to go at once.
 */
#include <algorithm>
#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/frame.h"
#include "engine/core/resources.h"
#include "engine/world/atomic.h"
#include "engine/world/atomic_group.h"
#include "engine/world/geometry.h"
#include "engine/world/instanced_geometry.h"
#include "engine/world/light.h"
#include "engine/world/material.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_membership.h"
#include "engine/world/world_object_data.h"
#include "world_scene_fixture.h"

namespace ox::test {

namespace {

WorldSector* CountSector(WorldSector* sector, void* count)
{
    ++*static_cast<int*>(count);
    // Handing the sector back keeps the walk going, so the count covers all of them.
    return sector;
}

Light* CollectLight(Light* light, void* lights)
{
    static_cast<std::vector<Light*>*>(lights)->push_back(light);
    return light;
}

int SectorsTiedTo(Atomic* atomic)
{
    int count = 0;
    AtomicForAllWorldSectors(atomic, &CountSector, &count);
    return count;
}

class WorldMembershipTest : public ThreeSectorSceneTest {
protected:
    WorldMembershipTest() : ThreeSectorSceneTest(kGeometryTextured | kGeometryNormals) {}
    void SetUp() override
    {
        // An assertion that fails in the base only leaves the base's SetUp; this stops here as
        // well, before the world is used.
        ASSERT_NO_FATAL_FAILURE(ThreeSectorSceneTest::SetUp());
        m_sectors = SectorsOf(m_world);
    }

    // The sectors the camera lists, as indexes in walk order.
    std::vector<int> VisibleOrder(Camera* camera)
    {
        std::int32_t count = 0;
        WorldSector* const* visible = CameraVisibleSectors(camera, &count);
        std::vector<int> order;
        for (std::int32_t i = 0; i < count; ++i) {
            order.push_back(
                static_cast<int>(std::find(m_sectors.begin(), m_sectors.end(), visible[i]) - m_sectors.begin()));
        }
        return order;
    }

    std::vector<WorldSector*> m_sectors;
};

TEST_F(WorldMembershipTest, AnAtomicInTheOverlapOfTwoChildrenIsTiedToBothAndDrawnOnceAFrame)
{
    Camera* camera = AddCamera(m_world, Vector3{0, 40, 0}, true);
    // Close to where the sectors meet, so that one small atomic is tied to all three.
    Atomic* atomic = AddGridAtomic(m_world, Vector3{-0.5f, 0, -0.5f});
    ASSERT_TRUE(DrawFrame(camera, m_world));
    EXPECT_EQ(SectorsTiedTo(atomic), 3);
    EXPECT_EQ(VisibleOrder(camera).size(), 3u);
    // With three ties the atomic is reached three times in one frame, yet must be drawn once.
    // Drawing a second frame shows that the mark from the first does not keep it from being drawn
    // again.
    ASSERT_TRUE(DrawFrame(camera, m_world));
    // Three sectors and the atomic once.
    EXPECT_EQ(m_drawn.size(), 4u);
}

TEST_F(WorldMembershipTest, AMovedFrameTiesTheAtomicAgain)
{
    Camera* camera = AddCamera(m_world, Vector3{0, 40, 0}, true);
    Atomic* atomic = AddGridAtomic(m_world, Vector3{-8, 0, -8});
    ASSERT_TRUE(DrawFrame(camera, m_world));
    ASSERT_EQ(SectorsTiedTo(atomic), 1);
    // An empty list's head points to itself, so this says that sector 0 has at least one tie.
    EXPECT_EQ(m_sectors[0]->atomicTies.next != &m_sectors[0]->atomicTies, true);
    // Added to the translation already there: -8 + 16 = 8 on x and -8 + 12 = 4 on z, which takes
    // the atomic from sector 0 to sector 2.
    const Vector3 east{16, 0, 12};
    FrameTranslate(AtomicGetFrame(atomic), &east, kCombinePostConcat);
    ASSERT_TRUE(DrawFrame(camera, m_world));
    EXPECT_EQ(SectorsTiedTo(atomic), 1);
    // The count is 1 before and after the move, so only the two list heads show that the old tie
    // went and a new one came.
    EXPECT_TRUE(ListLinkIsEmpty(&m_sectors[0]->atomicTies));
    EXPECT_FALSE(ListLinkIsEmpty(&m_sectors[2]->atomicTies));
}

// A new geometry changes the atomic's sphere: its ties follow at the next synchronisation.
TEST_F(WorldMembershipTest, ANewGeometryTiesTheAtomicAgain)
{
    Camera* camera = AddCamera(m_world, Vector3{0, 40, 0}, true);
    Atomic* atomic = AddGridAtomic(m_world, Vector3{-8, 0, -8});
    ASSERT_TRUE(DrawFrame(camera, m_world));
    ASSERT_EQ(SectorsTiedTo(atomic), 1);
    // The grid reaches 16 units from its origin at -8, so it spans -8 to 8 on both axes and
    // touches all three sectors without the frame moving.
    Geometry* wide = MakeGrid(16, 16, kGeometryNormals | kGeometryLight | kGeometryPositions, nullptr);
    AtomicSetGeometry(atomic, wide, 0);
    GeometryDestroy(wide);
    ASSERT_TRUE(DrawFrame(camera, m_world));
    EXPECT_EQ(SectorsTiedTo(atomic), 3);
}

// Counts the list's entries, giving up past a bound so that a list that loops cannot hang the test.
int BoundedCount(const ListLink* head)
{
    int count = 0;
    // The count stops at 9, which stands for more than 8 entries or a loop.
    for (const ListLink* link = head->next; link != head && count <= 8; link = link->next) {
        ++count;
    }
    return count;
}

TEST_F(WorldMembershipTest, AddingALightOrAGroupTwiceKeepsOneEntry)
{
    Light* global = LightCreate(kLightDirectional);
    Light* local = LightCreate(kLightFirstLocal);
    // Linking an entry that is already in the list would bend the list into a loop or spoil its
    // neighbours; the second pass checks that this does not happen.
    for (int time = 0; time < 2; ++time) {
        WorldAddLight(m_world, global);
        WorldAddLight(m_world, local);
    }
    // The type of the light chooses the list: the directional one is global, the other local.
    EXPECT_EQ(BoundedCount(&m_world->globalLights), 1);
    EXPECT_EQ(BoundedCount(&m_world->localLights), 1);
    WorldRemoveLight(m_world, global);
    WorldRemoveLight(m_world, local);
    EXPECT_TRUE(ListLinkIsEmpty(&m_world->globalLights));
    EXPECT_TRUE(ListLinkIsEmpty(&m_world->localLights));
    LightDestroy(global);
    LightDestroy(local);

    AtomicGroup* group = AtomicGroupCreate();
    WorldAddAtomicGroup(m_world, group);
    WorldAddAtomicGroup(m_world, group);
    // The world keeps a count beside the list, and a second add must leave both at one.
    EXPECT_EQ(m_world->groupCount, 1);
    EXPECT_EQ(BoundedCount(&m_world->groups), 1);
    EXPECT_EQ(WorldRemoveAtomicGroup(m_world, group), m_world);
    EXPECT_TRUE(ListLinkIsEmpty(&m_world->groups));
    AtomicGroupDestroy(group);
}

// Null is how a synchronisation reports failure.
FramedObject* FailingSync(FramedObject*)
{
    return nullptr;
}

TEST_F(WorldMembershipTest, ALightWhoseOwnSynchronisationFailsFailsItsWorldSynchronisation)
{
    Light* light = LightCreate(kLightFirstLocal);
    WorldAddLight(m_world, light);
    // The light's world data holds a synchronisation of its own, which the one on the object runs.
    // Putting the failing one there shows that its null is passed on and not swallowed.
    LightWorldDataOf(light)->sync = &FailingSync;
    EXPECT_EQ(light->object.sync(&light->object), nullptr);
    EXPECT_EQ(TakeError().code, static_cast<std::uint32_t>(kErrorInvalidArgument));
    // Taken out again before the light is removed and destroyed, so that the failing function
    // cannot be run from there.
    LightWorldDataOf(light)->sync = nullptr;
    WorldRemoveLight(m_world, light);
    LightDestroy(light);
}

TEST_F(WorldMembershipTest, RemovingAGroupThatIsInNoWorldFailsWithCode4)
{
    AtomicGroup* group = AtomicGroupCreate();
    EXPECT_EQ(WorldRemoveAtomicGroup(m_world, group), nullptr);
    const EngineError error = TakeError();
    // An error code has a meaning only together with the plug-in that raised it, so both are
    // checked.
    EXPECT_EQ(error.pluginId, kPluginIdWorldErrors);
    EXPECT_EQ(error.code, static_cast<std::uint32_t>(kErrorWorldGroupNotInWorld));
    AtomicGroupDestroy(group);
}

TEST_F(WorldMembershipTest, AGroupBringsItsAtomicsAndLightsAndTakesThemAway)
{
    AtomicGroup* group = AtomicGroupCreate();
    Frame* frame = FrameCreate();
    AtomicGroupSetFrame(group, frame);
    Geometry* grid = MakeGrid(1, 1, kGeometryNormals, nullptr);
    Atomic* atomic = AtomicCreate();
    AtomicSetGeometry(atomic, grid, 0);
    GeometryDestroy(grid);
    // The group, the atomic and the light hang on the same frame, so one synchronisation reaches
    // both members.
    AtomicSetFrame(atomic, frame);
    AtomicGroupAddAtomic(group, atomic);
    Light* light = LightCreate(kLightFirstLocal);
    LightSetRadius(light, 1.0f);
    LightSetFrame(light, frame);
    AtomicGroupAddLight(group, light);
    EXPECT_EQ(WorldAddAtomicGroup(m_world, group), m_world);
    EXPECT_EQ(m_world->groupCount, 1);
    // Being in the world and being tied to sectors are separate steps: the group's add sets the
    // world, and the ties are looked at only after this.
    FrameSyncDirtyList();
    EXPECT_EQ(AtomicGetWorld(atomic), m_world);
    EXPECT_EQ(LightGetWorld(light), m_world);
    EXPECT_GT(SectorsTiedTo(atomic), 0);
    EXPECT_FALSE(ListLinkIsEmpty(&light->sectorTies));
    EXPECT_EQ(WorldRemoveAtomicGroup(m_world, group), m_world);
    EXPECT_EQ(m_world->groupCount, 0);
    // No synchronisation stands between the removal and these checks: a tie left behind would keep
    // pointing at an object that is no longer in the world.
    EXPECT_EQ(AtomicGetWorld(atomic), nullptr);
    EXPECT_EQ(SectorsTiedTo(atomic), 0);
    EXPECT_TRUE(ListLinkIsEmpty(&light->sectorTies));
    EXPECT_TRUE(ListLinkIsEmpty(&m_world->localLights));
    // The atomic and the light go with the group, so they are not destroyed one by one.
    AtomicGroupDestroy(group);
}

TEST_F(WorldMembershipTest, ADirectionalLightHasNoTiesButEverySectorReportsIt)
{
    Light* light = LightCreate(kLightDirectional);
    WorldAddLight(m_world, light);
    FrameSyncDirtyList();
    // Global lights are kept in the world's list alone. The sector walk below has to add them to
    // its local ones, and the light's own walk has to visit all three sectors without any tie to
    // follow.
    EXPECT_TRUE(ListLinkIsEmpty(&light->sectorTies));
    EXPECT_FALSE(ListLinkIsEmpty(&m_world->globalLights));
    for (WorldSector* sector : m_sectors) {
        std::vector<Light*> lights;
        WorldSectorForAllLights(sector, &CollectLight, &lights);
        EXPECT_EQ(lights, std::vector<Light*>{light});
    }
    int sectors = 0;
    LightForAllWorldSectors(light, &CountSector, &sectors);
    EXPECT_EQ(sectors, 3);
    WorldRemoveLight(m_world, light);
    LightDestroy(light);
}

TEST_F(WorldMembershipTest, ALocalLightIsTiedToTheSectorsItsSphereReaches)
{
    Light* light = LightCreate(kLightFirstLocal);
    LightSetRadius(light, 1.0f);
    Frame* frame = FrameCreate();
    const Vector3 west{-8, 0, -8};
    FrameTranslate(frame, &west, kCombineReplace);
    LightSetFrame(light, frame);
    WorldAddLight(m_world, light);
    FrameSyncDirtyList();
    int sectors = 0;
    LightForAllWorldSectors(light, &CountSector, &sectors);
    // A sphere of radius 1 around (-8, 0, -8) stays within sector 0.
    EXPECT_EQ(sectors, 1);
    std::vector<Light*> lights;
    WorldSectorForAllLocalLights(m_sectors[0], &CollectLight, &lights);
    EXPECT_EQ(lights, std::vector<Light*>{light});
    // Only the radius changes and the frame is not touched, so the light itself has to ask for the
    // next synchronisation. From (-8, 0, -8) to the origin is about 11.3, so a radius of 30
    // reaches far past it into the other sectors.
    LightSetRadius(light, 30.0f);
    FrameSyncDirtyList();
    // CountSector adds to what is there, so the old count has to go first.
    sectors = 0;
    LightForAllWorldSectors(light, &CountSector, &sectors);
    EXPECT_EQ(sectors, 3);
    WorldRemoveLight(m_world, light);
    // Taken off the frame before that is destroyed, or the light would be left with a pointer to a
    // dead frame.
    LightSetFrame(light, nullptr);
    FrameDestroy(frame);
    LightDestroy(light);
}

TEST_F(WorldMembershipTest, TheRenderOrderDecidesWhichChildTheCameraListsFirst)
{
    // At x 8 and z 5 the camera is on the side of sector 2, which is therefore the nearest one and
    // comes first from front to back.
    Camera* camera = AddCamera(m_world, Vector3{8, 200, 5}, true);
    m_world->renderOrder = kWorldRenderFrontToBack;
    FrameSyncDirtyList();
    EXPECT_EQ(VisibleOrder(camera), (std::vector<int>{2, 1, 0}));
    m_world->renderOrder = kWorldRenderBackToFront;
    // The list is built when the camera is synchronised. A new render order does not mark anything
    // dirty, so without this the old list would stay.
    FrameMarkDirty(CameraGetFrame(camera));
    FrameSyncDirtyList();
    EXPECT_EQ(VisibleOrder(camera), (std::vector<int>{0, 1, 2}));
}

TEST_F(WorldMembershipTest, SectorsOutsideTheFrustumAreNotListed)
{
    // Looking along +z from the south-west corner, low: the west sector only lies ahead.
    Camera* camera = AddCamera(m_world, Vector3{-9, 0.5f, -30}, false);
    // From z -30 the view ends at z -5, which cuts off what lies beyond.
    CameraSetFarClipPlane(camera, 25.0f);
    FrameSyncDirtyList();
    // Back to front: the far child of the split on x first.
    EXPECT_EQ(VisibleOrder(camera), (std::vector<int>{1, 0}));
}

TEST_F(WorldMembershipTest, RemovingAnAtomicDropsItsDeviceDataWhichTheNextDrawRebuilds)
{
    Camera* camera = AddCamera(m_world, Vector3{0, 40, 0}, true);
    Atomic* atomic = AddGridAtomic(m_world, Vector3{-8, 0, -8});
    // With two morph targets the record is the atomic's own.
    GeometryAddMorphTarget(atomic->geometry);
    // The new morph target needs positions of its own before it can be drawn. The atomic's grid
    // has one quad, hence 4 vertices.
    std::memcpy(atomic->geometry->morphTargets[1].positions, atomic->geometry->morphTargets[0].positions,
                sizeof(Vector3) * 4);
    ASSERT_TRUE(DrawFrame(camera, m_world));
    EXPECT_NE(atomic->resourceEntry, nullptr);
    WorldRemoveAtomic(m_world, atomic);
    // The record is dropped with the removal, and adding the atomic again does not bring it back;
    // only the next draw does.
    EXPECT_EQ(atomic->resourceEntry, nullptr);
    EXPECT_EQ(SectorsTiedTo(atomic), 0);
    WorldAddAtomic(m_world, atomic);
    ASSERT_TRUE(DrawFrame(camera, m_world));
    EXPECT_NE(atomic->resourceEntry, nullptr);
}

Atomic* RemoveOwnTie(Atomic* atomic, void* world)
{
    WorldRemoveAtomic(static_cast<World*>(world), atomic);
    return atomic;
}

// Each callback unlinks the tie the walk is standing on, so the walk must have fetched the next
// one before the call. Two atomics in the sector are needed to show it: with a lost link the
// second would keep its world.
TEST_F(WorldMembershipTest, ASectorWalkGoesOnWhenTheCallbackRemovesItsOwnTie)
{
    Camera* camera = AddCamera(m_world, Vector3{0, 40, 0}, true);
    Atomic* first = AddGridAtomic(m_world, Vector3{-8, 0, -8});
    Atomic* second = AddGridAtomic(m_world, Vector3{-6, 0, -8});
    ASSERT_TRUE(DrawFrame(camera, m_world));
    WorldSectorForAllAtomics(m_sectors[0], &RemoveOwnTie, m_world);
    EXPECT_EQ(AtomicGetWorld(first), nullptr);
    EXPECT_EQ(AtomicGetWorld(second), nullptr);
    EXPECT_TRUE(ListLinkIsEmpty(&m_sectors[0]->atomicTies));
}

TEST_F(WorldMembershipTest, AWorldWrittenAfterInstancingReadsBackNativeAndDrawsItsStoredRecords)
{
    Camera* camera = AddCamera(m_world, Vector3{0, 40, 0}, true);
    // Instancing is done between the camera's begin and end of update.
    ASSERT_NE(CameraBeginUpdate(camera), nullptr);
    ASSERT_TRUE(WorldInstance(m_world));
    CameraEndUpdate(camera);
    EXPECT_NE(m_world->format & kGeometryNative, 0u);
    const Bytes written = WriteWorld(m_world);
    // No vertex or triangle data: a sector chunk holds its struct and its extension only.
    const std::int64_t sector = FindChunk(written, kChunkAtomicSector);
    // The sector's header and its struct's header take 24 bytes and the struct's data 44, so the
    // next chunk starts at sector + 68. It must already be the extension, with no data chunk in
    // between.
    EXPECT_EQ(WordAt(written, sector + 24 + 44), kChunkExtension);
    EXPECT_GE(FindChunk(written, kPluginIdNativeData), 0);

    World* native = ReadWorld(written);
    ASSERT_NE(native, nullptr) << std::hex << TakeError().code;
    const std::vector<WorldSector*> sectors = SectorsOf(native);
    for (WorldSector* stored : sectors) {
        // With no positions in memory, the stored record is all that the draw below can work from.
        EXPECT_EQ(stored->positions, nullptr);
        EXPECT_NE(stored->resourceEntry, nullptr);
    }
    Camera* nativeCamera = AddCamera(native, Vector3{0, 40, 0}, true);
    ASSERT_TRUE(DrawFrame(nativeCamera, native));
    const std::vector<d3d9::DrawRecord>& draws = m_drawn;
    ASSERT_EQ(draws.size(), 3u);
    // Each sector's drawn vertices start with its first position as it was before instancing.
    for (std::size_t s = 0; s < m_sectors.size(); ++s) {
        // The draws need not come in sector order, so each sector looks through all of them. It
        // compares with the first world, whose sectors still have their positions after
        // instancing.
        const bool drawn = std::any_of(draws.begin(), draws.end(), [&](const d3d9::DrawRecord& draw) {
            float position[3];
            std::memcpy(position, draw.streams.at(0).vertices.data(), sizeof position);
            return position[0] == m_sectors[s]->positions[0].x && position[2] == m_sectors[s]->positions[0].z;
        });
        EXPECT_TRUE(drawn) << s;
    }
    // This camera belongs to the second world and has to leave it before that is destroyed.
    DiscardCamera(native, nativeCamera);
    WorldDestroy(native);
}

}  // namespace

}  // namespace ox::test
