// A camera's visible sectors: rebuilt from the tree whenever its frame moves, and walked by world
// rendering and by the frustum walks over groups and atomics.
#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/core/standard_functions.h"
#include "engine/world/atomic.h"
#include "engine/world/atomic_group.h"
#include "engine/world/sector_ties.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_membership.h"
#include "engine/world/world_object_data.h"
#include "engine/world/world_tree.h"

namespace ox {

namespace {

constexpr std::int32_t kVisibleGrowth = 50;
constexpr MemoryHint kHintVisible = kMemoryHintObject | kPluginIdWorldObjects;

// The corner the plane's selection bytes pick is the one deepest inside it: when even that corner is
// outside, the whole box is.
bool BoxOutsidePlane(const BoundingBox& box, const FrustumPlane& plane)
{
    const Vector3 corner{plane.positiveX ? box.inf.x : box.sup.x, plane.positiveY ? box.inf.y : box.sup.y,
                         plane.positiveZ ? box.inf.z : box.sup.z};
    // With normal (1, 0, 0) and distance 10, a box spanning x 12 to 15 tests 12 - 10 > 0 and is
    // outside, while one spanning 8 to 15 is not. A box that just touches the plane counts as
    // inside.
    return plane.normal.x * corner.x + plane.normal.y * corner.y + plane.normal.z * corner.z - plane.distance > 0;
}

// Errs towards visible: a box beyond the frustum's edge passes if no single plane has it wholly
// outside.
bool BoxInFrustum(const Camera* camera, const BoundingBox& box)
{
    for (const FrustumPlane& plane : camera->frustumPlanes) {
        if (BoxOutsidePlane(box, plane)) {
            return false;
        }
    }
    return true;
}

// Grows the list in steps of 50, for example from 100 to 150. On failure the list, count and
// capacity stay as they were, because the new pointer is stored only once it is known to be valid.
bool AppendVisible(CameraWorldData* data, WorldSector* sector)
{
    if (data->count == data->capacity) {
        const std::int32_t capacity = data->capacity + kVisibleGrowth;
        auto* grown = static_cast<WorldSector**>(
            MemoryRealloc(data->visible, sizeof(WorldSector*) * static_cast<std::size_t>(capacity), kHintVisible));
        if (!grown) {
            ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
            return false;
        }
        data->visible = grown;
        data->capacity = capacity;
    }
    data->visible[data->count++] = sector;
    return true;
}

// The hint is optional; an empty slot in the function table is skipped.
void RenderOrderHint(bool frontToBack)
{
    if (StandardFunction hint = engineInstance->standardFunctions[kStandardRenderOrderHint]) {
        hint(nullptr, nullptr, frontToBack ? 1 : 0);
    }
}

// May refresh the atomic's cached spheres as a side effect, which is why the atomic is not const.
bool PassesFrustum(Camera* camera, Atomic* atomic)
{
    return CameraFrustumTestSphere(camera, AtomicGetWorldBoundingSphere(atomic)) != kFrustumOutside;
}

// Visits each atomic tied to the camera's visible sectors, sector by sector, until the visit answers
// false; an atomic tied to several sectors is visited once for each.
template <typename Visit> void ForAllTiedAtomics(const Camera* camera, Visit visit)
{
    std::int32_t count = 0;
    WorldSector* const* sectors = CameraVisibleSectors(camera, &count);
    for (std::int32_t i = 0; i < count; ++i) {
        // The ties form a ring through the sector's own link, so an empty sector has head->next
        // equal to head. The step to the next link happens after the visit, so a visit must not
        // unlink the current tie.
        ListLink* head = &sectors[i]->atomicTies;
        for (ListLink* link = head->next; link != head; link = link->next) {
            if (!visit(AtomicOfSectorLink(link))) {
                return;
            }
        }
    }
}

}  // namespace

// The camera must already be attached to a world. Branches are pruned with the frustum's bounding
// box alone, and the sectors reached are then tested against the actual planes. The camera is
// returned even if the list could not grow.
Camera* CameraRebuildVisibleSectors(Camera* camera)
{
    CameraWorldData* data = CameraWorldDataOf(camera);
    const World* world = data->world;
    Frame* frame = CameraGetFrame(camera);
    const Vector3 eye = frame ? FrameGetWorldMatrix(frame)->pos : Vector3{0, 0, 0};
    const bool frontToBack = world->renderOrder == kWorldRenderFrontToBack;
    const BoundingBox& frustum = camera->frustumBox;
    // Only the count is reset; the buffer is reused from one rebuild to the next.
    data->count = 0;
    const auto choose = [&](const PlaneSector& plane) {
        const bool left = Axis(frustum.inf, plane.type) < plane.leftValue;
        const bool right = Axis(frustum.sup, plane.type) > plane.rightValue;
        // At most one side is reached here. If neither is, the right branch is still followed, and
        // its sectors face the plane test like the others.
        if (!(left && right)) {
            return SectorBranches{left ? plane.left : plane.right, nullptr};
        }
        // The order of the branches sets the drawing order. With the plane at 10 and the eye at 4,
        // left is nearer: front to back visits left then right, back to front the reverse.
        const bool leftNearer = Axis(eye, plane.type) <= plane.value;
        return leftNearer == frontToBack ? SectorBranches{plane.left, plane.right}
                                         : SectorBranches{plane.right, plane.left};
    };
    WorldWalkBranches(world->root, choose, [camera, data](WorldSector* sector) {
        // A sector outside the frustum answers true, so the walk goes on; false comes only from a
        // failed append.
        return !BoxInFrustum(camera, sector->treeBox) || AppendVisible(data, sector);
    });
    RenderOrderHint(frontToBack);
    return camera;
}

// The array belongs to the camera's world data and may move when a rebuild grows it, so it should
// not be kept across one.
WorldSector* const* CameraVisibleSectors(const Camera* camera, std::int32_t* count)
{
    const CameraWorldData* data = CameraWorldDataOf(camera);
    *count = data->count;
    return data->visible;
}

Camera* CameraForAllSectorsInFrustum(Camera* camera, AtomicSectorCallback callback, void* data)
{
    std::int32_t count = 0;
    WorldSector* const* sectors = CameraVisibleSectors(camera, &count);
    for (std::int32_t i = 0; i < count; ++i) {
        if (!callback(sectors[i], data)) {
            break;
        }
    }
    return camera;
}

Camera* CameraForAllAtomicGroupsInFrustum(Camera* camera, void* data)
{
    // A fresh stamp marks the groups handled in this walk without having to clear marks left by
    // earlier ones.
    const std::uint32_t stamp = ++WorldObjectsModuleData()->walkStamp;
    ForAllTiedAtomics(camera, [camera, data, stamp](Atomic* atomic) {
        AtomicGroup* group = atomic->group;
        if (!group || GroupWorldDataOf(group)->walkStamp == stamp || !PassesFrustum(camera, atomic)) {
            return true;
        }
        // Stamped only after an atomic passes, so a group whose first atomic is out of view can
        // still be drawn through another one. A null from the render callback ends the whole walk.
        GroupWorldDataOf(group)->walkStamp = stamp;
        return group->renderCallback(group, data) != nullptr;
    });
    return camera;
}

Camera* CameraForAllAtomicsInFrustum(Camera* camera, SectorAtomicCallback callback, void* data)
{
    // Draws on the same counter as the group walk, cut to its low 16 bits before it is compared
    // with and stored in renderFrame.
    const auto stamp = static_cast<std::uint16_t>(++WorldObjectsModuleData()->walkStamp);
    ForAllTiedAtomics(camera, [camera, callback, data, stamp](Atomic* atomic) {
        // An atomic tied to several sectors reaches the callback once; one that fails the frustum
        // test is not stamped and is tested again for each further tie.
        if (atomic->renderFrame == stamp || !PassesFrustum(camera, atomic)) {
            return true;
        }
        atomic->renderFrame = stamp;
        return callback(atomic, data) != nullptr;
    });
    return camera;
}

}  // namespace ox
