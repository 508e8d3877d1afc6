/*
 * Checks the rules that lights, materials, geometries, atomics and atomic groups keep when they
 * are created, changed, cloned and destroyed. The tests build small objects through the engine's
 * functions and then read the structures' fields directly, so they pin down stored values as well
 * as returned ones. Ownership is followed through reference counts, and through a count of live
 * objects around a clone that fails. Refused calls are judged by their answer together with the
 * error they record or the state they must leave alone. Many atomic tests start from one helper
 * that builds an atomic over two morph targets.
 */
#include <cmath>
#include <cstring>

#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/texture.h"
#include "engine/world/atomic.h"
#include "engine/world/atomic_group.h"
#include "engine/world/geometry.h"
#include "engine/world/light.h"
#include "engine/world/material.h"
#include "engine/world/mesh.h"
#include "engine/world/world_ids.h"
#include "world_fixture.h"

namespace ox::test {

namespace {

using SceneObjectTest = WorldTest;

TEST_F(SceneObjectTest, LightIsGreyExactlyWhenItsThreeComponentsAreEqual)
{
    struct Case {
        LightColor color;
        std::uint8_t grey;
    };
    // The rows share one light, so their order matters: the second must clear the flag the first
    // has set, and the last must set it again. Alpha takes no part: the last row is grey with
    // colour 0 and alpha 0.2.
    const Case cases[] = {{{0.5f, 0.5f, 0.5f, 1.0f}, kLightGrey},
                          {{0.5f, 0.5f, 0.6f, 1.0f}, 0},
                          {{0.4f, 0.5f, 0.5f, 0.5f}, 0},
                          {{0.0f, 0.0f, 0.0f, 0.2f}, kLightGrey}};
    Light* light = LightCreate(kLightAmbient);
    for (const Case& c : cases) {
        LightSetColor(light, &c.color);
        // The whole byte is compared, so the grey flag must be the only private flag set.
        EXPECT_EQ(light->object.header.privateFlags, c.grey) << c.color.blue;
    }
    LightDestroy(light);
}

TEST_F(SceneObjectTest, ConeAngleBeyondARightAngleIsRefusedAndLeavesTheCone)
{
    Light* light = LightCreate(kLightFirstLocal);
    ASSERT_NE(LightSetConeAngle(light, 0.0f), nullptr);
    // The field does not hold the angle itself: angle 0 is stored as -1, which is minus the cosine
    // of 0.
    EXPECT_EQ(light->cone, -1.0f);
    // A right angle is about 1.5708, so 1.6 lies just beyond it. A refusal answers null and leaves
    // the stored -1 as it was.
    EXPECT_EQ(LightSetConeAngle(light, 1.6f), nullptr);
    EXPECT_EQ(LightSetConeAngle(light, -0.1f), nullptr);
    EXPECT_EQ(light->cone, -1.0f);
    LightSetConeAngle(light, 1.0f);
    EXPECT_NEAR(LightGetConeAngle(light), 1.0f, 1e-6f);
    LightDestroy(light);
}

TEST_F(SceneObjectTest, SettingAMaterialsOwnTextureAgainKeepsItsReferenceCount)
{
    Material* material = MaterialCreate();
    Texture* texture = MakeNamedTexture("stone");
    MaterialSetTexture(material, texture);
    // Read after the material has taken its reference, so setting the same texture again must come
    // out even: no extra reference, and none lost.
    const std::int32_t references = texture->refCount;
    MaterialSetTexture(material, texture);
    EXPECT_EQ(texture->refCount, references);
    MaterialDestroy(material);
    // The material gives back exactly one reference. The texture can still be read here because
    // the reference from its making has not been released.
    EXPECT_EQ(texture->refCount, references - 1);
}

TEST_F(SceneObjectTest, MaterialListGrowsByTwentyAndFindsTheHighestEntry)
{
    MaterialList list;
    MaterialListInitialize(&list);
    Material* material = MaterialCreate();
    EXPECT_EQ(MaterialListFindMaterial(&list, material), -1);
    // One material fills all twenty places; the list accepts duplicates and takes a reference for
    // each entry.
    for (int i = 0; i < 20; ++i) {
        MaterialListAppendMaterial(&list, material);
    }
    EXPECT_EQ(list.capacity, 20);
    // The 21st entry gets index 20 and pushes the capacity from 20 to 40.
    EXPECT_EQ(MaterialListAppendMaterial(&list, material), 20);
    EXPECT_EQ(list.capacity, 40);
    // Entries 0 to 20 all match, so the answer 20 shows that the highest index wins, not the first
    // match.
    EXPECT_EQ(MaterialListFindMaterial(&list, material), 20);
    // One reference from creation and 21 from the list entries make 22; deinitializing the list
    // gives the 21 back.
    EXPECT_EQ(material->refCount, 22);
    MaterialListDeinitialize(&list);
    EXPECT_EQ(material->refCount, 1);
    MaterialDestroy(material);
}

TEST_F(SceneObjectTest, GeometryHoldsAtMost65535Vertices)
{
    // 0xFFFF is 65535, the largest count allowed. Triangles name their vertices with 16-bit
    // indices.
    Geometry* largest = GeometryCreate(0xFFFF, 1, 0);
    ASSERT_NE(largest, nullptr);
    GeometryDestroy(largest);
    // One vertex more is refused with null, and the reason is left in the error record that is
    // taken next.
    EXPECT_EQ(GeometryCreate(0x10000, 1, 0), nullptr);
    const EngineError error = TakeError();
    EXPECT_EQ(error.pluginId, kPluginIdWorldErrors);
    EXPECT_EQ(error.code, kErrorWorldTooManyVertices);
}

TEST_F(SceneObjectTest, CreationFlagsGiveTheTextureCoordinateSets)
{
    struct Case {
        std::uint32_t flags;
        std::int32_t sets;
        std::uint32_t stored;
    };
    // The set count can be given in the bits from 16 up: 0x30000 asks for 3 sets. Without it, the
    // textured flags mean 1 or 2. The stored format drops the count bits and keeps a flag instead:
    // one set gives kGeometryTextured, and more than one gives kGeometryTextured2, even for 3.
    const Case cases[] = {{0x30000, 3, kGeometryTextured2},
                          {kGeometryTextured2, 2, kGeometryTextured2},
                          {kGeometryTextured, 1, kGeometryTextured},
                          {0x10000 | kGeometryPrelit, 1, kGeometryTextured | kGeometryPrelit},
                          {0, 0, 0}};
    for (const Case& c : cases) {
        Geometry* geometry = GeometryCreate(4, 2, c.flags);
        ASSERT_NE(geometry, nullptr);
        EXPECT_EQ(geometry->texCoordSetCount, c.sets) << std::hex << c.flags;
        EXPECT_EQ(geometry->format, c.stored) << std::hex << c.flags;
        // Each counted set must have its own coordinate array.
        for (std::int32_t set = 0; set < c.sets; ++set) {
            EXPECT_NE(geometry->texCoords[set], nullptr);
        }
        GeometryDestroy(geometry);
    }
}

TEST_F(SceneObjectTest, TriangleWithoutMaterialHasNone)
{
    Geometry* geometry = MakeGrid(1, 1, 0, nullptr);
    // A grid made with a null material stores the special index, and the lookup must turn that
    // into null instead of indexing the material list with it.
    EXPECT_EQ(geometry->triangles[0].materialIndex, kGeometryNoMaterial);
    EXPECT_EQ(GeometryTriangleGetMaterial(geometry, &geometry->triangles[0]), nullptr);
    GeometryDestroy(geometry);
}

TEST_F(SceneObjectTest, LockingTrianglesDropsTheMeshesAndUnlockingRebuildsThem)
{
    Geometry* geometry = MakeGrid(2, 2, kGeometryStrips, nullptr);
    ASSERT_NE(geometry->meshes, nullptr);
    // Positions and normals do not affect how triangles are grouped, so this lock keeps the
    // meshes.
    GeometryLock(geometry, kGeometryLockPositions | kGeometryLockNormals);
    EXPECT_NE(geometry->meshes, nullptr);
    GeometryLock(geometry, kGeometryLockTriangles);
    EXPECT_EQ(geometry->meshes, nullptr);
    // The second lock adds its flag to those of the first; it does not replace them.
    EXPECT_EQ(geometry->lockFlags, kGeometryLockTriangles | kGeometryLockPositions | kGeometryLockNormals);
    ASSERT_NE(GeometryUnlock(geometry), nullptr);
    ASSERT_NE(geometry->meshes, nullptr);
    // The rebuilt meshes are strips again because the geometry was created with kGeometryStrips.
    EXPECT_EQ(geometry->meshes->flags, kMeshHeaderStrips);
    // Unlocking does not clear the lock flags; they still tell which parts were changed.
    EXPECT_EQ(geometry->lockFlags, kGeometryLockTriangles | kGeometryLockPositions | kGeometryLockNormals);
    GeometryDestroy(geometry);
}

TEST_F(SceneObjectTest, SplittingGivesEachMaterialItsOwnVertices)
{
    Material* a = MaterialCreate();
    Material* b = MaterialCreate();
    Geometry* geometry = MakeGrid(2, 1, kGeometryTextured | kGeometryNormals, a);
    // A different u for each vertex lets the comparison further down tell which source vertex a
    // copy came from.
    for (std::int32_t v = 0; v < geometry->vertexCount; ++v) {
        geometry->texCoords[0][v] = TexCoords{float(v), 0.0f};
        geometry->morphTargets[0].normals[v] = Vector3{0.0f, 1.0f, 0.0f};
    }
    // With one material throughout there is nothing to split, so the result is a separate geometry
    // with the same vertex count.
    Geometry* same = GeometrySplitVerticesByMaterial(geometry, nullptr);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->vertexCount, geometry->vertexCount);
    GeometryDestroy(same);

    // The second quad's triangles take material b: the two vertices on the shared side split.
    GeometryLock(geometry, kGeometryLockTriangles);
    // The materials change between lock and unlock because locking the triangles drops the meshes
    // and unlocking builds them anew.
    GeometryTriangleSetMaterial(geometry, &geometry->triangles[2], b);
    GeometryTriangleSetMaterial(geometry, &geometry->triangles[3], b);
    GeometryUnlock(geometry);
    Geometry* split = GeometrySplitVerticesByMaterial(geometry, nullptr);
    ASSERT_NE(split, nullptr);
    // Only vertices used by both materials are doubled: the 2 by 1 grid has 6 vertices, 2 of them
    // shared, which gives 8.
    EXPECT_EQ(split->vertexCount, geometry->vertexCount + 2);
    for (std::int32_t t = 0; t < split->triangleCount; ++t) {
        for (int corner = 0; corner < 3; ++corner) {
            // Splitting may renumber vertices, so indices are not compared. Each corner is
            // followed to its vertex in both geometries, and the data found there must agree.
            const std::uint16_t from = geometry->triangles[t].vertices[corner];
            const std::uint16_t to = split->triangles[t].vertices[corner];
            EXPECT_EQ(std::memcmp(&split->morphTargets[0].positions[to], &geometry->morphTargets[0].positions[from],
                                  sizeof(Vector3)),
                      0);
            EXPECT_EQ(split->texCoords[0][to].u, geometry->texCoords[0][from].u);
        }
        EXPECT_EQ(split->triangles[t].materialIndex, geometry->triangles[t].materialIndex);
    }
    // Starts as false, so the check passes only if the call writes true.
    bool fit = false;
    GeometryMaterialVertexRangesFit(split, &fit);
    EXPECT_TRUE(fit);
    // The three holders are this test, the source geometry and the split one; the earlier unsplit
    // copy has already given its reference back.
    EXPECT_EQ(a->refCount, 3);
    GeometryDestroy(split);
    GeometryDestroy(geometry);
    MaterialDestroy(a);
    MaterialDestroy(b);
}

// Provides the morphing atomic. Its two spheres differ in centre and radius, so a test can tell
// from the numbers which target, or which mix of them, was used.
class AtomicTest : public WorldTest {
protected:
    // An atomic on a geometry of two morph targets with spheres of radius 1 at the origin and of
    // radius 3 at (4, 0, 0).
    Atomic* MorphingAtomic()
    {
        Geometry* geometry = MakeGrid(1, 1, 0, nullptr);
        GeometryAddMorphTarget(geometry);
        geometry->morphTargets[0].boundingSphere = Sphere{Vector3{0.0f, 0.0f, 0.0f}, 1.0f};
        geometry->morphTargets[1].boundingSphere = Sphere{Vector3{4.0f, 0.0f, 0.0f}, 3.0f};
        Atomic* atomic = AtomicCreate();
        AtomicSetGeometry(atomic, geometry, 0);
        // Drops the maker's reference and leaves the atomic as the geometry's holder, so a test
        // that destroys the atomic has nothing else to free.
        GeometryDestroy(geometry);
        return atomic;
    }
};

TEST_F(AtomicTest, InterpolatedSphereFollowsTheMorphTargets)
{
    Atomic* atomic = MorphingAtomic();
    atomic->interpolator.startMorphTarget = 0;
    atomic->interpolator.endMorphTarget = 1;
    atomic->interpolator.position = 0.5f;
    AtomicInterpolateBoundingSphere(atomic);
    // Halfway between the targets: the centre is 0 + 0.5 * (4 - 0) = 2 and the radius is 1 + 0.5 *
    // (3 - 1) = 2.
    EXPECT_EQ(atomic->localSphere.center.x, 2.0f);
    EXPECT_EQ(atomic->localSphere.radius, 2.0f);

    // Start and end now name the same target, so the position of 0.5 makes no difference and the
    // radius is that of target 1.
    atomic->interpolator.startMorphTarget = 1;
    AtomicInterpolateBoundingSphere(atomic);
    EXPECT_EQ(atomic->localSphere.radius, 3.0f);

    // The geometry has targets 0 and 1 only. An end beyond them falls back to the sphere of target
    // 0, radius 1, although the start is still 1.
    atomic->interpolator.endMorphTarget = 5;
    AtomicInterpolateBoundingSphere(atomic);
    EXPECT_EQ(atomic->localSphere.radius, 1.0f);
    // The stale flag is cleared on the fallback path too.
    EXPECT_EQ(atomic->interpolator.flags & kInterpolatorLocalSphereStale, 0u);
    AtomicDestroy(atomic);
}

TEST_F(AtomicTest, WorldSphereIsScaledOnlyByAMatrixThatIsNotOrthonormal)
{
    Atomic* atomic = MorphingAtomic();
    Frame* frame = FrameCreate();
    AtomicSetFrame(atomic, frame);
    const Vector3 move{1.0f, 2.0f, 3.0f};
    FrameTranslate(frame, &move, kCombineReplace);
    const Sphere* moved = AtomicGetWorldBoundingSphere(atomic);
    EXPECT_EQ(moved->center.y, 2.0f);
    // A pure translation moves the centre but cannot change lengths, so the radius stays 1.
    EXPECT_EQ(moved->radius, 1.0f);
    const Vector3 scale{1.0f, 2.0f, 4.0f};
    FrameScale(frame, &scale, kCombinePostConcat);
    // The largest factor decides: 1 * 4 = 4, so the sphere still encloses the shape along its most
    // stretched axis.
    EXPECT_NEAR(AtomicGetWorldBoundingSphere(atomic)->radius, 4.0f, 1e-5f);
    AtomicDestroy(atomic);
    // Destroying the atomic leaves its frame alive, so the test destroys the frame itself, after
    // the atomic that refers to it.
    FrameDestroy(frame);
}

TEST_F(AtomicTest, InstancingAGeometryOfTwoMorphTargetsIsRefusedAndChangesNothing)
{
    Atomic* atomic = MorphingAtomic();
    // The format is remembered so that a refusal halfway, with the format already altered, would
    // show.
    const std::uint32_t format = atomic->geometry->format;
    EXPECT_FALSE(AtomicInstance(atomic));
    EXPECT_EQ(atomic->geometry->format, format);
    AtomicDestroy(atomic);
}

TEST_F(AtomicTest, GroupCloneCopiesAtomicsInReverseOntoAClonedHierarchy)
{
    AtomicGroup* group = AtomicGroupCreate();
    Frame* root = FrameCreate();
    AtomicGroupSetFrame(group, root);
    Atomic* atomics[2] = {MorphingAtomic(), MorphingAtomic()};
    for (Atomic* atomic : atomics) {
        AtomicSetFrame(atomic, root);
        AtomicGroupAddAtomic(group, atomic);
    }
    Light* light = LightCreate(kLightAmbient);
    // The light is there to show that cloning leaves lights behind: the clone must count none.
    AtomicGroupAddLight(group, light);
    AtomicGroup* clone = AtomicGroupClone(group);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(AtomicGroupGetAtomicCount(clone), 2);
    EXPECT_EQ(AtomicGroupGetLightCount(clone), 0);
    EXPECT_NE(AtomicGroupGetFrame(clone), root);
    // The first atomic in the clone's list comes from atomics[0], the one added first. The
    // geometry is shared by pointer, not copied.
    EXPECT_EQ(AtomicOfGroupLink(clone->atomics.next)->geometry, atomics[0]->geometry);
    EXPECT_EQ(AtomicGetFrame(AtomicOfGroupLink(clone->atomics.next)), AtomicGroupGetFrame(clone));
    // Cloning the hierarchy must leave the source frame naming itself as its root.
    EXPECT_EQ(root->root, root);
    AtomicGroupDestroy(clone);
    // The atomics, the light and the root frame are left to the group's destruction, so the test
    // does not destroy them separately.
    AtomicGroupDestroy(group);
}

TEST_F(AtomicTest, CloningAGroupWithAnAtomicWithoutFrameFailsAndLeavesNothing)
{
    AtomicGroup* group = AtomicGroupCreate();
    Frame* root = FrameCreate();
    AtomicGroupSetFrame(group, root);
    Atomic* placed = MorphingAtomic();
    AtomicSetFrame(placed, root);
    // One atomic has no frame and the other has one, so the clone meets both kinds and must undo
    // whatever it has built before it fails.
    AtomicGroupAddAtomic(group, MorphingAtomic());
    AtomicGroupAddAtomic(group, placed);
    // Taken just before the call, so any frame, atomic or group left over from the failed clone
    // changes the count.
    const LiveObjects before = CountLiveObjects();
    EXPECT_EQ(AtomicGroupClone(group), nullptr);
    const EngineError error = TakeError();
    EXPECT_EQ(error.pluginId, kPluginIdWorldErrors);
    EXPECT_EQ(error.code, kErrorWorldAtomicWithoutFrame);
    EXPECT_EQ(CountLiveObjects(), before);
    EXPECT_EQ(root->root, root);
    AtomicGroupDestroy(group);
}

TEST_F(AtomicTest, GroupFromASphereHoldsOneHiddenAtomicOfThatRadius)
{
    const Vector3 at{5.0f, 6.0f, 7.0f};
    AtomicGroup* group = AtomicGroupCreateFromSphere(&at, 2.5f);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(AtomicGroupGetAtomicCount(group), 1);
    Atomic* atomic = AtomicOfGroupLink(group->atomics.next);
    // The render flag must be clear: the atomic only carries the sphere, and its geometry has no
    // vertices to draw.
    EXPECT_EQ(atomic->object.header.flags & kAtomicRender, 0);
    EXPECT_EQ(atomic->geometry->vertexCount, 0);
    const Sphere* sphere = AtomicGetWorldBoundingSphere(atomic);
    EXPECT_EQ(sphere->radius, 2.5f);
    // The centre arrives in world space as given, 7 being the z of the requested point.
    EXPECT_EQ(sphere->center.z, 7.0f);
    EXPECT_EQ(AtomicGroupGetFrame(group), AtomicGetFrame(atomic));
    AtomicGroupDestroy(group);
}

TEST_F(AtomicTest, ForAllAtomicsMayRemoveTheAtomicItIsGiven)
{
    AtomicGroup* group = AtomicGroupCreate();
    for (int i = 0; i < 3; ++i) {
        AtomicGroupAddAtomic(group, AtomicCreate());
    }
    AtomicGroupForAllAtomics(
        group,
        [](Atomic* atomic, void* data) {
            // The atomic is unlinked and destroyed during the walk, so the walk must fetch the
            // next link before it calls back and must not read through the pointer it gets in
            // return.
            AtomicGroupRemoveAtomic(static_cast<AtomicGroup*>(data), atomic);
            AtomicDestroy(atomic);
            return atomic;
        },
        group);
    // Zero is reached only if the walk went on through all three atomics after each removal.
    EXPECT_EQ(AtomicGroupGetAtomicCount(group), 0);
    AtomicGroupDestroy(group);
}

}  // namespace

}  // namespace ox::test
