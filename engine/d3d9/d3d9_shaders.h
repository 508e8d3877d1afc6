#pragma once
// Shaders, their float constants and index buffers: created and released through the driver so
// that the binding caches stay true.

#include "platform/d3d9/d3d9.h"

namespace ox {

// On success the cached current vertex shader becomes unset.
int D3D9VertexShaderCreate(const DWORD* function, IDirect3DVertexShader9** shader);
void D3D9VertexShaderRelease(IDirect3DVertexShader9* shader);
int D3D9PixelShaderCreate(const DWORD* function, IDirect3DPixelShader9** shader);
void D3D9PixelShaderRelease(IDirect3DPixelShader9* shader);
int D3D9SetVertexShaderConstant(UINT startRegister, const float* data, UINT vector4fCount);
int D3D9SetPixelShaderConstant(UINT startRegister, const float* data, UINT vector4fCount);

// Managed, write-only, 16-bit indices.
int D3D9IndexBufferCreate(UINT indexCount, IDirect3DIndexBuffer9** buffer);

}  // namespace ox
