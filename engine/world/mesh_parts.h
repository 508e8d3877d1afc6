#pragma once
// What the mesh builders share: the material order of a build list, growable index arrays in engine
// memory, and the assembly of a mesh header from one index array per material group.

#include <cstdint>

#include "engine/world/mesh.h"

namespace ox {

// A growable array of vertex indices; a failed growth records 0x80000013 and keeps what it had.
struct MeshIndices {
    std::uint16_t* indices;
    std::uint32_t count;
    std::uint32_t capacity;
};

bool MeshIndicesAppend(MeshIndices* indices, std::uint16_t index);
void MeshIndicesFree(MeshIndices* indices);

// One mesh to be: its material and its indices.
struct MeshPart {
    Material* material;
    MeshIndices indices;
};

// Sorts the list by material (opaque first, then raster, pipeline and texture ordinals and the
// material index) so that each material's triangles lie together; the order among triangles of
// one material is not kept.
void MeshSortByMaterial(MeshBuildList* list);
// The entry after the material group that starts at the given entry of a sorted list.
std::int32_t MeshGroupEnd(const MeshBuildList* list, std::int32_t start);
std::int32_t MeshGroupCount(const MeshBuildList* list);

// Zeroed parts, one per material group; null with 0x80000013.
MeshPart* MeshPartsCreate(std::int32_t count);
void MeshPartsDestroy(MeshPart* parts, std::int32_t count);
// A header holding the parts' indices in order; null with 0x80000013. The parts stay the caller's.
MeshHeader* MeshHeaderAssemble(std::uint32_t flags, const MeshPart* parts, std::int32_t count);

}  // namespace ox
