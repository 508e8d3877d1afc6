/*
 * Assembles shader text into tokens, creates a device shader from them, and releases arrays of
 * such shaders.
 */
#include "engine/world/pixel_shader_text.h"

#include <cstring>

#include "engine/d3d9/d3d9_shaders.h"
#include "platform/d3d9/d3dx9.h"

namespace ox {

IDirect3DPixelShader9* PixelShaderFromText(const char* text)
{
    LPD3DXBUFFER tokens = nullptr;
    // The text must end in a null character, as its length is measured here.
    if (FAILED(D3DXAssembleShader(text, static_cast<UINT>(std::strlen(text)), nullptr, nullptr,
                                  D3DXSHADER_SKIPOPTIMIZATION, &tokens, nullptr))) {
        return nullptr;
    }
    IDirect3DPixelShader9* shader = nullptr;
    if (!D3D9PixelShaderCreate(static_cast<const DWORD*>(tokens->GetBufferPointer()), &shader)) {
        shader = nullptr;
    }
    // The tokens are released whether or not creation succeeded; the shader does not depend on
    // them.
    tokens->Release();
    return shader;
}

void PixelShadersRelease(IDirect3DPixelShader9** shaders, int count)
{
    for (int i = 0; i < count; ++i) {
        if (shaders[i]) {
            D3D9PixelShaderRelease(shaders[i]);
            shaders[i] = nullptr;
        }
    }
}

}  // namespace ox
