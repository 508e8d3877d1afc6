#pragma once
// Worlds (engine plug-in 0x507) and world sectors (0x50a): the static level as a binary space
// partition whose inner nodes are plane sectors and whose leaves are world sectors holding the
// level's vertices and triangles, with the lists of the dynamic objects added to it. A world read
// from a stream is one allocation holding every sector and array; a created one frees each part on
// its own. The world chunk is type 0xb, with plane sectors (0xa) and world sectors (9) inside.

#include <cstdint>

#include "engine/core/bounding_box.h"
#include "engine/core/list_link.h"
#include "engine/core/stream.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"

namespace ox {

struct MeshHeader;
struct Mesh;
struct Pipeline;
struct ResourceEntry;
struct Light;
struct AtomicGroup;
struct World;
struct WorldSector;

// Sector types: a plane sector's is the byte offset of its split axis in a vector.
constexpr std::int32_t kSectorTypeWorldSector = -1;
constexpr std::int32_t kSectorTypePlaneX = 0;
constexpr std::int32_t kSectorTypePlaneY = 4;
constexpr std::int32_t kSectorTypePlaneZ = 8;

// Tree walks keep at most this many pending nodes, the deepest a tree may be.
constexpr std::int32_t kWorldMostDepth = 64;

// Private flags of a world.
constexpr std::uint8_t kWorldOneAllocation = 0x1;

// Render orders.
constexpr std::int32_t kWorldRenderFrontToBack = 1;
constexpr std::int32_t kWorldRenderBackToFront = 2;

constexpr std::uint8_t kObjectTypeWorld = 7;

// What every node of the tree starts with.
struct SectorNode {
    std::int32_t type;  // kSectorTypeWorldSector, or a plane sector's axis
};

struct PlaneSector : SectorNode {
    float value;  // the split plane
    SectorNode* left;
    SectorNode* right;
    float leftValue;   // the left child lies at or below it on the axis
    float rightValue;  // the right child lies at or above it
};

struct WorldTriangle {
    std::uint16_t vertices[3];
    std::uint16_t materialIndex;  // relative to the sector's material base
};

// One signed byte per axis of a unit normal, scaled by 128, and a spare byte.
struct PackedNormal {
    std::int8_t x;
    std::int8_t y;
    std::int8_t z;
    std::int8_t spare;
};

struct WorldSector : SectorNode {
    WorldTriangle* triangles;
    Vector3* positions;
    PackedNormal* normals;  // with kGeometryNormals
    TexCoords* texCoords[kGeometryMostSets];
    std::uint32_t* prelitColors;  // RGBA bytes per vertex, with kGeometryPrelit
    ResourceEntry* resourceEntry;
    ListLink atomicTies;
    ListLink lightTies;
    BoundingBox treeBox;  // the part of the world's box the tree gives the sector
    BoundingBox box;      // of the sector's own geometry
    MeshHeader* meshes;
    Pipeline* pipeline;  // null: the world's, else the default sector pipeline
    std::uint16_t materialBase;
    std::uint16_t vertexCount;
    std::uint16_t triangleCount;
};

using WorldSectorRenderCallback = WorldSector* (*)(WorldSector* sector);

struct World {
    std::uint8_t type;  // 7
    std::uint8_t subtype;
    std::uint8_t flags;
    std::uint8_t privateFlags;
    void* objectLink;
    std::uint32_t format;  // the sector flags of geometry, the native and instance-only bits
    std::int32_t renderOrder;
    MaterialList materials;
    SectorNode* root;
    std::int32_t texCoordSetCount;
    std::int32_t groupCount;
    ListLink* groupIterator;  // where a walk over the groups stands
    ListLink groups;
    ListLink localLights;
    ListLink globalLights;
    Vector3 origin;
    BoundingBox box;
    WorldSectorRenderCallback sectorRenderCallback;
    Pipeline* pipeline;  // for sectors without their own; null: the default sector pipeline
};

inline WorldSector* AsWorldSector(SectorNode* node)
{
    return static_cast<WorldSector*>(node);
}

inline PlaneSector* AsPlaneSector(SectorNode* node)
{
    return static_cast<PlaneSector*>(node);
}

World* WorldCreate(const BoundingBox* box);
int WorldDestroy(World* world);
// What a reader that failed before the world's own plug-in data was constructed leaves: the tree
// holds only sectors whose plug-in data exists.
void WorldDiscardUnfinished(World* world);

// Null restores the default.
World* WorldSetSectorRenderCallback(World* world, WorldSectorRenderCallback callback);
WorldSectorRenderCallback WorldGetSectorRenderCallback(const World* world);
WorldSector* WorldSectorRenderDefault(WorldSector* sector);
// Draws the engine's current world through the current camera.
World* WorldRender(World* world);

using WorldSectorCallback = WorldSector* (*)(WorldSector* sector, void* data);
using WorldGroupCallback = AtomicGroup* (*)(AtomicGroup* group, void* data);
using WorldMaterialCallback = Material* (*)(Material* material, void* data);
using WorldLightCallback = Light* (*)(Light* light, void* data);
// Left subtrees before right ones, until the callback returns null.
World* WorldForAllSectors(World* world, WorldSectorCallback callback, void* data);
World* WorldForAllGroups(World* world, WorldGroupCallback callback, void* data);
World* WorldForAllMaterials(World* world, WorldMaterialCallback callback, void* data);
// Global lights, then local lights.
World* WorldForAllLights(World* world, WorldLightCallback callback, void* data);
// Of the engine's current world.
World* WorldForAllGlobalLights(WorldLightCallback callback, void* data);
WorldSector* WorldSectorForAllLocalLights(WorldSector* sector, WorldLightCallback callback, void* data);
// Null when the sector has no meshes.
WorldSector* WorldSectorForAllMeshes(WorldSector* sector, Mesh* (*callback)(Mesh* mesh, MeshHeader* header, void* data),
                                     void* data);

// The world in the list of worlds that holds the sector, or null.
World* WorldSectorGetWorld(const WorldSector* sector);

BoundingBox* WorldCalcBoundingBox(const World* world, BoundingBox* box);
World* WorldSetupSectorBoundingBoxes(World* world);
// Builds the meshes of every sector that has none; null when a build failed.
World* WorldBuildSectorMeshes(World* world);
// Builds and keeps every sector's device data, then flags the world native; true at once for a
// native world. Called while the world is drawn through a camera.
bool WorldInstance(World* world);

// The world chunk. The reader is positioned after the chunk's header.
std::uint32_t WorldStreamGetSize(const World* world);
const World* WorldStreamWrite(const World* world, Stream* stream);
World* WorldStreamRead(Stream* stream);
// For tools: a struct's first bytes into a zeroed buffer, the rest skipped; the out count is the
// struct chunk with its header.
void* WorldStreamReadStruct(Stream* stream, void* buffer, std::uint32_t* length);
void* WorldSectorStreamReadStruct(Stream* stream, void* buffer, std::uint32_t* length);
void* PlaneSectorStreamReadStruct(Stream* stream, void* buffer, std::uint32_t* length);

// The list of worlds, kept by the worlds module: every world with the size of its allocation.
bool WorldListAdd(World* world, std::size_t size);
void WorldListRemove(World* world);

}  // namespace ox
