/*
 * Describes the vertex layout of instanced geometry for Direct3D 9 and provides the buffers behind
 * it. Elements are appended one by one, each at the current end of its stream, and then turned
 * into a declaration; a layout can also be recovered from an existing declaration. The stream
 * functions need the stride to be final, since buffer sizes are computed from it.
 */
#include "engine/world/instance_layout.h"

#include <algorithm>

#include "engine/d3d9/d3d9_device_services.h"
#include "engine/d3d9/d3d9_dynamic_vertex_buffers.h"
#include "engine/d3d9/d3d9_vertex_buffer_pools.h"
#include "engine/d3d9/d3d9_vertex_declarations.h"
#include "engine/world/instanced_geometry.h"
#include "engine/world/vertex_elements.h"

namespace ox {

std::uint8_t InstanceNormalType()
{
    // DEC3N packs a normal into 4 bytes instead of 12, but devices need not support it.
    return (D3D9GetCaps()->DeclTypes & D3DDTCAPS_DEC3N) != 0 ? D3DDECLTYPE_DEC3N : D3DDECLTYPE_FLOAT3;
}

void InstanceLayoutAdd(InstanceLayout* layout, std::uint16_t stream, std::uint8_t type, std::uint8_t usage,
                       std::uint8_t usageIndex, std::uint16_t part)
{
    // The stride so far is the new element's offset: after a FLOAT3 at 0, the next element in that
    // stream starts at 12.
    layout->elements[layout->count++] =
        D3DVERTEXELEMENT9{stream, static_cast<WORD>(layout->strides[stream]), type, 0, usage, usageIndex};
    layout->strides[stream] += VertexElementSize(type);
    layout->parts[stream] = static_cast<std::uint16_t>(layout->parts[stream] | part);
}

bool InstanceLayoutCreateDeclaration(InstanceLayout* layout, IDirect3DVertexDeclaration9** declaration)
{
    // Sorting moves elements, so pointers from InstanceLayoutFind must not be kept across this
    // call.
    std::stable_sort(layout->elements, layout->elements + layout->count,
                     [](const D3DVERTEXELEMENT9& a, const D3DVERTEXELEMENT9& b) {
                         return a.Stream != b.Stream ? a.Stream < b.Stream : a.Offset < b.Offset;
                     });
    // The end marker is not counted, but the array needs a free slot for it.
    layout->elements[layout->count] = D3DDECL_END();
    return D3D9VertexDeclarationCreate(layout->elements, declaration) != 0;
}

bool InstanceLayoutRead(IDirect3DVertexDeclaration9* declaration, InstanceLayout* layout)
{
    *layout = InstanceLayout{};
    UINT count = 0;
    if (FAILED(declaration->GetDeclaration(nullptr, &count)) || count == 0 || count > kInstanceMostElements ||
        FAILED(declaration->GetDeclaration(layout->elements, &count))) {
        return false;
    }
    // Direct3D includes the end marker in its count. Strides and parts are not recovered, only the
    // elements.
    layout->count = count - 1;
    return true;
}

const D3DVERTEXELEMENT9* InstanceLayoutFind(const InstanceLayout* layout, std::uint8_t usage, std::uint8_t usageIndex)
{
    for (std::uint32_t i = 0; i < layout->count; ++i) {
        if (layout->elements[i].Usage == usage && layout->elements[i].UsageIndex == usageIndex) {
            return &layout->elements[i];
        }
    }
    return nullptr;
}

std::uint8_t* InstanceStreamLock(const VertexStream& stream, std::uint32_t vertexCount, DWORD flags)
{
    void* data = nullptr;
    const UINT size = stream.stride * vertexCount;
    // A managed stream is a slice of a buffer from the pool and starts at its own offset; a
    // dynamic one has its buffer to itself.
    if (FAILED(stream.buffer->Lock(stream.managed ? stream.offset : 0, size, &data, flags))) {
        return nullptr;
    }
    return static_cast<std::uint8_t*>(data);
}

bool InstanceStreamCreate(VertexStream* stream, std::uint32_t vertexCount, bool managed)
{
    const UINT size = stream->stride * vertexCount;
    stream->managed = managed ? 1 : 0;
    stream->offset = 0;
    if (managed) {
        return D3D9VertexBufferAlloc(stream->stride, size, &stream->buffer, &stream->offset) != 0;
    }
    return D3D9DynamicVertexBufferCreate(size, &stream->buffer) != 0;
}

}  // namespace ox
