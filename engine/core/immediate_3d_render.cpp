// The immediate-mode 3D bracket: the transform, the render calls and the end.

#include "engine/core/block_heap.h"
#include "engine/core/error.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/immediate_3d.h"
#include "engine/core/immediate_3d_module.h"
#include "engine/core/pipeline.h"

namespace ox {

namespace {

// The open bracket's state, or null with error 35 (0x80000018 while the module is closed).
Immediate3DState* OpenState()
{
    Immediate3DModule* module = Immediate3DModuleData();
    if (module == nullptr) {
        return nullptr;
    }
    Immediate3DState* state = &module->state;
    if (state->vertices == nullptr) {
        ErrorReport(kPluginIdCore, kErrorImmediate3DNotTransformed);
        return nullptr;
    }
    return state;
}

// Types 1 to 5 are drawn; another records error 37.
bool IsDrawable(std::int32_t type)
{
    if (type < kPrimitiveLineList || type > kPrimitiveTriangleFan) {
        ErrorReport(kPluginIdCore, kErrorImmediate3DPrimitiveType);
        return false;
    }
    return true;
}

// The render pipeline of a drawable type (1 to 5), or null with error 37; the module is open.
Pipeline* DrawablePipeline(std::int32_t type)
{
    return IsDrawable(type) ? Immediate3DModuleData()->renderPipelines[Immediate3DRenderSlot(type)] : nullptr;
}

// Indices past the vertices would make the back end read outside the caller's array.
bool IndicesInRange(const Immediate3DState* state, const std::uint16_t* indices, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        if (indices[i] >= state->vertexCount) {
            ErrorReport(kPluginIdCore, kErrorInvalidArgument);
            return false;
        }
    }
    return true;
}

int Draw(Immediate3DState* state, std::int32_t type, std::uint16_t* indices, std::int32_t count, int resetHeap)
{
    Pipeline* pipeline = DrawablePipeline(type);
    if (pipeline == nullptr) {
        return 0;
    }
    state->render.pipeline = pipeline;
    state->render.primitiveType = type;
    state->render.indices = indices;
    state->render.indexCount = count;
    return PipelineExecute(pipeline, &state->render, resetHeap) != nullptr ? 1 : 0;
}

// One primitive of the given vertices, with its indices in a block of the pipeline heap: the
// pipeline runs without resetting the heap, so the block is alive until the draw returns.
int DrawFew(std::int32_t type, const std::int32_t* picks, std::int32_t count)
{
    Immediate3DState* state = OpenState();
    if (state == nullptr) {
        return 0;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (picks[i] < 0 || picks[i] >= state->vertexCount) {
            ErrorReport(kPluginIdCore, kErrorInvalidArgument);
            return 0;
        }
    }
    BlockHeap* heap = PipelineGetCurrentHeap();
    auto* indices = static_cast<std::uint16_t*>(BlockHeapAlloc(heap, static_cast<std::size_t>(count) * 2));
    if (indices == nullptr) {
        return 0;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        indices[i] = static_cast<std::uint16_t>(picks[i]);
    }
    const int drawn = Draw(state, type, indices, count, 0);
    BlockHeapFree(heap, indices);
    return drawn;
}

}  // namespace

Immediate3DVertex* Immediate3DTransform(Immediate3DVertex* vertices, std::int32_t count, const Matrix* matrix,
                                        std::uint32_t flags)
{
    if (count > kImmediate3DMostVertices) {
        ErrorReport(kPluginIdCore, kErrorImmediate3DTooManyVertices);
        return nullptr;
    }
    if (vertices == nullptr || count < 0) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    Immediate3DModule* module = Immediate3DModuleData();
    if (module == nullptr) {
        return nullptr;
    }
    Immediate3DState& state = module->state;
    state = Immediate3DState{};
    state.vertexCount = static_cast<std::uint16_t>(count);
    state.vertices = vertices;
    state.stride = sizeof(Immediate3DVertex);
    state.render.flags = flags | kImmediate3DTransformFlags;
    state.render.matrix = matrix;
    if (PipelineExecute(module->transformPipeline, &state, 1) == nullptr) {
        state = Immediate3DState{};
        return nullptr;
    }
    return vertices;
}

int Immediate3DEnd()
{
    Immediate3DModule* module = Immediate3DModuleData();
    if (module == nullptr || module->state.vertices == nullptr) {
        return 0;
    }
    module->state = Immediate3DState{};
    return 1;
}

int Immediate3DRenderIndexedPrimitive(std::int32_t type, std::uint16_t* indices, std::int32_t count)
{
    Immediate3DState* state = OpenState();
    // The type is judged before the indices, as every render call judges it first.
    if (state == nullptr || !IsDrawable(type)) {
        return 0;
    }
    if (type == kPrimitiveTriangleList) {
        count -= count % 3;
    } else if (type == kPrimitiveLineList) {
        count -= count % 2;
    }
    if (count < 0 || (count > 0 && indices == nullptr)) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return 0;
    }
    if (!IndicesInRange(state, indices, count)) {
        return 0;
    }
    return Draw(state, type, indices, count, 1);
}

int Immediate3DRenderPrimitive(std::int32_t type)
{
    Immediate3DState* state = OpenState();
    return state != nullptr ? Draw(state, type, nullptr, state->vertexCount, 1) : 0;
}

int Immediate3DRenderTriangle(std::int32_t index1, std::int32_t index2, std::int32_t index3)
{
    const std::int32_t picks[] = {index1, index2, index3};
    return DrawFew(kPrimitiveTriangleList, picks, 3);
}

int Immediate3DRenderLine(std::int32_t index1, std::int32_t index2)
{
    const std::int32_t picks[] = {index1, index2};
    return DrawFew(kPrimitiveLineList, picks, 2);
}

}  // namespace ox
