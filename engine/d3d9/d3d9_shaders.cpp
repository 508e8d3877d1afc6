/*
 * Passes shader, constant and index buffer requests straight to the device and turns its HRESULT
 * into 1 or 0. The one piece of shared state is the cached vertex shader in d3d9Bindings, which a
 * successful creation resets. Constants are sent on each call without comparison.
 */
#include "engine/d3d9/d3d9_shaders.h"

#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_result.h"

namespace ox {

int D3D9VertexShaderCreate(const DWORD* function, IDirect3DVertexShader9** shader)
{
    if (FAILED(d3d9Device.device->CreateVertexShader(function, shader))) {
        return 0;
    }
    // A new shader may get the address of one released earlier, so a cached pointer could be
    // mistaken for it. A failed creation leaves the cache as it was.
    d3d9Bindings.vertexShader = D3D9Unset<IDirect3DVertexShader9>();
    return 1;
}

void D3D9VertexShaderRelease(IDirect3DVertexShader9* shader)
{
    if (shader != nullptr) {
        shader->Release();
    }
}

int D3D9PixelShaderCreate(const DWORD* function, IDirect3DPixelShader9** shader)
{
    return D3D9Succeeded(d3d9Device.device->CreatePixelShader(function, shader));
}

void D3D9PixelShaderRelease(IDirect3DPixelShader9* shader)
{
    if (shader != nullptr) {
        shader->Release();
    }
}

int D3D9SetVertexShaderConstant(UINT startRegister, const float* data, UINT vector4fCount)
{
    return D3D9Succeeded(d3d9Device.device->SetVertexShaderConstantF(startRegister, data, vector4fCount));
}

int D3D9SetPixelShaderConstant(UINT startRegister, const float* data, UINT vector4fCount)
{
    return D3D9Succeeded(d3d9Device.device->SetPixelShaderConstantF(startRegister, data, vector4fCount));
}

// Each index takes 2 bytes, so 300 indices make a buffer of 600. Being managed, the buffer
// survives a device reset without being made again.
int D3D9IndexBufferCreate(UINT indexCount, IDirect3DIndexBuffer9** buffer)
{
    return D3D9Succeeded(d3d9Device.device->CreateIndexBuffer(indexCount * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                              D3DPOOL_MANAGED, buffer, nullptr));
}

}  // namespace ox
