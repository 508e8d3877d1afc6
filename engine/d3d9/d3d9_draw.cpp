/*
 * Issues the four kinds of Direct3D draw call. Each sends the queued render states to the device
 * first, since states set through the cache would otherwise miss the draw. Draws from caller
 * memory also clear the recorded bindings, and results come back as success flags.
 */
#include "engine/d3d9/d3d9_draw.h"

#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_result.h"

namespace ox {

namespace {

// The device forgets the stream 0 and index bindings when it draws from memory.
void UnbindForUserPointers()
{
    // Unbinding through the binding functions keeps the driver's record in step with the device.
    // Otherwise it would still name a buffer that the device has dropped, and a later draw could
    // run without one.
    if (d3d9Bindings.streams[0].buffer != nullptr) {
        D3D9SetStreamSource(0, nullptr, 0, 0);
    }
    D3D9SetIndices(nullptr);
}

}  // namespace

int D3D9DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT vertexCount,
                             UINT startIndex, UINT primitiveCount)
{
    D3D9FlushRenderStates();
    return D3D9Succeeded(d3d9Device.device->DrawIndexedPrimitive(type, baseVertexIndex, minVertexIndex, vertexCount,
                                                                 startIndex, primitiveCount));
}

int D3D9DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    D3D9FlushRenderStates();
    return D3D9Succeeded(d3d9Device.device->DrawPrimitive(type, startVertex, primitiveCount));
}

int D3D9DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT vertexCount, UINT primitiveCount,
                               const std::uint16_t* indices, const void* vertices, UINT stride)
{
    D3D9FlushRenderStates();
    UnbindForUserPointers();
    // The format is fixed because the indices parameter is 16-bit.
    return D3D9Succeeded(d3d9Device.device->DrawIndexedPrimitiveUP(type, minVertexIndex, vertexCount, primitiveCount,
                                                                   indices, D3DFMT_INDEX16, vertices, stride));
}

int D3D9DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
{
    D3D9FlushRenderStates();
    UnbindForUserPointers();
    return D3D9Succeeded(d3d9Device.device->DrawPrimitiveUP(type, primitiveCount, vertices, stride));
}

}  // namespace ox
