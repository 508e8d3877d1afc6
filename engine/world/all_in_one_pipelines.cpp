// The all-in-one node definitions, their callback slots and the built-in default pipelines.
#include "engine/core/pipeline.h"
#include "engine/world/all_in_one.h"
#include "engine/world/dynamic_geometry.h"
#include "engine/world/vertex_shader_cache.h"
#include "engine/world/world_module.h"

namespace ox {

namespace {

// A node's slots are filled when its private data is first made; a later compilation keeps what
// another plug-in put in them.
template <InstanceCallback Instance, ReinstanceCallback Reinstance, LightingCallback Lighting>
int InitialiseSlots(PipelineNode* node)
{
    // Returning success here is what preserves callbacks replaced through the setters below.
    if (PipelineNodeGetPrivateData(node)) {
        return 1;
    }
    // A failed allocation returns 0, so the node's initialisation fails instead of leaving it
    // without slots.
    auto* slots = static_cast<AllInOneCallbacks*>(PipelineNodeAllocatePrivateData(node, sizeof(AllInOneCallbacks)));
    if (!slots) {
        return 0;
    }
    *slots = AllInOneCallbacks{Instance, Reinstance, Lighting, &AllInOneRender};
    return 1;
}

// Built once by a lambda during static initialisation; fields not named here keep the defaults of
// PipelineNodeDefinition.
PipelineNodeDefinition atomicNode = [] {
    PipelineNodeDefinition definition;
    definition.name = "nodeD3D9AtomicAllInOne.nde";
    definition.body = &AtomicAllInOneNodeBody;
    definition.nodeInitialise =
        &InitialiseSlots<&AtomicAllInOneInstance, &AtomicAllInOneReinstance, &AtomicAllInOneLighting>;
    return definition;
}();

PipelineNodeDefinition sectorNode = [] {
    PipelineNodeDefinition definition;
    definition.name = "nodeD3D9WorldSectorAllInOne.nde";
    definition.body = &WorldSectorAllInOneNodeBody;
    // Sectors get no reinstance callback, so that slot starts out null.
    definition.nodeInitialise = &InitialiseSlots<&WorldSectorAllInOneInstance, nullptr, &WorldSectorAllInOneLighting>;
    return definition;
}();

Pipeline* atomicPipeline = nullptr;
Pipeline* sectorPipeline = nullptr;

// Gives null both for a null node and for a node whose private data has not been made yet, which
// is how the setters and getters below detect a node they can't use.
AllInOneCallbacks* SlotsOf(PipelineNode* node)
{
    return node ? static_cast<AllInOneCallbacks*>(PipelineNodeGetPrivateData(node)) : nullptr;
}

// The member pointer picks the slot, so one body serves all four setters. The value is stored
// unchecked, a null one included. A null result means that nothing was stored.
template <typename Callback>
PipelineNode* SetSlot(PipelineNode* node, Callback AllInOneCallbacks::*slot, Callback value)
{
    AllInOneCallbacks* slots = SlotsOf(node);
    if (!slots) {
        return nullptr;
    }
    slots->*slot = value;
    return node;
}

// A null result is ambiguous: either the node has no slots or the slot itself is empty, as
// reinstance is for sectors.
template <typename Callback> Callback GetSlot(PipelineNode* node, Callback AllInOneCallbacks::*slot)
{
    AllInOneCallbacks* slots = SlotsOf(node);
    return slots ? slots->*slot : nullptr;
}

}  // namespace

// Hands out the shared static definition, not a copy.
PipelineNodeDefinition* D3D9GetAtomicAllInOneNode()
{
    return &atomicNode;
}

PipelineNodeDefinition* D3D9GetWorldSectorAllInOneNode()
{
    return &sectorNode;
}

// Builds a pipeline of a single node. Returns either a finished, unlocked pipeline, which the
// caller then owns, or null.
Pipeline* AllInOnePipelineBuild(PipelineNodeDefinition* definition, std::int32_t kind, std::uint32_t ownerWord)
{
    Pipeline* pipeline = PipelineCreate();
    if (!pipeline) {
        return nullptr;
    }
    pipeline->kind = kind;
    pipeline->ownerWord = ownerWord;
    // The order is fixed: nodes are added between lock and unlock. The chain stops at the first
    // step that fails, and the half-built pipeline is destroyed.
    if (!PipelineLock(pipeline) || !PipelineAddNodes(pipeline, nullptr, definition, nullptr) ||
        !PipelineUnlock(pipeline)) {
        PipelineDestroy(pipeline);
        return nullptr;
    }
    return pipeline;
}

// Takes the pointer by reference and clears it, so discarding twice does nothing the second time.
void AllInOnePipelineDiscard(Pipeline*& pipeline)
{
    if (pipeline) {
        PipelineDestroy(pipeline);
        pipeline = nullptr;
    }
}

PipelineNode* AllInOneNodeSetInstanceCallback(PipelineNode* node, InstanceCallback callback)
{
    return SetSlot(node, &AllInOneCallbacks::instance, callback);
}

InstanceCallback AllInOneNodeGetInstanceCallback(PipelineNode* node)
{
    return GetSlot(node, &AllInOneCallbacks::instance);
}

PipelineNode* AllInOneNodeSetReinstanceCallback(PipelineNode* node, ReinstanceCallback callback)
{
    return SetSlot(node, &AllInOneCallbacks::reinstance, callback);
}

ReinstanceCallback AllInOneNodeGetReinstanceCallback(PipelineNode* node)
{
    return GetSlot(node, &AllInOneCallbacks::reinstance);
}

PipelineNode* AllInOneNodeSetLightingCallback(PipelineNode* node, LightingCallback callback)
{
    return SetSlot(node, &AllInOneCallbacks::lighting, callback);
}

LightingCallback AllInOneNodeGetLightingCallback(PipelineNode* node)
{
    return GetSlot(node, &AllInOneCallbacks::lighting);
}

PipelineNode* AllInOneNodeSetRenderCallback(PipelineNode* node, RenderCallback callback)
{
    return SetSlot(node, &AllInOneCallbacks::render, callback);
}

RenderCallback AllInOneNodeGetRenderCallback(PipelineNode* node)
{
    return GetSlot(node, &AllInOneCallbacks::render);
}

// Besides the pipeline this sets up the light state, which the sector lighting uses too, and the
// vertex shader cache. On failure none of that has been started and atomicPipeline is null.
int AtomicAllInOnePipelineCreate()
{
    atomicPipeline = AllInOnePipelineBuild(&atomicNode, kPipelineKindObject, 0);
    if (!atomicPipeline) {
        return 0;
    }
    DefaultPipelineSetBuiltIn(kDefaultPipelineAtomic, atomicPipeline);
    AllInOneLightStateInitialise();
    VertexShaderCacheInit();
    return 1;
}

int WorldSectorAllInOnePipelineCreate()
{
    sectorPipeline = AllInOnePipelineBuild(&sectorNode, kPipelineKindObject, 0);
    if (!sectorPipeline) {
        return 0;
    }
    DefaultPipelineSetBuiltIn(kDefaultPipelineWorldSector, sectorPipeline);
    return 1;
}

void AtomicAllInOnePipelineDestroy()
{
    // The pointer also tells whether creation got through, so this may be called after a failed or
    // absent creation.
    if (!atomicPipeline) {
        return;
    }
    DynamicGeometryListDestroy();
    VertexShaderCacheRelease();
    AllInOneLightStateFree();
    // The default is withdrawn before the pipeline is destroyed, so that it never refers to a dead
    // one.
    DefaultPipelineSetBuiltIn(kDefaultPipelineAtomic, nullptr);
    PipelineDestroy(atomicPipeline);
    atomicPipeline = nullptr;
}

void WorldSectorAllInOnePipelineDestroy()
{
    if (!sectorPipeline) {
        return;
    }
    DefaultPipelineSetBuiltIn(kDefaultPipelineWorldSector, nullptr);
    PipelineDestroy(sectorPipeline);
    sectorPipeline = nullptr;
}

bool AllInOnePipelinesCreate()
{
    // The default material pipeline has no built-in value: materials draw through their owners'.
    if (AtomicAllInOnePipelineCreate() && WorldSectorAllInOnePipelineCreate()) {
        return true;
    }
    // Works from a partial state because each destroy function returns at once when its own
    // pipeline is null. If only the sector pipeline failed, just the atomic side is undone.
    AllInOnePipelinesDestroy();
    return false;
}

// Undoes the creation in reverse, so the sector pipeline is gone before the light state that its
// lighting callback uses.
void AllInOnePipelinesDestroy()
{
    WorldSectorAllInOnePipelineDestroy();
    AtomicAllInOnePipelineDestroy();
}

}  // namespace ox
