#pragma once
// Instanced geometry: the device form of an atomic's or a world sector's meshes (up to two vertex
// streams, one 16-bit index buffer, a shared vertex declaration and one draw record per mesh). A
// record normally lives as an entry of the resources arena, built on the first draw, reused while
// its serial number matches the mesh header's, refilled when the geometry was locked and thrown away
// when the arena needs room; geometry and worlds drawn with the instance-only flag keep it in plain
// memory, from which the native-data extension writes it.
//
// The record's owner (the entry's owner word) is the geometry for atomics, also when the record
// sits in a morphing atomic's own slot, and the sector for world sectors; only geometry has
// buffers of its own.

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace ox {

struct Material;
struct MeshHeader;
struct ResourceEntry;

// Object types of the owners.
constexpr std::int32_t kInstanceOwnerAtomic = 1;
constexpr std::int32_t kInstanceOwnerWorldSector = 255;

// Mesh-header flag: the meshes are drawn without indices.
constexpr std::uint32_t kMeshHeaderUnindexed = 0x100;

// Geometry parts, as the lock bits and the dynamic-part words name them.
constexpr std::uint32_t kPartPositions = 0x2;
constexpr std::uint32_t kPartNormals = 0x4;
constexpr std::uint32_t kPartPrelit = 0x8;
constexpr std::uint32_t kPartFirstTexCoords = 0x10;
constexpr std::uint32_t kPartsAll = 0xFFF;
constexpr std::uint32_t kPartsAllButPositions = 0xFF2;  // the parts tangents are made from
constexpr std::uint32_t kPartTangents = 0x10000;

struct VertexStream {
    IDirect3DVertexBuffer9* buffer;  // in a stored record, any non-zero value: present
    std::uint32_t offset;
    std::uint32_t stride;
    std::uint16_t partsMask;  // the parts whose data this stream holds
    std::uint8_t managed;     // 1: a range of a shared managed buffer; 0: a buffer of its own
    std::uint8_t keep;        // with offset 0: the own buffer outlives the record
};

struct MeshDraw {
    std::uint32_t indexCount;
    std::uint32_t minVertex;  // the mesh's indices are relative to it
    Material* material;
    std::uint32_t vertexAlpha;             // a prelit colour of the range has alpha below 255
    IDirect3DVertexShader9* vertexShader;  // null in every record built here
    std::uint32_t baseVertex;
    std::uint32_t vertexRange;
    std::uint32_t startIndex;
    std::uint32_t primitiveCount;
};

struct InstancedGeometry {
    std::uint32_t serialNumber;  // of the mesh header it was built from
    std::uint32_t meshCount;
    IDirect3DIndexBuffer9* indexBuffer;  // null: drawn unindexed
    std::uint32_t primitiveType;         // a device primitive type
    VertexStream streams[2];
    std::uint32_t streamOffsets;               // 1: both streams bound at their offsets; 0: the base vertex carries it
    IDirect3DVertexDeclaration9* declaration;  // one reference
    std::uint32_t indexCount;
    std::uint32_t vertexCount;  // in each stream
};

inline MeshDraw* InstancedGeometryMeshes(InstancedGeometry* record)
{
    return reinterpret_cast<MeshDraw*>(record + 1);
}

inline const MeshDraw* InstancedGeometryMeshes(const InstancedGeometry* record)
{
    return reinterpret_cast<const MeshDraw*>(record + 1);
}

// The bytes a record with that many meshes takes in memory.
std::size_t InstancedGeometryMemorySize(std::uint32_t meshCount);

using InstanceCallback = int (*)(void* object, InstancedGeometry* record, int reinstance);
using ReinstanceCallback = int (*)(void* object, InstancedGeometry* record, InstanceCallback instance);

// The record of the owner's slot, or null.
InstancedGeometry* InstancedGeometryOf(ResourceEntry* entry);

// Builds the record into the slot: an arena entry, or plain memory when instance-only. Null when a
// buffer could not be had or the callback failed; the slot is then empty.
InstancedGeometry* InstancedGeometryCreate(void* object, std::int32_t objectType, ResourceEntry** slot,
                                           MeshHeader* meshes, InstanceCallback instance, bool instanceOnly);
// The destroy function of every record's entry: gives back its device resources.
void InstancedGeometryRelease(ResourceEntry* entry);
// The stream buffers and the declaration of a record, given back and cleared, for a new layout.
void InstancedGeometryReleaseStreams(InstancedGeometry* record);
// The device resources of a record, released and cleared.
void InstancedGeometryReleaseResources(InstancedGeometry* record, void* owner);
// Its vertex streams, declaration and place on the dynamic-geometry list, which an atomic's first
// build makes again; the indices written when the record was made stay.
void InstancedGeometryReleaseVertices(InstancedGeometry* record, void* owner);

// Base vertices and the stream-offset flag after a build: one present stream is drawn at its own
// offset through the base vertex; two use the device's stream offsets when it has them.
void InstancedGeometrySetBaseVertices(InstancedGeometry* record);

// Strips of the record's meshes drawn as triangle lists: the triangles of a strip, the odd ones
// reversed and degenerate ones dropped, each sorted and all ordered by their indices. False when
// they do not fit the room left (count is in indices).
bool StripToSortedList(const std::uint16_t* strip, std::uint32_t count, std::uint16_t base, std::uint16_t* out,
                       std::uint32_t room, std::uint32_t* written);

// The device primitive type of a mesh header's flags, and the primitives n indices make of it.
std::uint32_t MeshHeaderDevicePrimitiveType(std::uint32_t flags);
std::uint32_t PrimitiveCountOf(std::uint32_t primitiveType, std::uint32_t count);

}  // namespace ox
