#pragma once

#include "platform/d3d9/null/ref_counted.h"

#include <array>
#include <map>
#include <vector>

namespace d3d9 {

constexpr UINT kNullStages = 8;
constexpr UINT kNullSamplers = 16;
constexpr UINT kNullStreams = 16;
constexpr UINT kNullRenderTargets = 4;
constexpr UINT kNullVertexShaderConstants = 256;
constexpr UINT kNullPixelShaderConstants = 224;

struct StreamBinding {
    Ref<IDirect3DVertexBuffer9> buffer;
    UINT offset = 0;
    UINT stride = 0;
};

using Float4 = std::array<float, 4>;

// Everything the null device was last told, as the device holds it: states, bindings (each holding
// a reference, as the platform's device does), transforms, lights, constants and palettes. Reset
// and creation start from the platform's defaults.
struct NullDeviceState {
    std::array<DWORD, D3DRS_LAST + 1> renderStates{};
    std::array<std::array<DWORD, D3DTSS_LAST + 1>, kNullStages> stageStates{};
    std::array<std::array<DWORD, D3DSAMP_LAST + 1>, kNullSamplers> samplerStates{};
    std::array<Ref<IDirect3DBaseTexture9>, kNullSamplers> textures;
    std::array<StreamBinding, kNullStreams> streams;
    Ref<IDirect3DIndexBuffer9> indices;
    Ref<IDirect3DVertexDeclaration9> declaration;
    DWORD fvf = 0;
    Ref<IDirect3DVertexShader9> vertexShader;
    Ref<IDirect3DPixelShader9> pixelShader;
    std::array<Ref<IDirect3DSurface9>, kNullRenderTargets> renderTargets;
    Ref<IDirect3DSurface9> depthStencil;
    // Transforms never set read as identity.
    std::map<DWORD, D3DMATRIX> transforms;
    D3DVIEWPORT9 viewport{};
    D3DMATERIAL9 material{};
    std::map<DWORD, D3DLIGHT9> lights;
    std::map<DWORD, bool> lightEnabled;
    std::map<DWORD, Float4> clipPlanes;
    std::vector<Float4> vertexShaderConstants = std::vector<Float4>(kNullVertexShaderConstants);
    std::vector<Float4> pixelShaderConstants = std::vector<Float4>(kNullPixelShaderConstants);
    std::map<UINT, std::array<PALETTEENTRY, 256>> palettes;
    UINT currentPalette = 0xFFFF;
    bool inScene = false;
};

// The platform's state after creation and Reset; the depth test is on when there is an automatic
// depth-stencil surface.
void SetDefaultStates(NullDeviceState* state, bool autoDepthStencil, float maxPointSize);

D3DMATRIX IdentityMatrix();

}  // namespace d3d9
