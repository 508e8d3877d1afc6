#pragma once

#include "platform/d3d9/null/ref_counted.h"

#include <vector>

namespace d3d9 {

// A vertex declaration keeps a copy of its elements, the terminating element included.
class NullVertexDeclaration final : public RefCounted<IDirect3DVertexDeclaration9> {
public:
    explicit NullVertexDeclaration(std::vector<D3DVERTEXELEMENT9> elements) : m_elements(std::move(elements)) {}

    static NullVertexDeclaration* From(IDirect3DVertexDeclaration9* declaration);

    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
    const std::vector<D3DVERTEXELEMENT9>& Elements() const { return m_elements; }

private:
    std::vector<D3DVERTEXELEMENT9> m_elements;
};

// Elements up to and including the terminating one; false when there is none within the platform's
// limit or an element names a type that does not exist.
bool CopyDeclaration(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>* copy);

// Shader token streams: a version token of the kind (0xFFFE for vertex, 0xFFFF for pixel shaders in
// the upper half), instructions, and the end token. False for another kind or no end token within
// the layer's limit.
bool CopyShaderTokens(const DWORD* tokens, DWORD kind, std::vector<DWORD>* copy);

constexpr DWORD kVertexShaderKind = 0xFFFE;
constexpr DWORD kPixelShaderKind = 0xFFFF;

// A shader keeps a copy of its tokens.
template <class Interface> class NullShader final : public RefCounted<Interface> {
public:
    explicit NullShader(std::vector<DWORD> tokens) : m_tokens(std::move(tokens)) {}

    static NullShader* From(Interface* shader) { return dynamic_cast<NullShader*>(shader); }

    HRESULT GetFunction(void* data, UINT* sizeInBytes) override;
    const std::vector<DWORD>& Tokens() const { return m_tokens; }

private:
    std::vector<DWORD> m_tokens;
};

using NullVertexShader = NullShader<IDirect3DVertexShader9>;
using NullPixelShader = NullShader<IDirect3DPixelShader9>;

extern template class NullShader<IDirect3DVertexShader9>;
extern template class NullShader<IDirect3DPixelShader9>;

}  // namespace d3d9
