#pragma once

#include "platform/d3d9/gl/gl_textures.h"
#include "platform/d3d9/null/null_device.h"

#include <memory>

struct SDL_Window;

namespace d3d9 {

// The device of the gl back end. Every call goes first to a null device, which checks it as the
// platform does and keeps every resource's memory copy, state and binding; what it accepts is
// then done in OpenGL.
//
// Orientation, decided once: every framebuffer (the back buffer, render-target textures) holds row 0
// of the platform's image in OpenGL's row 0. Drawing negates y after projection (and swaps the
// culled winding), so textures drawn into are sampled the right way up and the rows of a surface's
// memory copy are the rows OpenGL reads; the back buffer is an off-screen image (colour, and its
// own 24-bit depth with 8-bit stencil) that Present copies to the window upside down before the
// buffer swap.
class GlDevice final : public RefCounted<IDirect3DDevice9> {
public:
    // Takes over the creating reference of the inner device and the context, which is current.
    GlDevice(NullDevice* inner, SDL_Window* window, void* context);
    ~GlDevice() override;

    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override { return m_inner->GetAvailableTextureMem(); }
    HRESULT EvictManagedResources() override { return m_inner->EvictManagedResources(); }
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override { return m_inner->GetDeviceCaps(caps); }
    HRESULT SetDialogBoxMode(BOOL enable) override { return m_inner->SetDialogBoxMode(enable); }
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** swapChain) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow, const RGNDATA* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               HANDLE* sharedHandle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                              HANDLE* sharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD multiSampleQuality, BOOL discard, IDirect3DSurface9** surface,
                                      HANDLE* sharedHandle) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* sharedHandle) override;

    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                          const POINT* destPoint) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;

    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;

    HRESULT BeginScene() override { return m_inner->BeginScene(); }
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetClipPlane(DWORD index, const float* plane) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT ValidateDevice(DWORD* passes) override { return m_inner->ValidateDevice(passes); }
    HRESULT SetPaletteEntries(UINT paletteNumber, const PALETTEENTRY* entries) override;
    HRESULT SetCurrentTexturePalette(UINT paletteNumber) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices, UINT primitiveCount,
                                   const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                   UINT stride) override;

    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override
    {
        return m_inner->CreateVertexDeclaration(elements, declaration);
    }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override
    {
        return m_inner->SetVertexDeclaration(declaration);
    }
    HRESULT SetFVF(DWORD fvf) override { return m_inner->SetFVF(fvf); }
    // The adapter reports no shader version, so shader creation is refused: draws use the
    // fixed-function states.
    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override
    {
        return m_inner->CreateVertexShader(function, shader);
    }
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override { return m_inner->SetVertexShader(shader); }
    HRESULT SetVertexShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount) override
    {
        return m_inner->SetVertexShaderConstantF(startRegister, data, vector4fCount);
    }
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetInBytes, UINT stride) override
    {
        return m_inner->SetStreamSource(stream, buffer, offsetInBytes, stride);
    }
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override { return m_inner->SetIndices(indices); }
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override
    {
        return m_inner->CreatePixelShader(function, shader);
    }
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override { return m_inner->SetPixelShader(shader); }
    HRESULT SetPixelShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount) override
    {
        return m_inner->SetPixelShaderConstantF(startRegister, data, vector4fCount);
    }

private:
    // Where a draw's vertices come from: the bound streams, or one block of user memory.
    struct VertexSource {
        const BYTE* userVertices = nullptr;
        UINT userStride = 0;
        // The first vertex the arrays start at, counted from each stream's offset.
        UINT firstVertex = 0;
        UINT vertexCount = 0;
    };

    // The back buffer and automatic depth-stencil surface of the current parameters.
    void BuildBackBuffer();
    void ReleaseBindings();
    // Puts OpenGL in the device's state after creation and Reset.
    void ApplyAllStates();
    void BindDrawTarget();
    void ApplyRenderStates();
    void ApplyStages();
    void ApplyTransforms(bool pretransformed);
    void ApplyLightsAndClipPlanes();
    bool SetUpArrays(const VertexSource& source, bool* pretransformed);
    // Draws once the null device accepted the call; the arrays start at the source's first vertex.
    HRESULT DrawAccepted(D3DPRIMITIVETYPE type, UINT primitiveCount, const VertexSource& source, const void* indices,
                         D3DFORMAT indexFormat, INT baseVertex);
    void ClearImages(const std::vector<RECT>& areas, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    void ReadBackIfDrawn(IDirect3DSurface9* surface);

    NullDevice* m_inner;
    SDL_Window* m_window;
    void* m_context;
    std::shared_ptr<GlShared> m_shared;
    GLuint m_drawFramebuffer = 0;
    GLuint m_whiteTexture = 0;
    std::array<GLuint, 8> m_samplers{};
    std::unique_ptr<GlTextureStore> m_backBuffer;
    std::unique_ptr<GlSurface> m_autoDepthStencil;
    std::array<Ref<GlSurface>, kNullRenderTargets> m_renderTargets;
    Ref<GlSurface> m_depthStencil;
    std::array<Ref<IDirect3DBaseTexture9>, kNullSamplers> m_textures;
    std::vector<float> m_pretransformedPositions;
    bool m_framebufferDirty = true;
    bool m_renderStatesDirty = true;
    bool m_stagesDirty = true;
    bool m_samplersDirty = true;
    bool m_lightsDirty = true;
};

}  // namespace d3d9
