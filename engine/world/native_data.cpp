/*
 * Saves and loads the Direct3D 9 form of a geometry or world sector, an InstancedGeometry record
 * with its buffers, as one struct chunk. The body holds the platform and record size, the record's
 * words, the vertex elements, the indices and then the vertex streams; the size, write and read
 * paths must agree on that order and on each length. Reading checks the chunk against the owner's
 * mesh header, replaces the owner's resource entry and makes new device objects. NativeDataAttach
 * registers the callbacks for both kinds of owner, which differ only in where materials and meshes
 * come from.
 */
#include "engine/world/native_data.h"

#include <cstring>
#include <vector>

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/core/resources.h"
#include "engine/core/stream_typed.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_shaders.h"
#include "engine/d3d9/d3d9_vertex_declarations.h"
#include "engine/world/geometry.h"
#include "engine/world/instance_layout.h"
#include "engine/world/instanced_geometry.h"
#include "engine/world/mesh.h"
#include "engine/world/vertex_elements.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_registries.h"
#include "engine/world/world_stream.h"

namespace ox {

namespace {

constexpr MemoryHint kHintRecord = kMemoryHintObject | 0x50D;
constexpr std::uint32_t kStreamRecordSize = 16;
constexpr std::uint32_t kElementSize = 8;
constexpr std::uint32_t kMeshWords = kNativeMeshDrawSize / 4;
constexpr std::uint32_t kFixedWords = kNativeRecordFixedSize / 4;
// The stream number Direct3D 9 uses in the element that ends a vertex declaration.
constexpr std::uint8_t kEndStream = 0xFF;

// What a record is stored with: its owner's material list and what kind of buffers its streams
// get back.
struct NativeOwner {
    void* object;
    ResourceEntry** slot;
    const MaterialList* materials;
    const MeshHeader* meshes;
    bool ownBuffers;  // geometry with several morph targets
};

// Written into the chunk and compared on reading, so a record for another number of meshes is
// refused before its words are read.
std::uint32_t RecordSize(std::uint32_t meshCount)
{
    return kNativeRecordFixedSize + kNativeMeshDrawSize * meshCount;
}

// A stream record's four words; the buffer word is 1 for a present stream.
void StreamWords(const VertexStream& stream, std::uint32_t* words)
{
    words[0] = stream.buffer ? 1u : 0u;
    words[1] = stream.offset;
    words[2] = stream.stride;
    // The parts mask takes the low 16 bits, managed the next 8 and keep the top 8: mask 5 with
    // managed 1 and keep 0 gives 0x00010005. StreamOfWords undoes this and must change with it.
    words[3] = stream.partsMask | (std::uint32_t{stream.managed} << 16) | (std::uint32_t{stream.keep} << 24);
}

// The buffer of the result only tells whether a stream was present. ReadStreamData compares it
// with null and must never call it or keep it.
VertexStream StreamOfWords(const std::uint32_t* words)
{
    return VertexStream{words[0] != 0 ? D3D9Unset<IDirect3DVertexBuffer9>() : nullptr,
                        words[1],
                        words[2],
                        static_cast<std::uint16_t>(words[3]),
                        static_cast<std::uint8_t>(words[3] >> 16),
                        static_cast<std::uint8_t>(words[3] >> 24)};
}

// Counts the closing element too, so a readable declaration gives at least 1 and 0 is free to mean
// that it can't be read.
std::uint32_t ElementCount(const InstancedGeometry* record)
{
    InstanceLayout layout{};
    return InstanceLayoutRead(record->declaration, &layout) ? layout.count + 1 : 0;
}

// Returns 0 when the declaration can't be read, which WriteNative takes as a refusal.
std::int32_t DataSize(const InstancedGeometry* record)
{
    const std::uint32_t elements = ElementCount(record);
    if (elements == 0) {
        return 0;
    }
    // The 12 bytes are the platform word, the record size and the element count. With 4 elements,
    // 300 indices and one 24-byte stream of 100 vertices, the body is 12 + 32 + 600 + 2 * 16 +
    // 2400 = 3076 bytes plus the record. Indices are counted by indexCount but written only from
    // an index buffer, so a record without a buffer must have a count of 0.
    std::uint64_t size =
        kChunkHeaderSize + 12 + RecordSize(record->meshCount) + kElementSize * elements + 2ull * record->indexCount;
    for (const VertexStream& stream : record->streams) {
        size += kStreamRecordSize + (stream.buffer ? std::uint64_t{stream.stride} * record->vertexCount : 0);
    }
    return static_cast<std::int32_t>(size);
}

bool WriteRecordWords(Stream* stream, const InstancedGeometry* record, const MaterialList* materials)
{
    // Words that aren't set below stay 0 in the chunk. The positions are the file format and must
    // match those in ReadRecordWords.
    std::vector<std::uint32_t> words(kFixedWords + kMeshWords * record->meshCount, 0);
    words[0] = record->serialNumber;
    words[1] = record->meshCount;
    words[3] = record->primitiveType;
    // These copies aren't used on reading; the streams are rebuilt from the records that
    // WriteStreams puts in front of the vertex data.
    StreamWords(record->streams[0], &words[4]);
    StreamWords(record->streams[1], &words[8]);
    words[12] = record->streamOffsets;
    words[14] = record->indexCount;
    words[15] = record->vertexCount;
    const MeshDraw* meshes = InstancedGeometryMeshes(record);
    for (std::uint32_t m = 0; m < record->meshCount; ++m) {
        std::uint32_t* mesh = &words[kFixedWords + kMeshWords * m];
        mesh[0] = meshes[m].indexCount;
        mesh[1] = meshes[m].minVertex;
        // A pointer would mean nothing in a later run, so the material is stored as its index in
        // the owner's list, which ReadMaterials turns back.
        mesh[2] = static_cast<std::uint32_t>(MaterialListStoredIndex(materials, meshes[m].material));
        mesh[3] = meshes[m].vertexAlpha;
        mesh[5] = meshes[m].baseVertex;
        mesh[6] = meshes[m].vertexRange;
        mesh[7] = meshes[m].startIndex;
        mesh[8] = meshes[m].primitiveCount;
    }
    return StreamWriteInt32(stream, words.data(), static_cast<std::uint32_t>(4 * words.size())) != nullptr;
}

bool WriteElements(Stream* stream, const InstancedGeometry* record)
{
    InstanceLayout layout{};
    if (!InstanceLayoutRead(record->declaration, &layout)) {
        return false;
    }
    // The layout's count leaves out the closing element, which sits right behind the others and is
    // stored with them.
    const std::uint32_t count = layout.count + 1;
    std::vector<std::uint32_t> words{count};
    for (std::uint32_t i = 0; i < count; ++i) {
        const D3DVERTEXELEMENT9& e = layout.elements[i];
        // Two words per element: a three-float normal (type 2, usage 3) at offset 12 of stream 0
        // becomes 0x000C0000 and 0x00030002.
        words.push_back(e.Stream | (std::uint32_t{e.Offset} << 16));
        words.push_back(e.Type | (std::uint32_t{e.Method} << 8) | (std::uint32_t{e.Usage} << 16) |
                        (std::uint32_t{e.UsageIndex} << 24));
    }
    return StreamWriteInt32(stream, words.data(), static_cast<std::uint32_t>(4 * words.size())) != nullptr;
}

bool WriteIndices(Stream* stream, const InstancedGeometry* record)
{
    if (!record->indexBuffer) {
        return true;
    }
    void* data = nullptr;
    if (FAILED(record->indexBuffer->Lock(0, 0, &data, 0))) {
        return false;
    }
    const bool written = StreamWriteInt16(stream, data, 2 * record->indexCount) != nullptr;
    // Unlocks before the result is looked at, so a failed write doesn't leave the buffer locked.
    // WriteStreams does the same.
    record->indexBuffer->Unlock();
    return written;
}

bool WriteStreams(Stream* stream, const InstancedGeometry* record)
{
    for (const VertexStream& vertices : record->streams) {
        std::uint32_t words[4];
        StreamWords(vertices, words);
        // An absent stream still gets its 16-byte record, because the reader expects one for each
        // stream and learns from it whether data follows.
        if (!StreamWriteInt32(stream, words, sizeof words)) {
            return false;
        }
        if (!vertices.buffer) {
            continue;
        }
        std::uint8_t* data = InstanceStreamLock(vertices, record->vertexCount, D3DLOCK_NOSYSLOCK);
        if (!data) {
            return false;
        }
        const bool written = StreamWrite(stream, data, vertices.stride * record->vertexCount) != nullptr;
        vertices.buffer->Unlock();
        if (!written) {
            return false;
        }
    }
    return true;
}

Stream* WriteNative(Stream* stream, const InstancedGeometry* record, const MaterialList* materials)
{
    if (DataSize(record) == 0) {
        return nullptr;
    }
    // The chunk header states the length of what follows it, so the header's own size is taken
    // off.
    const std::uint32_t body = static_cast<std::uint32_t>(DataSize(record)) - kChunkHeaderSize;
    const std::uint32_t head[2] = {kNativeDataPlatform, RecordSize(record->meshCount)};
    // The steps run in file order and stop at the first failure. The element count has to precede
    // the elements, and the record's index and vertex counts must come before the data they
    // measure.
    const bool written = StreamWriteChunkHeader(stream, kChunkStruct, body, kChunkWriteVersion, kChunkWriteBuild) &&
                         StreamWriteInt32(stream, head, sizeof head) && WriteRecordWords(stream, record, materials) &&
                         WriteElements(stream, record) && WriteIndices(stream, record) && WriteStreams(stream, record);
    return written ? stream : nullptr;
}

// Bytes of the chunk still to come; a read beyond them is refused before it is made.
class ChunkBudget {
public:
    explicit ChunkBudget(std::uint64_t bytes) : m_left(bytes) {}

    // Compares before subtracting, so the remainder can't wrap, and a refused request leaves it
    // unchanged. Sizes are 64-bit so that a product of two 32-bit counts from the file arrives
    // whole.
    bool Take(std::uint64_t bytes)
    {
        if (bytes > m_left) {
            return false;
        }
        m_left -= bytes;
        return true;
    }

private:
    std::uint64_t m_left;
};

// Returns false so that a check can report and fail in one expression.
bool Malformed()
{
    WorldReportMalformed();
    return false;
}

bool ReadRecordWords(Stream* stream, InstancedGeometry* record, const NativeOwner& owner,
                     std::vector<std::uint32_t>* materialIndexes)
{
    // The number of meshes comes from the owner, since the record's memory was allocated for that
    // many; the stored count has to equal it. ReadNative has already taken these words from the
    // budget.
    const std::uint32_t meshCount = owner.meshes ? owner.meshes->meshCount : 0;
    std::vector<std::uint32_t> words(kFixedWords + kMeshWords * meshCount);
    if (!StreamReadInt32(stream, words.data(), static_cast<std::uint32_t>(4 * words.size()))) {
        return false;
    }
    // Every reference field of the stored record means nothing here: only the stream words' presence
    // is kept, and the device objects are made anew below.
    record->serialNumber = words[0];
    record->meshCount = words[1];
    record->primitiveType = words[3];
    record->streamOffsets = 0;
    record->indexCount = words[14];
    record->vertexCount = words[15];
    if (record->meshCount != meshCount || record->primitiveType < D3DPT_POINTLIST ||
        record->primitiveType > D3DPT_TRIANGLEFAN) {
        return Malformed();
    }
    MeshDraw* meshes = InstancedGeometryMeshes(record);
    materialIndexes->resize(meshCount);
    for (std::uint32_t m = 0; m < meshCount; ++m) {
        const std::uint32_t* mesh = &words[kFixedWords + kMeshWords * m];
        // The material stays null until ReadMaterials resolves the stored index. Base vertex is
        // set to 0 because the stored one belonged to the old buffers, and the alpha flag is
        // reduced to 0 or 1.
        meshes[m] = MeshDraw{mesh[0], mesh[1], nullptr, mesh[3] != 0 ? 1u : 0u, nullptr, 0, mesh[6], mesh[7], mesh[8]};
        (*materialIndexes)[m] = mesh[2];
    }
    return true;
}

bool ElementsValid(const InstanceLayout& layout, const VertexStream* streams)
{
    for (std::uint32_t i = 0; i < layout.count; ++i) {
        const D3DVERTEXELEMENT9& e = layout.elements[i];
        const std::uint32_t size = VertexElementSize(e.Type);
        // The stream number is tested first because it indexes the streams. The element must also
        // end within a vertex: 12 bytes at offset 12 need a stride of at least 24.
        if (e.Stream > 1 || size == 0 || !streams[e.Stream].buffer ||
            std::uint32_t{e.Offset} + size > streams[e.Stream].stride) {
            return false;
        }
    }
    const D3DVERTEXELEMENT9& end = layout.elements[layout.count];
    return end.Stream == kEndStream && end.Type == D3DDECLTYPE_UNUSED;
}

bool ReadElements(Stream* stream, ChunkBudget* budget, InstanceLayout* layout)
{
    std::uint32_t count = 0;
    if (!budget->Take(4) || !StreamReadInt32(stream, &count, 4)) {
        return false;
    }
    // The limit is checked before the words are read, as they go into a fixed array. A count of 1
    // is only the closing element and leaves a layout count of 0.
    if (count < 1 || count > kInstanceMostElements || !budget->Take(std::uint64_t{kElementSize} * count)) {
        return Malformed();
    }
    std::uint32_t words[2 * kInstanceMostElements];
    if (!StreamReadInt32(stream, words, kElementSize * count)) {
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t a = words[2 * i];
        const std::uint32_t b = words[2 * i + 1];
        layout->elements[i] =
            D3DVERTEXELEMENT9{static_cast<WORD>(a),      static_cast<WORD>(a >> 16), static_cast<BYTE>(b),
                              static_cast<BYTE>(b >> 8), static_cast<BYTE>(b >> 16), static_cast<BYTE>(b >> 24)};
    }
    layout->count = count - 1;
    return true;
}

// Each mesh's indices name vertices of its range, and the range lies inside the vertices.
bool IndicesValid(const InstancedGeometry* record, const std::uint16_t* indices)
{
    const MeshDraw* meshes = InstancedGeometryMeshes(record);
    for (std::uint32_t m = 0; m < record->meshCount; ++m) {
        const MeshDraw& mesh = meshes[m];
        // Added in 64 bits: in 32 bits a first vertex of 0xFFFFFFFF and a range of 2 would wrap to
        // 1 and pass.
        const std::uint64_t rangeEnd = std::uint64_t{mesh.minVertex} + mesh.vertexRange;
        if (rangeEnd > record->vertexCount) {
            return false;
        }
        if (!record->indexBuffer) {
            // Without an index buffer the primitives are drawn straight from the vertices, so the
            // vertex range has to supply enough of them.
            if (PrimitiveCountOf(record->primitiveType, mesh.vertexRange) < mesh.primitiveCount) {
                return false;
            }
            continue;
        }
        if (std::uint64_t{mesh.startIndex} + mesh.indexCount > record->indexCount ||
            PrimitiveCountOf(record->primitiveType, mesh.indexCount) < mesh.primitiveCount) {
            return false;
        }
        for (std::uint32_t i = 0; i < mesh.indexCount; ++i) {
            // Indices count from the mesh's first vertex, so they are compared with the range and
            // not with the record's vertex count.
            if (indices[mesh.startIndex + i] >= mesh.vertexRange) {
                return false;
            }
        }
    }
    return true;
}

bool ReadIndices(Stream* stream, ChunkBudget* budget, InstancedGeometry* record)
{
    // A record without indices gets no index buffer, but its meshes' vertex ranges and primitive
    // counts are still checked.
    if (record->indexCount == 0) {
        return IndicesValid(record, nullptr) || Malformed();
    }
    if (!budget->Take(2ull * record->indexCount)) {
        return Malformed();
    }
    void* data = nullptr;
    if (!D3D9IndexBufferCreate(record->indexCount, &record->indexBuffer) ||
        FAILED(record->indexBuffer->Lock(0, 0, &data, 0))) {
        return false;
    }
    const bool read = StreamReadInt16(stream, data, 2 * record->indexCount) != nullptr;
    // The check reads through the locked pointer, so it has to come before Unlock. It is skipped
    // after a failed read, when the contents aren't known.
    const bool valid = read && IndicesValid(record, static_cast<const std::uint16_t*>(data));
    record->indexBuffer->Unlock();
    return read && (valid || Malformed());
}

bool ReadStreamData(Stream* stream, ChunkBudget* budget, InstancedGeometry* record, const NativeOwner& owner)
{
    for (VertexStream& vertices : record->streams) {
        std::uint32_t words[4];
        if (!budget->Take(kStreamRecordSize) || !StreamReadInt32(stream, words, sizeof words)) {
            return false;
        }
        const VertexStream stored = StreamOfWords(words);
        // Starts from an empty stream, so the stored offset, managed and keep values are dropped;
        // only stride and parts mask are taken over below, and InstanceStreamCreate has to supply
        // the rest.
        vertices = VertexStream{};
        if (!stored.buffer) {
            continue;
        }
        // The product is made in 64 bits and must fit 32, the width of the read length. The budget
        // is charged before the buffer is created, so a false vertex count can't cause a large
        // allocation.
        const std::uint64_t bytes = std::uint64_t{stored.stride} * record->vertexCount;
        if (stored.stride == 0 || bytes > UINT32_MAX || !budget->Take(bytes)) {
            return Malformed();
        }
        vertices.stride = stored.stride;
        vertices.partsMask = stored.partsMask;
        if (!InstanceStreamCreate(&vertices, record->vertexCount, !owner.ownBuffers)) {
            return false;
        }
        // D3DLOCK_DISCARD gives up the contents of the whole buffer, so it is used only where the
        // stream has a buffer to itself. The choice must stay in step with the flag passed to
        // InstanceStreamCreate.
        std::uint8_t* data = InstanceStreamLock(
            vertices, record->vertexCount, owner.ownBuffers ? D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK : D3DLOCK_NOSYSLOCK);
        if (!data) {
            return false;
        }
        const bool read = StreamRead(stream, data, static_cast<std::uint32_t>(bytes)) == bytes;
        vertices.buffer->Unlock();
        if (!read) {
            return false;
        }
    }
    return true;
}

bool ReadMaterials(InstancedGeometry* record, const std::vector<std::uint32_t>& indexes, const MaterialList* list)
{
    MeshDraw* meshes = InstancedGeometryMeshes(record);
    for (std::uint32_t m = 0; m < record->meshCount; ++m) {
        // The cast restores the sign: an index of -1 was stored as 0xFFFFFFFF and comes back as
        // -1.
        if (!MaterialListResolveStoredIndex(list, static_cast<std::int32_t>(indexes[m]), &meshes[m].material)) {
            return Malformed();
        }
    }
    return true;
}

bool ReadBody(Stream* stream, ChunkBudget* budget, InstancedGeometry* record, const NativeOwner& owner)
{
    std::vector<std::uint32_t> materialIndexes;
    // Materials are resolved before device objects are made, so a bad index fails early. The
    // record words go first because the later steps need their index and vertex counts.
    if (!ReadRecordWords(stream, record, owner, &materialIndexes) ||
        !ReadMaterials(record, materialIndexes, owner.materials)) {
        return false;
    }
    InstanceLayout layout{};
    if (!ReadElements(stream, budget, &layout)) {
        return false;
    }
    // The streams follow the indices, so the elements are checked against their strides later.
    if (!ReadIndices(stream, budget, record) || !ReadStreamData(stream, budget, record, owner)) {
        return false;
    }
    // A record must also have at least one stream, or there would be nothing to draw from.
    if (!ElementsValid(layout, record->streams) || (!record->streams[0].buffer && !record->streams[1].buffer)) {
        return Malformed();
    }
    if (!InstanceLayoutCreateDeclaration(&layout, &record->declaration)) {
        return false;
    }
    // Comes after the streams are in place, since ReadRecordWords dropped the stored base vertices
    // and they have to be set anew for these buffers.
    InstancedGeometrySetBaseVertices(record);
    return true;
}

Stream* ReadNative(Stream* stream, std::int32_t length, const NativeOwner& owner)
{
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    std::uint32_t version = 0;
    // The signed comparison also refuses a negative length, and it keeps the unsigned subtraction
    // in the size check below from wrapping.
    if (length < static_cast<std::int32_t>(kChunkHeaderSize) ||
        !StreamReadChunkHeaderInfo(stream, &type, &size, &version, nullptr)) {
        WorldReportMalformed();
        return nullptr;
    }
    if (type != kChunkStruct || size > static_cast<std::uint32_t>(length) - kChunkHeaderSize) {
        WorldReportMalformed();
        return nullptr;
    }
    if (!ChunkVersionAccepted(version)) {
        ErrorReport(kPluginIdCore, kErrorBadChunkVersion);
        return nullptr;
    }
    ChunkBudget budget(size);
    std::uint32_t head[2];
    if (!budget.Take(sizeof head) || !StreamReadInt32(stream, head, sizeof head)) {
        WorldReportMalformed();
        return nullptr;
    }
    const std::uint32_t meshCount = owner.meshes ? owner.meshes->meshCount : 0;
    // The owner's mesh header must therefore be loaded before this data. Once the record size
    // matches, the budget is charged for it here, and ReadRecordWords reads exactly that many
    // bytes.
    if (head[0] != kNativeDataPlatform || head[1] != RecordSize(meshCount) || !budget.Take(head[1])) {
        WorldReportMalformed();
        return nullptr;
    }
    // The old entry goes only after the header checks, so a chunk refused by them leaves the
    // owner's data alone. A failure further on does not bring it back.
    if (*owner.slot) {
        ResourcesFreeEntry(*owner.slot);
    }
    const std::size_t memory = InstancedGeometryMemorySize(meshCount);
    // The entry and its record share one zeroed block. Device pointers not yet made are null,
    // which matters when a read fails halfway.
    auto* entry = static_cast<ResourceEntry*>(MemoryCalloc(1, sizeof(ResourceEntry) + memory, kHintRecord));
    if (!entry) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
        return nullptr;
    }
    *entry = ResourceEntry{{nullptr, nullptr}, memory, owner.object, owner.slot, &InstancedGeometryRelease};
    *owner.slot = entry;
    // The entry is already in the owner's slot by now and carries InstancedGeometryRelease, so a
    // half-read record is given up the same way as a finished one.
    if (!ReadBody(stream, &budget, InstancedGeometryOf(entry), owner)) {
        ResourcesFreeEntry(entry);
        return nullptr;
    }
    return stream;
}

// With more than one morph target the streams get buffers of their own; world sectors never ask
// for that.
NativeOwner GeometryOwner(Geometry* geometry)
{
    return NativeOwner{geometry, &geometry->resourceEntry, &geometry->materials, geometry->meshes,
                       geometry->morphTargetCount > 1};
}

}  // namespace

Stream* GeometryNativeDataStreamWrite(Stream* stream, std::int32_t, const void* object, std::int32_t, std::int32_t)
{
    const auto* geometry = static_cast<const Geometry*>(object);
    const InstancedGeometry* record = InstancedGeometryOf(geometry->resourceEntry);
    return record ? WriteNative(stream, record, &geometry->materials) : nullptr;
}

Stream* GeometryNativeDataStreamRead(Stream* stream, std::int32_t length, void* object, std::int32_t, std::int32_t)
{
    return ReadNative(stream, length, GeometryOwner(static_cast<Geometry*>(object)));
}

// Gives 0 unless the geometry is flagged native and has a record. The write callback looks only at
// the record.
std::int32_t GeometryNativeDataStreamGetSize(const void* object, std::int32_t, std::int32_t)
{
    const auto* geometry = static_cast<const Geometry*>(object);
    const InstancedGeometry* record = InstancedGeometryOf(geometry->resourceEntry);
    return (geometry->format & kGeometryNative) != 0 && record ? DataSize(record) : 0;
}

Stream* WorldSectorNativeDataStreamWrite(Stream* stream, std::int32_t, const void* object, std::int32_t, std::int32_t)
{
    const auto* sector = static_cast<const WorldSector*>(object);
    const InstancedGeometry* record = InstancedGeometryOf(sector->resourceEntry);
    // A sector has no material list of its own, so stored indices refer to its world's list.
    // Reading must use the same list or the meshes get other materials.
    const World* world = WorldSectorGetWorld(sector);
    return record && world ? WriteNative(stream, record, &world->materials) : nullptr;
}

Stream* WorldSectorNativeDataStreamRead(Stream* stream, std::int32_t length, void* object, std::int32_t, std::int32_t)
{
    auto* sector = static_cast<WorldSector*>(object);
    const World* world = WorldSectorGetWorld(sector);
    // The sector must already be linked to its world when its data is read; without one there is
    // no list to resolve materials in.
    if (!world) {
        WorldReportMalformed();
        return nullptr;
    }
    return ReadNative(stream, length,
                      NativeOwner{sector, &sector->resourceEntry, &world->materials, sector->meshes, false});
}

std::int32_t WorldSectorNativeDataStreamGetSize(const void* object, std::int32_t, std::int32_t)
{
    const auto* sector = static_cast<const WorldSector*>(object);
    const InstancedGeometry* record = InstancedGeometryOf(sector->resourceEntry);
    const World* world = record ? WorldSectorGetWorld(sector) : nullptr;
    // The native flag is read from the world's format and so holds for all its sectors alike.
    return world && (world->format & kGeometryNative) != 0 ? DataSize(record) : 0;
}

// Each plugin is registered with a size of 0, as the data lives in the resource entry and needs no
// room in the object. The plugin comes before its stream callbacks, and the first negative result
// ends the chain and makes this false.
bool NativeDataAttach()
{
    return GeometryRegisterPlugin(0, kPluginIdNativeData, nullptr, nullptr, nullptr) >= 0 &&
           GeometryRegisterPluginStream(kPluginIdNativeData, &GeometryNativeDataStreamRead,
                                        &GeometryNativeDataStreamWrite, &GeometryNativeDataStreamGetSize) >= 0 &&
           WorldSectorRegisterPlugin(0, kPluginIdNativeData, nullptr, nullptr, nullptr) >= 0 &&
           WorldSectorRegisterPluginStream(kPluginIdNativeData, &WorldSectorNativeDataStreamRead,
                                           &WorldSectorNativeDataStreamWrite, &WorldSectorNativeDataStreamGetSize) >= 0;
}

}  // namespace ox
