#pragma once
// The game's own engine plug-in (id 0x1ff): it extends the engine instance, worlds and world sectors
// so that a sector can carry five pre-built terrain meshes of falling detail, of which the world draws
// the one that suits the camera's distance. Its data travels in the world's stream as extension
// chunks of the same id. A sector without a record (its stream had no chunk of this plug-in) is drawn
// the engine's way.

#include <array>
#include <cstdint>
#include <functional>

namespace ox {
struct Atomic;
struct Frame;
struct FreeList;
struct World;
struct WorldSector;
}  // namespace ox

namespace gd {

constexpr std::uint32_t kPluginIdLevelWorld = 0x1ff;

constexpr int kSectorLodMeshCount = 5;  // mesh 0 is the most detailed
constexpr std::uint32_t kSectorLodDataSize = 96;

// One sector's terrain meshes and the sector data the stream carries unchanged.
struct SSectorLod {
    std::array<ox::Atomic*, kSectorLodMeshCount> meshes;
    std::array<std::uint8_t, kSectorLodDataSize> sectorData;
};

// The plug-in's part of every world.
struct SLevelWorldData {
    ox::Frame* frame;             // every LOD mesh of the world hangs on it; null by default
    std::int32_t drawnTriangles;  // of the meshes chosen in the last render
    std::int32_t extraInt;        // 1 by default; streamed and copied, used by nothing else
    float extraFloat;             // 10.0 by default; likewise
};

// The plug-in's part of the engine instance.
struct SLodPluginGlobals {
    ox::WorldSector* (*sectorRender)(ox::WorldSector* sector);
    ox::FreeList* sectorLods;  // of SSectorLod, from engine open to engine close
};

// Registers the three parts and the two stream plug-ins; false when any registration is refused.
// Called before the engine opens.
bool RegisterLevelWorldPlugin();

// Null while the plug-in is not registered, or for a sector without a record.
SSectorLod* GetSectorLod(const ox::WorldSector* sector);
SLevelWorldData* GetLevelWorldData(const ox::World* world);

// A record from the plug-in's free list, meshes null and sector data zero; null while the engine is
// closed or out of memory.
SSectorLod* SectorLodCreate();
// Detaches each mesh from its frame, destroys it, and gives the record back.
void SectorLodDestroy(SSectorLod* record);
// Gives the sector the record (which it then owns); false when the plug-in is not registered, the
// sector has a record already or the record lacks a mesh.
bool SetSectorLod(ox::WorldSector* sector, SSectorLod* record);

// A mesh of a sector's record: the sector and the mesh's index, 0 the most detailed.
using SectorLodMeshMaker = std::function<ox::Atomic*(const ox::WorldSector* sector, int lod)>;
// Gives every sector of the world a new record of the meshes made, then hangs them on the world's
// frame (AttachLevelWorldMeshes). False when a record or a mesh cannot be had or a sector has a record
// already; the world is then the caller's to destroy.
bool GiveSectorsLod(ox::World* world, const SectorLodMeshMaker& makeMesh);

// Hangs every mesh of every sector's record on the world's frame, making the frame when the world
// has none, and makes the world draw its sectors by distance. False when the frame cannot be made.
bool AttachLevelWorldMeshes(ox::World* world);

}  // namespace gd
