/*
 * Measures, writes and reads the geometry chunk: a struct with header, vertex data and morph
 * targets, followed by the material list and the plug-in data. Writing puts sizes into the chunk
 * headers before the data, so the size functions and the write functions must agree byte for byte
 * and be changed together. Reading checks the header's counts against the struct's length before
 * allocating, fills the new geometry, and checks vertex and material indexes before the meshes are
 * built from them. A failure at any stage releases the partly read geometry and returns null.
 */
#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/plugin_registry_stream.h"
#include "engine/core/stream_typed.h"
#include "engine/core/struct_chunk.h"
#include "engine/world/geometry.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_stream.h"

namespace ox {

namespace {

// Sizes in the stream, in bytes. Several are also used as lengths for reading and writing whole
// structs or arrays, so they must equal the sizes of the matching types in memory.
constexpr std::uint32_t kHeaderSize = 16;
constexpr std::uint32_t kTargetRecordSize = 24;
constexpr std::uint32_t kTriangleSize = 8;
constexpr std::uint32_t kTexCoordSize = 8;
constexpr std::uint32_t kColorSize = 4;
constexpr std::uint32_t kVectorSize = 12;
// The struct, material-list and extension chunk headers.
constexpr std::uint32_t kPartHeaders = 3 * kChunkHeaderSize;

// Moved to and from the stream as four consecutive 32-bit words, so the order of the fields is the
// order in the file.
struct GeometryHeader {
    std::uint32_t format;  // with the set count in bits 16-23
    std::int32_t triangleCount;
    std::int32_t vertexCount;
    std::int32_t morphTargetCount;
};

struct TargetRecord {
    Sphere boundingSphere;
    std::uint32_t hasPositions;
    std::uint32_t hasNormals;
};

// Must give the same answer as the early return in VertexDataSize; otherwise the struct's
// announced length would not match its contents.
bool WritesVertexData(const Geometry* geometry)
{
    return (geometry->format & kGeometryNative) == 0 && geometry->vertexCount > 0;
}

// A geometry made native after it was built keeps its arrays in memory; its chunk holds none.
bool WritesArray(const Geometry* geometry, const Vector3* array)
{
    return array && (geometry->format & kGeometryNative) == 0;
}

// Counts prelit colours, triangles and texture coordinates, but not the morph targets. With 8
// prelit vertices, 10 triangles and one set this is 32 + 80 + 64 = 176 bytes. The 64-bit
// arithmetic keeps large counts read from a header from wrapping before they are compared with the
// struct's length.
std::uint64_t VertexDataSize(std::uint32_t format, std::int64_t triangles, std::int64_t vertices, std::int64_t sets)
{
    if ((format & kGeometryNative) != 0 || vertices == 0) {
        return 0;
    }
    const std::uint64_t prelit = (format & kGeometryPrelit) != 0 ? kColorSize * vertices : 0;
    return prelit + kTriangleSize * static_cast<std::uint64_t>(triangles) + kTexCoordSize * sets * vertices;
}

std::uint32_t StructSize(const Geometry* geometry)
{
    // Continuing with 176 bytes of vertex data, one target with positions but no normals gives 16
    // + 176 + 24 + 96 = 312.
    std::uint64_t size = kHeaderSize + VertexDataSize(geometry->format, geometry->triangleCount, geometry->vertexCount,
                                                      geometry->texCoordSetCount);
    for (std::int32_t t = 0; t < geometry->morphTargetCount; ++t) {
        const MorphTarget& target = geometry->morphTargets[t];
        size += kTargetRecordSize;
        size += WritesArray(geometry, target.positions) ? kVectorSize * std::uint64_t(geometry->vertexCount) : 0;
        size += WritesArray(geometry, target.normals) ? kVectorSize * std::uint64_t(geometry->vertexCount) : 0;
    }
    return static_cast<std::uint32_t>(size);
}

bool WriteVertexData(const Geometry* geometry, Stream* stream)
{
    const std::uint32_t vertices = static_cast<std::uint32_t>(geometry->vertexCount);
    // The pointer decides here while VertexDataSize goes by kGeometryPrelit, so the array must be
    // present exactly when the flag is set.
    if (geometry->prelitColors && !StreamWrite(stream, geometry->prelitColors, kColorSize * vertices)) {
        return false;
    }
    for (std::int32_t set = 0; set < geometry->texCoordSetCount; ++set) {
        if (!StreamWriteReal(stream, geometry->texCoords[set], kTexCoordSize * vertices)) {
            return false;
        }
    }
    for (std::int32_t t = 0; t < geometry->triangleCount; ++t) {
        const GeometryTriangle& triangle = geometry->triangles[t];
        // Packing by shifts fixes which half each value takes, whatever the byte order in memory:
        // vertices 1 and 2 give 0x00010002.
        const std::uint32_t words[2] = {
            (std::uint32_t{triangle.vertices[0]} << 16) | triangle.vertices[1],
            (std::uint32_t{triangle.vertices[2]} << 16) | triangle.materialIndex,
        };
        if (!StreamWriteInt32(stream, words, sizeof words)) {
            return false;
        }
    }
    return true;
}

bool WriteTargets(const Geometry* geometry, Stream* stream)
{
    const std::uint32_t arrayBytes = kVectorSize * static_cast<std::uint32_t>(geometry->vertexCount);
    for (std::int32_t t = 0; t < geometry->morphTargetCount; ++t) {
        const MorphTarget& target = geometry->morphTargets[t];
        const bool positions = WritesArray(geometry, target.positions);
        const bool normals = WritesArray(geometry, target.normals);
        // ReadArray accepts nothing but 0 and 1 for these words.
        const std::uint32_t flags[2] = {positions ? 1u : 0u, normals ? 1u : 0u};
        if (!StreamWriteReal(stream, &target.boundingSphere, sizeof target.boundingSphere) ||
            !StreamWriteInt32(stream, flags, sizeof flags) ||
            (positions && !StreamWriteReal(stream, target.positions, arrayBytes)) ||
            (normals && !StreamWriteReal(stream, target.normals, arrayBytes))) {
            return false;
        }
    }
    return true;
}

// Triangles arrive as two words each, (vertex 0 << 16 | vertex 1) and (vertex 2 << 16 | material),
// read into the triangle array and unpacked in place; every vertex must exist.
bool ReadTriangles(Stream* stream, Geometry* geometry)
{
    const std::uint32_t count = static_cast<std::uint32_t>(geometry->triangleCount);
    if (!StreamReadInt32(stream, geometry->triangles, kTriangleSize * count)) {
        return false;
    }
    for (std::uint32_t t = 0; t < count; ++t) {
        std::uint32_t words[2];
        // The words are copied out first because the triangle assigned below occupies the same
        // eight bytes.
        std::memcpy(words, &geometry->triangles[t], sizeof words);
        GeometryTriangle& triangle = geometry->triangles[t];
        triangle = GeometryTriangle{{static_cast<std::uint16_t>(words[0] >> 16), static_cast<std::uint16_t>(words[0]),
                                     static_cast<std::uint16_t>(words[1] >> 16)},
                                    static_cast<std::uint16_t>(words[1])};
        for (const std::uint16_t vertex : triangle.vertices) {
            if (vertex >= geometry->vertexCount) {
                WorldReportMalformed();
                return false;
            }
        }
    }
    return true;
}

// Follows the order of WriteVertexData: colours, texture coordinate sets, triangles. Which arrays
// are read depends on what the creation allocated from the header's format.
bool ReadVertexData(Stream* stream, Geometry* geometry)
{
    const std::uint32_t vertices = static_cast<std::uint32_t>(geometry->vertexCount);
    if (geometry->prelitColors && !StreamReadInt32(stream, geometry->prelitColors, kColorSize * vertices)) {
        return false;
    }
    for (std::int32_t set = 0; set < geometry->texCoordSetCount; ++set) {
        if (!StreamReadReal(stream, geometry->texCoords[set], kTexCoordSize * vertices)) {
            return false;
        }
    }
    return ReadTriangles(stream, geometry);
}

// A target's arrays are read when the record says they are present; an array the record says is
// missing is zeroed, and one that the geometry has no room for makes the chunk malformed.
bool ReadArray(Stream* stream, Vector3* array, std::uint32_t present, std::uint32_t bytes, std::uint64_t* left)
{
    if (present == 0) {
        if (array) {
            std::memset(array, 0, bytes);
        }
        return true;
    }
    // The length is compared with the bytes left in the struct before reading, so an array cannot
    // run on into the next chunk and the subtraction below cannot wrap.
    if (present != 1 || !array || bytes > *left) {
        WorldReportMalformed();
        return false;
    }
    *left -= bytes;
    return StreamReadReal(stream, array, bytes) != nullptr;
}

// The left count starts as the struct's bytes after the header and vertex data, and shrinks with
// every record and array read.
bool ReadTargets(Stream* stream, Geometry* geometry, std::uint64_t left)
{
    const std::uint32_t arrayBytes = kVectorSize * static_cast<std::uint32_t>(geometry->vertexCount);
    for (std::int32_t t = 0; t < geometry->morphTargetCount; ++t) {
        MorphTarget& target = geometry->morphTargets[t];
        TargetRecord record;
        // The record is read in two calls because the sphere holds floats and the flags are
        // integers; the second call fills both flags, which are adjacent.
        if (left < kTargetRecordSize || !StreamReadReal(stream, &record.boundingSphere, sizeof record.boundingSphere) ||
            !StreamReadInt32(stream, &record.hasPositions, 2 * sizeof(std::uint32_t))) {
            WorldReportMalformed();
            return false;
        }
        left -= kTargetRecordSize;
        target.boundingSphere = record.boundingSphere;
        if (!ReadArray(stream, target.positions, record.hasPositions, arrayBytes, &left) ||
            !ReadArray(stream, target.normals, record.hasNormals, arrayBytes, &left)) {
            return false;
        }
    }
    // Any bytes after the last target are skipped, which leaves the stream at the end of the
    // struct, where the material list is looked for.
    return StreamSkip(stream, static_cast<std::uint32_t>(left)) != nullptr;
}

// Can run only after the material list has been read, and must come before GeometryUnlock, which
// hands these indexes to the mesh builder together with the list. Native geometry without a
// triangle array passes.
bool MaterialIndexesInList(const Geometry* geometry)
{
    const std::int32_t triangles = geometry->triangles ? geometry->triangleCount : 0;
    for (std::int32_t t = 0; t < triangles; ++t) {
        const std::uint16_t index = geometry->triangles[t].materialIndex;
        if (index != kGeometryNoMaterial && index >= geometry->materials.count) {
            WorldReportMalformed();
            return false;
        }
    }
    return true;
}

// The header's counts must be usable, and what they announce must fit the struct before anything is
// allocated for it. Triangles without vertices would name vertices that do not exist.
bool HeaderFits(const GeometryHeader& header, std::uint32_t structSize, Stream* stream)
{
    if (header.vertexCount > kGeometryMostVertices) {
        return true;  // refused by the creation with its own code
    }
    const bool native = (header.format & kGeometryNative) != 0;
    // One target is the minimum because the creation supplies the first and ReadStruct adds the
    // others. Native geometry may announce triangles without vertices, as its struct holds
    // neither.
    if (header.triangleCount < 0 || header.vertexCount < 0 || header.morphTargetCount < 1 ||
        (!native && header.vertexCount == 0 && header.triangleCount > 0)) {
        return false;
    }
    // Texture coordinates are left out, so this is a lower bound; ReadStruct repeats the test with
    // the set count of the created geometry. For 8 prelit vertices, 10 triangles and one target it
    // is 32 + 80 + 24 = 136 bytes after the header.
    const std::uint64_t least = VertexDataSize(header.format, header.triangleCount, header.vertexCount, 0) +
                                std::uint64_t{kTargetRecordSize} * static_cast<std::uint64_t>(header.morphTargetCount);
    // The subtraction cannot wrap, because ReadStruct has already refused a struct shorter than
    // the header.
    return least <= structSize - kHeaderSize && StreamMayHold(stream, structSize - kHeaderSize);
}

Geometry* ReadStruct(Stream* stream)
{
    std::uint32_t structSize;
    if (!StreamFindChunk(stream, kChunkStruct, &structSize, nullptr)) {
        return nullptr;
    }
    GeometryHeader header;
    if (structSize < kHeaderSize || !StreamReadInt32(stream, &header, kHeaderSize) ||
        !HeaderFits(header, structSize, stream)) {
        WorldReportMalformed();
        return nullptr;
    }
    Geometry* geometry = GeometryCreate(header.vertexCount, header.triangleCount, header.format);
    if (!geometry) {
        return nullptr;
    }
    // Computed from the created geometry, not the header, since the creation settles the format
    // and the number of sets that ReadVertexData will use.
    const std::uint64_t vertexData =
        VertexDataSize(geometry->format, geometry->triangleCount, geometry->vertexCount, geometry->texCoordSetCount);
    // The order matters: the length test comes first so that the remainder passed to ReadTargets
    // cannot wrap, and the targets must exist before their arrays are read.
    if (vertexData > structSize - kHeaderSize || GeometryAddMorphTargets(geometry, header.morphTargetCount - 1) < 0 ||
        (vertexData != 0 && !ReadVertexData(stream, geometry)) ||
        !ReadTargets(stream, geometry, structSize - kHeaderSize - vertexData)) {
        WorldReportMalformed();
        GeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

}  // namespace

std::uint32_t GeometryStreamGetSize(const Geometry* geometry)
{
    // The chunk's own header is not included, which is what the length field in that header needs;
    // the headers of the three parts inside are.
    return StructSize(geometry) + MaterialListStreamGetSize(&geometry->materials) +
           static_cast<std::uint32_t>(PluginRegistryGetDataChunksSize(GeometryRegistry(), geometry)) + kPartHeaders;
}

const Geometry* GeometryStreamWrite(const Geometry* geometry, Stream* stream)
{
    // The set count is kept apart from the format in memory, so it is merged back into bits 16-23
    // for the file.
    const GeometryHeader header{geometry->format |
                                    (static_cast<std::uint32_t>(geometry->texCoordSetCount) << kGeometrySetCountShift),
                                geometry->triangleCount, geometry->vertexCount, geometry->morphTargetCount};
    if (!StreamWriteChunkHeader(stream, kChunkGeometry, GeometryStreamGetSize(geometry), kChunkWriteVersion,
                                kChunkWriteBuild) ||
        !StreamWriteChunkHeader(stream, kChunkStruct, StructSize(geometry), kChunkWriteVersion, kChunkWriteBuild) ||
        !StreamWriteInt32(stream, &header, kHeaderSize) ||
        (WritesVertexData(geometry) && !WriteVertexData(geometry, stream)) || !WriteTargets(geometry, stream) ||
        !MaterialListStreamWrite(&geometry->materials, stream) ||
        !PluginRegistryWriteDataChunks(GeometryRegistry(), stream, geometry)) {
        return nullptr;
    }
    return geometry;
}

Geometry* GeometryStreamRead(Stream* stream)
{
    Geometry* geometry = ReadStruct(stream);
    if (!geometry) {
        return nullptr;
    }
    // The parts are read in the order they were written. Meshes come last because they need the
    // triangles and the materials; if a plug-in's data has already supplied meshes, GeometryUnlock
    // keeps those.
    if (!StreamFindChunk(stream, kChunkMaterialList, nullptr, nullptr) ||
        !MaterialListStreamRead(stream, &geometry->materials) || !MaterialIndexesInList(geometry) ||
        !PluginRegistryReadDataChunks(GeometryRegistry(), stream, geometry) || !GeometryUnlock(geometry)) {
        GeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

void* GeometryStreamReadStruct(Stream* stream, void* buffer, std::uint32_t* length)
{
    return StreamReadStructChunk(stream, buffer, kHeaderSize, length) ? buffer : nullptr;
}

}  // namespace ox
