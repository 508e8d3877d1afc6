#pragma once

#include "platform/d3d9/null/ref_counted.h"
#include "platform/d3d9/shader_program.h"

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

// Reads a shader token stream of the kind (kVertexShaderKind or kPixelShaderKind) with the layer's
// one decoder (shader_tokens.h): false for another kind or a stream the layer cannot run. The
// copy holds the tokens up to and including the end token.
bool ReadShaderTokens(const DWORD* tokens, DWORD kind, std::vector<DWORD>* copy, ShaderProgram* program);

// A shader keeps a copy of its tokens and the program they decode to, which back ends run.
template <class Interface> class NullShader final : public RefCounted<Interface> {
public:
    NullShader(std::vector<DWORD> tokens, ShaderProgram program)
        : m_tokens(std::move(tokens)), m_program(std::move(program))
    {
    }

    static NullShader* From(Interface* shader) { return dynamic_cast<NullShader*>(shader); }

    HRESULT GetFunction(void* data, UINT* sizeInBytes) override;
    const std::vector<DWORD>& Tokens() const { return m_tokens; }
    const ShaderProgram& Program() const { return m_program; }

private:
    std::vector<DWORD> m_tokens;
    ShaderProgram m_program;
};

using NullVertexShader = NullShader<IDirect3DVertexShader9>;
using NullPixelShader = NullShader<IDirect3DPixelShader9>;

extern template class NullShader<IDirect3DVertexShader9>;
extern template class NullShader<IDirect3DPixelShader9>;

}  // namespace d3d9
