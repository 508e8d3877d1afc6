#pragma once
// What the particle batches need of the device: the point-sprite limits read when the engine opens,
// the one shared index buffer of quads (quad i is the triangles 4i, 4i+1, 4i+2 and 4i, 4i+2, 4i+3),
// and draws split so that 16-bit indices reach every vertex.

#include "platform/d3d9/d3d9.h"

namespace ox {

// A draw of quads takes at most 16383 quads, 65532 vertices; of points at most 65535.
constexpr UINT kD3D9MostQuadsPerDraw = 16383;
constexpr UINT kD3D9MostVerticesPerQuadDraw = 4 * kD3D9MostQuadsPerDraw;
constexpr UINT kD3D9MostPointsPerDraw = 65535;

struct D3D9ParticleDevice {
    float maxPointSize;
    bool pointSizePerVertex;
    IDirect3DIndexBuffer9* quadIndices;
    UINT quadCapacity;  // quads the index buffer holds
};

extern D3D9ParticleDevice d3d9ParticleDevice;

// Reads the point-sprite limits from the device capabilities.
void D3D9ParticleDeviceOpen();
// Releases the shared index buffer.
void D3D9ParticleDeviceClose();

// Makes sure the shared buffer holds the quads of a batch of the capacity (at most one draw's worth).
// A buffer too small is kept until its successor is filled; 0 when no buffer large enough can be had.
int D3D9QuadIndicesReserve(UINT quadCount);

// Indexed triangle lists from the first vertex on, in runs of at most 65532 vertices; the shared
// index buffer must be bound.
int D3D9DrawQuadRuns(UINT firstVertex, UINT vertexCount);
// Point lists in runs of at most 65535 points.
int D3D9DrawPointRuns(UINT firstVertex, UINT pointCount);

}  // namespace ox
