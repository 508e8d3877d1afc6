/*
 * Creates and destroys worlds, walks their sectors, groups, materials and lights for callbacks,
 * and prepares sectors for drawing. A world owns a tree whose inner nodes are splitting planes and
 * whose leaves are sectors, and most work here is a walk over that tree which a callback can stop.
 * WorldCreate makes a world with a single empty sector and enters it in the world list, through
 * which a sector is later traced back to its world. Whether the world is one block of memory or
 * many decides both that search and how it is freed. Drawing and instancing also depend on the
 * engine's current world.
 */
#include "engine/world/world.h"

#include <algorithm>
#include <cstring>

#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/core/pipeline.h"
#include "engine/core/resources.h"
#include "engine/world/atomic_group.h"
#include "engine/world/light.h"
#include "engine/world/mesh.h"
#include "engine/world/mesh_owner_build.h"
#include "engine/world/sector_ties.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_module.h"
#include "engine/world/world_registries.h"
#include "engine/world/world_tree.h"

namespace ox {

namespace {

constexpr MemoryHint kHintWorld = kMemoryHintObject | kChunkWorld;

// Carries the sector through the untyped data pointer of WorldListFind.
struct SectorOfWorld {
    const WorldSector* sector;
};

bool HoldsSector(const World* world, std::size_t size, const void* data)
{
    const WorldSector* sector = static_cast<const SectorOfWorld*>(data)->sector;
    // In a world made as one block the sectors lie inside it, so an address test over [start,
    // start + size) replaces the walk; size must be the whole block as given to WorldListAdd.
    if ((world->privateFlags & kWorldOneAllocation) != 0) {
        const char* start = reinterpret_cast<const char*>(world);
        const char* at = reinterpret_cast<const char*>(sector);
        return at >= start && at < start + size;
    }
    bool found = false;
    WorldWalkSectors(world->root, [&](WorldSector* candidate) {
        // Returning false ends the walk at the match, so found is not overwritten by a later
        // sector.
        found = candidate == sector;
        return !found;
    });
    return found;
}

// Gives MeshBuildForOwner access to a sector's triangles by index; i must be below triangleCount.
void SectorTriangleAt(const void* owner, std::int32_t i, std::uint16_t vertices[3], std::uint16_t* materialIndex)
{
    const auto* sector = static_cast<const WorldSector*>(owner);
    // Material indices are stored relative to the sector's base: base 4 and index 3 give material
    // 7 of the world's list.
    const WorldTriangle& triangle = sector->triangles[i];
    vertices[0] = triangle.vertices[0];
    vertices[1] = triangle.vertices[1];
    vertices[2] = triangle.vertices[2];
    *materialIndex = static_cast<std::uint16_t>(sector->materialBase + triangle.materialIndex);
}

// The sector's arrays of a created world, each allocated on its own.
void FreeSectorArrays(WorldSector* sector)
{
    MemoryFree(sector->triangles);
    MemoryFree(sector->positions);
    MemoryFree(sector->normals);
    MemoryFree(sector->prelitColors);
    for (TexCoords* set : sector->texCoords) {
        MemoryFree(set);
    }
}

// Lets go of what the sector holds outside its own arrays. The node itself remains, for
// DestroyWorld to free or to leave inside the world's block.
void ReleaseSector(WorldSector* sector)
{
    if (sector->resourceEntry) {
        ResourcesFreeEntry(sector->resourceEntry);
    }
    WorldSectorUntieAll(sector);
    PluginRegistryDeInitObject(WorldSectorRegistry(), sector);
}

WorldSector* InitialiseSector(WorldSector* sector, const BoundingBox* box)
{
    sector->type = kSectorTypeWorldSector;
    // An empty list is a head linked to itself, so zeroed memory is not enough here.
    ListLinkInitHead(&sector->atomicTies);
    ListLinkInitHead(&sector->lightTies);
    sector->treeBox = *box;
    sector->box = *box;
    return sector;
}

}  // namespace

World* WorldCreate(const BoundingBox* box)
{
    // totalSize covers the registered plugin data as well as the struct. The zeroed memory matters
    // too: pointers and counts not set below must read as empty when the world is destroyed.
    auto* world =
        static_cast<World*>(MemoryCalloc(1, static_cast<std::size_t>(WorldRegistry()->totalSize), kHintWorld));
    auto* sector = static_cast<WorldSector*>(
        MemoryCalloc(1, static_cast<std::size_t>(WorldSectorRegistry()->totalSize), kHintWorld));
    // WorldListAdd runs only when both allocations succeeded, and as the last test, so this path
    // has no list entry to take back.
    if (!world || !sector || !WorldListAdd(world, static_cast<std::size_t>(WorldRegistry()->totalSize))) {
        MemoryFree(world);
        MemoryFree(sector);
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
        return nullptr;
    }
    world->type = kObjectTypeWorld;
    world->renderOrder = kWorldRenderBackToFront;
    MaterialListInitialize(&world->materials);
    world->root = InitialiseSector(sector, box);
    ListLinkInitHead(&world->groups);
    ListLinkInitHead(&world->localLights);
    ListLinkInitHead(&world->globalLights);
    // At rest the iterator stands on the list head, the same state WorldForAllGroups restores.
    world->groupIterator = &world->groups;
    world->box = *box;
    world->sectorRenderCallback = &WorldSectorRenderDefault;
    const bool worldMade = PluginRegistryInitObject(WorldRegistry(), world) != nullptr;
    // The sector's plugin data is made only after the world's, so a failure leaves at most the
    // world's to undo.
    const bool sectorMade = worldMade && PluginRegistryInitObject(WorldSectorRegistry(), sector) != nullptr;
    if (!sectorMade) {
        if (worldMade) {
            PluginRegistryDeInitObject(WorldRegistry(), world);
        }
        // Undone by hand because WorldDestroy would also deinitialise plugin data of the sector
        // that was not made.
        WorldListRemove(world);
        MemoryFree(sector);
        MemoryFree(world);
        return nullptr;
    }
    // From here on everything is initialised, so WorldDestroy can clean up. The sector has no
    // triangles, but still needs a mesh header.
    if (!WorldBuildSectorMeshes(world)) {
        WorldDestroy(world);
        return nullptr;
    }
    return world;
}

namespace {

void DestroyWorld(World* world, bool withPluginData)
{
    // Taken off the list first, so that a sector lookup cannot reach a world half torn down.
    WorldListRemove(world);
    // Mesh headers go while the material list they were built from still exists.
    WorldWalkSectors(world->root, [](WorldSector* sector) {
        if (sector->meshes) {
            MeshHeaderDestroy(sector->meshes);
            sector->meshes = nullptr;
        }
        return true;
    });
    MaterialListDeinitialize(&world->materials);
    // Separately allocated nodes and arrays are freed one by one; in a single block they go with
    // the world itself at the end.
    const bool separate = (world->privateFlags & kWorldOneAllocation) == 0;
    WorldWalkTree(world->root, [separate](SectorNode* node) {
        if (node->type == kSectorTypeWorldSector) {
            ReleaseSector(AsWorldSector(node));
            if (separate) {
                FreeSectorArrays(AsWorldSector(node));
            }
        }
        if (separate) {
            // Frees the node inside its own callback, so the walk must have finished with the
            // node's links before calling.
            MemoryFree(node);
        }
        return true;
    });
    // The world's plugin data goes after the sectors' and before the memory that holds both it and
    // the world.
    if (withPluginData) {
        PluginRegistryDeInitObject(WorldRegistry(), world);
    }
    MemoryFree(world);
}

}  // namespace

int WorldDestroy(World* world)
{
    DestroyWorld(world, true);
    return 1;
}

// For a world whose own plugin data was not initialised. The sectors' plugin data is still
// deinitialised, so every sector in the tree must have had its data made.
void WorldDiscardUnfinished(World* world)
{
    DestroyWorld(world, false);
}

World* WorldSetSectorRenderCallback(World* world, WorldSectorRenderCallback callback)
{
    // Null restores the default, so the stored callback can be called without a test.
    world->sectorRenderCallback = callback ? callback : &WorldSectorRenderDefault;
    return world;
}

WorldSectorRenderCallback WorldGetSectorRenderCallback(const World* world)
{
    return world->sectorRenderCallback;
}

WorldSector* WorldSectorRenderDefault(WorldSector* sector)
{
    // An empty sector counts as drawn; returning null would end a walk that takes null for
    // failure.
    if (sector->triangleCount == 0) {
        return sector;
    }
    Pipeline* pipeline = sector->pipeline;
    // The sector's own pipeline comes first, then the current world's, then the module default.
    // The world consulted is the current one, not one looked up from the sector.
    if (!pipeline && engineInstance->currentWorld) {
        pipeline = engineInstance->currentWorld->pipeline;
    }
    if (!pipeline) {
        pipeline = WorldSectorGetDefaultPipeline();
    }
    return PipelineExecute(pipeline, sector, 1) ? sector : nullptr;
}

World* WorldForAllSectors(World* world, WorldSectorCallback callback, void* data)
{
    // A null from the callback stops the walk, but the world is returned either way, so the caller
    // cannot tell an early stop from the result.
    WorldWalkSectors(world->root, [&](WorldSector* sector) { return callback(sector, data) != nullptr; });
    return world;
}

// The iterator is a field of the world, so a callback must not start another group walk on the
// same world: that would leave the iterator on the head and end the outer walk early.
World* WorldForAllGroups(World* world, WorldGroupCallback callback, void* data)
{
    // The iterator stands on the next group before each call, so that a callback may remove its
    // group (the removal moves the iterator on).
    for (world->groupIterator = world->groups.next; world->groupIterator != &world->groups;) {
        ListLink* link = world->groupIterator;
        world->groupIterator = link->next;
        // The link is embedded in the group, so subtracting its offset gives the group.
        auto* group = reinterpret_cast<AtomicGroup*>(reinterpret_cast<char*>(link) - offsetof(AtomicGroup, worldLink));
        if (!callback(group, data)) {
            break;
        }
    }
    // Also reached after an early stop, so the iterator does not stay on a group that may be freed
    // later.
    world->groupIterator = &world->groups;
    return world;
}

World* WorldForAllMaterials(World* world, WorldMaterialCallback callback, void* data)
{
    for (std::int32_t i = 0; i < world->materials.count; ++i) {
        if (!callback(world->materials.materials[i], data)) {
            break;
        }
    }
    return world;
}

namespace {

// Returns false when the callback stopped the walk, which lets a caller skip further lists.
bool ForAllLightsIn(ListLink* head, WorldLightCallback callback, void* data)
{
    for (ListLink* link = head->next; link != head;) {
        // Read before the call so that the callback may unlink or destroy its own light; it must
        // not remove the one after it.
        ListLink* next = link->next;
        if (!callback(LightOfWorldLink(link), data)) {
            return false;
        }
        link = next;
    }
    return true;
}

}  // namespace

World* WorldForAllLights(World* world, WorldLightCallback callback, void* data)
{
    // Global lights come first, and a stop among them skips the local ones too.
    if (ForAllLightsIn(&world->globalLights, callback, data)) {
        ForAllLightsIn(&world->localLights, callback, data);
    }
    return world;
}

// Works on the current world and returns null when there is none.
World* WorldForAllGlobalLights(WorldLightCallback callback, void* data)
{
    World* world = engineInstance->currentWorld;
    if (world) {
        ForAllLightsIn(&world->globalLights, callback, data);
    }
    return world;
}

WorldSector* WorldSectorForAllLocalLights(WorldSector* sector, WorldLightCallback callback, void* data)
{
    for (ListLink* link = sector->lightTies.next; link != &sector->lightTies;) {
        ListLink* next = link->next;
        if (!callback(LightOfSectorLink(link), data)) {
            break;
        }
        link = next;
    }
    return sector;
}

WorldSector* WorldSectorForAllMeshes(WorldSector* sector, Mesh* (*callback)(Mesh* mesh, MeshHeader* header, void* data),
                                     void* data)
{
    // Null here means that the sector has no meshes; an early stop by the callback still returns
    // the sector.
    if (!sector->meshes) {
        return nullptr;
    }
    MeshHeaderForAllMeshes(sector->meshes, callback, data);
    return sector;
}

World* WorldSectorGetWorld(const WorldSector* sector)
{
    const SectorOfWorld data{sector};
    return WorldListFind(&HoldsSector, &data);
}

BoundingBox* WorldCalcBoundingBox(const World* world, BoundingBox* box)
{
    bool first = true;
    WorldWalkSectors(world->root, [&](WorldSector* sector) {
        // The first sector's box seeds the result, so whatever the caller's box held does not
        // widen it. If the walk visits no sector, the box is left as it was.
        if (first) {
            *box = sector->box;
            first = false;
            return true;
        }
        // Boxes are aligned to the axes, so the two opposite corners are enough to enclose the
        // whole sector.
        BoundingBoxAddPoint(box, &sector->box.sup);
        BoundingBoxAddPoint(box, &sector->box.inf);
        return true;
    });
    return box;
}

// Derives each sector's treeBox from the world's box by cutting it at every plane on the way down;
// the sector's own box is not touched.
World* WorldSetupSectorBoundingBoxes(World* world)
{
    struct Pending {
        SectorNode* node;
        BoundingBox box;
    };
    // An explicit stack in place of recursion. Taking a plane off and adding its two children
    // grows it by one, so going down one branch needs at most one entry per level and one more.
    Pending pending[kWorldMostDepth + 1];
    int count = 0;
    pending[count++] = Pending{world->root, world->box};
    while (count > 0) {
        const Pending at = pending[--count];
        if (at.node->type == kSectorTypeWorldSector) {
            AsWorldSector(at.node)->treeBox = at.box;
            continue;
        }
        const PlaneSector* plane = AsPlaneSector(at.node);
        // A plane's type is the byte offset of its axis within a vector: 0, 4 and 8 become 0, 1
        // and 2.
        const std::size_t axis = static_cast<std::size_t>(plane->type) / sizeof(float);
        Pending left{plane->left, at.box};
        Pending right{plane->right, at.box};
        // The left child ends at leftValue and the right one starts at rightValue, and the two may
        // overlap. A box from 0 to 10 with leftValue 6 and rightValue 4 gives 0 to 6 and 4 to 10.
        reinterpret_cast<float*>(&left.box.sup)[axis] = plane->leftValue;
        reinterpret_cast<float*>(&right.box.inf)[axis] = plane->rightValue;
        // A tree too deep for the stack ends the pass before anything is written beyond the array;
        // sectors not yet reached keep their old treeBox.
        if (count + 2 > kWorldMostDepth + 1) {
            break;
        }
        pending[count++] = right;
        // Pushed last so that the left side is taken first.
        pending[count++] = left;
    }
    return world;
}

World* WorldBuildSectorMeshes(World* world)
{
    const bool built = WorldWalkSectors(world->root, [world](WorldSector* sector) {
        // Sectors that already have meshes are kept, so the call can be repeated after more
        // sectors are added.
        if (sector->meshes) {
            return true;
        }
        // A sector without a triangle array is built with a count of zero, whatever triangleCount
        // says, so SectorTriangleAt has no null array to read.
        sector->meshes = MeshBuildForOwner(sector, sector->triangles ? sector->triangleCount : 0, &SectorTriangleAt,
                                           &world->materials, world->format & kGeometryStrips);
        return sector->meshes != nullptr;
    });
    // On failure the sectors built so far keep their meshes, and destroying the world frees them.
    return built ? world : nullptr;
}

bool WorldInstance(World* world)
{
    // A world already in native form needs no second pass.
    if ((world->format & kGeometryNative) != 0) {
        return true;
    }
    World* current = engineInstance->currentWorld;
    if (!current) {
        return false;
    }
    // Set only for the walk below, to mark these render calls as instancing.
    world->format |= kGeometryInstanceOnly;
    // The callback is the current world's, which need not be the world being instanced.
    const WorldSectorRenderCallback render = current->sectorRenderCallback;
    const bool rendered = WorldWalkSectors(world->root, [render](WorldSector* sector) {
        // An existing entry is dropped first, so the render call cannot reuse old instance data.
        if (sector->resourceEntry) {
            ResourcesFreeEntry(sector->resourceEntry);
        }
        return render(sector) != nullptr;
    });
    // Cleared on failure as well, or later draws would still be marked as instancing.
    world->format &= ~kGeometryInstanceOnly;
    // Marked native only when every sector succeeded, so that a failed call can be tried again.
    if (rendered) {
        world->format |= kGeometryNative;
    }
    return rendered;
}

}  // namespace ox
