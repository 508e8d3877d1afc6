#pragma once
// Geometry (engine plug-in 0x503): the vertices and triangles of a model part, with a material list,
// prelit colours, texture coordinates, morph targets and the meshes built from its triangles;
// shared by reference count among atomics. The geometry chunk is type 0xf.

#include <cstdint>

#include "engine/core/matrix.h"
#include "engine/core/plugin_registry.h"
#include "engine/core/sphere.h"
#include "engine/core/stream.h"
#include "engine/world/material.h"

namespace ox {

struct Geometry;
struct Mesh;
struct MeshHeader;
struct ResourceEntry;

// Format flags.
constexpr std::uint32_t kGeometryStrips = 0x1;
constexpr std::uint32_t kGeometryPositions = 0x2;
constexpr std::uint32_t kGeometryTextured = 0x4;
constexpr std::uint32_t kGeometryPrelit = 0x8;
constexpr std::uint32_t kGeometryNormals = 0x10;
constexpr std::uint32_t kGeometryLight = 0x20;
constexpr std::uint32_t kGeometryModulateMaterialColor = 0x40;
constexpr std::uint32_t kGeometryTextured2 = 0x80;
constexpr std::uint32_t kGeometryKeptFlags = 0x7B;
constexpr std::uint32_t kGeometryNative = 0x1000000;
constexpr std::uint32_t kGeometryInstanceOnly = 0x2000000;
constexpr std::uint32_t kGeometryKeptHighFlags = 0xF000000;
constexpr std::uint32_t kGeometrySetCountShift = 16;
constexpr std::uint32_t kGeometrySetCountMask = 0xFF0000;
constexpr std::int32_t kGeometryMostSets = 8;
constexpr std::int32_t kGeometryMostVertices = 0xFFFF;

// Lock flags.
constexpr std::uint16_t kGeometryLockTriangles = 0x1;
constexpr std::uint16_t kGeometryLockPositions = 0x2;
constexpr std::uint16_t kGeometryLockNormals = 0x4;
constexpr std::uint16_t kGeometryLockAll = 0xFFF;

constexpr std::uint16_t kGeometryNoMaterial = 0xFFFF;

struct GeometryTriangle {
    std::uint16_t vertices[3];
    std::uint16_t materialIndex;  // kGeometryNoMaterial: none
};

struct TexCoords {
    float u;
    float v;
};

struct MorphTarget {
    Geometry* geometry;
    Sphere boundingSphere;
    Vector3* positions;  // null for native geometry and for none vertices
    Vector3* normals;    // with kGeometryNormals
};

struct Geometry {
    std::uint8_t type;  // 8
    std::uint8_t subtype;
    std::uint8_t flags;
    std::uint8_t privateFlags;
    void* objectLink;
    std::uint32_t format;
    std::uint16_t lockFlags;
    std::int16_t refCount;
    std::int32_t triangleCount;
    std::int32_t vertexCount;
    std::int32_t morphTargetCount;
    std::int32_t texCoordSetCount;
    MaterialList materials;
    GeometryTriangle* triangles;
    std::uint32_t* prelitColors;  // RGBA bytes per vertex, with kGeometryPrelit
    TexCoords* texCoords[kGeometryMostSets];
    MeshHeader* meshes;  // null while they must be rebuilt
    ResourceEntry* resourceEntry;
    MorphTarget* morphTargets;
};

constexpr std::uint8_t kObjectTypeGeometry = 8;

// The module's area in the engine instance.
struct GeometryModule {
    std::int32_t openCount;
};

void* GeometryModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* GeometryModuleClose(void* instance, std::int32_t offset, std::int32_t size);

// Null for a negative count; more than 65535 vertices records error 6 of the world objects.
Geometry* GeometryCreate(std::int32_t vertexCount, std::int32_t triangleCount, std::uint32_t flags);
Geometry* GeometryAddRef(Geometry* geometry);
// Releases one reference; the last frees the geometry with its meshes, targets and materials.
int GeometryDestroy(Geometry* geometry);
Geometry* GeometryCreateEmpty(float radius);

// The index of the first new target, or -1 with 0x80000013.
std::int32_t GeometryAddMorphTargets(Geometry* geometry, std::int32_t count);
std::int32_t GeometryAddMorphTarget(Geometry* geometry);
Geometry* GeometryRemoveMorphTarget(Geometry* geometry, std::int32_t index);
MorphTarget* MorphTargetCalcBoundingSphere(MorphTarget* target, Sphere* sphere);

Geometry* GeometryLock(Geometry* geometry, std::uint16_t lockFlags);
// Builds the meshes when the geometry has none; null when building failed.
Geometry* GeometryUnlock(Geometry* geometry);
// Null when the rebuild failed; the geometry is then released once.
Geometry* GeometryTransform(Geometry* geometry, const Matrix* matrix);

Geometry* GeometryTriangleSetVertexIndices(Geometry* geometry, GeometryTriangle* triangle, std::uint16_t vertex0,
                                           std::uint16_t vertex1, std::uint16_t vertex2);
const GeometryTriangle* GeometryTriangleGetVertexIndices(const Geometry* geometry, const GeometryTriangle* triangle,
                                                         std::uint16_t* vertex0, std::uint16_t* vertex1,
                                                         std::uint16_t* vertex2);
// Null material: no material; else its index in the list, appended (with a reference) when absent.
Geometry* GeometryTriangleSetMaterial(Geometry* geometry, GeometryTriangle* triangle, Material* material);
Material* GeometryTriangleGetMaterial(const Geometry* geometry, const GeometryTriangle* triangle);

using GeometryMaterialCallback = Material* (*)(Material* material, void* data);
Geometry* GeometryForAllMaterials(Geometry* geometry, GeometryMaterialCallback callback, void* data);
// Null when the geometry has no meshes.
Geometry* GeometryForAllMeshes(Geometry* geometry, Mesh* (*callback)(Mesh* mesh, MeshHeader* header, void* data),
                               void* data);

// Called with the source, the split geometry, the table new vertex -> old vertex and its length.
using GeometrySplitCallback = void (*)(const Geometry* source, Geometry* split, const std::uint16_t* oldVertexOf,
                                       std::int32_t count);
Geometry* GeometrySplitVerticesByMaterial(const Geometry* geometry, GeometrySplitCallback callback);
const Geometry* GeometryMaterialVertexRangesFit(const Geometry* geometry, bool* fit);

// The geometry chunk.
std::uint32_t GeometryStreamGetSize(const Geometry* geometry);
const Geometry* GeometryStreamWrite(const Geometry* geometry, Stream* stream);
Geometry* GeometryStreamRead(Stream* stream);
// The struct's first 16 bytes into the buffer, the rest skipped; the out count is the struct chunk
// with its header.
void* GeometryStreamReadStruct(Stream* stream, void* buffer, std::uint32_t* length);

std::int32_t GeometryRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                    PluginObjectDestructor destructor, PluginObjectCopy copy);
std::int32_t GeometryRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read, PluginDataChunkWrite write,
                                          PluginDataChunkGetSize getSize);
std::int32_t GeometrySetStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always);
std::int32_t GeometryGetPluginOffset(std::uint32_t pluginId);
PluginRegistry* GeometryRegistry();

}  // namespace ox
