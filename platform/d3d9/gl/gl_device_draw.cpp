#include "platform/d3d9/gl/gl_device.h"
#include "platform/d3d9/gl/gl_state_mapping.h"
#include "platform/d3d9/null/null_buffers.h"
#include "platform/d3d9/null/null_shaders.h"

#include <algorithm>
#include <cstring>

namespace d3d9 {

namespace {

constexpr UINT kTexCoordUnits = 8;
constexpr WORD kEndStream = 0xFF;

struct ArrayFormat {
    GLint size;
    GLenum type;
    GLboolean normalized;
    UINT bytes;
};

// False for element types the arrays cannot take.
bool GetArrayFormat(BYTE type, ArrayFormat* format)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_FLOAT4: {
        const GLint size = type - D3DDECLTYPE_FLOAT1 + 1;
        *format = ArrayFormat{size, GL_FLOAT, GL_FALSE, 4u * size};
        return true;
    }
    case D3DDECLTYPE_D3DCOLOR:
        *format = ArrayFormat{GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4};
        return true;
    case D3DDECLTYPE_UBYTE4:
        *format = ArrayFormat{4, GL_UNSIGNED_BYTE, GL_FALSE, 4};
        return true;
    case D3DDECLTYPE_SHORT2:
        *format = ArrayFormat{2, GL_SHORT, GL_FALSE, 4};
        return true;
    case D3DDECLTYPE_SHORT4:
        *format = ArrayFormat{4, GL_SHORT, GL_FALSE, 8};
        return true;
    default:
        return false;
    }
}

// The fixed function reads one position, one normal, the diffuse and specular colours and the
// coordinate sets; further indices of a usage are for shaders.
bool FixedFunctionReads(const D3DVERTEXELEMENT9& element)
{
    switch (element.Usage) {
    case D3DDECLUSAGE_POSITIONT:
        return element.UsageIndex == 0 && element.Type == D3DDECLTYPE_FLOAT4;
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_NORMAL:
        return element.UsageIndex == 0;
    case D3DDECLUSAGE_COLOR:
        return element.UsageIndex <= 1;
    case D3DDECLUSAGE_TEXCOORD:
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

bool IsPretransformed(const std::vector<D3DVERTEXELEMENT9>& elements)
{
    return std::any_of(elements.begin(), elements.end(), [](const D3DVERTEXELEMENT9& element) {
        return element.Stream != kEndStream && FixedFunctionReads(element) && element.Usage == D3DDECLUSAGE_POSITIONT;
    });
}

}  // namespace

std::vector<D3DVERTEXELEMENT9> GlDevice::VertexElements() const
{
    const NullDeviceState& state = m_inner->State();
    const NullVertexDeclaration* declaration = NullVertexDeclaration::From(state.declaration.Get());
    return declaration ? declaration->Elements() : FvfElements(state.fvf);
}

GlDevice::ElementPlace GlDevice::LocateElement(const VertexSource& source, const D3DVERTEXELEMENT9& element, UINT bytes,
                                               const BYTE** first, UINT* stride) const
{
    if (source.userVertices) {
        if (element.Stream != 0) {
            return ElementPlace::NotInSource;
        }
        // User memory holds the declared vertices only: an element must lie inside one of them.
        if (element.Offset + bytes > source.userStride) {
            return ElementPlace::Invalid;
        }
        *first = source.userVertices + element.Offset;
        *stride = source.userStride;
        return ElementPlace::Found;
    }
    const NullDeviceState& state = m_inner->State();
    if (element.Stream >= state.streams.size()) {
        return ElementPlace::Invalid;
    }
    const StreamBinding& binding = state.streams[element.Stream];
    const NullVertexBuffer* buffer = NullVertexBuffer::From(binding.buffer.Get());
    if (!buffer || binding.stride == 0) {
        return ElementPlace::Invalid;
    }
    const std::uint64_t start = binding.offset + std::uint64_t{source.firstVertex} * binding.stride + element.Offset;
    const std::uint64_t end = start + std::uint64_t{source.vertexCount - 1} * binding.stride + bytes;
    if (source.vertexCount == 0 || end > buffer->Bytes().size()) {
        return ElementPlace::Invalid;
    }
    *first = buffer->Bytes().data() + start;
    *stride = binding.stride;
    return ElementPlace::Found;
}

void GlDevice::DisableGenericArrays()
{
    for (GLuint location = 0; m_genericArrays != 0; ++location, m_genericArrays >>= 1) {
        if (m_genericArrays & 1) {
            glDisableVertexAttribArray(location);
        }
    }
}

bool GlDevice::SetUpArrays(const VertexSource& source, bool* pretransformed)
{
    const NullDeviceState& state = m_inner->State();
    const std::vector<D3DVERTEXELEMENT9> elements = VertexElements();
    DisableArrays();
    DisableGenericArrays();
    *pretransformed = false;
    bool colour = false, specular = false, normal = false;
    for (const D3DVERTEXELEMENT9& element : elements) {
        ArrayFormat format{};
        if (element.Stream == kEndStream || !FixedFunctionReads(element) || !GetArrayFormat(element.Type, &format)) {
            continue;
        }
        const BYTE* first = nullptr;
        UINT stride = 0;
        const ElementPlace place = LocateElement(source, element, format.bytes, &first, &stride);
        if (place == ElementPlace::Invalid) {
            return false;
        }
        if (place == ElementPlace::NotInSource) {
            continue;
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
        default:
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

bool GlDevice::SetUpShaderInputs(const VertexSource& source, const GlProgram& program)
{
    const std::vector<D3DVERTEXELEMENT9> elements = VertexElements();
    DisableArrays();
    DisableGenericArrays();
    for (const GlProgram::Input& input : program.inputs) {
        const auto element = std::find_if(elements.begin(), elements.end(), [&](const D3DVERTEXELEMENT9& e) {
            return e.Stream != kEndStream && e.Usage == input.declared.usage &&
                   e.UsageIndex == input.declared.usageIndex;
        });
        ArrayFormat format{};
        const BYTE* first = nullptr;
        UINT stride = 0;
        ElementPlace place = ElementPlace::NotInSource;
        if (element != elements.end() && GetArrayFormat(element->Type, &format)) {
            place = LocateElement(source, *element, format.bytes, &first, &stride);
        }
        if (place == ElementPlace::Invalid) {
            return false;
        }
        if (place == ElementPlace::NotInSource) {
            // An input without an element reads (0, 0, 0, 1), as on the platform.
            glVertexAttrib4f(input.location, 0.0f, 0.0f, 0.0f, 1.0f);
            continue;
        }
        glEnableVertexAttribArray(input.location);
        m_genericArrays |= 1u << input.location;
        glVertexAttribPointer(input.location, format.size, format.type, format.normalized, static_cast<GLsizei>(stride),
                              first);
    }
    return true;
}

void GlDevice::IssueDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                         INT baseVertex)
{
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
}

HRESULT GlDevice::DrawAccepted(D3DPRIMITIVETYPE type, UINT primitiveCount, const VertexSource& source,
                               const void* indices, D3DFORMAT indexFormat, INT baseVertex)
{
    BindDrawTarget();
    const NullDeviceState& state = m_inner->State();
    const bool pretransformedSource = IsPretransformed(VertexElements());
    IDirect3DVertexShader9* vertexShader = pretransformedSource ? nullptr : state.vertexShader.Get();
    if (vertexShader || state.pixelShader) {
        return DrawWithShaders(type, primitiveCount, source, indices, indexFormat, baseVertex, vertexShader,
                               state.pixelShader.Get(), pretransformedSource);
    }
    glUseProgram(0);
    bool pretransformed = false;
    if (!SetUpArrays(source, &pretransformed)) {
        return D3DERR_INVALIDCALL;
    }
    ApplyRenderStates();
    ApplyStages();
    ApplyTransforms(pretransformed);
    // Pre-transformed vertices are never lit; their fog would come from the specular alpha, which
    // the back end does not read.
    const auto& rs = state.renderStates;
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
    IssueDraw(type, primitiveCount, indices, indexFormat, baseVertex);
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
