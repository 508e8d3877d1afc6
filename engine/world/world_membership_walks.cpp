// The walks over sector ties: an object's sectors, a sector's atomics and lights.
#include "engine/world/atomic.h"
#include "engine/world/light.h"
#include "engine/world/sector_ties.h"
#include "engine/world/world.h"
#include "engine/world/world_membership.h"

namespace ox {

namespace {

// The sectors of an object's ties; the next tie is taken first, so that the callback may remove the
// tie it is given.
void ForAllTiedSectors(ListLink* ties, AtomicSectorCallback callback, void* data)
{
    for (ListLink* link = ties->next; link != ties;) {
        ListLink* next = link->next;
        if (!callback(SectorTieOfObjectLink(link)->sector, data)) {
            break;
        }
        link = next;
    }
}

}  // namespace

Atomic* AtomicForAllWorldSectors(Atomic* atomic, AtomicSectorCallback callback, void* data)
{
    ForAllTiedSectors(&atomic->sectorTies, callback, data);
    return atomic;
}

WorldSector* WorldSectorForAllAtomics(WorldSector* sector, SectorAtomicCallback callback, void* data)
{
    // A placeholder link stands behind the tie being visited, so that the callback may remove any
    // tie, its own among them, and the walk still goes on from where it was.
    ListLink placeholder;
    ListLink* link = sector->atomicTies.next;
    while (link != &sector->atomicTies) {
        ListLinkAddAfter(link, &placeholder);
        const bool more = callback(AtomicOfSectorLink(link), data) != nullptr;
        link = placeholder.next;
        ListLinkRemove(&placeholder);
        if (!more) {
            break;
        }
    }
    return sector;
}

WorldSector* WorldSectorForAllTiedAtomics(WorldSector* sector, SectorAtomicCallback callback, void* data)
{
    return WorldSectorForAllAtomics(sector, callback, data);
}

WorldSector* WorldSectorForAllLights(WorldSector* sector, SectorLightCallback callback, void* data)
{
    for (ListLink* link = sector->lightTies.next; link != &sector->lightTies;) {
        ListLink* next = link->next;
        if (!callback(LightOfSectorLink(link), data)) {
            return sector;
        }
        link = next;
    }
    World* world = WorldSectorGetWorld(sector);
    if (!world) {
        return sector;
    }
    for (ListLink* link = world->globalLights.next; link != &world->globalLights;) {
        ListLink* next = link->next;
        Light* light = LightOfWorldLink(link);
        if (!callback(light, data)) {
            break;
        }
        link = next;
    }
    return sector;
}

Light* LightForAllWorldSectors(Light* light, AtomicSectorCallback callback, void* data)
{
    if (LightGetType(light) < kLightFirstLocal) {
        if (World* world = LightGetWorld(light)) {
            WorldForAllSectors(world, callback, data);
        }
        return light;
    }
    ForAllTiedSectors(&light->sectorTies, callback, data);
    return light;
}

}  // namespace ox
