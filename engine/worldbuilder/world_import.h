#pragma once
// The world import: a soup of textured triangles with their vertices and materials, from which the
// world builder makes an engine world or a single geometry. The user-data word of a vertex or a
// triangle belongs to the caller's functions (world_import_user_data.h); the builder copies, moves
// and destroys it only through them.

#include <cstdint>

#include "engine/core/image.h"
#include "engine/core/vector_types.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"

namespace ox {

constexpr std::int32_t kImportTexCoordSets = 8;
// The material word of the builder's own copies of the vertices.
constexpr std::int32_t kImportNoMaterial = 0xFFFF;

struct WorldImportVertex {
    Vector3 position;
    Vector3 normal;
    ColorRGBA prelitColor;
    TexCoords texCoords[kImportTexCoordSets];
    std::int32_t planeClass;     // builder's working word: the side of the plane being split
    std::int32_t scratchIndex;   // builder's working word
    std::int32_t materialIndex;  // of the last triangle using the vertex, set by conditioning
    void* userData;
};

struct WorldImportTriangle {
    std::int32_t materialIndex;
    std::int32_t vertexIndex[3];
    void* userData;
};

struct WorldImport {
    MaterialList materials;
    WorldImportVertex* vertices;
    std::int32_t vertexCount;
    WorldImportTriangle* triangles;
    std::int32_t triangleCount;
};

// Null arguments set {0x181, invalid argument} and answer null, -1 or 0.
WorldImport* WorldImportCreate();
// Every user-data word goes through the destroy functions first; the materials are released.
int WorldImportDestroy(WorldImport* import);

// Count more zeroed records at the end; when they cannot be had the array is emptied (its user data
// destroyed) and the answer is null.
WorldImport* WorldImportAddVertices(WorldImport* import, std::int32_t count);
WorldImport* WorldImportAddTriangles(WorldImport* import, std::int32_t count);
std::int32_t WorldImportGetNumVertices(const WorldImport* import);
WorldImportVertex* WorldImportGetVertices(const WorldImport* import);
std::int32_t WorldImportGetNumTriangles(const WorldImport* import);
WorldImportTriangle* WorldImportGetTriangles(const WorldImport* import);

// The material's new index (a reference is added), or -1.
std::int32_t WorldImportAddMaterial(WorldImport* import, Material* material);
Material* WorldImportGetMaterial(const WorldImport* import, std::int32_t index);
// The highest index holding the material, -1 when absent.
std::int32_t WorldImportGetMaterialIndex(const WorldImport* import, const Material* material);
using WorldImportMaterialCallback = Material* (*)(Material* material, void* data);
// Until the function returns null.
WorldImport* WorldImportForAllMaterials(WorldImport* import, WorldImportMaterialCallback callback, void* data);

// The vertices' y range and the length of their box's diagonal; null for an import without vertices.
WorldImport* WorldImportGetExtent(WorldImport* import, float* lowestY, float* highestY, float* diagonal);

// True when every triangle names a material of the list and vertices of the import.
bool WorldImportIndicesValid(const WorldImport* import);

}  // namespace ox
