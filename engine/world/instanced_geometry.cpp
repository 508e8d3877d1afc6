/*
 * Turns the meshes of an atomic or a world sector into device draw data and gives that data back.
 * InstancedGeometryCreate zeroes a record in a resource entry, writes the index buffer and one
 * draw record per mesh, and then lets the instance callback make the vertex streams. The callback
 * comes last because base vertices build on the minVertex values found in the index pass. Failures
 * after the allocation go through ResourcesFreeEntry, and the release functions skip null buffers,
 * so a half-built record can be released.
 */
#include "engine/world/instanced_geometry.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/core/resources.h"
#include "engine/d3d9/d3d9_device_services.h"
#include "engine/d3d9/d3d9_dynamic_vertex_buffers.h"
#include "engine/d3d9/d3d9_shaders.h"
#include "engine/d3d9/d3d9_vertex_buffer_pools.h"
#include "engine/d3d9/d3d9_vertex_declarations.h"
#include "engine/world/atomic.h"
#include "engine/world/dynamic_geometry.h"
#include "engine/world/geometry.h"
#include "engine/world/mesh.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

constexpr MemoryHint kHintRecord = kMemoryHintObject | 0x50D;
// The highest 16-bit value, used as the starting minimum so that the first index compared replaces
// it or equals it.
constexpr std::uint16_t kNoIndex = 0xFFFF;

std::uint32_t OwnerTriangleCount(const void* object, std::int32_t objectType)
{
    if (objectType == kInstanceOwnerWorldSector) {
        return static_cast<const WorldSector*>(object)->triangleCount;
    }
    return static_cast<std::uint32_t>(static_cast<const Atomic*>(object)->geometry->triangleCount);
}

// InstancedGeometryReleaseVertices casts the owner to Geometry when a stream has its own buffer,
// so an atomic's record must be owned by its geometry, not by the atomic.
void* OwnerOf(void* object, std::int32_t objectType)
{
    return objectType == kInstanceOwnerWorldSector ? object : static_cast<Atomic*>(object)->geometry;
}

ResourceEntry* AllocateRecord(void* owner, ResourceEntry** slot, std::size_t size, bool instanceOnly)
{
    if (!instanceOnly) {
        return ResourcesAllocateEntry(owner, slot, size, &InstancedGeometryRelease);
    }
    // One block holds the entry header and the record behind it; the size kept in the entry counts
    // the record alone.
    auto* entry = static_cast<ResourceEntry*>(MemoryAlloc(sizeof(ResourceEntry) + size, kHintRecord));
    if (!entry) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
        return nullptr;
    }
    // Outside the arena, but the owner's slot is still cleared when the record is freed.
    *entry = ResourceEntry{{nullptr, nullptr}, size, owner, slot, &InstancedGeometryRelease};
    *slot = entry;
    return entry;
}

struct IndexRange {
    std::uint16_t lowest;
    std::uint16_t highest;
};

// Indices 12, 7 and 9 give 7 to 12. A mesh without indices would give 0xFFFF to 0, so the caller
// leaves such meshes out.
IndexRange RangeOf(const Mesh& mesh)
{
    IndexRange range{kNoIndex, 0};
    for (std::uint32_t i = 0; i < mesh.indexCount; ++i) {
        range.lowest = std::min(range.lowest, mesh.indices[i]);
        range.highest = std::max(range.highest, mesh.indices[i]);
    }
    return range;
}

// Writes the mesh's indices into the locked buffer at the running position; false when converted
// strips hold more triangles than the buffer has room for.
bool WriteMeshIndices(const Mesh& mesh, MeshDraw* draw, bool convert, std::uint16_t* indices, std::uint32_t total,
                      std::uint32_t* position)
{
    draw->startIndex = *position;
    const auto base = static_cast<std::uint16_t>(draw->minVertex);
    std::uint32_t written = 0;
    if (convert) {
        if (!StripToSortedList(mesh.indices, mesh.indexCount, base, indices + *position, total - *position, &written)) {
            return false;
        }
    } else {
        for (std::uint32_t i = 0; i < mesh.indexCount; ++i) {
            // Indices are stored relative to the mesh's lowest vertex: index 12 with a minVertex
            // of 7 is written as 5, and the draw's base vertex adds the 7 back.
            indices[*position + i] = static_cast<std::uint16_t>(mesh.indices[i] - base);
        }
        written = mesh.indexCount;
    }
    draw->indexCount = written;
    *position += written;
    return true;
}

}  // namespace

// The draw records lie directly behind the record, where InstancedGeometryMeshes looks for them.
std::size_t InstancedGeometryMemorySize(std::uint32_t meshCount)
{
    return sizeof(InstancedGeometry) + sizeof(MeshDraw) * meshCount;
}

InstancedGeometry* InstancedGeometryOf(ResourceEntry* entry)
{
    return entry ? static_cast<InstancedGeometry*>(ResourceEntryData(entry)) : nullptr;
}

std::uint32_t MeshHeaderDevicePrimitiveType(std::uint32_t flags)
{
    return (flags & kMeshHeaderStrips) != 0 ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST;
}

// Seven indices make 2 triangles as a list and 5 as a strip. The counts are unsigned, so the strip
// and fan cases test for short input before subtracting, and types not handled here give 0.
std::uint32_t PrimitiveCountOf(std::uint32_t primitiveType, std::uint32_t count)
{
    switch (primitiveType) {
    case D3DPT_LINELIST:
        return count / 2;
    case D3DPT_LINESTRIP:
        return count > 0 ? count - 1 : 0;
    case D3DPT_TRIANGLELIST:
        return count / 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return count > 2 ? count - 2 : 0;
    default:
        return 0;
    }
}

bool StripToSortedList(const std::uint16_t* strip, std::uint32_t count, std::uint16_t base, std::uint16_t* out,
                       std::uint32_t room, std::uint32_t* written)
{
    std::vector<std::array<std::uint16_t, 3>> triangles;
    // Written as i + 2 < count because count - 2 would wrap for fewer than two indices. A strip
    // too short for a triangle succeeds with nothing written.
    for (std::uint32_t i = 0; i + 2 < count; ++i) {
        std::array<std::uint16_t, 3> triangle{strip[i], strip[i + 1], strip[i + 2]};
        // Strips repeat indices to join separate runs; the triangles this makes have no area and
        // would only take up room.
        if (triangle[0] == triangle[1] || triangle[1] == triangle[2] || triangle[0] == triangle[2]) {
            continue;
        }
        if ((i & 1) != 0) {
            std::swap(triangle[0], triangle[2]);
        }
        std::sort(triangle.begin(), triangle.end());
        triangles.push_back(triangle);
    }
    // Checked before anything is written, so a failure leaves the output untouched. Five triangles
    // need room for 15 indices.
    if (3 * triangles.size() > room) {
        return false;
    }
    std::sort(triangles.begin(), triangles.end());
    std::uint32_t at = 0;
    for (const auto& triangle : triangles) {
        for (const std::uint16_t index : triangle) {
            out[at++] = static_cast<std::uint16_t>(index - base);
        }
    }
    *written = at;
    return true;
}

void InstancedGeometrySetBaseVertices(InstancedGeometry* record)
{
    const bool two = record->streams[0].buffer && record->streams[1].buffer;
    const VertexStream& only = record->streams[0].buffer ? record->streams[0] : record->streams[1];
    record->streamOffsets = two && (D3D9GetCaps()->DevCaps2 & D3DDEVCAPS2_STREAMOFFSET) != 0 ? 1u : 0u;
    MeshDraw* meshes = InstancedGeometryMeshes(record);
    for (std::uint32_t m = 0; m < record->meshCount; ++m) {
        // A single stream's byte offset becomes a vertex number: offset 480 with stride 24 gives
        // 20, and a mesh with minVertex 7 gets base vertex 27. This relies on the offset being a
        // multiple of the stride. With two streams the base vertex is minVertex alone.
        const std::uint32_t first = !two && only.stride != 0 ? only.offset / only.stride : 0;
        meshes[m].baseVertex = first + meshes[m].minVertex;
    }
}

InstancedGeometry* InstancedGeometryCreate(void* object, std::int32_t objectType, ResourceEntry** slot,
                                           MeshHeader* header, InstanceCallback instance, bool instanceOnly)
{
    ResourceEntry* entry =
        AllocateRecord(OwnerOf(object, objectType), slot, InstancedGeometryMemorySize(header->meshCount), instanceOnly);
    if (!entry) {
        return nullptr;
    }
    auto* record = static_cast<InstancedGeometry*>(ResourceEntryData(entry));
    std::memset(record, 0, InstancedGeometryMemorySize(header->meshCount));
    record->serialNumber = header->serialNumber;
    record->meshCount = header->meshCount;
    record->primitiveType = MeshHeaderDevicePrimitiveType(header->flags);
    const Mesh* meshes = MeshHeaderMeshes(header);
    MeshDraw* draws = InstancedGeometryMeshes(record);
    const bool unindexed = (header->flags & kMeshHeaderUnindexed) != 0;
    std::uint32_t total = 0;
    // For unindexed meshes the total stays 0, and no index buffer is made.
    for (std::uint16_t m = 0; !unindexed && m < header->meshCount; ++m) {
        total += meshes[m].indexCount;
    }
    const std::uint32_t triangles = OwnerTriangleCount(object, objectType);
    // Strips become a triangle list when the list is the shorter form: with 40 strip indices and
    // 12 triangles, 36 list indices are enough. The total is then the room available, and the
    // meshes may fill less of it once degenerate triangles are dropped.
    const bool convert = !unindexed && record->primitiveType == D3DPT_TRIANGLESTRIP && total > 3 * triangles;
    if (convert) {
        total = 3 * triangles;
        record->primitiveType = D3DPT_TRIANGLELIST;
    }
    std::uint16_t* indices = nullptr;
    if (total > 0) {
        void* locked = nullptr;
        if (!D3D9IndexBufferCreate(total, &record->indexBuffer) ||
            FAILED(record->indexBuffer->Lock(0, 0, &locked, 0))) {
            ResourcesFreeEntry(entry);
            return nullptr;
        }
        indices = static_cast<std::uint16_t*>(locked);
        record->indexCount = total;
    }
    std::uint32_t position = 0;
    std::uint32_t firstVertex = 0;
    bool fits = true;
    for (std::uint16_t m = 0; m < header->meshCount && fits; ++m) {
        MeshDraw& draw = draws[m];
        draw.material = meshes[m].material;
        if (unindexed) {
            // Unindexed meshes take their vertices one after another: counts of 30 and 12 give
            // minVertex 0 and 30.
            draw.vertexRange = meshes[m].indexCount;
            draw.minVertex = firstVertex;
            firstVertex += meshes[m].indexCount;
        } else if (meshes[m].indexCount > 0) {
            const IndexRange range = RangeOf(meshes[m]);
            draw.minVertex = range.lowest;
            draw.vertexRange = static_cast<std::uint32_t>(range.highest - range.lowest) + 1;
        }
        // WriteMeshIndices subtracts minVertex, so the range has to be set before this call.
        if (indices) {
            fits = WriteMeshIndices(meshes[m], &draw, convert, indices, total, &position);
        }
        draw.primitiveCount = PrimitiveCountOf(record->primitiveType, unindexed ? draw.vertexRange : draw.indexCount);
    }
    // Unlocked ahead of the check below, so that the failure path does not release a buffer that
    // is still locked.
    if (indices) {
        record->indexBuffer->Unlock();
    }
    if (!fits) {
        ErrorReport(kPluginIdWorldErrors, kErrorRead);
        ResourcesFreeEntry(entry);
        return nullptr;
    }
    if (instance && !instance(object, record, 0)) {
        ResourcesFreeEntry(entry);
        return nullptr;
    }
    return record;
}

// Works from the record's current vertexCount and strides, which must still be those the buffers
// were made with. Each stream is cleared afterwards, so a second call finds nothing to release.
void InstancedGeometryReleaseStreams(InstancedGeometry* record)
{
    for (VertexStream& stream : record->streams) {
        if (stream.buffer) {
            if (stream.managed) {
                // The pool gets back the same range by stride, size and offset: 100 vertices of 24
                // bytes return 2400 bytes.
                D3D9VertexBufferFree(stream.stride, stream.stride * record->vertexCount, stream.buffer, stream.offset);
            } else if (stream.offset == 0 && !stream.keep) {
                D3D9DynamicVertexBufferRelease(stream.buffer);
            }
        }
        stream = VertexStream{};
    }
    if (record->declaration) {
        D3D9VertexDeclarationRelease(record->declaration);
        record->declaration = nullptr;
    }
}

// The index buffer is released here and not in InstancedGeometryReleaseVertices, because an
// atomic's first build calls that one after the indices have been written.
void InstancedGeometryReleaseResources(InstancedGeometry* record, void* owner)
{
    if (record->indexBuffer) {
        record->indexBuffer->Release();
        record->indexBuffer = nullptr;
    }
    InstancedGeometryReleaseVertices(record, owner);
}

void InstancedGeometryReleaseVertices(InstancedGeometry* record, void* owner)
{
    // Tested before the streams are released, since releasing them clears the buffer pointers and
    // managed flags this looks at.
    const bool ownBuffer = (record->streams[0].buffer && !record->streams[0].managed) ||
                           (record->streams[1].buffer && !record->streams[1].managed);
    if (ownBuffer && owner) {
        DynamicGeometryListRemove(static_cast<Geometry*>(owner));
    }
    InstancedGeometryReleaseStreams(record);
}

void InstancedGeometryRelease(ResourceEntry* entry)
{
    InstancedGeometryReleaseResources(static_cast<InstancedGeometry*>(ResourceEntryData(entry)), entry->owner);
}

}  // namespace ox
