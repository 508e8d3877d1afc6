/*
 * Draws screen-space lines, triangles and longer batches by copying the caller's vertices into
 * reserved buffer room, shifted to where the target raster lies in its parent. Every path checks
 * its arguments, reserves, copies, commits, sets the states and draws, in that order. A refused
 * argument or reservation therefore returns 0 with no device state changed. Indexed batches are
 * either expanded into plain vertices or drawn through the shared index buffer, depending on how
 * the two counts compare.
 */
#include <cstring>

#include "engine/core/camera.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/raster.h"
#include "engine/core/raster_context.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_camera.h"
#include "engine/d3d9/d3d9_draw.h"
#include "engine/d3d9/d3d9_immediate_2d.h"
#include "engine/d3d9/d3d9_immediate_2d_space.h"
#include "engine/d3d9/d3d9_primitive_types.h"

namespace ox {

namespace {

struct ScreenOffset {
    float x;
    float y;
};

// Vertices are given in pixels of the raster being drawn into, which may lie inside its parent: of
// the camera being rendered, else of the current raster context.
ScreenOffset CurrentScreenOffset()
{
    const Camera* camera = D3D9GetRenderingCamera();
    const Raster* raster = camera != nullptr ? camera->frameBuffer : RasterGetCurrentContext();
    // A camera without a frame buffer also ends up here; the raster context is not asked in its
    // place.
    if (raster == nullptr) {
        return ScreenOffset{0.0f, 0.0f};
    }
    // With a raster at (64, 32) in its parent, a vertex at (10, 5) lands at (74, 37).
    return ScreenOffset{static_cast<float>(raster->offsetX), static_cast<float>(raster->offsetY)};
}

void CopyVertex(Immediate2DVertex* out, const Immediate2DVertex& in, ScreenOffset offset)
{
    *out = in;
    out->x += offset.x;
    out->y += offset.y;
}

// The output advances by the size of the vertex struct while the device steps by the 28-byte
// stride, so the two must stay equal.
void CopyVertices(Immediate2DVertex* out, const Immediate2DVertex* in, UINT count, ScreenOffset offset)
{
    // Without a shift the vertices can go over as one block.
    if (offset.x == 0.0f && offset.y == 0.0f) {
        std::memcpy(out, in, count * sizeof(Immediate2DVertex));
        return;
    }
    for (UINT i = 0; i < count; ++i) {
        CopyVertex(&out[i], in[i], offset);
    }
}

// A count of zero or less rejects every index.
bool InRange(std::int32_t index, std::int32_t count)
{
    return index >= 0 && index < count;
}

// The picked vertices as one list.
int DrawPicked(D3DPRIMITIVETYPE type, UINT primitives, const Immediate2DVertex* vertices, const std::int32_t* picks,
               UINT pickCount)
{
    // The picks are used unchecked here, so callers test them against the vertex count first.
    D3D9Immediate2DSpace space{};
    if (!D3D9Immediate2DReserve(pickCount, &space)) {
        return 0;
    }
    const ScreenOffset offset = CurrentScreenOffset();
    for (UINT i = 0; i < pickCount; ++i) {
        // Each pick becomes a vertex of its own, even when two picks are equal, so the draw needs
        // no indices.
        CopyVertex(&space.vertices[i], vertices[picks[i]], offset);
    }
    D3D9Immediate2DCommit(space);
    D3D9Immediate2DSetStates(space.buffer);
    return D3D9DrawPrimitive(type, space.first, primitives) ? 1 : 0;
}

}  // namespace

int D3D9Immediate2DRenderLine(Immediate2DVertex* vertices, std::int32_t count, std::int32_t index1, std::int32_t index2)
{
    // Tested before anything is reserved, so a refusal leaves no buffer locked.
    if (!InRange(index1, count) || !InRange(index2, count)) {
        return 0;
    }
    const std::int32_t picks[] = {index1, index2};
    return DrawPicked(D3DPT_LINELIST, 1, vertices, picks, 2);
}

int D3D9Immediate2DRenderTriangle(Immediate2DVertex* vertices, std::int32_t count, std::int32_t index1,
                                  std::int32_t index2, std::int32_t index3)
{
    if (!InRange(index1, count) || !InRange(index2, count) || !InRange(index3, count)) {
        return 0;
    }
    const std::int32_t picks[] = {index1, index2, index3};
    return DrawPicked(D3DPT_TRIANGLELIST, 1, vertices, picks, 3);
}

int D3D9Immediate2DRenderPrimitive(std::int32_t type, Immediate2DVertex* vertices, std::int32_t count)
{
    // Must come before the casts to UINT, which would turn -1 into 4294967295.
    if (count <= 0) {
        return 0;
    }
    const UINT primitives = D3D9PrimitiveCount(type, count);
    D3D9Immediate2DSpace space{};
    if (!D3D9Immediate2DReserve(static_cast<UINT>(count), &space)) {
        return 0;
    }
    CopyVertices(space.vertices, vertices, static_cast<UINT>(count), CurrentScreenOffset());
    D3D9Immediate2DCommit(space);
    D3D9Immediate2DSetStates(space.buffer);
    return D3D9DrawPrimitive(D3D9PrimitiveType(type), space.first, primitives) ? 1 : 0;
}

int D3D9Immediate2DRenderIndexedPrimitive(std::int32_t type, Immediate2DVertex* vertices, std::int32_t count,
                                          std::uint16_t* indices, std::int32_t indexCount)
{
    if (count <= 0 || indexCount <= 0) {
        return 0;
    }
    // An index past the vertices would read outside the caller's array or the reserved room.
    for (std::int32_t i = 0; i < indexCount; ++i) {
        // The indices are unsigned, so only the upper end needs a test: with 4 vertices, 0 to 3
        // pass and 4 refuses the whole batch.
        if (indices[i] >= count) {
            return 0;
        }
    }
    // Counted from the indices, not the vertices, since they decide how many corners are drawn.
    // This holds for the expanded path too, which writes one vertex for each index.
    const UINT primitives = D3D9PrimitiveCount(type, indexCount);
    const D3DPRIMITIVETYPE deviceType = D3D9PrimitiveType(type);
    // Three indices over four vertices are expanded to three vertices; six indices over four
    // vertices, as for a quad of two triangles, go through the index buffer. Expansion keeps the
    // index order, so strips and fans work as well as lists.
    if (indexCount <= count) {
        // Few indices: cheaper to expand than to go through the index buffer.
        D3D9Immediate2DSpace space{};
        if (!D3D9Immediate2DReserve(static_cast<UINT>(indexCount), &space)) {
            return 0;
        }
        const ScreenOffset offset = CurrentScreenOffset();
        for (std::int32_t i = 0; i < indexCount; ++i) {
            CopyVertex(&space.vertices[i], vertices[indices[i]], offset);
        }
        D3D9Immediate2DCommit(space);
        D3D9Immediate2DSetStates(space.buffer);
        return D3D9DrawPrimitive(deviceType, space.first, primitives) ? 1 : 0;
    }
    // Checked before reserving, so that a batch that cannot be indexed takes no vertex room.
    if (d3d9Immediate2D.indices == nullptr || static_cast<UINT>(indexCount) > kD3D9Immediate2DIndexCapacity) {
        return 0;
    }
    D3D9Immediate2DSpace space{};
    if (!D3D9Immediate2DReserve(static_cast<UINT>(count), &space)) {
        return 0;
    }
    CopyVertices(space.vertices, vertices, static_cast<UINT>(count), CurrentScreenOffset());
    D3D9Immediate2DCommit(space);
    const std::int64_t firstIndex = D3D9Immediate2DWriteIndices(indices, static_cast<UINT>(indexCount));
    // The vertices are already committed, so giving up here costs only their room in the buffer.
    if (firstIndex < 0) {
        return 0;
    }
    D3D9Immediate2DSetStates(space.buffer);
    D3D9SetIndices(d3d9Immediate2D.indices);
    // The reserved start is passed as the base vertex, so the indices stay relative to the
    // caller's array: with the room starting at 200, index 3 reads vertex 203.
    return D3D9DrawIndexedPrimitive(deviceType, static_cast<INT>(space.first), 0, static_cast<UINT>(count),
                                    static_cast<UINT>(firstIndex), primitives)
               ? 1
               : 0;
}

}  // namespace ox
