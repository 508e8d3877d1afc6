/*
 * Links atomics and lights to the world sectors their bounding boxes reach, and takes those links
 * apart again. Opening the module creates one free list for atomic ties and one for light ties;
 * the tie functions walk the sector tree and take an entry for each sector reached. A tie sits in
 * two lists at once, so it can be undone from the object or from the sector, and both ends go
 * together. Tying needs the module open, while untying also works after it has closed.
 */
#include "engine/world/sector_ties.h"

#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/free_list.h"
#include "engine/world/atomic.h"
#include "engine/world/light.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_tree.h"

namespace ox {

namespace {

constexpr MemoryHint kHintTieLists = kMemoryHintEngine | kPluginIdWorldObjects;
constexpr MemoryHint kHintTie = kMemoryHintObject | kPluginIdWorldObjects;

std::int32_t moduleOffset = -1;
std::int32_t atomicTiesPerBlock = 256;
std::int32_t atomicTieBlocksReserved = 1;
std::int32_t lightTiesPerBlock = 32;
std::int32_t lightTieBlocksReserved = 1;
FreeList atomicTieListRecord;
FreeList lightTieListRecord;

bool Tie(FreeList* ties, void* object, ListLink* objectTies, WorldSector* sector, ListLink* sectorTies)
{
    // The allocation comes before any linking, so a failure leaves both lists as they were.
    auto* tie = static_cast<SectorTie*>(FreeListAlloc(ties, kHintTie));
    if (!tie) {
        return false;
    }
    tie->object = object;
    tie->sector = sector;
    ListLinkAddAfter(sectorTies, &tie->sectorLink);
    ListLinkAddAfter(objectTies, &tie->objectLink);
    return true;
}

// Walks the tree with the sphere's box, calling tie(sector) for every sector the box reaches.
template <typename TieFunction> bool TieBox(World* world, const Sphere* sphere, TieFunction tie)
{
    const Vector3 inf{sphere->center.x - sphere->radius, sphere->center.y - sphere->radius,
                      sphere->center.z - sphere->radius};
    const Vector3 sup{sphere->center.x + sphere->radius, sphere->center.y + sphere->radius,
                      sphere->center.z + sphere->radius};
    const auto choose = [&inf, &sup](const PlaneSector& plane) {
        // The two sides of a plane may overlap or leave a gap, so each is tested on its own. With
        // both values at 0, a box from -1 to 1 takes both branches, while one from 0 to 1 takes
        // the right alone because touching does not count. A box wholly inside a gap takes
        // neither.
        const bool left = Axis(inf, plane.type) < plane.leftValue;
        const bool right = Axis(sup, plane.type) > plane.rightValue;
        if (left) {
            return SectorBranches{plane.left, right ? plane.right : nullptr};
        }
        return SectorBranches{right ? plane.right : nullptr, nullptr};
    };
    return WorldWalkBranches(world->root, choose, tie);
}

// After the module closed, its free lists (and every tie in them) are gone: the head is only reset.
void UntieList(FreeList* ties, ListLink* head, bool objectSide)
{
    if (!WorldObjectsModuleData()) {
        ListLinkInitHead(head);
        return;
    }
    while (!ListLinkIsEmpty(head)) {
        // The two links lie at different places in the tie, so the way back from link to tie
        // depends on which list is being emptied.
        SectorTie* tie = objectSide ? SectorTieOfObjectLink(head->next) : SectorTieOfSectorLink(head->next);
        // Both links come out before the entry is freed; otherwise the list on the other side
        // would still point into it. The loop then reads head->next afresh.
        ListLinkRemove(&tie->sectorLink);
        ListLinkRemove(&tie->objectLink);
        FreeListFree(ties, tie);
    }
}

}  // namespace

void* WorldObjectsModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    FreeList* atomicTies =
        FreeListCreateFull(sizeof(SectorTie), static_cast<std::uint32_t>(atomicTiesPerBlock), alignof(SectorTie),
                           static_cast<std::uint32_t>(atomicTieBlocksReserved), &atomicTieListRecord, kHintTieLists);
    if (!atomicTies) {
        return nullptr;
    }
    FreeList* lightTies =
        FreeListCreateFull(sizeof(SectorTie), static_cast<std::uint32_t>(lightTiesPerBlock), alignof(SectorTie),
                           static_cast<std::uint32_t>(lightTieBlocksReserved), &lightTieListRecord, kHintTieLists);
    // The first list is destroyed again, so a failed open leaves nothing behind.
    if (!lightTies) {
        FreeListDestroy(atomicTies);
        return nullptr;
    }
    // The offset has to be set before the next statement, as WorldObjectsModuleData returns null
    // while it is negative.
    moduleOffset = offset;
    *WorldObjectsModuleData() = WorldObjectsModule{atomicTies, lightTies, 0};
    engineInstance->renderFrame = 1;
    return instance;
}

void* WorldObjectsModuleClose(void* instance, std::int32_t, std::int32_t)
{
    WorldObjectsModule* module = WorldObjectsModuleData();
    FreeListDestroy(module->lightTies);
    FreeListDestroy(module->atomicTies);
    *module = WorldObjectsModule{nullptr, nullptr, 0};
    // From here on WorldObjectsModuleData returns null, which makes later untie calls reset their
    // heads instead of touching the destroyed lists.
    moduleOffset = -1;
    return instance;
}

WorldObjectsModule* WorldObjectsModuleData()
{
    return moduleOffset < 0 ? nullptr : static_cast<WorldObjectsModule*>(EnginePluginData(moduleOffset));
}

int WorldSetAtomicTieFreeListSize(std::int32_t entriesPerBlock, std::int32_t blocksToReserve)
{
    atomicTiesPerBlock = entriesPerBlock;
    atomicTieBlocksReserved = blocksToReserve;
    return 1;
}

int WorldSetLightTieFreeListSize(std::int32_t entriesPerBlock, std::int32_t blocksToReserve)
{
    lightTiesPerBlock = entriesPerBlock;
    lightTieBlocksReserved = blocksToReserve;
    return 1;
}

bool AtomicTieSectors(Atomic* atomic, World* world, const Sphere* sphere)
{
    // The module must be open: its data is used without a test, here and in LightTieSectors.
    FreeList* ties = WorldObjectsModuleData()->atomicTies;
    return TieBox(world, sphere, [&](WorldSector* sector) {
        return Tie(ties, atomic, &atomic->sectorTies, sector, &sector->atomicTies);
    });
}

bool LightTieSectors(Light* light, World* world, const Sphere* sphere)
{
    FreeList* ties = WorldObjectsModuleData()->lightTies;
    return TieBox(world, sphere, [&](WorldSector* sector) {
        return Tie(ties, light, &light->sectorTies, sector, &sector->lightTies);
    });
}

void AtomicUntieSectors(Atomic* atomic)
{
    const WorldObjectsModule* module = WorldObjectsModuleData();
    // The free list may be null here, because UntieList returns before using it when the module is
    // closed.
    UntieList(module ? module->atomicTies : nullptr, &atomic->sectorTies, true);
}

void LightUntieSectors(Light* light)
{
    const WorldObjectsModule* module = WorldObjectsModuleData();
    UntieList(module ? module->lightTies : nullptr, &light->sectorTies, true);
}

void WorldSectorUntieAll(WorldSector* sector)
{
    const WorldObjectsModule* module = WorldObjectsModuleData();
    // Each kind of tie goes back to the free list it was taken from, so the two sector lists
    // cannot be emptied in one pass.
    UntieList(module ? module->atomicTies : nullptr, &sector->atomicTies, false);
    UntieList(module ? module->lightTies : nullptr, &sector->lightTies, false);
}

}  // namespace ox
