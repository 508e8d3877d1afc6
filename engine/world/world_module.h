#pragma once
// The worlds module (engine plug-in 0x507): the list of worlds and the default pipelines of atomics,
// world sectors and materials. Each default has a built-in value, made by the world pipelines when
// the module opens, to which it is restored by a null argument.

#include <cstddef>
#include <cstdint>

#include "engine/core/list_link.h"

namespace ox {

struct FreeList;
struct Pipeline;
struct World;

enum DefaultPipelineKind : std::int32_t {
    kDefaultPipelineAtomic = 0,
    kDefaultPipelineWorldSector = 1,
    kDefaultPipelineMaterial = 2,
    kDefaultPipelineKindCount = 3,
};

struct WorldModule {
    FreeList* worldEntries;  // 8 per block, one block reserved
    ListLink worlds;
    Pipeline* defaults[kDefaultPipelineKindCount];
    Pipeline* builtIns[kDefaultPipelineKindCount];
};

void* WorldModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* WorldModuleClose(void* instance, std::int32_t offset, std::int32_t size);
// Null while the module is closed.
WorldModule* WorldModuleData();

// The first world of the list of worlds that the match accepts, given its allocation's size.
using WorldListMatch = bool (*)(const World* world, std::size_t size, const void* data);
World* WorldListFind(WorldListMatch match, const void* data);

// Null restores the built-in pipeline.
int AtomicSetDefaultPipeline(Pipeline* pipeline);
int WorldSectorSetDefaultPipeline(Pipeline* pipeline);
int MaterialSetDefaultPipeline(Pipeline* pipeline);
// Null while the module is closed or no pipeline is set.
Pipeline* AtomicGetDefaultPipeline();
Pipeline* WorldSectorGetDefaultPipeline();
Pipeline* MaterialGetDefaultPipeline();
// Made by the world pipelines while the module opens; the current default follows.
void DefaultPipelineSetBuiltIn(DefaultPipelineKind kind, Pipeline* pipeline);

}  // namespace ox
