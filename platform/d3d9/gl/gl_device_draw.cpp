/*
 * Carries out accepted draw calls in OpenGL. The draw methods first pass the call to the null
 * device, then describe the vertices and indices as a VertexSource and an IndexSource and hand
 * both to DrawAccepted. That picks a program, points the vertex arrays at the data through
 * LocateElement, and ends in IssueDraw. Vertices are fetched by the elements of the bound
 * declaration or vertex format, whose offsets and strides come from the null device's state, while
 * m_streams and m_indices supply the OpenGL buffers. The two must therefore change together, which
 * the setters here see to.
 */
#include "platform/d3d9/gl/gl_device.h"
#include "platform/d3d9/gl/gl_state_mapping.h"
#include "platform/d3d9/null/null_buffers.h"
#include "platform/d3d9/null/null_shaders.h"

#include <algorithm>
#include <cstdint>

namespace d3d9 {

namespace {

// Bounds the loops over client texture units as well as the stages whose coordinate index is read,
// so both must have this many.
constexpr UINT kTexCoordUnits = 8;
// Stream number of the terminator of a declaration. The loops here skip such an element and do not
// stop at it.
constexpr WORD kEndStream = 0xFF;

// An element type in the terms of the gl*Pointer calls: size is a component count or GL_BGRA, and
// bytes is what one vertex's value occupies, which LocateElement needs for its range checks. The
// normalized flag reaches glVertexAttribPointer alone, as the fixed-function pointer calls have no
// such parameter.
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
        // The four float types have consecutive values, so FLOAT3 gives 3 components and 12 bytes.
        const GLint size = type - D3DDECLTYPE_FLOAT1 + 1;
        *format = ArrayFormat{size, GL_FLOAT, GL_FALSE, 4u * size};
        return true;
    }
    // The colour lies in memory as blue, green, red, alpha. OpenGL takes GL_BGRA in place of a
    // size, and for unsigned bytes demands normalized values with it.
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
    // Callers treat such an element as one the vertex lacks, so the draw goes on with default
    // values.
    default:
        return false;
    }
}

// The fixed function reads one position, one normal, the diffuse and specular colours and the
// coordinate sets; further indices of a usage are for shaders.
bool FixedFunctionReads(const D3DVERTEXELEMENT9& element)
{
    switch (element.Usage) {
    // A transformed position of another type is ignored here, and by IsPretransformed too, which
    // uses this same test.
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

// Enabled client arrays outlast a draw, and a later one would still fetch through their old
// pointers. This leaves the last texture unit selected, so code that sets a coordinate array must
// select its own unit first.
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

bool IsPretransformed(const std::vector<D3DVERTEXELEMENT9>& elements)
{
    return std::any_of(elements.begin(), elements.end(), [](const D3DVERTEXELEMENT9& element) {
        return element.Stream != kEndStream && FixedFunctionReads(element) && element.Usage == D3DDECLUSAGE_POSITIONT;
    });
}

// An offset into the bound buffer object, in the place of an address.
const BYTE* BufferOffset(std::uint64_t offset)
{
    return reinterpret_cast<const BYTE*>(static_cast<std::uintptr_t>(offset));
}

}  // namespace

// The null device gets its own inner buffer, OpenGL's side keeps the wrapper. A refused call
// leaves both bindings as they were.
HRESULT GlDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetInBytes, UINT stride)
{
    const HRESULT result = m_inner->SetStreamSource(stream, InnerBuffer(buffer), offsetInBytes, stride);
    if (SUCCEEDED(result)) {
        // Indexing without a check relies on the null device having refused a stream number out of
        // range.
        m_streams[stream] = Ref<GlVertexBuffer>(GlVertexBuffer::From(buffer));
    }
    return result;
}

HRESULT GlDevice::SetIndices(IDirect3DIndexBuffer9* indices)
{
    const HRESULT result = m_inner->SetIndices(InnerBuffer(indices));
    if (SUCCEEDED(result)) {
        m_indices = Ref<GlIndexBuffer>(GlIndexBuffer::From(indices));
    }
    return result;
}

// A bound declaration takes precedence over the vertex format. The list may still hold the
// terminator, which users of it must skip.
std::vector<D3DVERTEXELEMENT9> GlDevice::VertexElements() const
{
    const NullDeviceState& state = m_inner->State();
    const NullVertexDeclaration* declaration = NullVertexDeclaration::From(state.declaration.Get());
    return declaration ? declaration->Elements() : FvfElements(state.fvf);
}

GlDevice::ElementPlace GlDevice::LocateElement(const VertexSource& source, const D3DVERTEXELEMENT9& element, UINT bytes,
                                               ArrayPlace* place) const
{
    // User memory ignores firstVertex: the address already points at the first vertex. Buffer 0 in
    // the result makes OpenGL take the address as a real one.
    if (source.userVertices) {
        if (element.Stream != 0) {
            return ElementPlace::NotInSource;
        }
        // User memory holds the declared vertices only: an element must lie inside one of them.
        if (element.Offset + bytes > source.userStride) {
            return ElementPlace::Invalid;
        }
        *place = ArrayPlace{0, source.userVertices + element.Offset, source.userStride};
        return ElementPlace::Found;
    }
    const NullDeviceState& state = m_inner->State();
    // Checked before the number indexes either the state's streams or m_streams.
    if (element.Stream >= state.streams.size()) {
        return ElementPlace::Invalid;
    }
    const StreamBinding& binding = state.streams[element.Stream];
    const GlVertexBuffer* buffer = m_streams[element.Stream].Get();
    // OpenGL reads a stride of 0 as tightly packed, not as the same vertex repeated, so it cannot
    // be passed on.
    if (!buffer || binding.stride == 0) {
        return ElementPlace::Invalid;
    }
    // Computed in 64 bits so that large values do not wrap past the check. With offset 16, first
    // vertex 10, stride 32 and element offset 12, start is 16 + 320 + 12 = 348.
    const std::uint64_t start = binding.offset + std::uint64_t{source.firstVertex} * binding.stride + element.Offset;
    // The last vertex needs just this element's bytes, not a whole stride: 4 vertices of a FLOAT3
    // from 348 end at 348 + 96 + 12 = 456. A count of 0 wraps here, so the next test refuses it
    // before looking at end.
    const std::uint64_t end = start + std::uint64_t{source.vertexCount - 1} * binding.stride + bytes;
    if (source.vertexCount == 0 || end > buffer->InnerBuffer()->Bytes().size()) {
        return ElementPlace::Invalid;
    }
    *place = ArrayPlace{buffer->Name(), BufferOffset(start), binding.stride};
    return ElementPlace::Found;
}

void GlDevice::DisableGenericArrays()
{
    // Shifts the mask down as location counts up, so 0b101 disables locations 0 and 2. The mask
    // ends at 0, in step with OpenGL.
    for (GLuint location = 0; m_genericArrays != 0; ++location, m_genericArrays >>= 1) {
        if (m_genericArrays & 1) {
            glDisableVertexAttribArray(location);
        }
    }
}

// Starts from all arrays off, so a set left half made by a false return does not reach the next
// draw. The colours reported go into the key of the fixed-function vertex program.
bool GlDevice::SetUpArrays(const VertexSource& source, const std::vector<D3DVERTEXELEMENT9>& elements,
                           GlVertexColours* colours)
{
    const NullDeviceState& state = m_inner->State();
    DisableArrays();
    DisableGenericArrays();
    *colours = GlVertexColours{};
    bool normal = false;
    for (const D3DVERTEXELEMENT9& element : elements) {
        ArrayFormat format{};
        if (element.Stream == kEndStream || !FixedFunctionReads(element) || !GetArrayFormat(element.Type, &format)) {
            continue;
        }
        ArrayPlace place;
        const ElementPlace found = LocateElement(source, element, format.bytes, &place);
        if (found == ElementPlace::Invalid) {
            return false;
        }
        if (found == ElementPlace::NotInSource) {
            continue;
        }
        // Must come before the pointer call, which records the buffer bound at that moment.
        // Binding 0 for user memory keeps an earlier buffer from turning the address into an
        // offset.
        glBindBuffer(GL_ARRAY_BUFFER, place.buffer);
        const auto stride = static_cast<GLsizei>(place.stride);
        switch (element.Usage) {
        case D3DDECLUSAGE_POSITIONT:
        case D3DDECLUSAGE_POSITION:
            glEnableClientState(GL_VERTEX_ARRAY);
            glVertexPointer(format.size, format.type, stride, place.address);
            break;
        case D3DDECLUSAGE_NORMAL:
            normal = true;
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(format.type, stride, place.address);
            break;
        case D3DDECLUSAGE_COLOR:
            if (element.UsageIndex == 0) {
                colours->diffuse = true;
                glEnableClientState(GL_COLOR_ARRAY);
                glColorPointer(format.size, format.type, stride, place.address);
            } else {
                colours->specular = true;
                glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
                // OpenGL accepts 3 or GL_BGRA here, so a four-component colour drops its last
                // value while a D3DCOLOR passes unchanged.
                glSecondaryColorPointer(format.size == 4 ? 3 : format.size, format.type, stride, place.address);
            }
            break;
        default:
            // Each stage reads the coordinate set its coordinate index names.
            for (UINT stage = 0; stage < kTexCoordUnits; ++stage) {
                // The low 16 bits name the set, the high bits how coordinates are generated:
                // 0x00010001 still names set 1. Several stages may share one set, and each then
                // gets the same pointer.
                if ((state.stageStates[stage][D3DTSS_TEXCOORDINDEX] & 0xFFFF) != element.UsageIndex) {
                    continue;
                }
                glClientActiveTexture(GL_TEXTURE0 + stage);
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                glTexCoordPointer(format.size, format.type, stride, place.address);
            }
            break;
        }
    }
    // What a vertex lacks: opaque white diffuse, no specular, and a null normal (only ambient and
    // emissive light), as on the platform.
    if (!colours->diffuse) {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (!colours->specular) {
        glSecondaryColor3f(0.0f, 0.0f, 0.0f);
    }
    if (!normal) {
        glNormal3f(0.0f, 0.0f, 0.0f);
    }
    return true;
}

// Walks the program's inputs, not the elements, so elements the shader does not declare are never
// located or range-checked. Needs the linked program, which knows the input locations.
bool GlDevice::SetUpShaderInputs(const VertexSource& source, const std::vector<D3DVERTEXELEMENT9>& elements,
                                 const GlProgram& program)
{
    DisableArrays();
    DisableGenericArrays();
    for (const GlProgram::Input& input : program.inputs) {
        const auto element = std::find_if(elements.begin(), elements.end(), [&](const D3DVERTEXELEMENT9& e) {
            // The terminator's usage and index are both 0, the same as position 0, so without the
            // stream test it could match a position input.
            return e.Stream != kEndStream && e.Usage == input.declared.usage &&
                   e.UsageIndex == input.declared.usageIndex;
        });
        ArrayFormat format{};
        ArrayPlace place;
        ElementPlace found = ElementPlace::NotInSource;
        // An element that is absent or of an unsupported type stays NotInSource and takes the
        // default below.
        if (element != elements.end() && GetArrayFormat(element->Type, &format)) {
            found = LocateElement(source, *element, format.bytes, &place);
        }
        if (found == ElementPlace::Invalid) {
            return false;
        }
        if (found == ElementPlace::NotInSource) {
            // An input without an element reads (0, 0, 0, 1), as on the platform.
            glVertexAttrib4f(input.location, 0.0f, 0.0f, 0.0f, 1.0f);
            continue;
        }
        glEnableVertexAttribArray(input.location);
        // Recorded so that DisableGenericArrays can turn it off before the next draw's arrays are
        // set up.
        m_genericArrays |= 1u << input.location;
        glBindBuffer(GL_ARRAY_BUFFER, place.buffer);
        glVertexAttribPointer(input.location, format.size, format.type, format.normalized,
                              static_cast<GLsizei>(place.stride), place.address);
    }
    return true;
}

void GlDevice::IssueDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, const IndexSource& indices, INT baseVertex,
                         UINT vertexCount)
{
    const auto count = static_cast<GLsizei>(VerticesForPrimitives(type, primitiveCount));
    if (indices.indexed) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.buffer);
        // The indices name the vertices from the first one the arrays start at, moved back by baseVertex.
        const auto first = static_cast<GLuint>(-baseVertex);
        // For base vertex 100, minimum index 4 and 8 vertices, the arrays start at stream vertex
        // 104 and baseVertex is -4. The range is then 4 to 11, and index 4 fetches array vertex 0,
        // which is stream vertex 104.
        glDrawRangeElementsBaseVertex(GlPrimitive(type), first, first + vertexCount - 1, count,
                                      indices.format == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                      indices.address, baseVertex);
    } else {
        // Starts at 0 because the start vertex is already part of the array addresses.
        glDrawArrays(GlPrimitive(type), 0, count);
    }
    if (m_renderTargets[0]) {
        m_renderTargets[0]->MarkDrawn();
    }
}

// The two vertex paths need opposite orders. Fixed-function arrays come before the program, whose
// key depends on the colours the vertices carry; shader inputs come after it, as their locations
// belong to the program. Vertices outside their buffer fail the call here, even though the null
// device accepted it.
HRESULT GlDevice::DrawAccepted(D3DPRIMITIVETYPE type, UINT primitiveCount, const VertexSource& source,
                               const IndexSource& indices, INT baseVertex)
{
    BindDrawTarget();
    const NullDeviceState& state = m_inner->State();
    const std::vector<D3DVERTEXELEMENT9> elements = VertexElements();
    const bool pretransformed = IsPretransformed(elements);
    // Dropping the shader here sends pre-transformed vertices down the fixed-function path,
    // whatever shader is bound.
    IDirect3DVertexShader9* vertexShader = pretransformed ? nullptr : state.vertexShader.Get();
    GlFixedVertexKey fixed;
    if (!vertexShader) {
        GlVertexColours colours;
        if (!SetUpArrays(source, elements, &colours)) {
            return D3DERR_INVALIDCALL;
        }
        fixed = FixedVertexKey(state, colours, pretransformed, state.pixelShader.Get() != nullptr);
    }
    GlProgram* program = UseProgram(vertexShader, fixed, pretransformed);
    if (!program) {
        return D3D_OK;
    }
    if (vertexShader && !SetUpShaderInputs(source, elements, *program)) {
        return D3DERR_INVALIDCALL;
    }
    IssueDraw(type, primitiveCount, indices, baseVertex, source.vertexCount);
    return D3D_OK;
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    const HRESULT result = m_inner->DrawPrimitive(type, startVertex, primitiveCount);
    // Leaving on zero primitives also keeps a vertex count of 0 from LocateElement, which would
    // call it invalid.
    if (FAILED(result) || primitiveCount == 0) {
        return result;
    }
    VertexSource source;
    source.firstVertex = startVertex;
    source.vertexCount = VerticesForPrimitives(type, primitiveCount);
    return DrawAccepted(type, primitiveCount, source, IndexSource{}, 0);
}

HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                       UINT numVertices, UINT startIndex, UINT primitiveCount)
{
    const HRESULT result =
        m_inner->DrawIndexedPrimitive(type, baseVertexIndex, minVertexIndex, numVertices, startIndex, primitiveCount);
    if (FAILED(result) || primitiveCount == 0) {
        return result;
    }
    if (!m_indices) {
        return D3DERR_INVALIDCALL;
    }
    const D3DFORMAT format = m_indices->InnerBuffer()->FormatOrFvf();
    // The 64-bit type widens the product with startIndex below: index 6 of a 16-bit buffer lies at
    // byte 12.
    const std::uint64_t indexBytes = format == D3DFMT_INDEX32 ? 4 : 2;
    VertexSource source;
    // The arrays start at the first vertex the indices may name; indices are moved back to it.
    source.firstVertex = static_cast<UINT>(baseVertexIndex + static_cast<INT>(minVertexIndex));
    // The range check covers the vertices the caller declared; the index values themselves are not
    // read here.
    source.vertexCount = numVertices;
    const IndexSource indices{true, m_indices->Name(), BufferOffset(startIndex * indexBytes), format};
    return DrawAccepted(type, primitiveCount, source, indices, -static_cast<INT>(minVertexIndex));
}

// OpenGL reads user memory during the draw call itself, so the caller's block need not outlive
// this method.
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
    return DrawAccepted(type, primitiveCount, source, IndexSource{}, 0);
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
    // Indices count from the start of the caller's block, so the pointer skips the vertices below
    // the minimum and the negated base vertex makes up for it. With minimum 10 and stride 20 it
    // moves 200 bytes, and index 10 reads array vertex 0.
    source.userVertices = static_cast<const BYTE*>(vertices) + std::size_t{minVertexIndex} * stride;
    source.userStride = stride;
    source.vertexCount = numVertices;
    // Buffer 0 leaves no index buffer bound, so OpenGL reads the indices from the caller's
    // address.
    return DrawAccepted(type, primitiveCount, source, IndexSource{true, 0, indices, indexFormat},
                        -static_cast<INT>(minVertexIndex));
}

}  // namespace d3d9
