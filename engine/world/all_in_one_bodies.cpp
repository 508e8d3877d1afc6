// The node bodies of the all-in-one pipelines: find the object's record (reused while its serial
// matches the meshes', refilled while the geometry is locked or morphing, rebuilt when stale), then
// light, place and draw it through the node's callbacks.
#include "engine/core/engine_instance.h"
#include "engine/core/matrix.h"
#include "engine/core/pipeline.h"
#include "engine/core/resources.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_transforms.h"
#include "engine/world/all_in_one.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/mesh.h"
#include "engine/world/world.h"

namespace ox {

namespace {

// These bounds apply to squared lengths: a scale of 1.04 gives 1.0816 and passes as unscaled,
// while 1.05 gives 1.1025 and counts as scaled.
constexpr float kLeastSquaredScale = 0.9f;
constexpr float kMostSquaredScale = 1.1f;

// A node without private data gets a static set of null callbacks, so the bodies need to test only
// the single slots.
const AllInOneCallbacks& SlotsOf(PipelineNode* node)
{
    static const AllInOneCallbacks kNone{};
    const auto* slots = static_cast<const AllInOneCallbacks*>(PipelineNodeGetPrivateData(node));
    return slots ? *slots : kNone;
}

bool HasMeshes(const MeshHeader* meshes)
{
    return meshes && meshes->meshCount > 0;
}

bool ScaledRow(const Vector3& row)
{
    const float squared = row.x * row.x + row.y * row.y + row.z * row.z;
    return squared < kLeastSquaredScale || squared > kMostSquaredScale;
}

// Normals need renormalising when lighting is on and the world matrix scales them.
DWORD RenormaliseFor(const Matrix* matrix)
{
    DWORD lighting = 0;
    D3D9GetRenderState(D3DRS_LIGHTING, &lighting);
    return lighting != 0 && WorldMatrixScalesNormals(matrix) ? 1 : 0;
}

// The atomic's record, reused, refilled or rebuilt; null when that failed.
InstancedGeometry* AtomicRecord(Atomic* atomic, const AllInOneCallbacks& slots)
{
    Geometry* geometry = atomic->geometry;
    // With a single morph target the vertices are the same for every atomic of the geometry, so
    // they share its record. With several, each atomic blends its own and keeps its own record.
    ResourceEntry** slot = geometry->morphTargetCount == 1 ? &geometry->resourceEntry : &atomic->resourceEntry;
    InstancedGeometry* record = InstancedGeometryOf(*slot);
    if (record && record->serialNumber == geometry->meshes->serialNumber) {
        // A matching serial means that the meshes are unchanged, but the vertices may not be: a
        // locked geometry or one with several morph targets is refilled in place. With no
        // reinstance callback the record is used as it stands.
        if ((geometry->lockFlags != 0 || geometry->morphTargetCount > 1) && slots.reinstance &&
            !slots.reinstance(atomic, record, slots.instance)) {
            // A record whose refill failed is dropped, so that the next call builds a new one
            // instead of drawing it.
            ResourcesFreeEntry(*slot);
            return nullptr;
        }
        // The dirty and lock marks are cleared only past the refill, so a failed one leaves them
        // set.
        atomic->interpolator.flags &= ~kInterpolatorDirty;
        geometry->lockFlags = 0;
        ResourcesUseEntry(*slot);
        return record;
    }
    // The old entry must go before the new record takes over the same slot.
    if (*slot) {
        ResourcesFreeEntry(*slot);
    }
    record = InstancedGeometryCreate(atomic, kInstanceOwnerAtomic, slot, geometry->meshes, slots.instance,
                                     (geometry->format & kGeometryInstanceOnly) != 0);
    if (record) {
        geometry->lockFlags = 0;
    }
    return record;
}

// Unlike an atomic's, a sector's record is never refilled: the reinstance slot is not consulted,
// and only a changed mesh serial leads to a rebuild.
InstancedGeometry* SectorRecord(WorldSector* sector, std::uint32_t flags, const AllInOneCallbacks& slots)
{
    InstancedGeometry* record = InstancedGeometryOf(sector->resourceEntry);
    if (record && record->serialNumber == sector->meshes->serialNumber) {
        ResourcesUseEntry(sector->resourceEntry);
        return record;
    }
    if (sector->resourceEntry) {
        ResourcesFreeEntry(sector->resourceEntry);
    }
    return InstancedGeometryCreate(sector, kInstanceOwnerWorldSector, &sector->resourceEntry, sector->meshes,
                                   slots.instance, (flags & kGeometryInstanceOnly) != 0);
}

}  // namespace

bool WorldMatrixScalesNormals(const Matrix* matrix)
{
    if ((matrix->flags & (kMatrixFlagNormalised | kMatrixFlagIdentity)) != 0) {
        return false;
    }
    // One scaled row is enough. Rows of length 1, as in a pure rotation, give false, while a right
    // row of (2, 0, 0) has a squared length of 4 and gives true.
    return ScaledRow(matrix->right) || ScaledRow(matrix->up) || ScaledRow(matrix->at);
}

// Returns 1 when the atomic was handled or has nothing to draw, and 0 only when its record could
// not be made or refilled.
int AtomicAllInOneNodeBody(PipelineNode* node, const PipelineExecutionParams* params)
{
    auto* atomic = static_cast<Atomic*>(params->data);
    Geometry* geometry = atomic->geometry;
    if (!geometry || geometry->vertexCount == 0 || !HasMeshes(geometry->meshes)) {
        return 1;
    }
    const AllInOneCallbacks& slots = SlotsOf(node);
    const std::uint32_t flags = geometry->format;
    InstancedGeometry* record = nullptr;
    // Native geometry is drawn from the record it already has and is never instanced here; without
    // one there is nothing to draw.
    if ((flags & kGeometryNative) != 0) {
        record = InstancedGeometryOf(geometry->resourceEntry);
        if (!record) {
            return 1;
        }
    } else {
        record = AtomicRecord(atomic, slots);
        if (!record) {
            return 0;
        }
        // For instance-only geometry making the record is the whole job, so nothing is lit or
        // drawn.
        if ((flags & kGeometryInstanceOnly) != 0) {
            return 1;
        }
    }
    if (slots.lighting) {
        slots.lighting(atomic);
    }
    Frame* frame = AtomicGetFrame(atomic);
    const Matrix* matrix = frame ? FrameGetWorldMatrix(frame) : nullptr;
    D3D9SetWorldTransform(matrix);
    // Set after the lighting callback, because RenormaliseFor reads the current lighting state,
    // which that callback may change. An atomic without a frame has no matrix that could scale its
    // normals.
    D3D9SetRenderState(D3DRS_NORMALIZENORMALS, matrix ? RenormaliseFor(matrix) : 0);
    if (slots.render) {
        slots.render(record, atomic, kInstanceOwnerAtomic, flags);
    }
    return 1;
}

int WorldSectorAllInOneNodeBody(PipelineNode* node, const PipelineExecutionParams* params)
{
    auto* sector = static_cast<WorldSector*>(params->data);
    const World* world = engineInstance->currentWorld;
    if (sector->vertexCount == 0 || !HasMeshes(sector->meshes)) {
        return 1;
    }
    // The format flags come from the current world, so a sector with something to draw fails
    // without one, while an empty sector has already returned 1.
    if (!world) {
        return 0;
    }
    const AllInOneCallbacks& slots = SlotsOf(node);
    const std::uint32_t flags = world->format;
    InstancedGeometry* record = nullptr;
    if ((flags & kGeometryNative) != 0) {
        record = InstancedGeometryOf(sector->resourceEntry);
        if (!record) {
            return 1;
        }
    } else {
        record = SectorRecord(sector, flags, slots);
        if (!record) {
            return 0;
        }
        if ((flags & kGeometryInstanceOnly) != 0) {
            return 1;
        }
    }
    if (slots.lighting) {
        slots.lighting(sector);
    }
    D3D9SetWorldTransform(nullptr);
    // With no matrix nothing scales the normals, and the state is still written because an atomic
    // drawn earlier may have left it on.
    D3D9SetRenderState(D3DRS_NORMALIZENORMALS, 0);
    if (slots.render) {
        slots.render(record, sector, kInstanceOwnerWorldSector, flags);
    }
    return 1;
}

}  // namespace ox
