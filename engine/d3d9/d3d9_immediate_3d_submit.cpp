/*
 * Draws immediate 3D batches in two steps: the instance node keeps a pointer to the transform
 * state, and the submit node later sets the device states from it and draws. The submit streams
 * the vertices in a compact layout, either as a plain list or with the shared index buffer. Those
 * paths report failure by returning false, and the submit then draws the same batch from the
 * caller's memory. The instance node must run first, and its state must stay alive until the
 * submit is done.
 */
#include <cstring>

#include "engine/core/immediate_3d.h"
#include "engine/core/pipeline.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_draw.h"
#include "engine/d3d9/d3d9_dynamic_vertex_buffers.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "engine/d3d9/d3d9_immediate_3d.h"
#include "engine/d3d9/d3d9_immediate_common.h"
#include "engine/d3d9/d3d9_primitive_types.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_transforms.h"

namespace ox {

namespace {

// The transform state handed to the last instance node.
const Immediate3DState* instancedState = nullptr;

// Both definitions have static storage, so the pointers handed out below stay valid for the whole
// run.
PipelineNodeDefinition instanceNode{"ImmInstance.nde", &D3D9ImmInstanceNodeBody};
PipelineNodeDefinition submitNoLightNode{"nodeD3D9SubmitNoLight.nde", &D3D9SubmitNoLightNodeBody};

// One draw of the submit: what it draws and how the vertices go to the device.
struct Submission {
    const Immediate3DState* state;
    D3DPRIMITIVETYPE type;
    // Counted from the indices when there are any, else from the vertices.
    UINT primitives;
    bool textured;
    // Bytes per streamed vertex, 24 with texture coordinates and 16 without; set once the batch is
    // known to draw something.
    UINT stride;
};

void SetStates(const Immediate3DRenderState& render, IDirect3DVertexDeclaration9* declaration)
{
    // Vertex alpha stays on unless the batch is marked opaque, and the alpha rule turns it into
    // blending.
    D3D9SetVertexAlpha((render.flags & kImmediate3DOpaque) == 0);
    D3D9SetWorldTransform(render.matrix);
    D3D9SetRenderState(D3DRS_LIGHTING, FALSE);
    D3D9SetRenderState(D3DRS_NORMALIZENORMALS, FALSE);
    D3D9SetRenderState(D3DRS_CLIPPING, (render.flags & kImmediate3DNoClip) == 0 ? TRUE : FALSE);
    D3D9ImmediateSetStageZero();
    // Describes the streamed layout; drawing from user memory replaces it.
    D3D9SetVertexDeclaration(declaration);
    D3D9SetVertexShader(nullptr);
    D3D9SetPixelShader(nullptr);
}

// Position and colour, and the texture coordinates when the vertices carry them.
void WriteVertex(char* out, const Immediate3DVertex& vertex, bool textured)
{
    // The normal is left out because the batch is drawn unlit. Colour lands at byte 12 and the
    // coordinates at byte 16, where the streamed declarations expect them.
    const float position[] = {vertex.x, vertex.y, vertex.z};
    std::memcpy(out, position, sizeof(position));
    std::memcpy(out + sizeof(position), &vertex.colour, sizeof(vertex.colour));
    if (textured) {
        const float coordinates[] = {vertex.u, vertex.v};
        std::memcpy(out + sizeof(position) + sizeof(vertex.colour), coordinates, sizeof(coordinates));
    }
}

// Writes the vertices (in order, or those the picks name) into the rotating buffers and binds them
// as stream 0; false when no room can be locked.
bool StreamVertices(const Submission& submission, const std::uint16_t* picks, UINT count, UINT* first)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    void* data = nullptr;
    if (!D3D9DynamicVertexBufferLock(submission.stride, count, &buffer, &data, first)) {
        return false;
    }
    auto* out = static_cast<char*>(data);
    const Immediate3DVertex* vertices = submission.state->vertices;
    for (UINT i = 0; i < count; ++i) {
        // Without picks the vertices keep their order. At a stride of 24, the third one starts at
        // byte 48.
        WriteVertex(out + i * submission.stride, vertices[picks != nullptr ? picks[i] : i], submission.textured);
    }
    // The buffer has to be unlocked before a draw reads from it.
    buffer->Unlock();
    D3D9SetStreamSource(0, buffer, 0, submission.stride);
    return true;
}

bool DrawList(const Submission& submission, const std::uint16_t* picks, UINT count)
{
    UINT first = 0;
    // When no room was locked, the draw is skipped and the caller falls back.
    return StreamVertices(submission, picks, count, &first) &&
           D3D9DrawPrimitive(submission.type, first, submission.primitives) != 0;
}

bool DrawIndexed(const Submission& submission)
{
    const Immediate3DRenderState& render = submission.state->render;
    const auto indexCount = static_cast<UINT>(render.indexCount);
    D3D9Immediate3DBuffers& buffers = d3d9Immediate3D;
    // Tested before streaming, so that a batch too long for the index buffer takes no vertex room.
    if (buffers.indices == nullptr || indexCount > kD3D9Immediate3DIndexCapacity) {
        return false;
    }
    UINT first = 0;
    const UINT vertexCount = submission.state->vertexCount;
    if (!StreamVertices(submission, nullptr, vertexCount, &first)) {
        return false;
    }
    // Written after the vertices; if this fails, their room is simply left unused and the caller
    // falls back.
    const std::int64_t firstIndex = D3D9ImmediateWriteIndices(
        buffers.indices, &buffers.indexPosition, kD3D9Immediate3DIndexCapacity, render.indices, indexCount);
    if (firstIndex < 0) {
        return false;
    }
    D3D9SetIndices(buffers.indices);
    // The indices count from the start of the caller's array, and the base vertex moves them to
    // the streamed copy. They must lie below the vertex count, which is the range announced to the
    // device.
    return D3D9DrawIndexedPrimitive(submission.type, static_cast<INT>(first), 0, vertexCount,
                                    static_cast<UINT>(firstIndex), submission.primitives) != 0;
}

// Straight from the caller's 36-byte vertices, which the full declaration describes.
void DrawFromUserMemory(const Submission& submission)
{
    const Immediate3DState* state = submission.state;
    // Must replace the declaration set earlier: the caller's vertices hold a normal between
    // position and colour, so a streamed layout would read the wrong bytes.
    D3D9SetVertexDeclaration(d3d9Immediate3D.fullDeclaration);
    // The same test as in the submit node, so the primitive count fits the kind of draw chosen
    // here.
    if (state->render.indices != nullptr && state->render.indexCount > 0) {
        D3D9DrawIndexedPrimitiveUP(submission.type, 0, state->vertexCount, submission.primitives, state->render.indices,
                                   state->vertices, sizeof(Immediate3DVertex));
    } else {
        D3D9DrawPrimitiveUP(submission.type, submission.primitives, state->vertices, sizeof(Immediate3DVertex));
    }
}

}  // namespace

PipelineNodeDefinition* D3D9GetImmInstanceNode()
{
    return &instanceNode;
}

PipelineNodeDefinition* D3D9GetSubmitNoLightNode()
{
    return &submitNoLightNode;
}

// Keeps the pointer only and copies nothing, so a later run simply replaces the state to be drawn.
int D3D9ImmInstanceNodeBody(PipelineNode*, const PipelineExecutionParams* params)
{
    instancedState = static_cast<const Immediate3DState*>(params->data);
    return 1;
}

int D3D9SubmitNoLightNodeBody(PipelineNode*, const PipelineExecutionParams*)
{
    const Immediate3DState* state = instancedState;
    // Having nothing to draw still counts as success, so the pipeline goes on.
    if (state == nullptr || state->vertices == nullptr) {
        return 1;
    }
    const Immediate3DRenderState& render = state->render;
    // An index pointer with a count of zero is treated as no indices, and the vertices are drawn
    // in order.
    const bool indexed = render.indices != nullptr && render.indexCount > 0;
    const std::int32_t drawn = indexed ? render.indexCount : state->vertexCount;
    Submission submission{state, D3D9PrimitiveType(render.primitiveType),
                          D3D9PrimitiveCount(render.primitiveType, drawn), (render.flags & kImmediate3DTextured) != 0,
                          0};
    // Leaves before any device state is touched.
    if (submission.primitives == 0) {
        return 1;
    }
    submission.stride = submission.textured ? kD3D9Immediate3DTexturedStride : kD3D9Immediate3DPlainStride;
    SetStates(render, submission.textured ? d3d9Immediate3D.texturedDeclaration : d3d9Immediate3D.plainDeclaration);
    // Read only on the indexed paths, where the count is known to be positive.
    const auto indexCount = static_cast<UINT>(render.indexCount);
    bool done = false;
    if (!indexed) {
        // Six indices over four vertices are drawn indexed, since expanding would write more
        // vertices than there are. Six over eight are expanded to six vertices. Twelve over twenty
        // are indexed again, because twelve exceeds the limit of eight.
        done = DrawList(submission, nullptr, state->vertexCount);
    } else if (state->vertexCount < indexCount || indexCount > kD3D9Immediate3DMostExpandedIndices) {
        done = DrawIndexed(submission);
    } else {
        done = DrawList(submission, render.indices, indexCount);
    }
    // Reached when a buffer had no room and also when the device refused the draw; the states set
    // above still apply, apart from the declaration.
    if (!done) {
        DrawFromUserMemory(submission);
    }
    return 1;
}

}  // namespace ox
