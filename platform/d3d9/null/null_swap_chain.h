#pragma once

#include "platform/d3d9/null/null_surface.h"
#include "platform/d3d9/null/ref_counted.h"

namespace d3d9 {

// A swap chain: its presentation parameters and one back buffer in memory. The device's own swap
// chain is not counted among the live default-pool resources; additional ones are.
class NullSwapChain final : public RefCounted<IDirect3DSwapChain9> {
public:
    // The parameters have been completed (present_parameters.h); the format has a layout.
    NullSwapChain(const D3DPRESENT_PARAMETERS& parameters, std::shared_ptr<DeviceLedger> ledger, bool additional);

    static NullSwapChain* From(IDirect3DSwapChain9* swapChain);

    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow, const RGNDATA* dirtyRegion,
                    DWORD flags) override;
    HRESULT GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* parameters) override;

    NullSurface* BackBuffer() { return &m_backBuffer; }
    const D3DPRESENT_PARAMETERS& Parameters() const { return m_parameters; }
    unsigned PresentCount() const { return m_presents; }
    // What a present answers in the device's cooperative state; counts the presents that succeed.
    HRESULT Show();

private:
    D3DPRESENT_PARAMETERS m_parameters;
    DefaultPoolEntry m_entry;
    NullSurface m_backBuffer;
    unsigned m_presents = 0;
};

// The back-buffer surface a swap chain of these parameters has.
SurfaceShape BackBufferShape(const D3DPRESENT_PARAMETERS& parameters);

}  // namespace d3d9
