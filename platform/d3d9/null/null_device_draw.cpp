/*
 * Turns the four draw calls into DrawRecord entries instead of pixels. Each call passes through
 * Enter, then CheckDrawSource tests the scene and the vertex description and works out how many
 * vertices or indices the primitives need. The buffered draws copy their bytes out of the bound
 * streams and index buffer, while the UP draws copy the caller's memory and then clear the
 * bindings they displace. A record reaches Keep only after its checks and copies have succeeded,
 * so a refused draw leaves no record.
 */
#include "platform/d3d9/null/null_buffers.h"
#include "platform/d3d9/null/null_device.h"
#include "platform/d3d9/null/null_shaders.h"

#include <algorithm>

namespace d3d9 {

namespace {

// Zero marks a format that is not an index format; DrawIndexedPrimitiveUP relies on it to refuse
// the call.
UINT IndexBytes(D3DFORMAT format)
{
    return format == D3DFMT_INDEX32 ? 4 : format == D3DFMT_INDEX16 ? 2 : 0;
}

// Builds the index from its bytes, lowest first, so the data needs no alignment. With 2 bytes per
// index, 34 12 (hex) at i = 0 gives 0x1234, and i = 1 starts at byte 2.
DWORD IndexAt(const BYTE* indices, UINT bytes, UINT i)
{
    DWORD value = 0;
    for (UINT b = 0; b < bytes; ++b) {
        value |= static_cast<DWORD>(indices[i * bytes + b]) << (8 * b);
    }
    return value;
}

// Every index of the draw lies among the vertices the caller declared, as the platform demands.
bool IndicesInRange(const BYTE* indices, UINT bytes, UINT count, UINT minVertexIndex, UINT numVertices)
{
    for (UINT i = 0; i < count; ++i) {
        const DWORD index = IndexAt(indices, bytes, i);
        // The first test keeps the subtraction from wrapping, and comparing the difference avoids
        // a sum that could overflow. With minVertexIndex 10 and numVertices 4, indices 10 to 13
        // pass and 14 fails because 14 - 10 is not below 4.
        if (index < minVertexIndex || index - minVertexIndex >= numVertices) {
            return false;
        }
    }
    return true;
}

// Bytes [offset, offset + size) of a buffer, or false when they are not all inside it.
bool CopyRange(const std::vector<BYTE>& bytes, std::uint64_t offset, std::uint64_t size, std::vector<BYTE>* copy)
{
    // The offset is tested first so that the subtraction cannot wrap. In a buffer of 100 bytes,
    // offset 96 with size 4 fits and with size 8 does not; offset 100 fits only an empty range.
    if (offset > bytes.size() || size > bytes.size() - offset) {
        return false;
    }
    copy->assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
    return true;
}

// The streams a draw reads: those the declaration names, else stream 0 for a vertex format.
std::vector<UINT> StreamsRead(IDirect3DVertexDeclaration9* declaration)
{
    std::vector<UINT> streams;
    const NullVertexDeclaration* elements = declaration ? NullVertexDeclaration::From(declaration) : nullptr;
    if (!elements) {
        return {0};
    }
    for (const D3DVERTEXELEMENT9& element : elements->Elements()) {
        // Stream 0xFF belongs to the end marker of a declaration and is no real stream. Several
        // elements often share a stream, which must be copied once.
        if (element.Stream != 0xFF && std::find(streams.begin(), streams.end(), element.Stream) == streams.end()) {
            streams.push_back(element.Stream);
        }
    }
    // The record lists its streams in ascending order whatever the order of the elements: 2, 0, 2
    // becomes 0, 2.
    std::sort(streams.begin(), streams.end());
    return streams;
}

}  // namespace

bool NullDevice::CopyStreams(std::uint64_t first, UINT count, DrawRecord* record) const
{
    // The record is filled stream by stream, so after a false return it may already hold some of
    // them; both callers then drop it.
    for (const UINT index : StreamsRead(m_state.declaration.Get())) {
        if (index >= kNullStreams) {
            return false;
        }
        const StreamBinding& binding = m_state.streams[index];
        const NullVertexBuffer* buffer = NullVertexBuffer::From(binding.buffer.Get());
        StreamVertices copy{index, binding.stride, {}};
        // A stride of 0 has to be refused here, since it would ask for an empty range that
        // CopyRange can accept. With offset 16, stride 20, first 3 and count 2, the copy takes 40
        // bytes from byte 76.
        if (!buffer || binding.stride == 0 ||
            !CopyRange(buffer->Bytes(), binding.offset + first * binding.stride, std::uint64_t{count} * binding.stride,
                       &copy.vertices)) {
            return false;
        }
        // Stream 0 is also put in the fields that the UP draws fill. This must precede the move
        // below, which empties the copy. A draw that does not read stream 0 leaves vertices empty
        // and stride 0.
        if (index == 0) {
            record->vertices = copy.vertices;
            record->stride = binding.stride;
        }
        record->streams.push_back(std::move(copy));
    }
    return true;
}

// For indexed draws the result counts indices, not vertices. Four triangles need 12 as a list but
// 6 as a strip or fan, which share vertices. An unknown type gives 0, which CheckDrawSource
// refuses unless the primitive count is 0.
UINT VerticesForPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return primitiveCount;
    case D3DPT_LINELIST:
        return primitiveCount * 2;
    case D3DPT_LINESTRIP:
        return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
        return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitiveCount + 2;
    default:
        return 0;
    }
}

HRESULT NullDevice::CheckDrawSource(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT* vertexCount) const
{
    *vertexCount = VerticesForPrimitives(type, primitiveCount);
    // The scene test comes before the zero-count test, so even an empty draw is refused outside a
    // scene.
    if (!m_state.inScene) {
        return D3DERR_INVALIDCALL;
    }
    if (primitiveCount == 0) {
        return D3D_OK;
    }
    const bool described = m_state.declaration || m_state.fvf != 0;
    return described && *vertexCount > 0 ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT NullDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    const HRESULT failure = Enter("DrawPrimitive", {type, startVertex, primitiveCount});
    if (FAILED(failure)) {
        return failure;
    }
    UINT vertexCount = 0;
    if (FAILED(CheckDrawSource(type, primitiveCount, &vertexCount))) {
        return D3DERR_INVALIDCALL;
    }
    // An empty draw ends before the streams are looked at, so it needs no bound buffer and leaves
    // no record.
    if (primitiveCount == 0) {
        return D3D_OK;
    }
    DrawRecord record{"DrawPrimitive", type, primitiveCount, 0, startVertex, vertexCount, 0, 0, {}, {}, {},
                      D3DFMT_UNKNOWN};
    if (!CopyStreams(startVertex, vertexCount, &record)) {
        return D3DERR_INVALIDCALL;
    }
    Keep(std::move(record));
    return D3D_OK;
}

HRESULT NullDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                         UINT numVertices, UINT startIndex, UINT primitiveCount)
{
    // The cast sign-extends a negative base, so -1 is passed on as 64 set bits; without it the
    // braces would reject the narrowing from a signed value.
    const HRESULT failure = Enter("DrawIndexedPrimitive", {type, static_cast<std::uint64_t>(baseVertexIndex),
                                                           minVertexIndex, numVertices, startIndex, primitiveCount});
    if (FAILED(failure)) {
        return failure;
    }
    UINT indexCount = 0;
    if (FAILED(CheckDrawSource(type, primitiveCount, &indexCount))) {
        return D3DERR_INVALIDCALL;
    }
    if (primitiveCount == 0) {
        return D3D_OK;
    }
    const NullIndexBuffer* indices = NullIndexBuffer::From(m_state.indices.Get());
    // The sum is taken in 64 bits because the base may be negative: base -4 with minVertexIndex 10
    // starts at vertex 6, while base -12 gives -2 and is refused. The copied vertices begin there,
    // so an index of 12 in the record means the third copied vertex.
    const std::int64_t first = std::int64_t{baseVertexIndex} + minVertexIndex;
    if (!indices || first < 0 || numVertices == 0) {
        return D3DERR_INVALIDCALL;
    }
    const UINT indexBytes = IndexBytes(indices->FormatOrFvf());
    DrawRecord record{"DrawIndexedPrimitive",
                      type,
                      primitiveCount,
                      baseVertexIndex,
                      minVertexIndex,
                      numVertices,
                      startIndex,
                      0,
                      {},
                      {},
                      {},
                      indices->FormatOrFvf()};
    // The order matters: IndicesInRange reads the indices that CopyRange has just stored. With
    // 16-bit indices, startIndex 6 and two listed triangles, 12 bytes are copied from byte 12.
    if (!CopyRange(indices->Bytes(), std::uint64_t{startIndex} * indexBytes, std::uint64_t{indexCount} * indexBytes,
                   &record.indices) ||
        !IndicesInRange(record.indices.data(), indexBytes, indexCount, minVertexIndex, numVertices) ||
        !CopyStreams(static_cast<std::uint64_t>(first), numVertices, &record)) {
        return D3DERR_INVALIDCALL;
    }
    Keep(std::move(record));
    return D3D_OK;
}

HRESULT NullDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
{
    const HRESULT failure = Enter("DrawPrimitiveUP", {type, primitiveCount, CallArgument(vertices), stride});
    if (FAILED(failure)) {
        return failure;
    }
    UINT vertexCount = 0;
    // The pointer and stride are checked before the count, so a null pointer is refused even for
    // zero primitives.
    if (!vertices || stride == 0 || FAILED(CheckDrawSource(type, primitiveCount, &vertexCount))) {
        return D3DERR_INVALIDCALL;
    }
    if (primitiveCount == 0) {
        return D3D_OK;
    }
    const BYTE* bytes = static_cast<const BYTE*>(vertices);
    // The memory belongs to the caller, who may reuse it after the call, so the record takes
    // copies. The same bytes go into vertices and into stream 0, matching what CopyStreams
    // produces.
    Keep(DrawRecord{"DrawPrimitiveUP",
                    type,
                    primitiveCount,
                    0,
                    0,
                    vertexCount,
                    0,
                    stride,
                    std::vector<BYTE>(bytes, bytes + std::size_t{vertexCount} * stride),
                    {{0, stride, std::vector<BYTE>(bytes, bytes + std::size_t{vertexCount} * stride)}},
                    {},
                    D3DFMT_UNKNOWN});
    // The platform leaves stream 0 unbound after drawing from user memory.
    m_state.streams[0] = StreamBinding{};
    return D3D_OK;
}

HRESULT NullDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                           UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                           const void* vertices, UINT stride)
{
    const HRESULT failure =
        Enter("DrawIndexedPrimitiveUP", {type, minVertexIndex, numVertices, primitiveCount, CallArgument(indices),
                                         indexFormat, CallArgument(vertices), stride});
    if (FAILED(failure)) {
        return failure;
    }
    UINT indexCount = 0;
    const UINT indexBytes = IndexBytes(indexFormat);
    if (!indices || !vertices || stride == 0 || indexBytes == 0 || numVertices == 0 ||
        FAILED(CheckDrawSource(type, primitiveCount, &indexCount))) {
        return D3DERR_INVALIDCALL;
    }
    if (primitiveCount == 0) {
        return D3D_OK;
    }
    const BYTE* indexData = static_cast<const BYTE*>(indices);
    if (!IndicesInRange(indexData, indexBytes, indexCount, minVertexIndex, numVertices)) {
        return D3DERR_INVALIDCALL;
    }
    // The caller's pointer stands for vertex 0, but the copy starts at minVertexIndex. With
    // minVertexIndex 4 and stride 16 it starts 64 bytes in, and index 4 refers to the first copied
    // vertex.
    const BYTE* vertexData = static_cast<const BYTE*>(vertices) + std::size_t{minVertexIndex} * stride;
    Keep(DrawRecord{"DrawIndexedPrimitiveUP",
                    type,
                    primitiveCount,
                    0,
                    minVertexIndex,
                    numVertices,
                    0,
                    stride,
                    std::vector<BYTE>(vertexData, vertexData + std::size_t{numVertices} * stride),
                    {{0, stride, std::vector<BYTE>(vertexData, vertexData + std::size_t{numVertices} * stride)}},
                    std::vector<BYTE>(indexData, indexData + std::size_t{indexCount} * indexBytes),
                    indexFormat});
    // The platform leaves stream 0 and the index source unbound after drawing from user memory.
    m_state.streams[0] = StreamBinding{};
    m_state.indices = Ref<IDirect3DIndexBuffer9>();
    return D3D_OK;
}

}  // namespace d3d9
