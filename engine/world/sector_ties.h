#pragma once
// Ties between world sectors and the atomics and local lights whose bounding spheres overlap them.
// A tie hangs in the sector's list and in the object's list at once; ties come from two free lists
// of the world-object plug-in's engine data and are made afresh whenever an object's frame moves.

#include <cstddef>
#include <cstdint>

#include "engine/core/list_link.h"
#include "engine/core/sphere.h"

namespace ox {

struct Atomic;
struct FreeList;
struct Light;
struct World;
struct WorldSector;

struct SectorTie {
    ListLink sectorLink;  // in the sector's atomic-tie or light-tie list
    void* object;         // the atomic or the light
    ListLink objectLink;  // in the object's sector-tie list
    WorldSector* sector;
};

inline SectorTie* SectorTieOfSectorLink(ListLink* link)
{
    return reinterpret_cast<SectorTie*>(link);
}

// The atomic a tie in a sector's atomic-tie list holds.
inline Atomic* AtomicOfSectorLink(ListLink* link)
{
    return static_cast<Atomic*>(SectorTieOfSectorLink(link)->object);
}

// The light a tie in a sector's light-tie list holds.
inline Light* LightOfSectorLink(ListLink* link)
{
    return static_cast<Light*>(SectorTieOfSectorLink(link)->object);
}

inline SectorTie* SectorTieOfObjectLink(ListLink* link)
{
    return reinterpret_cast<SectorTie*>(reinterpret_cast<char*>(link) - offsetof(SectorTie, objectLink));
}

// The world-object plug-in's engine data.
struct WorldObjectsModule {
    FreeList* atomicTies;  // 256 per block, one block reserved
    FreeList* lightTies;   // 32 per block, one block reserved
    std::uint32_t walkStamp;
};

void* WorldObjectsModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* WorldObjectsModuleClose(void* instance, std::int32_t offset, std::int32_t size);
// Null while the module is closed.
WorldObjectsModule* WorldObjectsModuleData();
// Entries per block and blocks reserved, taken at the next open.
int WorldSetAtomicTieFreeListSize(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);
int WorldSetLightTieFreeListSize(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);

// Ties the object to every sector of the world its sphere's box overlaps; false when a tie could
// not be had (the ties made so far stay).
bool AtomicTieSectors(Atomic* atomic, World* world, const Sphere* sphere);
bool LightTieSectors(Light* light, World* world, const Sphere* sphere);
void AtomicUntieSectors(Atomic* atomic);
void LightUntieSectors(Light* light);
// Every tie still hanging in the sector, from both sides.
void WorldSectorUntieAll(WorldSector* sector);

}  // namespace ox
