#pragma once
// The immediate-mode 3D entries of a fake engine driver: two node definitions with the driver's
// names whose bodies record what the pipelines hand them, and buffer calls that count and can fail.
// Every fake driver of the engine's tests fills its table's immediate entries from here.

#include <cstdint>
#include <vector>

#include "engine/core/device.h"
#include "engine/core/immediate_3d.h"
#include "engine/core/pipeline.h"

namespace ox::test {

// One run of the submit node, as the transform state stood.
struct FakeImmediate3DDraw {
    std::int32_t type;
    std::int32_t count;
    std::vector<std::uint16_t> indices;  // empty for a non-indexed draw
    std::uint32_t flags;
    const Matrix* matrix;
    std::uint16_t vertexCount;
};

struct FakeImmediate3D {
    const Immediate3DState* instanced = nullptr;  // what the last instance node was handed
    std::vector<FakeImmediate3DDraw> draws;
    int createResult = 1;
    int creates = 0;
    int destroys = 0;
};

inline FakeImmediate3D& FakeImmediate3DRecord()
{
    static FakeImmediate3D record;
    return record;
}

inline int FakeImmediate3DInstanceBody(PipelineNode*, const PipelineExecutionParams* params)
{
    FakeImmediate3DRecord().instanced = static_cast<const Immediate3DState*>(params->data);
    return 1;
}

inline int FakeImmediate3DSubmitBody(PipelineNode*, const PipelineExecutionParams* params)
{
    const auto* render = static_cast<const Immediate3DRenderState*>(params->data);
    const Immediate3DState* state = FakeImmediate3DRecord().instanced;
    FakeImmediate3DDraw draw{
        render->primitiveType, render->indexCount, {},
        render->flags,         render->matrix,     state != nullptr ? state->vertexCount : std::uint16_t{0}};
    if (render->indices != nullptr) {
        draw.indices.assign(render->indices, render->indices + render->indexCount);
    }
    FakeImmediate3DRecord().draws.push_back(draw);
    return 1;
}

inline PipelineNodeDefinition* FakeImmediate3DInstanceNode()
{
    static PipelineNodeDefinition definition{"ImmInstance.nde", &FakeImmediate3DInstanceBody};
    return &definition;
}

inline PipelineNodeDefinition* FakeImmediate3DSubmitNode()
{
    static PipelineNodeDefinition definition{"nodeD3D9SubmitNoLight.nde", &FakeImmediate3DSubmitBody};
    return &definition;
}

inline int FakeImmediate3DCreateBuffers()
{
    ++FakeImmediate3DRecord().creates;
    return FakeImmediate3DRecord().createResult;
}

inline void FakeImmediate3DDestroyBuffers()
{
    ++FakeImmediate3DRecord().destroys;
}

// A driver table of the record and attach given, with the fake immediate-mode 3D entries.
constexpr EngineDriver FakeEngineDriver(const DeviceRecord* (*getDeviceRecord)(), int (*attach)())
{
    return EngineDriver{getDeviceRecord,
                        attach,
                        &FakeImmediate3DInstanceNode,
                        &FakeImmediate3DSubmitNode,
                        &FakeImmediate3DCreateBuffers,
                        &FakeImmediate3DDestroyBuffers};
}

}  // namespace ox::test
