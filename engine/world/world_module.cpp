/*
 * Holds the worlds module's engine-wide data: the list of worlds with their allocation sizes, and
 * the default and built-in pipelines for atomics, world sectors and materials. WorldModuleOpen
 * stores the plug-in offset through which WorldModuleData finds that data, so the other functions
 * depend on the module being open. The pipeline setters and getters and the list's add and find
 * answer with failure or null while it is closed.
 */
#include "engine/world/world_module.h"

#include "engine/core/engine_instance.h"
#include "engine/core/free_list.h"
#include "engine/world/all_in_one.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

constexpr MemoryHint kHintWorldEntries = kMemoryHintEngine | kPluginIdWorlds;
constexpr std::uint32_t kEntriesPerBlock = 8;

// An entry of the list of worlds.
struct WorldEntry {
    // Must stay the first member: the list walks cast a link's address straight to its entry.
    ListLink link;
    World* world;
    std::size_t size;
};

// Negative while the module is closed, which makes WorldModuleData return null.
std::int32_t moduleOffset = -1;
FreeList worldEntriesRecord;

int SetDefault(DefaultPipelineKind kind, Pipeline* pipeline)
{
    WorldModule* module = WorldModuleData();
    if (!module) {
        return 0;
    }
    // Null selects the built-in pipeline again, so a caller can undo its own choice without having
    // kept the old one.
    module->defaults[kind] = pipeline ? pipeline : module->builtIns[kind];
    return 1;
}

Pipeline* GetDefault(DefaultPipelineKind kind)
{
    const WorldModule* module = WorldModuleData();
    return module ? module->defaults[kind] : nullptr;
}

}  // namespace

void* WorldModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    FreeList* entries = FreeListCreateFull(sizeof(WorldEntry), kEntriesPerBlock, alignof(WorldEntry), 1,
                                           &worldEntriesRecord, kHintWorldEntries);
    if (!entries) {
        return nullptr;
    }
    // Has to be set before WorldModuleData is called, which would otherwise return null.
    moduleOffset = offset;
    WorldModule* module = WorldModuleData();
    *module = WorldModule{entries, {}, {}, {}};
    // Comes after the assignment above, which would overwrite the head. An empty list is a head
    // that points to itself, the end condition of the walks below.
    ListLinkInitHead(&module->worlds);
    if (!AllInOnePipelinesCreate()) {
        // Undoes the steps so far, so that a failed open leaves the module looking closed.
        FreeListDestroy(entries);
        moduleOffset = -1;
        return nullptr;
    }
    return instance;
}

void* WorldModuleClose(void* instance, std::int32_t, std::int32_t)
{
    AllInOnePipelinesDestroy();
    FreeListDestroy(WorldModuleData()->worldEntries);
    // Reset last, because the line above still needs the offset to reach the free list.
    moduleOffset = -1;
    return instance;
}

WorldModule* WorldModuleData()
{
    return moduleOffset < 0 ? nullptr : static_cast<WorldModule*>(EnginePluginData(moduleOffset));
}

int AtomicSetDefaultPipeline(Pipeline* pipeline)
{
    return SetDefault(kDefaultPipelineAtomic, pipeline);
}

int WorldSectorSetDefaultPipeline(Pipeline* pipeline)
{
    return SetDefault(kDefaultPipelineWorldSector, pipeline);
}

int MaterialSetDefaultPipeline(Pipeline* pipeline)
{
    return SetDefault(kDefaultPipelineMaterial, pipeline);
}

Pipeline* AtomicGetDefaultPipeline()
{
    return GetDefault(kDefaultPipelineAtomic);
}

Pipeline* WorldSectorGetDefaultPipeline()
{
    return GetDefault(kDefaultPipelineWorldSector);
}

Pipeline* MaterialGetDefaultPipeline()
{
    return GetDefault(kDefaultPipelineMaterial);
}

bool WorldListAdd(World* world, std::size_t size)
{
    WorldModule* module = WorldModuleData();
    // A closed module and a failed allocation end alike: false, with the list unchanged.
    auto* entry = module ? static_cast<WorldEntry*>(FreeListAlloc(module->worldEntries, kHintWorldEntries)) : nullptr;
    if (!entry) {
        return false;
    }
    entry->world = world;
    entry->size = size;
    ListLinkAddAfter(&module->worlds, &entry->link);
    return true;
}

void WorldListRemove(World* world)
{
    WorldModule* module = WorldModuleData();
    for (ListLink* link = module->worlds.next; link != &module->worlds; link = link->next) {
        auto* entry = reinterpret_cast<WorldEntry*>(link);
        if (entry->world == world) {
            ListLinkRemove(link);
            FreeListFree(module->worldEntries, entry);
            // Returning at once matters, since the loop's step would read the entry just freed. A
            // world that isn't listed is ignored.
            return;
        }
    }
}

World* WorldListFind(WorldListMatch match, const void* data)
{
    WorldModule* module = WorldModuleData();
    if (!module) {
        return nullptr;
    }
    for (ListLink* link = module->worlds.next; link != &module->worlds; link = link->next) {
        const auto* entry = reinterpret_cast<WorldEntry*>(link);
        // The first match ends the walk. New entries go to the front, so the most recently added
        // world is tried first.
        if (match(entry->world, entry->size, data)) {
            return entry->world;
        }
    }
    return nullptr;
}

void DefaultPipelineSetBuiltIn(DefaultPipelineKind kind, Pipeline* pipeline)
{
    if (WorldModule* module = WorldModuleData()) {
        module->builtIns[kind] = pipeline;
        // The default is replaced too, even one chosen earlier through a setter.
        module->defaults[kind] = pipeline;
    }
}

}  // namespace ox
