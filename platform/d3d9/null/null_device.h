#pragma once

#include "platform/d3d9/null/draw_record.h"
#include "platform/d3d9/null/null_device_state.h"
#include "platform/d3d9/null/null_display.h"
#include "platform/d3d9/null/null_surface.h"
#include "platform/d3d9/null/null_swap_chain.h"

#include <deque>
#include <memory>
#include <string>

namespace d3d9 {

// The device of the null back end. It draws nothing; it keeps every resource in memory, honours
// locks, checks calls as the platform does (D3DERR_INVALIDCALL for what the platform refuses),
// records every call and the states it was given, and can be told to lose itself.
//
// Lost-device sequence: LoseDevice() makes TestCooperativeLevel answer D3DERR_DEVICELOST, presents
// fail with it and Reset is refused with it; MakeDeviceResettable() moves a lost device on to
// D3DERR_DEVICENOTRESET, where Reset is accepted once no default-pool resource (buffers, textures,
// surfaces, additional swap chains made in D3DPOOL_DEFAULT) is alive and no reference to the
// back buffer or the automatic depth-stencil surface is held outside the device. A refused Reset
// leaves the device waiting for a reset, as on the platform.
class NullDevice final : public RefCounted<IDirect3DDevice9> {
public:
    // The parameters have been completed (present_parameters.h).
    NullDevice(UINT adapter, HWND focusWindow, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters);
    ~NullDevice() override;

    // The null device behind an interface, or null for a device of another back end.
    static NullDevice* From(IDirect3DDevice9* device);

    // Controls.
    void LoseDevice();
    void MakeDeviceResettable();
    // The next `times` calls of the method ("CreateVertexBuffer", "IDirect3DVertexBuffer9::Lock",
    // "Present"...) answer `result` without doing anything; times 0 clears it.
    void FailNextCalls(const std::string& method, HRESULT result, unsigned times = 1);
    void ClearRecords();

    // What was received.
    CooperativeState Cooperative() const { return m_ledger->state; }
    const CallLog& Calls() const { return m_ledger->log; }
    const std::deque<DrawRecord>& Draws() const { return m_draws; }
    const NullDeviceState& State() const { return m_state; }
    DWORD RenderState(D3DRENDERSTATETYPE state) const { return m_state.renderStates.at(state); }
    D3DMATRIX Transform(D3DTRANSFORMSTATETYPE state) const;
    const D3DPRESENT_PARAMETERS& PresentParameters() const { return m_parameters; }
    DWORD BehaviorFlags() const { return m_behaviorFlags; }
    HWND FocusWindow() const { return m_focusWindow; }
    UINT Adapter() const { return m_adapter; }
    unsigned DefaultPoolResources() const { return m_ledger->defaultPoolResources; }
    // Presents through the device that succeeded, over resets.
    unsigned PresentCount() const { return m_presents; }
    unsigned ResetCount() const { return m_resets; }
    bool DialogBoxMode() const { return m_dialogBoxMode; }
    NullSurface* BackBuffer() const { return m_swapChain->BackBuffer(); }
    NullSurface* AutoDepthStencil() const { return m_autoDepthStencil.Get(); }

    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT EvictManagedResources() override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT SetDialogBoxMode(BOOL enable) override;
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

    HRESULT BeginScene() override;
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
    HRESULT ValidateDevice(DWORD* passes) override;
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
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetVertexShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetInBytes, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetPixelShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount) override;

private:
    // Null when the display no longer lists the device's adapter.
    const NullAdapter* FindAdapter() const { return FindNullAdapter(m_adapter); }
    HRESULT Enter(const char* method, std::initializer_list<std::uint64_t> arguments);
    // The swap chain, the automatic depth-stencil surface and the default states for the parameters.
    void BuildSwapChain(const D3DPRESENT_PARAMETERS& parameters);
    bool HoldsOnlyOwnSurfaces() const;
    HRESULT CheckTextureRequest(D3DRESOURCETYPE type, UINT width, UINT height, UINT* levels, DWORD usage,
                                D3DFORMAT format, D3DPOOL pool, SurfaceShape* shape, FormatLayout* layout) const;
    // Draws happen inside a scene with a vertex declaration or format set; a primitive count of 0 is
    // accepted and draws nothing.
    HRESULT CheckDrawSource(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT* vertexCount) const;
    // Copies count vertices from the first of every stream the draw reads into the record; false when
    // a stream is unbound or the vertices are not all inside its buffer.
    bool CopyStreams(std::uint64_t first, UINT count, DrawRecord* record) const;
    void Keep(DrawRecord record);

    UINT m_adapter;
    HWND m_focusWindow;
    DWORD m_behaviorFlags;
    D3DPRESENT_PARAMETERS m_parameters;
    std::shared_ptr<DeviceLedger> m_ledger;
    Ref<NullSwapChain> m_swapChain;
    Ref<NullSurface> m_autoDepthStencil;
    NullDeviceState m_state;
    std::deque<DrawRecord> m_draws;
    unsigned m_presents = 0;
    unsigned m_resets = 0;
    bool m_dialogBoxMode = false;
};

}  // namespace d3d9
