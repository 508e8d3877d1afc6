/*
 * Checks the frame hierarchy: linking, the dirty-root list, world matrices, attached objects,
 * cloning, flat lists and plug-in data. A change marks the frame and lists its root, and
 * FrameSyncDirtyList later computes the world matrices and calls the sync functions of attached
 * objects. FrameGetWorldMatrix can compute matrices earlier, but leaves the objects to the pass.
 * Many tests therefore sync once after building a hierarchy, so that only the change under test is
 * on the list. Attached objects live on the stack and must be unlinked before their frame is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/frame.h"
#include "engine/core/frame_list.h"
#include "engine/core/vector.h"
#include "frame_camera_fixture.h"
#include "vector_expect.h"

namespace ox::test {

namespace {

using FrameTest = FrameCameraTest;

// Tests mask this with 0x0F to look at the dirty state alone, since the same byte also records who
// owns the memory.
std::uint8_t Bits(const Frame* frame)
{
    return frame->header.privateFlags;
}

Frame* Translated(float x, float y, float z)
{
    Frame* frame = FrameCreate();
    const Vector3 t{x, y, z};
    FrameTranslate(frame, &t, kCombineReplace);
    return frame;
}

// Where the frame's origin lands in the world, composed from the modelling matrices alone.
Vector3 ExpectedOrigin(const Frame* frame)
{
    // Climbs from the frame to its root and applies each modelling matrix on the way. It never
    // reads a world matrix, so it can serve as an independent check of the sync pass.
    Vector3 point{0.0f, 0.0f, 0.0f};
    for (const Frame* f = frame; f; f = static_cast<const Frame*>(f->header.parent)) {
        Vector3TransformPoint(&point, &point, &f->modelling);
    }
    return point;
}

std::vector<Frame*> Children(const Frame* frame)
{
    std::vector<Frame*> children;
    // The order is that of the links, newest child first, because FrameAddChild puts a child at
    // the head.
    for (Frame* child = frame->child; child; child = child->next) {
        children.push_back(child);
    }
    return children;
}

TEST_F(FrameTest, NewFrameIsACleanIdentityRoot)
{
    Frame* frame = FrameCreate();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(FrameGetRoot(frame), frame);
    EXPECT_EQ(FrameIsHierarchyDirty(frame), 0u);
    EXPECT_TRUE(DirtyRoots().empty());
    // The frame was never listed, so no sync will fill this matrix; creation itself has to leave
    // it valid.
    const Matrix* world = FrameGetWorldMatrix(frame);
    EXPECT_EQ(world->flags, kMatrixFlagIdentity | kMatrixFlagOrthonormal);
    ExpectNear(world->pos, Vector3{0.0f, 0.0f, 0.0f});
    EXPECT_EQ(FrameCount(frame), 1);
    EXPECT_EQ(FrameDestroy(frame), 1);
    EXPECT_EQ(LiveFrames(), 0);
}

TEST_F(FrameTest, ChangesListTheRootOnceAndMarkTheFrame)
{
    Frame* root = FrameCreate();
    Frame* child = FrameCreate();
    FrameAddChild(root, child);
    // FrameAddChild has already listed the root. Without this sync the test could not tell that
    // listing from the one caused by the moves.
    FrameSyncDirtyList();
    ASSERT_TRUE(DirtyRoots().empty());
    const Vector3 step{1.0f, 0.0f, 0.0f};
    FrameTranslate(child, &step, kCombinePostConcat);
    FrameTranslate(child, &step, kCombinePostConcat);
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{root});
    // The listing is recorded on the root and the change on the child, which is how the pass finds
    // the hierarchy and then the frame to recompute. The second move must not list the root again.
    EXPECT_EQ(Bits(root) & 0x0F, kFrameOnDirtyList);
    EXPECT_EQ(Bits(child) & 0x0F, kFrameChanged);
    EXPECT_NE(FrameIsHierarchyDirty(child), 0u);
    FrameDestroyHierarchy(root);
}

TEST_F(FrameTest, RefusedCombineStillMarksTheFrame)
{
    Frame* frame = FrameCreate();
    const Vector3 t{1.0f, 2.0f, 3.0f};
    // 7 is no combine operation, so an error is reported, but the call still returns the frame and
    // lists it as if it had changed.
    EXPECT_EQ(FrameTranslate(frame, &t, 7), frame);
    EXPECT_EQ(TakeError().code, kErrorInvalidValue);
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{frame});
    FrameDestroy(frame);
}

TEST_F(FrameTest, SyncPassComputesWorldMatricesAndSyncsListedHierarchiesOnly)
{
    Frame* a = Translated(1.0f, 0.0f, 0.0f);
    Frame* b = FrameCreate();
    const Vector3 zAxis{0.0f, 0.0f, 1.0f};
    FrameRotate(b, &zAxis, 90.0f, kCombineReplace);
    const Vector3 up{0.0f, 2.0f, 0.0f};
    FrameTranslate(b, &up, kCombinePostConcat);
    Frame* c = Translated(3.0f, 0.0f, 0.0f);
    Frame* d = Translated(0.0f, 0.0f, 5.0f);
    FrameAddChild(a, b);
    FrameAddChild(b, c);
    FrameAddChild(a, d);
    Frame* clean = FrameCreate();
    CountingObject onA, onC, onClean;
    for (CountingObject* o : {&onA, &onC, &onClean}) {
        InitializeCountingObject(o);
    }
    FramedObjectSetFrame(&onA.object, a);
    FramedObjectSetFrame(&onC.object, c);
    FramedObjectSetFrame(&onClean.object, clean);
    FrameSyncDirtyList();
    // The first pass may have synced this object too; from here on its count shows only whether
    // the next pass touches an unlisted hierarchy.
    onClean.syncs = 0;

    FrameTranslate(a, &up, kCombinePostConcat);
    EXPECT_EQ(FrameSyncDirtyList(), 1);
    EXPECT_TRUE(DirtyRoots().empty());
    // One sync for each pass. Frame c did not change itself in the second pass, but its world
    // position moved with a, so its object is synced as well.
    EXPECT_EQ(onA.syncs, 2);
    EXPECT_EQ(onC.syncs, 2);
    EXPECT_EQ(onClean.syncs, 0);
    for (Frame* f : {a, b, c, d}) {
        ExpectNear(f->world.pos, ExpectedOrigin(f));
        EXPECT_EQ(Bits(f) & 0x0F, 0);
    }
    // c's origin is (3, 0, 0) in b. The 90 degree turn makes it (0, 3, 0), b's shift (0, 5, 0),
    // and a's shift of (1, 2, 0) gives (1, 7, 0).
    ExpectNear(c->world.pos, Vector3{1.0f, 7.0f, 0.0f});
    FramedObjectUnlinkFrame(&onA.object);
    FramedObjectUnlinkFrame(&onC.object);
    FramedObjectUnlinkFrame(&onClean.object);
    FrameDestroyHierarchy(a);
    FrameDestroy(clean);
}

TEST_F(FrameTest, WorldMatrixReadUpdatesTheHierarchyAndLeavesItsObjectsPending)
{
    Frame* root = Translated(1.0f, 0.0f, 0.0f);
    Frame* child = Translated(0.0f, 2.0f, 0.0f);
    FrameAddChild(root, child);
    CountingObject counting;
    InitializeCountingObject(&counting);
    FramedObjectSetFrame(&counting.object, child);

    ExpectNear(FrameGetWorldMatrix(child)->pos, Vector3{1.0f, 2.0f, 0.0f});
    // The read brings the whole hierarchy's matrices up to date, yet the root stays listed,
    // because the attached object still waits for its sync.
    EXPECT_EQ(Bits(root) & (kFrameOnDirtyList | kFrameWorldStale), kFrameHierarchyListed);
    EXPECT_EQ(Bits(child) & kFrameWorldStale, 0);
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{root});
    EXPECT_EQ(counting.syncs, 0);

    // The pass must not recompute: a marker left in the world matrix survives it.
    child->world.pos.z = 42.0f;
    FrameSyncDirtyList();
    EXPECT_EQ(child->world.pos.z, 42.0f);
    EXPECT_EQ(counting.syncs, 1);
    EXPECT_EQ(Bits(child) & 0x0F, 0);
    EXPECT_TRUE(DirtyRoots().empty());
    FramedObjectUnlinkFrame(&counting.object);
    FrameDestroyHierarchy(root);
}

TEST_F(FrameTest, ChangeMadeBySyncFunctionWaitsForTheNextPass)
{
    Frame* frame = FrameCreate();
    struct Mover {
        // counting comes first so that the object pointer handed to the sync function can be cast
        // to Mover. That function captures nothing, so the frame to move has to travel in the
        // struct.
        CountingObject counting;
        Frame* frame;
    } mover{{}, frame};
    FramedObjectInitialize(&mover.counting.object, kObjectTypeLight, [](FramedObject* object) {
        Mover* self = reinterpret_cast<Mover*>(object);
        // Moves the frame on the first call only; otherwise each pass would list the frame again
        // and the list would never become empty.
        if (self->counting.syncs++ == 0) {
            const Vector3 t{0.0f, 0.0f, 4.0f};
            FrameTranslate(self->frame, &t, kCombinePostConcat);
        }
        return object;
    });
    FramedObjectSetFrame(&mover.counting.object, frame);
    FrameSyncDirtyList();
    // The move happened while the pass was working on this very frame. It must be listed anew and
    // not lost when the pass clears the frame's marks.
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{frame});
    FrameSyncDirtyList();
    ExpectNear(frame->world.pos, Vector3{0.0f, 0.0f, 4.0f});
    EXPECT_EQ(mover.counting.syncs, 2);
    EXPECT_TRUE(DirtyRoots().empty());
    FramedObjectUnlinkFrame(&mover.counting.object);
    FrameDestroy(frame);
}

TEST_F(FrameTest, AddChildTakesTheChildOffTheListAndListsTheNewRoot)
{
    Frame* parent = Translated(1.0f, 0.0f, 0.0f);
    Frame* child = Translated(0.0f, 1.0f, 0.0f);
    FrameSyncDirtyList();
    const Vector3 t{0.0f, 0.0f, 1.0f};
    FrameTranslate(child, &t, kCombinePostConcat);
    // The child is still a root here and is listed under its own name. Once it has a parent, its
    // entry must go, since the list holds roots only.
    ASSERT_EQ(DirtyRoots(), std::vector<Frame*>{child});
    EXPECT_EQ(FrameAddChild(parent, child), parent);
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{parent});
    EXPECT_EQ(Bits(child) & kFrameOnDirtyList, 0);
    EXPECT_EQ(FrameGetRoot(child), parent);
    ExpectNear(FrameGetWorldMatrix(child)->pos, Vector3{1.0f, 1.0f, 1.0f});
    FrameDestroyHierarchy(parent);
}

TEST_F(FrameTest, AddChildWithoutUpdateLeavesNoChildOnTheList)
{
    Frame* parent = FrameCreate();
    Frame* child = Translated(0.0f, 1.0f, 0.0f);
    ASSERT_EQ(DirtyRoots(), std::vector<Frame*>{child});
    FrameAddChildNoUpdate(parent, child);
    // The child's entry is removed although the parent is not listed in its place, so the pending
    // change is forgotten until FrameMarkDirty lists the new root.
    EXPECT_TRUE(DirtyRoots().empty());
    EXPECT_EQ(FrameGetRoot(child), parent);
    FrameMarkDirty(child);
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{parent});
    FrameDestroyHierarchy(parent);
}

TEST_F(FrameTest, MovingASubtreeRelinksRootsAndChildLists)
{
    Frame* a = Translated(1.0f, 0.0f, 0.0f);
    Frame* b = Translated(0.0f, 1.0f, 0.0f);
    Frame* c = Translated(0.0f, 0.0f, 1.0f);
    Frame* other = Translated(5.0f, 0.0f, 0.0f);
    FrameAddChild(a, b);
    FrameAddChild(b, c);
    FrameSyncDirtyList();

    EXPECT_EQ(FrameRemoveChild(b), b);
    EXPECT_EQ(a->child, nullptr);
    // Removing b makes it the root of its subtree, so the root pointer of c has to change too,
    // although c itself was not moved.
    EXPECT_EQ(FrameGetRoot(c), b);
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{b});
    ExpectNear(FrameGetWorldMatrix(c)->pos, Vector3{0.0f, 1.0f, 1.0f});

    FrameAddChild(a, b);
    // b still has a as its parent here. Adding it elsewhere must first unlink it from a, or it
    // would stand in two child lists.
    FrameAddChild(other, b);
    EXPECT_EQ(a->child, nullptr);
    EXPECT_EQ(Children(other), std::vector<Frame*>{b});
    EXPECT_EQ(FrameGetRoot(c), other);
    ExpectNear(FrameGetWorldMatrix(c)->pos, Vector3{5.0f, 1.0f, 1.0f});
    // a has no parent at this point; removing it is allowed and just returns it.
    EXPECT_EQ(FrameRemoveChild(a), a);
    FrameDestroyHierarchy(other);
    FrameDestroy(a);
    EXPECT_EQ(LiveFrames(), 0);
}

TEST_F(FrameTest, ForAllChildrenStopsAtNullAndToleratesDetaching)
{
    Frame* parent = FrameCreate();
    Frame* kids[3] = {FrameCreate(), FrameCreate(), FrameCreate()};
    for (Frame* kid : kids) {
        FrameAddChild(parent, kid);
    }
    std::vector<Frame*> seen;
    FrameForAllChildren(
        parent,
        [](Frame* child, void* data) {
            static_cast<std::vector<Frame*>*>(data)->push_back(child);
            // Detaching changes the child's next link, so the walk must fetch the next child
            // before it calls back. All three are still visited, newest first.
            FrameRemoveChild(child);
            return child;
        },
        &seen);
    EXPECT_EQ(seen, (std::vector<Frame*>{kids[2], kids[1], kids[0]}));
    EXPECT_EQ(parent->child, nullptr);
    for (Frame* kid : kids) {
        FrameAddChild(parent, kid);
    }
    seen.clear();
    FrameForAllChildren(
        parent,
        [](Frame* child, void* data) -> Frame* {
            // Null ends the walk, so one child is seen although three are linked.
            static_cast<std::vector<Frame*>*>(data)->push_back(child);
            return nullptr;
        },
        &seen);
    EXPECT_EQ(seen.size(), 1u);
    FrameDestroyHierarchy(parent);
}

TEST_F(FrameTest, DestroyingOneFrameMakesDirtyRootsOfItsChildren)
{
    Frame* a = Translated(1.0f, 0.0f, 0.0f);
    Frame* b = Translated(0.0f, 1.0f, 0.0f);
    Frame* c = Translated(0.0f, 0.0f, 1.0f);
    Frame* d = FrameCreate();
    FrameAddChild(a, d);
    FrameAddChild(a, b);
    FrameAddChild(b, c);
    FrameSyncDirtyList();
    FrameDestroy(b);
    EXPECT_EQ(Children(a), std::vector<Frame*>{d});
    EXPECT_EQ(c->header.parent, nullptr);
    EXPECT_EQ(FrameGetRoot(c), c);
    // b's child c becomes a root with its modelling matrix unchanged, so its world position drops
    // b's and a's shifts and must be recomputed. Its sibling d stays under a and lists nothing.
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{c});
    ExpectNear(FrameGetWorldMatrix(c)->pos, Vector3{0.0f, 0.0f, 1.0f});
    EXPECT_EQ(LiveFrames(), 3);
    // Destroying the hierarchy below d also takes d out of a's child list.
    FrameDestroyHierarchy(d);
    EXPECT_TRUE(Children(a).empty());
    FrameDestroy(a);
    FrameDestroy(c);
    EXPECT_TRUE(DirtyRoots().empty());
    EXPECT_EQ(LiveFrames(), 0);
}

TEST_F(FrameTest, CallerOwnedFramesAreNeverReleasedToTheFreeList)
{
    std::vector<std::uint8_t> memory(static_cast<std::size_t>(FrameGetSize()) + 16);
    // Rounds up to the next multiple of 16: 0x1009 becomes 0x1010. This moves the address by at
    // most 15 bytes, which the 16 extra bytes cover. The size comes from FrameGetSize because
    // plug-in areas lie behind the Frame itself.
    const std::uintptr_t aligned = (reinterpret_cast<std::uintptr_t>(memory.data()) + 15) & ~std::uintptr_t{15};
    auto* owned = reinterpret_cast<Frame*>(aligned);
    ASSERT_EQ(FrameInitializeStatic(owned), 1);
    EXPECT_EQ(Bits(owned) & kFrameCallerMemory, kFrameCallerMemory);
    Frame* parent = FrameCreate();
    FrameAddChild(parent, owned);
    // Tears down both frames but may hand only the parent back to the free list; owned lives in
    // the vector.
    FrameDestroyHierarchy(parent);
    EXPECT_EQ(LiveFrames(), 0);
    EXPECT_TRUE(DirtyRoots().empty());
}

TEST_F(FrameTest, DeepChainsAreWalkedWithoutRecursion)
{
    // With recursion, a walk would need one stack frame per level, 200000 here. Counting, syncing,
    // listing, cloning and destroying all run over the same chain.
    constexpr std::int32_t kDepth = 200000;
    Frame* root = FrameCreate();
    Frame* last = root;
    const Vector3 step{0.0f, 0.0f, 1.0f};
    for (std::int32_t i = 1; i < kDepth; ++i) {
        Frame* next = FrameCreate();
        ASSERT_NE(next, nullptr);
        FrameTranslate(next, &step, kCombineReplace);
        FrameAddChild(last, next);
        last = next;
    }
    EXPECT_EQ(FrameCount(root), kDepth);
    FrameSyncDirtyList();
    // Each of the 199999 frames below the root adds 1, and a float holds whole numbers exactly up
    // to 2^24, so no rounding creeps in.
    EXPECT_FLOAT_EQ(last->world.pos.z, static_cast<float>(kDepth - 1));
    FrameList list;
    ASSERT_EQ(FrameListInitialize(&list, root), &list);
    EXPECT_EQ(list.frames[kDepth - 1], last);
    FrameListDeinitialize(&list);
    Frame* clone = FrameCloneHierarchy(root);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(FrameCount(clone), kDepth);
    FrameDestroyHierarchy(clone);
    FrameDestroyHierarchy(root);
    EXPECT_EQ(LiveFrames(), 0);
}

TEST_F(FrameTest, FrameListPutsSiblingsAndTheirSubtreesBeforeChildren)
{
    Frame* root = FrameCreate();
    Frame* b = FrameCreate();
    Frame* c = FrameCreate();
    Frame* d = FrameCreate();
    Frame* e = FrameCreate();
    Frame* f = FrameCreate();
    // Child list of root: b, c, e.
    FrameAddChild(root, e);
    FrameAddChild(root, c);
    FrameAddChild(root, b);
    FrameAddChild(b, d);
    FrameList list;
    ASSERT_EQ(FrameListInitialize(&list, root), &list);
    // After each frame, the list takes its next sibling with everything below it, and only then
    // the frame's own child. So d, the child of b, comes after c and e. A parent still comes
    // before its children, as the stream format requires.
    EXPECT_EQ(std::vector<Frame*>(list.frames, list.frames + list.count), (std::vector<Frame*>{root, b, c, e, d}));
    FrameListDeinitialize(&list);
    FrameAddChild(e, f);
    ASSERT_EQ(FrameListInitialize(&list, root), &list);
    // f belongs to e, whose subtree is finished before the walk returns to b's child, so f takes
    // index 4 and d moves to 5.
    EXPECT_EQ(std::vector<Frame*>(list.frames, list.frames + list.count), (std::vector<Frame*>{root, b, c, e, f, d}));
    std::int32_t index = -1;
    EXPECT_EQ(FrameListFindFrame(&list, f, &index), 1);
    EXPECT_EQ(index, 4);
    Frame* stranger = FrameCreate();
    EXPECT_EQ(FrameListFindFrame(&list, stranger, &index), 0);
    FrameListDeinitialize(&list);
    FrameDestroy(stranger);
    FrameDestroyHierarchy(root);
}

TEST_F(FrameTest, FrameListReportsMemoryFailure)
{
    Frame* root = FrameCreate();
    // Set after the frame is created, so that only the list's array fails, and cleared right after
    // the call so that later allocations work again.
    Memory().failAlloc = true;
    FrameList list{nullptr, 0};
    EXPECT_EQ(FrameListInitialize(&list, root), nullptr);
    Memory().failAlloc = false;
    EXPECT_EQ(TakeError().code, kErrorOutOfMemory);
    FrameDestroy(root);
}

TEST_F(FrameTest, FramedObjectsMoveBetweenFramesAndUnlinkSafely)
{
    Frame* first = FrameCreate();
    Frame* second = FrameCreate();
    CountingObject a, b;
    InitializeCountingObject(&a);
    InitializeCountingObject(&b);
    EXPECT_EQ(FramedObjectSetFrame(&a.object, first), first);
    FramedObjectSetFrame(&b.object, first);
    // Setting a new frame also takes the object off the old one; the walk over first must find b
    // alone.
    EXPECT_EQ(FramedObjectSetFrame(&a.object, second), second);
    std::vector<FramedObject*> seen;
    const auto collect = [](FramedObject* object, void* data) {
        static_cast<std::vector<FramedObject*>*>(data)->push_back(object);
        return object;
    };
    FrameForAllObjects(first, collect, &seen);
    EXPECT_EQ(seen, std::vector<FramedObject*>{&b.object});
    FramedObjectUnlinkFrame(&b.object);
    // A second unlink must do no harm: the object is already off its frame's list.
    FramedObjectUnlinkFrame(&b.object);
    // Unlinking takes the object off the frame's list but leaves its frame pointer as it was, so
    // the pointer alone does not prove that the object is linked.
    EXPECT_EQ(FramedObjectGetFrame(&b.object), first);
    seen.clear();
    FrameForAllObjects(first, collect, &seen);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(FramedObjectSetFrame(&a.object, nullptr), nullptr);
    seen.clear();
    FrameForAllObjects(second, collect, &seen);
    EXPECT_TRUE(seen.empty());
    FrameDestroy(first);
    FrameDestroy(second);
}

// Counts of the frame plug-in's callbacks; its area holds a value that copies carry over.
struct PluginLog {
    std::int32_t constructed = 0;
    std::int32_t destructed = 0;
    std::int32_t copied = 0;
    std::int32_t failOnConstruction = -1;  // the construction that fails, counting from 0
};
// The callbacks below capture nothing, so they reach their counters through this global.
PluginLog pluginLog;
std::int32_t pluginOffset = -1;

std::uint32_t& PluginValue(Frame* frame)
{
    return *reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(frame) + pluginOffset);
}

class FramePluginTest : public FrameCameraTest {
protected:
    void RegisterObjectPlugins() override
    {
        // Starts the counts from zero for each test, since the global outlives the engine.
        pluginLog = PluginLog{};
        pluginOffset = FrameRegisterPlugin(
            4, 0x1F0,
            [](void* object, std::int32_t offset, std::int32_t) -> void* {
                // The counter goes up even when the construction fails. Setting failOnConstruction
                // to the current count therefore fails the next one, and adding 2 fails the third
                // from now.
                if (pluginLog.constructed++ == pluginLog.failOnConstruction) {
                    return nullptr;
                }
                *reinterpret_cast<std::uint32_t*>(static_cast<char*>(object) + offset) = 0;
                return object;
            },
            [](void* object, std::int32_t, std::int32_t) {
                ++pluginLog.destructed;
                return object;
            },
            [](void* destination, const void* source, std::int32_t offset, std::int32_t) {
                ++pluginLog.copied;
                *reinterpret_cast<std::uint32_t*>(static_cast<char*>(destination) + offset) =
                    *reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(source) + offset);
                return destination;
            });
        // Plug-in data must lie behind the Frame's own fields, never over them.
        ASSERT_GE(pluginOffset, static_cast<std::int32_t>(sizeof(Frame)));
    }
};

TEST_F(FramePluginTest, CloneReversesChildOrderKeepsLinksAndCopiesPluginData)
{
    Frame* a = Translated(1.0f, 0.0f, 0.0f);
    Frame* b = Translated(0.0f, 1.0f, 0.0f);
    Frame* c = Translated(0.0f, 0.0f, 1.0f);
    FrameAddChild(a, c);
    FrameAddChild(a, b);
    PluginValue(b) = 0xB0B;
    FrameSyncDirtyList();

    Frame* clone = FrameCloneHierarchyKeepLinks(a);
    ASSERT_NE(clone, nullptr);
    // While the links are kept, the root pointer of each original leads to its clone, so this
    // yields the copy of b and not its root. It has to be read before FrameRestoreRootLinks below.
    Frame* bClone = FrameGetRoot(b);
    Frame* cClone = FrameGetRoot(c);
    EXPECT_EQ(FrameGetRoot(a), clone);
    // The original order is b, c. The clones are linked at the head as they are made, which turns
    // it round.
    EXPECT_EQ(Children(clone), (std::vector<Frame*>{cClone, bClone}));
    EXPECT_EQ(FrameGetRoot(bClone), clone);
    EXPECT_EQ(PluginValue(bClone), 0xB0Bu);
    EXPECT_EQ(pluginLog.copied, 3);
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{clone});
    // A fresh clone has all four dirty bits set, so its matrices and objects are handled by the
    // next pass; the originals, already synced, are not listed.
    EXPECT_EQ(Bits(clone) & 0x0F, 0x0F);
    ExpectNear(FrameGetWorldMatrix(bClone)->pos, Vector3{1.0f, 1.0f, 0.0f});

    FrameRestoreRootLinks(a);
    EXPECT_EQ(FrameGetRoot(b), a);
    EXPECT_EQ(FrameGetRoot(c), a);
    Frame* plain = FrameCloneHierarchy(a);
    ASSERT_NE(plain, nullptr);
    // The plain clone call restores the links itself, so the originals point at their own root
    // again.
    EXPECT_EQ(FrameGetRoot(b), a);
    FrameDestroyHierarchy(plain);
    FrameDestroyHierarchy(clone);
    FrameDestroyHierarchy(a);
    // Three originals and two clones of three frames each: nine constructions must be matched by
    // nine destructor calls.
    EXPECT_EQ(pluginLog.destructed, pluginLog.constructed);
    EXPECT_EQ(LiveFrames(), 0);
}

TEST_F(FramePluginTest, CallerMemoryWhosePluginFailsIsReportedAsAFailure)
{
    std::vector<std::uint8_t> memory(static_cast<std::size_t>(FrameGetSize()) + 16);
    const std::uintptr_t aligned = (reinterpret_cast<std::uintptr_t>(memory.data()) + 15) & ~std::uintptr_t{15};
    // The very next construction fails, so the call has to return 0 and leave no half-made frame
    // on the dirty list.
    pluginLog.failOnConstruction = pluginLog.constructed;
    EXPECT_EQ(FrameInitializeStatic(reinterpret_cast<Frame*>(aligned)), 0);
    EXPECT_TRUE(DirtyRoots().empty());
}

TEST_F(FramePluginTest, FailedCloneLeavesNothingBehindAndRestoresLinks)
{
    Frame* a = FrameCreate();
    Frame* b = FrameCreate();
    Frame* c = FrameCreate();
    FrameAddChild(a, b);
    FrameAddChild(b, c);
    FrameSyncDirtyList();
    // Three frames exist, so constructions 3 and 4 clone a and b, and number 5 fails on c.
    pluginLog.failOnConstruction = pluginLog.constructed + 2;
    EXPECT_EQ(FrameCloneHierarchyKeepLinks(a), nullptr);
    EXPECT_EQ(LiveFrames(), 3);
    // The two finished clones are destroyed again; the one whose construction failed gets no
    // destructor call.
    EXPECT_EQ(pluginLog.destructed, 2);
    // Although this call normally keeps the links to the clones, a failure must put them back, or
    // the originals would point at destroyed frames.
    EXPECT_EQ(FrameGetRoot(c), a);
    EXPECT_TRUE(DirtyRoots().empty());
    pluginLog.failOnConstruction = pluginLog.constructed;
    EXPECT_EQ(FrameCreate(), nullptr);
    EXPECT_EQ(LiveFrames(), 3);
    FrameDestroyHierarchy(a);
}

TEST_F(FramePluginTest, DestroyHierarchyRunsEveryDestructorAndDetachesFromTheParent)
{
    Frame* a = FrameCreate();
    Frame* b = FrameCreate();
    FrameAddChild(a, b);
    FrameAddChild(b, FrameCreate());
    FrameAddChild(b, FrameCreate());
    FrameDestroyHierarchy(b);
    EXPECT_EQ(a->child, nullptr);
    // b and its two children each run the destructor, while a stays alive with no child.
    EXPECT_EQ(pluginLog.destructed, 3);
    EXPECT_EQ(LiveFrames(), 1);
    // Null is accepted and counts as success.
    EXPECT_EQ(FrameDestroyHierarchy(nullptr), 1);
    FrameDestroy(a);
}

}  // namespace

}  // namespace ox::test
