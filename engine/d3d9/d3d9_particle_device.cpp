/*
 * Keeps one index buffer of quads for batches to share, and splits quad and point batches into
 * several draws when one draw cannot take them. Opening copies two device capabilities into the
 * global record, reserving grows the buffer held there, and closing releases it and clears the
 * record. The quad draw binds nothing itself, so the buffer must be reserved and bound beforehand.
 */
#include "engine/d3d9/d3d9_particle_device.h"

#include <algorithm>
#include <cstdint>

#include "engine/d3d9/d3d9_device_services.h"
#include "engine/d3d9/d3d9_draw.h"
#include "engine/d3d9/d3d9_result.h"
#include "engine/d3d9/d3d9_shaders.h"

namespace ox {

D3D9ParticleDevice d3d9ParticleDevice;

namespace {

constexpr UINT kIndicesPerQuad = 6;
constexpr UINT kVerticesPerQuad = 4;

bool FillQuadIndices(IDirect3DIndexBuffer9* buffer, UINT quads)
{
    void* data = nullptr;
    if (!D3D9Succeeded(buffer->Lock(0, quads * kIndicesPerQuad * sizeof(std::uint16_t), &data, 0))) {
        return false;
    }
    auto* index = static_cast<std::uint16_t*>(data);
    for (UINT quad = 0; quad < quads; ++quad) {
        // At the largest count, 16383 quads, the last index is 4 * 16382 + 3 = 65531, so narrowing
        // to 16 bits loses nothing.
        const auto first = static_cast<std::uint16_t>(quad * kVerticesPerQuad);
        const std::uint16_t triangles[kIndicesPerQuad] = {
            first, static_cast<std::uint16_t>(first + 1), static_cast<std::uint16_t>(first + 2),
            first, static_cast<std::uint16_t>(first + 2), static_cast<std::uint16_t>(first + 3)};
        std::copy(triangles, triangles + kIndicesPerQuad, index);
        index += kIndicesPerQuad;
    }
    buffer->Unlock();
    return true;
}

}  // namespace

void D3D9ParticleDeviceOpen()
{
    const D3DCAPS9* caps = D3D9GetCaps();
    d3d9ParticleDevice.maxPointSize = caps->MaxPointSize;
    d3d9ParticleDevice.pointSizePerVertex = (caps->FVFCaps & D3DFVFCAPS_PSIZE) != 0;
}

void D3D9ParticleDeviceClose()
{
    if (d3d9ParticleDevice.quadIndices) {
        d3d9ParticleDevice.quadIndices->Release();
    }
    d3d9ParticleDevice = D3D9ParticleDevice{};
}

int D3D9QuadIndicesReserve(UINT quadCount)
{
    // A count of zero becomes one quad, so an empty buffer is never requested.
    const UINT quads = std::min(std::max(quadCount, 1u), kD3D9MostQuadsPerDraw);
    if (d3d9ParticleDevice.quadIndices && d3d9ParticleDevice.quadCapacity >= quads) {
        return 1;
    }
    IDirect3DIndexBuffer9* buffer = nullptr;
    if (!D3D9IndexBufferCreate(quads * kIndicesPerQuad, &buffer)) {
        return 0;
    }
    if (!FillQuadIndices(buffer, quads)) {
        buffer->Release();
        return 0;
    }
    if (d3d9ParticleDevice.quadIndices) {
        d3d9ParticleDevice.quadIndices->Release();
    }
    d3d9ParticleDevice.quadIndices = buffer;
    d3d9ParticleDevice.quadCapacity = quads;
    return 1;
}

int D3D9DrawQuadRuns(UINT firstVertex, UINT vertexCount)
{
    // A failed run clears the result, but the later runs are still drawn.
    int drawn = 1;
    for (UINT done = 0; done < vertexCount; done += kD3D9MostVerticesPerQuadDraw) {
        const UINT run = std::min(vertexCount - done, kD3D9MostVerticesPerQuadDraw);
        // 70000 vertices give runs of 65532 and 4468, the second drawing 2234 triangles. Moving
        // the base vertex lets each run reuse the indices from 0; run / 2 assumes whole quads.
        drawn &= D3D9DrawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<INT>(firstVertex + done), 0, run, 0, run / 2);
    }
    return drawn;
}

int D3D9DrawPointRuns(UINT firstVertex, UINT pointCount)
{
    int drawn = 1;
    for (UINT done = 0; done < pointCount; done += kD3D9MostPointsPerDraw) {
        drawn &=
            D3D9DrawPrimitive(D3DPT_POINTLIST, firstVertex + done, std::min(pointCount - done, kD3D9MostPointsPerDraw));
    }
    return drawn;
}

}  // namespace ox
