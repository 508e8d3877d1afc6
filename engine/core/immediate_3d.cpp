/*
 * Keeps the pipelines and bracket state of immediate-mode 3D in the module's area of the engine
 * instance. Opening zeroes that area, publishes it through openModule, builds the default
 * pipelines from the driver's nodes and then has the driver create its buffers; a failed step
 * undoes the earlier ones. The getters and setters reach the area through Immediate3DModuleData,
 * which reports an error while the module is closed, whereas the create and destroy functions use
 * openModule directly and so need it set. A pipeline set by a caller replaces only the current
 * entry, and only the defaults are destroyed here.
 */
#include "engine/core/immediate_3d.h"

#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/immediate_3d_module.h"
#include "engine/core/pipeline.h"

namespace ox {

namespace {

// The render slots of types 3, 5, 4, 1 and 2 share the default render pipeline.
constexpr int kSharedRenderSlots = 5;

// Null while the module is closed. Open sets it before building anything, because the create
// functions store their results through it.
Immediate3DModule* openModule = nullptr;

// A one-node pipeline of the driver's node: create, lock, add, unlock.
Pipeline* BuildPipeline(PipelineNodeDefinition* (*node)())
{
    // A missing node function and one that returns null take the same error path, so no pipeline
    // is created without a node.
    PipelineNodeDefinition* definition = node != nullptr ? node() : nullptr;
    if (definition == nullptr) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    Pipeline* pipeline = PipelineCreate();
    if (pipeline == nullptr) {
        return nullptr;
    }
    pipeline->kind = kPipelineKindImmediate;
    // The chain stops at the first step that fails. The unfinished pipeline is destroyed here
    // because the caller receives only null and could not release it.
    if (PipelineLock(pipeline) == nullptr || PipelineAddNodes(pipeline, nullptr, definition, nullptr) == nullptr ||
        PipelineUnlock(pipeline) == nullptr) {
        PipelineDestroy(pipeline);
        return nullptr;
    }
    return pipeline;
}

// With no driver table, an all-null one stands in, so callers need to test only the entry they
// want.
const EngineDriver& Driver()
{
    static const EngineDriver kNone{};
    const EngineDriver* driver = EngineGetDriver();
    return driver != nullptr ? *driver : kNone;
}

}  // namespace

Immediate3DModule* Immediate3DModuleData()
{
    if (openModule == nullptr) {
        ErrorReport(kPluginIdCore, kErrorEngineNotStarted);
    }
    return openModule;
}

// Reports nothing itself on -1; the caller raises the error. Slots do not follow the type numbers:
// type 5, the fan, gives slot 1, while type 1, the line list, gives slot 3.
std::int32_t Immediate3DRenderSlot(std::int32_t type)
{
    switch (type) {
    case kPrimitiveTriangleList:
        return 0;
    case kPrimitiveTriangleFan:
        return 1;
    case kPrimitiveTriangleStrip:
        return 2;
    case kPrimitiveLineList:
        return 3;
    case kPrimitivePolyline:
        return 4;
    case kImmediate3DSpareType:
        return 5;
    default:
        return -1;
    }
}

void* Immediate3DModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    auto* module = static_cast<Immediate3DModule*>(EnginePluginData(offset));
    *module = Immediate3DModule{};
    openModule = module;
    const EngineDriver& driver = Driver();
    // Evaluation stops at the first failure, so later resources may not exist. Both destroy calls
    // are still valid then, because the area was zeroed above and they skip null pipelines.
    if (Immediate3DCreateTransformPipeline() == 0 || Immediate3DCreateRenderPipelines() == 0 ||
        driver.immediate3DCreateBuffers == nullptr || driver.immediate3DCreateBuffers() == 0) {
        Immediate3DDestroyRenderPipelines();
        Immediate3DDestroyTransformPipeline();
        openModule = nullptr;
        return nullptr;
    }
    return instance;
}

void* Immediate3DModuleClose(void* instance, std::int32_t, std::int32_t)
{
    const EngineDriver& driver = Driver();
    if (driver.immediate3DDestroyBuffers != nullptr) {
        driver.immediate3DDestroyBuffers();
    }
    // The destroy functions read through openModule, so it may be cleared only after both have
    // run.
    Immediate3DDestroyRenderPipelines();
    Immediate3DDestroyTransformPipeline();
    openModule = nullptr;
    return instance;
}

int Immediate3DCreateTransformPipeline()
{
    Pipeline* pipeline = BuildPipeline(Driver().getImmInstanceNode);
    if (pipeline == nullptr) {
        return 0;
    }
    // The default entry keeps ownership, and the current entry starts as the same pointer until a
    // caller sets another.
    openModule->defaultTransformPipeline = pipeline;
    openModule->transformPipeline = pipeline;
    return 1;
}

int Immediate3DDestroyTransformPipeline()
{
    Immediate3DModule* module = openModule;
    // Only the default is destroyed. A caller's pipeline in the current entry is merely forgotten
    // and remains the caller's to release.
    if (module->defaultTransformPipeline != nullptr) {
        PipelineDestroy(module->defaultTransformPipeline);
    }
    module->defaultTransformPipeline = nullptr;
    module->transformPipeline = nullptr;
    return 1;
}

int Immediate3DCreateRenderPipelines()
{
    Pipeline* pipeline = BuildPipeline(Driver().getSubmitNoLightNode);
    if (pipeline == nullptr) {
        return 0;
    }
    for (int slot = 0; slot < kSharedRenderSlots; ++slot) {
        openModule->defaultRenderPipelines[slot] = pipeline;
        openModule->renderPipelines[slot] = pipeline;
    }
    return 1;
}

int Immediate3DDestroyRenderPipelines()
{
    Immediate3DModule* module = openModule;
    // The five shared slots hold the same pointer, so destroying it once through slot 0 is enough;
    // doing so per slot would destroy it repeatedly.
    if (module->defaultRenderPipelines[0] != nullptr) {
        PipelineDestroy(module->defaultRenderPipelines[0]);
    }
    for (int slot = 0; slot < kSharedRenderSlots; ++slot) {
        module->defaultRenderPipelines[slot] = nullptr;
        module->renderPipelines[slot] = nullptr;
    }
    return 1;
}

Pipeline* Immediate3DGetTransformPipeline()
{
    const Immediate3DModule* module = Immediate3DModuleData();
    return module != nullptr ? module->transformPipeline : nullptr;
}

// Returns the pipeline now in force, which after a null argument is the default. A null result
// means the module is closed.
Pipeline* Immediate3DSetTransformPipeline(Pipeline* pipeline)
{
    Immediate3DModule* module = Immediate3DModuleData();
    if (module == nullptr) {
        return nullptr;
    }
    module->transformPipeline = pipeline != nullptr ? pipeline : module->defaultTransformPipeline;
    return module->transformPipeline;
}

Pipeline* Immediate3DGetRenderPipeline(std::int32_t type)
{
    // The type is checked before the module, so a bad type gives the primitive type error even
    // while the module is closed.
    const std::int32_t slot = Immediate3DRenderSlot(type);
    if (slot < 0) {
        ErrorReport(kPluginIdCore, kErrorImmediate3DPrimitiveType);
        return nullptr;
    }
    const Immediate3DModule* module = Immediate3DModuleData();
    return module != nullptr ? module->renderPipelines[slot] : nullptr;
}

Pipeline* Immediate3DSetRenderPipeline(Pipeline* pipeline, std::int32_t type)
{
    const std::int32_t slot = Immediate3DRenderSlot(type);
    if (slot < 0) {
        ErrorReport(kPluginIdCore, kErrorImmediate3DPrimitiveType);
        return nullptr;
    }
    Immediate3DModule* module = Immediate3DModuleData();
    if (module == nullptr) {
        return nullptr;
    }
    // For type 6 the default is null, so passing null empties that slot and the function returns
    // null without an error.
    module->renderPipelines[slot] = pipeline != nullptr ? pipeline : module->defaultRenderPipelines[slot];
    return module->renderPipelines[slot];
}

// Hands out the live state inside the module's area, not a copy, so later transforms and
// Immediate3DEnd change what the pointer shows.
Immediate3DState* Immediate3DGetTransformState()
{
    Immediate3DModule* module = Immediate3DModuleData();
    return module != nullptr ? &module->state : nullptr;
}

}  // namespace ox
