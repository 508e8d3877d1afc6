#include "engine/world/world_module.h"

#include "engine/core/engine_instance.h"
#include "engine/core/free_list.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_render_stand_in.h"

namespace ox {

namespace {

constexpr MemoryHint kHintWorldEntries = kMemoryHintEngine | kPluginIdWorlds;
constexpr std::uint32_t kEntriesPerBlock = 8;

// An entry of the list of worlds.
struct WorldEntry {
    ListLink link;
    void* world;
};

std::int32_t moduleOffset = -1;
FreeList worldEntriesRecord;

int SetDefault(DefaultPipelineKind kind, Pipeline* pipeline)
{
    WorldModule* module = WorldModuleData();
    if (!module) {
        return 0;
    }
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
    moduleOffset = offset;
    WorldModule* module = WorldModuleData();
    *module = WorldModule{entries, {}, {}, {}};
    ListLinkInitHead(&module->worlds);
    if (!WorldDefaultPipelinesCreate()) {
        FreeListDestroy(entries);
        moduleOffset = -1;
        return nullptr;
    }
    return instance;
}

void* WorldModuleClose(void* instance, std::int32_t, std::int32_t)
{
    WorldDefaultPipelinesDestroy();
    FreeListDestroy(WorldModuleData()->worldEntries);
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

void DefaultPipelineSetBuiltIn(DefaultPipelineKind kind, Pipeline* pipeline)
{
    if (WorldModule* module = WorldModuleData()) {
        module->builtIns[kind] = pipeline;
        module->defaults[kind] = pipeline;
    }
}

}  // namespace ox
