/*
 * Copies vertex declarations and shader token streams out of caller memory and hands them back
 * through the platform's query methods. CopyDeclaration and ReadShaderTokens validate the input
 * and find its end, since neither kind of stream comes with a length. The objects then own the
 * resulting vectors, so the caller's arrays may go away once they are made.
 */
#include "platform/d3d9/null/null_shaders.h"

#include "platform/d3d9/shader_tokens.h"

#include <algorithm>
#include <cstring>

namespace d3d9 {

namespace {

// Far beyond any shader of the program; stops the copy of a stream that has no end token.
constexpr std::size_t kMostShaderTokens = 1u << 16;

bool IsEnd(const D3DVERTEXELEMENT9& element)
{
    return element.Stream == 0xFF && element.Type == D3DDECLTYPE_UNUSED;
}

}  // namespace

NullVertexDeclaration* NullVertexDeclaration::From(IDirect3DVertexDeclaration9* declaration)
{
    return dynamic_cast<NullVertexDeclaration*>(declaration);
}

// A call with null elements gets just the count, which includes the end element; the caller then
// supplies room for that many.
HRESULT NullVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count)
{
    if (!count) {
        return D3DERR_INVALIDCALL;
    }
    *count = static_cast<UINT>(m_elements.size());
    if (elements) {
        std::copy(m_elements.begin(), m_elements.end(), elements);
    }
    return D3D_OK;
}

// On false the copy may hold the elements read so far, so it must not be used. The end element
// counts toward the limit of MAXD3DDECLLENGTH.
bool CopyDeclaration(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>* copy)
{
    if (!elements) {
        return false;
    }
    copy->clear();
    for (UINT i = 0; i < MAXD3DDECLLENGTH; ++i) {
        copy->push_back(elements[i]);
        if (IsEnd(elements[i])) {
            return true;
        }
        // Tested after the end check, because the genuine end element carries this type too.
        if (elements[i].Type >= D3DDECLTYPE_UNUSED) {
            return false;
        }
    }
    return false;
}

// The high word of the first token names the kind: 0xFFFE0200, vertex shader 2.0, gives 0xFFFE.
// The copy changes only on success, once the decoder has reported how many tokens it used.
bool ReadShaderTokens(const DWORD* tokens, DWORD kind, std::vector<DWORD>* copy, ShaderProgram* program)
{
    std::size_t used = 0;
    if (!tokens || tokens[0] >> 16 != kind || !DecodeShaderTokens(tokens, kMostShaderTokens, program, &used)) {
        return false;
    }
    copy->assign(tokens, tokens + used);
    return true;
}

// With null data it reports the size, such as 40 bytes for 10 tokens. A buffer that is too small
// fails and leaves the caller's size as it was.
template <class Interface> HRESULT NullShader<Interface>::GetFunction(void* data, UINT* sizeInBytes)
{
    if (!sizeInBytes) {
        return D3DERR_INVALIDCALL;
    }
    const UINT bytes = static_cast<UINT>(m_tokens.size() * sizeof(DWORD));
    if (data) {
        if (*sizeInBytes < bytes) {
            return D3DERR_INVALIDCALL;
        }
        std::memcpy(data, m_tokens.data(), bytes);
    }
    *sizeInBytes = bytes;
    return D3D_OK;
}

// The header declares these instantiations extern and GetFunction is defined only here, so a
// further interface needs its own line in both places.
template class NullShader<IDirect3DVertexShader9>;
template class NullShader<IDirect3DPixelShader9>;

}  // namespace d3d9
