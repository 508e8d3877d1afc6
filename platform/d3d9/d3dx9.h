#pragma once

#include "platform/d3d9/d3d9_interfaces.h"

// The part of the platform's helper library that the engine uses: the shader assembler and the
// buffer object it answers with.

class ID3DXBuffer : public IUnknown {
public:
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;

protected:
    ~ID3DXBuffer() = default;
};
using LPD3DXBUFFER = ID3DXBuffer*;

struct D3DXMACRO {
    const char* Name;
    const char* Definition;
};

// Include handlers are not supported; the type exists for the signature.
class ID3DXInclude;
using LPD3DXINCLUDE = ID3DXInclude*;

constexpr DWORD D3DXSHADER_SKIPOPTIMIZATION = 0x4;

constexpr HRESULT D3DXERR_INVALIDDATA = MakeD3DError(2905);

// Assembles shader text (shader_assembler.h) into a buffer of tokens. Defines and an include
// handler are refused unless null (or an empty define list); of the flags only
// D3DXSHADER_SKIPOPTIMIZATION is accepted, and the assembler never optimises. Text that does not
// assemble answers D3DXERR_INVALIDDATA with no shader buffer; when `errors` is given it receives
// a buffer holding "line N: reason" as a terminated string, else null.
HRESULT D3DXAssembleShader(const char* source, UINT sourceLength, const D3DXMACRO* defines, LPD3DXINCLUDE include,
                           DWORD flags, LPD3DXBUFFER* shader, LPD3DXBUFFER* errors);
