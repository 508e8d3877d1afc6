#include "platform/d3d9/gl/gl_device.h"
#include "platform/d3d9/gl/gl_state_mapping.h"
#include "platform/d3d9/null/null_buffers.h"
#include "platform/d3d9/null/null_shaders.h"

#include <cstring>

namespace d3d9 {

namespace {

constexpr UINT kTexCoordUnits = 8;
constexpr WORD kEndStream = 0xFF;

struct ArrayFormat {
    GLint size;
    GLenum type;
    UINT bytes;
};

// False for element types the fixed-function arrays cannot take.
bool GetArrayFormat(BYTE type, ArrayFormat* format)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_FLOAT4: {
        const GLint size = type - D3DDECLTYPE_FLOAT1 + 1;
        *format = ArrayFormat{size, GL_FLOAT, 4u * size};
        return true;
    }
    case D3DDECLTYPE_D3DCOLOR:
        *format = ArrayFormat{GL_BGRA, GL_UNSIGNED_BYTE, 4};
        return true;
    case D3DDECLTYPE_UBYTE4:
        *format = ArrayFormat{4, GL_UNSIGNED_BYTE, 4};
        return true;
    case D3DDECLTYPE_SHORT2:
        *format = ArrayFormat{2, GL_SHORT, 4};
        return true;
    case D3DDECLTYPE_SHORT4:
        *format = ArrayFormat{4, GL_SHORT, 8};
        return true;
    default:
        return false;
    }
}

void DisableArrays()
{
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    for (UINT unit = 0; unit < kTexCoordUnits; ++unit) {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

// Screen positions with their reciprocal w become homogeneous positions (x, y, z, 1) / rhw, which the
// pixel projection maps back to the screen while keeping interpolation perspective-correct.
void ConvertPretransformed(const BYTE* first, UINT stride, UINT count, std::vector<float>* positions)
{
    positions->resize(static_cast<std::size_t>(count) * 4);
    for (UINT i = 0; i < count; ++i) {
        float xyzw[4];
        std::memcpy(xyzw, first + static_cast<std::size_t>(i) * stride, sizeof xyzw);
        const float w = xyzw[3] != 0.0f ? 1.0f / xyzw[3] : 1.0f;
        float* out = &(*positions)[static_cast<std::size_t>(i) * 4];
        out[0] = xyzw[0] * w;
        out[1] = xyzw[1] * w;
        out[2] = xyzw[2] * w;
        out[3] = w;
    }
}

}  // namespace

bool GlDevice::SetUpArrays(const VertexSource& source, bool* pretransformed)
{
    const NullDeviceState& state = m_inner->State();
    const NullVertexDeclaration* declaration = NullVertexDeclaration::From(state.declaration.Get());
    const std::vector<D3DVERTEXELEMENT9> elements = declaration ? declaration->Elements() : FvfElements(state.fvf);
    DisableArrays();
    *pretransformed = false;
    bool colour = false, specular = false, normal = false;
    for (const D3DVERTEXELEMENT9& element : elements) {
        ArrayFormat format{};
        if (element.Stream == kEndStream || !GetArrayFormat(element.Type, &format)) {
            continue;
        }
        // Positions with a reciprocal w are read as four floats, and nothing else.
        if (element.Usage == D3DDECLUSAGE_POSITIONT && element.Type != D3DDECLTYPE_FLOAT4) {
            continue;
        }
        const BYTE* first = nullptr;
        UINT stride = source.userStride;
        if (source.userVertices) {
            if (element.Stream != 0) {
                continue;
            }
            // User memory holds the declared vertices only: an element must lie inside one of them.
            if (element.Offset + format.bytes > stride) {
                return false;
            }
            first = source.userVertices + element.Offset;
        } else {
            if (element.Stream >= state.streams.size()) {
                return false;
            }
            const StreamBinding& binding = state.streams[element.Stream];
            const NullVertexBuffer* buffer = NullVertexBuffer::From(binding.buffer.Get());
            stride = binding.stride;
            if (!buffer || stride == 0) {
                return false;
            }
            const std::uint64_t start = binding.offset + std::uint64_t{source.firstVertex} * stride + element.Offset;
            const std::uint64_t end = start + std::uint64_t{source.vertexCount - 1} * stride + format.bytes;
            if (source.vertexCount == 0 || end > buffer->Bytes().size()) {
                return false;
            }
            first = buffer->Bytes().data() + start;
        }
        const auto glStride = static_cast<GLsizei>(stride);
        switch (element.Usage) {
        case D3DDECLUSAGE_POSITIONT:
            *pretransformed = true;
            ConvertPretransformed(first, stride, source.vertexCount, &m_pretransformedPositions);
            glEnableClientState(GL_VERTEX_ARRAY);
            glVertexPointer(4, GL_FLOAT, 0, m_pretransformedPositions.data());
            break;
        case D3DDECLUSAGE_POSITION:
            glEnableClientState(GL_VERTEX_ARRAY);
            glVertexPointer(format.size, format.type, glStride, first);
            break;
        case D3DDECLUSAGE_NORMAL:
            normal = true;
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(format.type, glStride, first);
            break;
        case D3DDECLUSAGE_COLOR:
            if (element.UsageIndex == 0) {
                colour = true;
                glEnableClientState(GL_COLOR_ARRAY);
                glColorPointer(format.size, format.type, glStride, first);
            } else {
                specular = true;
                glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
                glSecondaryColorPointer(format.size == 4 ? 3 : format.size, format.type, glStride, first);
            }
            break;
        case D3DDECLUSAGE_TEXCOORD:
            // Each stage reads the coordinate set its coordinate index names.
            for (UINT stage = 0; stage < kTexCoordUnits; ++stage) {
                if ((state.stageStates[stage][D3DTSS_TEXCOORDINDEX] & 0xFFFF) != element.UsageIndex) {
                    continue;
                }
                glClientActiveTexture(GL_TEXTURE0 + stage);
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                glTexCoordPointer(format.size, format.type, glStride, first);
            }
            break;
        default:
            break;
        }
    }
    // What a vertex lacks: opaque white diffuse, no specular, and a null normal (only ambient and
    // emissive light), as on the platform.
    if (!colour) {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (!specular) {
        glSecondaryColor3f(0.0f, 0.0f, 0.0f);
    }
    if (!normal) {
        glNormal3f(0.0f, 0.0f, 0.0f);
    }
    return true;
}

HRESULT GlDevice::DrawAccepted(D3DPRIMITIVETYPE type, UINT primitiveCount, const VertexSource& source,
                               const void* indices, D3DFORMAT indexFormat, INT baseVertex)
{
    BindDrawTarget();
    bool pretransformed = false;
    if (!SetUpArrays(source, &pretransformed)) {
        return D3DERR_INVALIDCALL;
    }
    ApplyRenderStates();
    ApplyStages();
    ApplyTransforms(pretransformed);
    // Pre-transformed vertices are never lit; their fog would come from the specular alpha, which
    // the back end does not read.
    const auto& rs = m_inner->State().renderStates;
    if (!pretransformed && rs[D3DRS_LIGHTING]) {
        glEnable(GL_LIGHTING);
    } else {
        glDisable(GL_LIGHTING);
    }
    if (!pretransformed && rs[D3DRS_FOGENABLE]) {
        glEnable(GL_FOG);
    } else {
        glDisable(GL_FOG);
    }
    const auto count = static_cast<GLsizei>(VerticesForPrimitives(type, primitiveCount));
    if (indices) {
        glDrawElementsBaseVertex(GlPrimitive(type), count,
                                 indexFormat == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, indices,
                                 baseVertex);
    } else {
        glDrawArrays(GlPrimitive(type), 0, count);
    }
    if (m_renderTargets[0]) {
        m_renderTargets[0]->MarkDrawn();
    }
    return D3D_OK;
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    const HRESULT result = m_inner->DrawPrimitive(type, startVertex, primitiveCount);
    if (FAILED(result) || primitiveCount == 0) {
        return result;
    }
    VertexSource source;
    source.firstVertex = startVertex;
    source.vertexCount = VerticesForPrimitives(type, primitiveCount);
    return DrawAccepted(type, primitiveCount, source, nullptr, D3DFMT_UNKNOWN, 0);
}

HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                       UINT numVertices, UINT startIndex, UINT primitiveCount)
{
    const HRESULT result =
        m_inner->DrawIndexedPrimitive(type, baseVertexIndex, minVertexIndex, numVertices, startIndex, primitiveCount);
    if (FAILED(result) || primitiveCount == 0) {
        return result;
    }
    const NullIndexBuffer* buffer = NullIndexBuffer::From(m_inner->State().indices.Get());
    const D3DFORMAT format = buffer->FormatOrFvf();
    const std::size_t indexBytes = format == D3DFMT_INDEX32 ? 4 : 2;
    VertexSource source;
    // The arrays start at the first vertex the indices may name; indices are moved back to it.
    source.firstVertex = static_cast<UINT>(baseVertexIndex + static_cast<INT>(minVertexIndex));
    source.vertexCount = numVertices;
    return DrawAccepted(type, primitiveCount, source, buffer->Bytes().data() + startIndex * indexBytes, format,
                        -static_cast<INT>(minVertexIndex));
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
{
    const HRESULT result = m_inner->DrawPrimitiveUP(type, primitiveCount, vertices, stride);
    if (FAILED(result) || primitiveCount == 0) {
        return result;
    }
    VertexSource source;
    source.userVertices = static_cast<const BYTE*>(vertices);
    source.userStride = stride;
    source.vertexCount = VerticesForPrimitives(type, primitiveCount);
    return DrawAccepted(type, primitiveCount, source, nullptr, D3DFMT_UNKNOWN, 0);
}

HRESULT GlDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                         UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                         const void* vertices, UINT stride)
{
    const HRESULT result = m_inner->DrawIndexedPrimitiveUP(type, minVertexIndex, numVertices, primitiveCount, indices,
                                                           indexFormat, vertices, stride);
    if (FAILED(result) || primitiveCount == 0) {
        return result;
    }
    VertexSource source;
    source.userVertices = static_cast<const BYTE*>(vertices) + std::size_t{minVertexIndex} * stride;
    source.userStride = stride;
    source.vertexCount = numVertices;
    return DrawAccepted(type, primitiveCount, source, indices, indexFormat, -static_cast<INT>(minVertexIndex));
}

}  // namespace d3d9
