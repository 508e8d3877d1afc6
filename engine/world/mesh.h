#pragma once
// Meshes (engine plug-in 0x502): one index list per material, as a triangle list or a triangle
// strip, built from an owner's triangles (a geometry or a world sector) and kept in one mesh header.

#include <cstdint>

#include "engine/core/memory.h"

namespace ox {

struct Material;

struct MeshBuildTriangle {
    std::uint16_t vertices[3];
    Material* material;
    std::uint16_t materialIndex;  // in the owner's material list
    std::uint16_t textureOrdinal;
    std::uint16_t rasterOrdinal;
    std::uint16_t pipelineOrdinal;
};

struct MeshBuildList {
    std::int32_t capacity;
    std::int32_t count;
    MeshBuildTriangle* triangles;
};

struct Mesh {
    std::uint16_t* indices;
    std::uint32_t indexCount;
    Material* material;
};

// The meshes follow the header in the same allocation, then the indices of every mesh.
struct MeshHeader {
    std::uint32_t flags;  // kMeshHeaderStrips or lists
    std::uint16_t meshCount;
    std::uint16_t serialNumber;
    std::uint32_t totalIndexCount;
    std::uint32_t firstMeshOffset;  // always 0
};

constexpr std::uint32_t kMeshHeaderStrips = 0x1;

inline Mesh* MeshHeaderMeshes(MeshHeader* header)
{
    return reinterpret_cast<Mesh*>(header + 1);
}

inline const Mesh* MeshHeaderMeshes(const MeshHeader* header)
{
    return reinterpret_cast<const Mesh*>(header + 1);
}

// Where the indices of the first mesh start.
inline std::uint16_t* MeshHeaderIndexArea(MeshHeader* header)
{
    return reinterpret_cast<std::uint16_t*>(MeshHeaderMeshes(header) + header->meshCount);
}

// The module's area in the engine instance.
struct MeshModule {
    std::uint16_t serialCounter;
};

void* MeshModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* MeshModuleClose(void* instance, std::int32_t offset, std::int32_t size);
std::uint16_t MeshGetNextSerialNumber();
// The free list of build lists, shared by every engine instance: made by the first open.
bool MeshBuildListModuleOpen();
void MeshBuildListModuleClose();

// Build lists.
MeshBuildList* MeshBuildListCreate(std::int32_t triangleCount);
MeshBuildList* MeshBuildListAddTriangle(MeshBuildList* list, Material* material, std::uint16_t vertex0,
                                        std::uint16_t vertex1, std::uint16_t vertex2, std::uint16_t materialIndex,
                                        std::uint16_t textureOrdinal, std::uint16_t rasterOrdinal,
                                        std::uint16_t pipelineOrdinal);
int MeshBuildListDestroy(MeshBuildList* list);

using MeshBuilder = MeshHeader* (*)(MeshBuildList* list, void* data);

// Builds strips (bit 0 of the flag, through the installed strip builder) or lists from the build
// list, which it always destroys, on success and on failure alike: callers never destroy it again.
// An empty list gives the shared empty header.
MeshHeader* MeshBuild(MeshBuildList* list, std::uint32_t stripFlag);
// Null restores the default strip builder with data 0.
int MeshSetBuildCallback(MeshBuilder builder, void* data);
int MeshGetBuildCallback(MeshBuilder* builder, void** data);

// A header with room for the meshes and indices, the next serial number taken; null with error
// 0x80000013.
MeshHeader* MeshHeaderCreate(std::uint32_t flags, std::int32_t meshCount, std::uint32_t totalIndices);
// The header of an owner without triangles; never freed.
MeshHeader* MeshHeaderEmpty();
int MeshHeaderDestroy(MeshHeader* header);
using MeshCallback = Mesh* (*)(Mesh* mesh, MeshHeader* header, void* data);
MeshHeader* MeshHeaderForAllMeshes(MeshHeader* header, MeshCallback callback, void* data);

// The builders.
MeshHeader* MeshBuildTriangleList(MeshBuildList* list, void* data);
MeshHeader* MeshBuildStripsJoined(MeshBuildList* list, void* data);
MeshHeader* MeshBuildStripsPlain(MeshBuildList* list, void* data);
MeshHeader* MeshBuildStripsLookAhead(MeshBuildList* list, void* data);
MeshHeader* MeshBuildStripsLookAheadPlain(MeshBuildList* list, void* data);
MeshHeader* MeshBuildStripsExhaustive(MeshBuildList* list, void* data);
MeshHeader* MeshBuildStripsExhaustivePlain(MeshBuildList* list, void* data);
MeshHeader* MeshBuildOneStripPerTriangle(MeshBuildList* list, void* data);

// A graph pass rearranges the strip edges of one material group's edge graph before the strips are
// written: each triangle's chosen successor across one of its edges, or -1.
struct MeshStripGraph {
    std::int32_t triangleCount;
    const std::int32_t* neighbours;  // three per triangle, -1 across an open edge
    std::int32_t* successor;         // one per triangle
    std::int32_t* predecessor;       // one per triangle
};

struct MeshGraphPass {
    bool (*run)(MeshStripGraph* graph, void* data);
    void* data;
};

// The two passes of the graph builder: greedy by neighbour count, and the iterative improver,
// whose data is a MeshGraphImproverSettings.
bool MeshGraphPassGreedy(MeshStripGraph* graph, void* data);
bool MeshGraphPassImprove(MeshStripGraph* graph, void* data);

struct MeshGraphImproverSettings {
    float ratePower;  // stops once the smoothed improvement rate falls below 0.001 to this power
    std::int32_t mostPasses;
};

// Data: a MeshGraphPass.
MeshHeader* MeshBuildStripsFromGraph(MeshBuildList* list, void* data);

}  // namespace ox
