/*
 * Turns shader text into tokens in three steps: the text is parsed into a ShaderProgram, the
 * program is encoded as DWORDs, and these are copied into a reference-counted byte buffer that the
 * caller releases. The out pointers are nulled before the remaining arguments are checked, so a
 * refused call leaves no stale pointer in them.
 */
#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/d3dx9_buffer.h"
#include "platform/d3d9/shader_assembler.h"
#include "platform/d3d9/shader_tokens.h"

#include <cstring>
#include <string>

namespace {

LPD3DXBUFFER TextBuffer(const std::string& text)
{
    std::vector<BYTE> bytes(text.begin(), text.end());
    // The terminating zero counts in GetBufferSize: a reason of 20 characters gives a buffer of 21
    // bytes.
    bytes.push_back(0);
    return new d3d9::D3DXByteBuffer(std::move(bytes));
}

}  // namespace

HRESULT D3DXAssembleShader(const char* source, UINT sourceLength, const D3DXMACRO* defines, LPD3DXINCLUDE include,
                           DWORD flags, LPD3DXBUFFER* shader, LPD3DXBUFFER* errors)
{
    if (errors) {
        *errors = nullptr;
    }
    if (!shader) {
        return D3DERR_INVALIDCALL;
    }
    *shader = nullptr;
    if (!source || include || (defines && defines->Name) || (flags & ~D3DXSHADER_SKIPOPTIMIZATION)) {
        return D3DERR_INVALIDCALL;
    }
    d3d9::ShaderProgram program;
    std::string error;
    if (!d3d9::AssembleShaderText(source, sourceLength, &program, &error)) {
        if (errors) {
            *errors = TextBuffer(error);
        }
        return D3DXERR_INVALIDDATA;
    }
    const std::vector<DWORD> tokens = d3d9::EncodeShaderTokens(program);
    std::vector<BYTE> bytes(tokens.size() * sizeof(DWORD));
    std::memcpy(bytes.data(), tokens.data(), bytes.size());
    *shader = new d3d9::D3DXByteBuffer(std::move(bytes));
    return D3D_OK;
}
