#pragma once
// The conditioning mesh: the geometry of an import as polygons over indexed vertices, on which the
// conditioning steps work before a world is built. Its material list is a copy of the import's.
// The user-data words are handled through the conditioning's user-data functions, which the
// builder installs before each run.

#include <cstdint>

#include "engine/core/image.h"
#include "engine/core/vector_types.h"
#include "engine/world/material.h"
#include "engine/worldbuilder/world_import.h"
#include "engine/worldbuilder/world_import_user_data.h"

namespace ox {

struct ConditioningVertex {
    Vector3 position;
    std::int32_t index;
    Vector3 normal;
    ColorRGBA prelitColor;
    std::int32_t materialIndex;  // of the last polygon that uses it
    std::int32_t* polygons;      // the polygons that use it, built on demand
    std::int32_t polygonCount;
    void* userData;
    TexCoords texCoords[kImportTexCoordSets];
};

struct ConditioningPolygon {
    std::int32_t index;
    std::int32_t materialIndex;
    std::int32_t* vertices;  // owned
    std::int32_t vertexCount;
    void* userData;
    Vector3 centroid;  // while merging
};

struct ConditioningMesh {
    MaterialList materials;
    std::int32_t texCoordSetCount;
    ConditioningVertex* vertices;
    std::int32_t vertexCount;
    ConditioningPolygon* polygons;
    std::int32_t polygonCount;
};

// The vertex copy and destroy and the triangle copy and destroy functions of the builder, taken over
// for the mesh records; null removes them.
void ConditioningSetUserDataCallbacks(const WorldImportUserDataCallbacks* callbacks);

// Through those functions; a null word stays null and costs no call.
void* ConditioningCopyVertexData(void* data);
void* ConditioningCopyPolygonData(void* data);
void ConditioningDestroyVertexData(void* data);
void ConditioningDestroyPolygonData(void* data);

// A mesh of the import: a polygon per triangle, each vertex with the material of the last triangle
// using it; the user data copied. Null with {0x1ba, out of memory}.
ConditioningMesh* ConditioningMeshFromImport(const WorldImport* import, std::int32_t texCoordSetCount);
// A new import of the mesh, polygons of more than three corners cut in zig-zag order; the mesh's user
// data moves to it. Null with the error recorded.
WorldImport* ConditioningMeshToImport(ConditioningMesh* mesh);
// Frees the mesh with its user data.
void ConditioningMeshDestroy(ConditioningMesh* mesh);

// Frees the polygon's corner list and user data and leaves it without corners.
void ConditioningPolygonEmpty(ConditioningPolygon* polygon);

using ConditioningHook = ConditioningMesh* (*)(ConditioningMesh* mesh);
// Null removes it.
void ConditioningSetHook(ConditioningHook hook);
ConditioningHook ConditioningGetHook();
// The installed hook's answer, or the mesh itself when none is installed. A hook changes the mesh in
// place or answers a new one, which its caller then frees as well; null ends the conditioning.
ConditioningMesh* ConditioningRunHook(ConditioningMesh* mesh);

// Angle-weighted vertex normals: each polygon corner adds its face normal weighted by its angle; a
// vertex whose sum vanishes takes the last face normal seen at it, if any.
ConditioningMesh* ConditioningComputeNormals(ConditioningMesh* mesh);

}  // namespace ox
