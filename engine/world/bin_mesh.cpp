/*
 * Moves mesh headers between memory and the bin-mesh plug-in data, and hooks that data into
 * geometries. BinMeshStreamRead checks the counts against the chunk length before allocating, then
 * ReadMeshes fills in the meshes and checks each index and material. BinMeshStreamWrite produces
 * the same layout, and BinMeshStreamGetSize computes its length. The three static geometry
 * callbacks build a BinMeshOwner from the geometry and delegate to these functions;
 * BinMeshGeometryAttach registers them.
 */
#include "engine/world/bin_mesh.h"

#include "engine/core/stream_typed.h"
#include "engine/world/geometry.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_stream.h"

namespace ox {

namespace {

constexpr std::uint32_t kHeaderSize = 12;
constexpr std::uint32_t kMeshRecordSize = 8;
constexpr std::uint32_t kIndexSize = 4;
// Indices travel through a buffer of this many words.
constexpr std::uint32_t kBufferWords = 256;

struct BinMeshHeader {
    std::uint32_t flags;
    std::uint32_t meshCount;
    std::uint32_t totalIndexCount;
};

struct BinMeshRecord {
    std::uint32_t indexCount;
    std::int32_t materialIndex;
};

// Widths differ between stream and memory, so the 32-bit words pass through a stack buffer and are
// narrowed one by one. A failure can leave part of the indices filled in; the caller discards the
// whole header.
bool ReadIndices(Stream* stream, std::uint16_t* indices, std::uint32_t count, std::int32_t vertexCount)
{
    std::uint32_t buffer[kBufferWords];
    for (std::uint32_t done = 0; done < count;) {
        // A count of 600 is read in pieces of 256, 256 and 88.
        const std::uint32_t piece = count - done < kBufferWords ? count - done : kBufferWords;
        if (!StreamReadInt32(stream, buffer, kIndexSize * piece)) {
            return false;
        }
        for (std::uint32_t i = 0; i < piece; ++i) {
            // The first index past the end is rejected too: with 100 vertices, 99 is the highest
            // accepted.
            if (buffer[i] >= static_cast<std::uint32_t>(vertexCount)) {
                WorldReportMalformed();
                return false;
            }
            indices[done + i] = static_cast<std::uint16_t>(buffer[i]);
        }
        done += piece;
    }
    return true;
}

bool WriteIndices(Stream* stream, const std::uint16_t* indices, std::uint32_t count)
{
    std::uint32_t buffer[kBufferWords];
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t piece = count - done < kBufferWords ? count - done : kBufferWords;
        for (std::uint32_t i = 0; i < piece; ++i) {
            buffer[i] = indices[done + i];
        }
        if (!StreamWriteInt32(stream, buffer, kIndexSize * piece)) {
            return false;
        }
        done += piece;
    }
    return true;
}

// Expects header->totalIndexCount to be set already, as the running sum is held against it. On
// false the header is only partly filled and the caller must destroy it.
bool ReadMeshes(Stream* stream, MeshHeader* header, const BinMeshOwner& owner, const MaterialList* materials)
{
    Mesh* meshes = MeshHeaderMeshes(header);
    std::uint16_t* next = MeshHeaderIndexArea(header);
    // Kept in 64 bits so that adding large 32-bit counts cannot wrap around and slip under the
    // total.
    std::uint64_t indicesSoFar = 0;
    for (std::uint16_t m = 0; m < header->meshCount; ++m) {
        BinMeshRecord record;
        if (!StreamReadInt32(stream, &record, kMeshRecordSize)) {
            return false;
        }
        indicesSoFar += record.indexCount;
        Material* material = nullptr;
        // The sum is tested before the indices are read, because the index area has room for just
        // the total; a later check would come after the overrun.
        if (indicesSoFar > header->totalIndexCount ||
            !MaterialListResolveStoredIndex(materials, record.materialIndex, &material)) {
            WorldReportMalformed();
            return false;
        }
        // Meshes share one index area, each starting where the previous one ended: counts of 6 and
        // 9 put the second mesh at offset 6. For a native owner next does not advance, as no
        // indices are stored.
        meshes[m] = Mesh{next, record.indexCount, material};
        if (!owner.native) {
            if (!ReadIndices(stream, next, record.indexCount, owner.vertexCount)) {
                return false;
            }
            next += record.indexCount;
        }
    }
    // Too few indices are an error as well, including a nonzero total with no meshes at all.
    if (indicesSoFar != header->totalIndexCount) {
        WorldReportMalformed();
        return false;
    }
    return true;
}

Stream* ReadGeometryMeshes(Stream* stream, std::int32_t length, void* object, std::int32_t, std::int32_t)
{
    auto* geometry = static_cast<Geometry*>(object);
    const BinMeshOwner owner{(geometry->format & kGeometryNative) != 0, geometry->vertexCount};
    MeshHeader* header = BinMeshStreamRead(stream, length, owner, &geometry->materials);
    if (!header) {
        return nullptr;
    }
    // The old meshes are released only after the new ones have been read, so a failed read leaves
    // the geometry as it was.
    if (geometry->meshes) {
        MeshHeaderDestroy(geometry->meshes);
    }
    geometry->meshes = header;
    return stream;
}

// BinMeshStreamWrite reads through the header at once, so the geometry must have meshes when this
// is called; GeometryMeshesSize answers 0 when it has none.
Stream* WriteGeometryMeshes(Stream* stream, std::int32_t, const void* object, std::int32_t, std::int32_t)
{
    const auto* geometry = static_cast<const Geometry*>(object);
    const BinMeshOwner owner{(geometry->format & kGeometryNative) != 0, geometry->vertexCount};
    return BinMeshStreamWrite(geometry->meshes, owner, stream, &geometry->materials) ? stream : nullptr;
}

std::int32_t GeometryMeshesSize(const void* object, std::int32_t, std::int32_t)
{
    const auto* geometry = static_cast<const Geometry*>(object);
    const BinMeshOwner owner{(geometry->format & kGeometryNative) != 0, geometry->vertexCount};
    return geometry->meshes ? BinMeshStreamGetSize(geometry->meshes, owner) : 0;
}

}  // namespace

MeshHeader* BinMeshStreamRead(Stream* stream, std::int32_t length, const BinMeshOwner& owner,
                              const MaterialList* materials)
{
    BinMeshHeader record;
    if (length < static_cast<std::int32_t>(kHeaderSize) || !StreamReadInt32(stream, &record, kHeaderSize)) {
        WorldReportMalformed();
        return nullptr;
    }
    const std::uint64_t indexBytes = owner.native ? 0 : std::uint64_t{kIndexSize} * record.totalIndexCount;
    // Computed in 64 bits to avoid overflow. Two meshes with 30 indices need 12 + 16 + 120 = 148
    // bytes, or 28 for a native owner.
    const std::uint64_t needed = kHeaderSize + std::uint64_t{kMeshRecordSize} * record.meshCount + indexBytes;
    // The mesh count must fit the 16-bit counters that loop over the meshes. The cast of length is
    // sound because lengths below 12 were turned away above.
    if (record.meshCount > UINT16_MAX || needed > static_cast<std::uint64_t>(length)) {
        WorldReportMalformed();
        return nullptr;
    }
    if (record.meshCount == 0 && record.totalIndexCount == 0) {
        return MeshHeaderEmpty();
    }
    // A native owner gets no index area, yet its total is still recorded below, since ReadMeshes
    // checks the sum and the writer stores it again.
    MeshHeader* header = MeshHeaderCreate(record.flags, static_cast<std::int32_t>(record.meshCount),
                                          owner.native ? 0 : record.totalIndexCount);
    if (!header) {
        return nullptr;
    }
    header->totalIndexCount = record.totalIndexCount;
    if (!ReadMeshes(stream, header, owner, materials)) {
        MeshHeaderDestroy(header);
        return nullptr;
    }
    return header;
}

const MeshHeader* BinMeshStreamWrite(const MeshHeader* header, const BinMeshOwner& owner, Stream* stream,
                                     const MaterialList* materials)
{
    const BinMeshHeader record{header->flags, header->meshCount, header->totalIndexCount};
    if (!StreamWriteInt32(stream, &record, kHeaderSize)) {
        return nullptr;
    }
    const Mesh* meshes = MeshHeaderMeshes(header);
    for (std::uint16_t m = 0; m < header->meshCount; ++m) {
        const BinMeshRecord meshRecord{meshes[m].indexCount, MaterialListStoredIndex(materials, meshes[m].material)};
        if (!StreamWriteInt32(stream, &meshRecord, kMeshRecordSize) ||
            (!owner.native && !WriteIndices(stream, meshes[m].indices, meshes[m].indexCount))) {
            return nullptr;
        }
    }
    return header;
}

// Must agree with what BinMeshStreamWrite emits, which holds as long as the total equals the sum
// of the meshes' index counts.
std::int32_t BinMeshStreamGetSize(const MeshHeader* header, const BinMeshOwner& owner)
{
    const std::uint32_t indices = owner.native ? 0 : kIndexSize * header->totalIndexCount;
    return static_cast<std::int32_t>(kHeaderSize + kMeshRecordSize * header->meshCount + indices);
}

std::int32_t BinMeshGeometryAttach()
{
    // Reserves no bytes in the geometry, because the meshes live in its own field; a negative
    // offset means failure and skips the stream registration.
    const std::int32_t offset = GeometryRegisterPlugin(0, kPluginIdBinMesh, nullptr, nullptr, nullptr);
    if (offset < 0) {
        return offset;
    }
    return GeometryRegisterPluginStream(kPluginIdBinMesh, &ReadGeometryMeshes, &WriteGeometryMeshes,
                                        &GeometryMeshesSize);
}

}  // namespace ox
