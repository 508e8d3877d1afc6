/*
 * Creates, resizes, transforms and frees reference-counted geometries. A geometry is one block
 * holding the struct, its plug-in data and its colour, texture coordinate and triangle arrays; the
 * morph targets sit in a second block, so that their number can change later. Edits go between
 * GeometryLock, which records what is changing, and GeometryUnlock, which can fail. One registry,
 * shared by all geometries, decides how much plug-in space a new one gets, so plug-ins have to be
 * registered before geometries are created.
 */
#include "engine/world/geometry.h"

#include <cstring>

#include "engine/core/bounding_box.h"
#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/resources.h"
#include "engine/core/vector.h"
#include "engine/world/mesh.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

constexpr MemoryHint kHintGeometry = kMemoryHintObject | kChunkGeometry;
// Widens a computed sphere by 0.1 percent, which leaves room for rounding in the centre and the
// distances.
constexpr float kSphereMargin = 1.001f;

std::int32_t moduleOffset = -1;
// Starts at the size of the bare struct; GeometryCreate takes totalSize from here as the distance
// from the struct to the first array.
PluginRegistry geometryRegistry = PluginRegistryMake(sizeof(Geometry));

GeometryModule* ModuleData()
{
    return static_cast<GeometryModule*>(EnginePluginData(moduleOffset));
}

// Explicit count bits win over the texture flags: count bits of 3 give 3 whatever else is set.
// Without them kGeometryTextured2 gives 2, even when kGeometryTextured is set as well.
std::int32_t SetCountOf(std::uint32_t flags)
{
    const std::uint32_t fromBits = (flags & kGeometrySetCountMask) >> kGeometrySetCountShift;
    if (fromBits != 0) {
        return static_cast<std::int32_t>(fromBits);
    }
    if ((flags & kGeometryTextured2) != 0) {
        return 2;
    }
    return (flags & kGeometryTextured) != 0 ? 1 : 0;
}

// A native geometry keeps its vertexCount but has no vertex arrays here, so the count alone does
// not tell whether they exist.
bool HasVertexArrays(const Geometry* geometry)
{
    return (geometry->format & kGeometryNative) == 0 && geometry->vertexCount > 0;
}

// Bytes of one target's positions and normals.
std::size_t TargetArrayBytes(const Geometry* geometry)
{
    if (!HasVertexArrays(geometry)) {
        return 0;
    }
    const std::size_t one = sizeof(Vector3) * static_cast<std::size_t>(geometry->vertexCount);
    // For 10 vertices and a 12-byte Vector3 this is 120 bytes, or 240 with normals.
    return (geometry->format & kGeometryNormals) != 0 ? 2 * one : one;
}

// A new target block of the given count: the records, then each target's positions and normals.
MorphTarget* AllocateTargets(Geometry* geometry, std::int32_t count)
{
    const std::size_t arrays = TargetArrayBytes(geometry);
    const std::size_t size = (sizeof(MorphTarget) + arrays) * static_cast<std::size_t>(count);
    auto* targets = static_cast<MorphTarget*>(MemoryAlloc(size, kHintGeometry));
    if (!targets) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
        return nullptr;
    }
    // The arrays begin after the last record. With 10 vertices, normals and 12-byte vectors,
    // target 0 has positions at 0 and normals at 120, and target 1 has positions at 240.
    auto* next = reinterpret_cast<std::uint8_t*>(targets + count);
    const std::size_t one = sizeof(Vector3) * static_cast<std::size_t>(geometry->vertexCount);
    for (std::int32_t i = 0; i < count; ++i) {
        targets[i] = MorphTarget{geometry, Sphere{Vector3{0.0f, 0.0f, 0.0f}, 0.0f}, nullptr, nullptr};
        if (arrays != 0) {
            targets[i].positions = reinterpret_cast<Vector3*>(next);
            // The total exceeds one array only when TargetArrayBytes counted normals, so the
            // pointer is null exactly when there is no room for them.
            targets[i].normals = arrays > one ? reinterpret_cast<Vector3*>(next + one) : nullptr;
            next += arrays;
        }
    }
    return targets;
}

// Copies contents, not pointers, because the source arrays lie in the block the callers free next.
// The link to the geometry was already set by AllocateTargets.
void CopyTarget(const Geometry* geometry, MorphTarget* to, const MorphTarget& from)
{
    to->boundingSphere = from.boundingSphere;
    const std::size_t one = sizeof(Vector3) * static_cast<std::size_t>(geometry->vertexCount);
    if (to->positions && from.positions) {
        std::memcpy(to->positions, from.positions, one);
    }
    if (to->normals && from.normals) {
        std::memcpy(to->normals, from.normals, one);
    }
}

}  // namespace

void* GeometryModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    // Has to be stored first, since ModuleData finds the counter through it; closing goes the
    // other way round and resets it last.
    moduleOffset = offset;
    ++ModuleData()->openCount;
    return instance;
}

void* GeometryModuleClose(void* instance, std::int32_t, std::int32_t)
{
    --ModuleData()->openCount;
    moduleOffset = -1;
    return instance;
}

Geometry* GeometryCreate(std::int32_t vertexCount, std::int32_t triangleCount, std::uint32_t flags)
{
    if (vertexCount > kGeometryMostVertices) {
        ErrorReport(kPluginIdWorldErrors, kErrorWorldTooManyVertices);
        return nullptr;
    }
    const std::int32_t sets = SetCountOf(flags);
    if (vertexCount < 0 || triangleCount < 0 || sets > kGeometryMostSets) {
        ErrorReport(kPluginIdWorldErrors, kErrorInvalidValue);
        return nullptr;
    }
    // The texture bits are set from the resolved set count, so a request made through count bits
    // alone still gets them: 1 set gives kGeometryTextured, 2 or more give kGeometryTextured2.
    const std::uint32_t format = (sets == 1 ? kGeometryTextured : 0) | (sets >= 2 ? kGeometryTextured2 : 0) |
                                 (flags & kGeometryKeptFlags) | (flags & kGeometryKeptHighFlags);
    const bool native = (format & kGeometryNative) != 0;
    const std::size_t vertices = static_cast<std::size_t>(vertexCount);
    // A native geometry asks for no array space at all, though its counts are still recorded
    // below.
    const std::size_t prelitBytes = !native && (format & kGeometryPrelit) ? sizeof(std::uint32_t) * vertices : 0;
    const std::size_t setBytes = native ? 0 : sizeof(TexCoords) * vertices;
    const std::size_t triangleBytes = native ? 0 : sizeof(GeometryTriangle) * static_cast<std::size_t>(triangleCount);
    const std::size_t base = static_cast<std::size_t>(geometryRegistry.totalSize);
    auto* block = static_cast<std::uint8_t*>(
        MemoryAlloc(base + prelitBytes + setBytes * static_cast<std::size_t>(sets) + triangleBytes, kHintGeometry));
    if (!block) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
        return nullptr;
    }
    auto* geometry = reinterpret_cast<Geometry*>(block);
    *geometry = Geometry{};
    geometry->type = kObjectTypeGeometry;
    geometry->format = format;
    geometry->refCount = 1;
    geometry->triangleCount = triangleCount;
    geometry->vertexCount = vertexCount;
    geometry->texCoordSetCount = sets;
    MaterialListInitialize(&geometry->materials);
    std::uint8_t* next = block + base;
    if (prelitBytes != 0) {
        geometry->prelitColors = reinterpret_cast<std::uint32_t*>(next);
        next += prelitBytes;
    }
    // For a native geometry the loop does not run, so texCoordSetCount may be above zero while no
    // set has an array.
    for (std::int32_t set = 0; set < sets && !native; ++set) {
        geometry->texCoords[set] = reinterpret_cast<TexCoords*>(next);
        next += setBytes;
    }
    if (!native) {
        geometry->triangles = reinterpret_cast<GeometryTriangle*>(next);
        // Until the caller fills them in, triangles have all corners on vertex 0 and no material.
        for (std::int32_t i = 0; i < triangleCount; ++i) {
            geometry->triangles[i] = GeometryTriangle{{0, 0, 0}, kGeometryNoMaterial};
        }
    }
    // Even a geometry without vertices gets one target, which then carries just a bounding sphere;
    // GeometryCreateEmpty relies on this.
    geometry->morphTargets = AllocateTargets(geometry, 1);
    if (!geometry->morphTargets) {
        MemoryFree(block);
        return nullptr;
    }
    geometry->morphTargetCount = 1;
    // Plug-in constructors run last, so they see the arrays and the first target in place.
    if (!PluginRegistryInitObject(&geometryRegistry, geometry)) {
        MemoryFree(geometry->morphTargets);
        MemoryFree(block);
        return nullptr;
    }
    return geometry;
}

Geometry* GeometryAddRef(Geometry* geometry)
{
    ++geometry->refCount;
    return geometry;
}

int GeometryDestroy(Geometry* geometry)
{
    // Gives up one reference while others remain. The result is 1 on both paths, so it does not
    // tell whether the geometry was freed.
    if (geometry->refCount > 1) {
        --geometry->refCount;
        return 1;
    }
    if (geometry->resourceEntry) {
        ResourcesFreeEntry(geometry->resourceEntry);
    }
    geometry->lockFlags = kGeometryLockAll;
    if (geometry->meshes) {
        MeshHeaderDestroy(geometry->meshes);
        geometry->meshes = nullptr;
    }
    // Plug-in destructors run while the morph targets and materials still exist, but after the
    // meshes are gone.
    PluginRegistryDeInitObject(&geometryRegistry, geometry);
    MemoryFree(geometry->morphTargets);
    MaterialListDeinitialize(&geometry->materials);
    // Frees the colours, texture coordinates and triangles too, as they share the struct's block.
    MemoryFree(geometry);
    return 1;
}

Geometry* GeometryCreateEmpty(float radius)
{
    Geometry* geometry = GeometryCreate(0, 0, 0);
    if (!geometry) {
        return nullptr;
    }
    // With no vertices there is nothing to compute a sphere from, so the caller's radius is stored
    // directly.
    geometry->morphTargets[0].boundingSphere = Sphere{Vector3{0.0f, 0.0f, 0.0f}, radius};
    if (!GeometryUnlock(geometry)) {
        GeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

std::int32_t GeometryAddMorphTargets(Geometry* geometry, std::int32_t count)
{
    const std::int32_t first = geometry->morphTargetCount;
    // Subtracting keeps the test itself from overflowing: with 1 target present, a count of
    // INT32_MAX is refused.
    if (count < 0 || count > INT32_MAX - first) {
        ErrorReport(kPluginIdWorldErrors, kErrorInvalidValue);
        return -1;
    }
    // Allocated before the old block is touched, so a failure leaves the geometry as it was.
    MorphTarget* targets = AllocateTargets(geometry, first + count);
    if (!targets) {
        return -1;
    }
    for (std::int32_t i = 0; i < first; ++i) {
        CopyTarget(geometry, &targets[i], geometry->morphTargets[i]);
    }
    // Pointers callers hold to old targets or their arrays end here and must be fetched again.
    MemoryFree(geometry->morphTargets);
    geometry->morphTargets = targets;
    geometry->morphTargetCount = first + count;
    // The index of the first new target: adding 2 to a geometry with 1 returns 1, and targets 1
    // and 2 are new. Their spheres are zero and their vertices are left for the caller to fill.
    return first;
}

std::int32_t GeometryAddMorphTarget(Geometry* geometry)
{
    return GeometryAddMorphTargets(geometry, 1);
}

Geometry* GeometryRemoveMorphTarget(Geometry* geometry, std::int32_t index)
{
    if (index < 0 || index >= geometry->morphTargetCount) {
        ErrorReport(kPluginIdWorldErrors, kErrorInvalidValue);
        return nullptr;
    }
    MorphTarget* targets = AllocateTargets(geometry, geometry->morphTargetCount - 1);
    if (!targets) {
        return nullptr;
    }
    // The write index falls one behind after the removed target: taking 1 out of 0, 1, 2 moves
    // target 2 to index 1.
    for (std::int32_t from = 0, to = 0; from < geometry->morphTargetCount; ++from) {
        if (from != index) {
            CopyTarget(geometry, &targets[to++], geometry->morphTargets[from]);
        }
    }
    MemoryFree(geometry->morphTargets);
    geometry->morphTargets = targets;
    --geometry->morphTargetCount;
    return geometry;
}

// Centres the sphere on the middle of the bounding box and reaches to the farthest vertex.
// Vertices at x = 0 and x = 2 on the axis give centre 1, distance 1 and radius 1.001.
MorphTarget* MorphTargetCalcBoundingSphere(MorphTarget* target, Sphere* sphere)
{
    const Geometry* geometry = target->geometry;
    if (!target->positions || geometry->vertexCount == 0) {
        *sphere = Sphere{Vector3{0.0f, 0.0f, 0.0f}, 0.0f};
        return target;
    }
    BoundingBox box;
    BoundingBoxCalculate(&box, target->positions, geometry->vertexCount);
    const Vector3 center{(box.sup.x + box.inf.x) * 0.5f, (box.sup.y + box.inf.y) * 0.5f,
                         (box.sup.z + box.inf.z) * 0.5f};
    float largest = 0.0f;
    for (std::int32_t i = 0; i < geometry->vertexCount; ++i) {
        const Vector3 offset{target->positions[i].x - center.x, target->positions[i].y - center.y,
                             target->positions[i].z - center.z};
        const float distance = Vector3Length(&offset);
        if (distance > largest) {
            largest = distance;
        }
    }
    *sphere = Sphere{center, largest * kSphereMargin};
    return target;
}

Geometry* GeometryLock(Geometry* geometry, std::uint16_t lockFlags)
{
    // Flags add up over several locks.
    geometry->lockFlags |= lockFlags;
    // The meshes no longer match once triangles change, so they are dropped now; a lock of
    // positions alone keeps them.
    if ((lockFlags & kGeometryLockTriangles) != 0 && geometry->meshes) {
        MeshHeaderDestroy(geometry->meshes);
        geometry->meshes = nullptr;
    }
    return geometry;
}

Geometry* GeometryTransform(Geometry* geometry, const Matrix* matrix)
{
    GeometryLock(geometry, kGeometryLockPositions | kGeometryLockNormals);
    for (std::int32_t t = 0; t < geometry->morphTargetCount; ++t) {
        MorphTarget* target = &geometry->morphTargets[t];
        if (target->positions) {
            Vector3TransformPoints(target->positions, target->positions, geometry->vertexCount, matrix);
        }
        if (target->normals) {
            Vector3TransformVectors(target->normals, target->normals, geometry->vertexCount, matrix);
            // A matrix that scales would change the normals' lengths, so they are brought back to
            // unit length.
            for (std::int32_t i = 0; i < geometry->vertexCount; ++i) {
                Vector3Normalize(&target->normals[i], &target->normals[i]);
            }
        }
        MorphTargetCalcBoundingSphere(target, &target->boundingSphere);
    }
    // On failure the caller's reference is given up as well, so after a null result the pointer
    // must not be used through that reference.
    if (!GeometryUnlock(geometry)) {
        GeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

// Returns the plug-in data's byte offset from the start of a geometry, which callers add to the
// object's address; DynamicPartsAttach takes a negative value as a refusal.
std::int32_t GeometryRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                    PluginObjectDestructor destructor, PluginObjectCopy copy)
{
    return PluginRegistryAddPlugin(&geometryRegistry, size, pluginId, constructor, destructor, copy);
}

std::int32_t GeometryRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read, PluginDataChunkWrite write,
                                          PluginDataChunkGetSize getSize)
{
    return PluginRegistryAddPluginStream(&geometryRegistry, pluginId, read, write, getSize);
}

std::int32_t GeometrySetStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always)
{
    return PluginRegistryAddPluginStreamAlwaysCallback(&geometryRegistry, pluginId, always);
}

std::int32_t GeometryGetPluginOffset(std::uint32_t pluginId)
{
    return PluginRegistryGetPluginOffset(&geometryRegistry, pluginId);
}

PluginRegistry* GeometryRegistry()
{
    return &geometryRegistry;
}

}  // namespace ox
