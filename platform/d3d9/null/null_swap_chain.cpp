/*
 * Implements a swap chain with a single back buffer that is a member of the chain and shares its
 * references. Present goes through the device ledger first and then to Show, which checks the
 * cooperative state and counts the frame; no pixels are moved. The ledger is shared with the back
 * buffer, so locks on it are recorded in the same place.
 */
#include "platform/d3d9/null/null_swap_chain.h"

namespace d3d9 {

namespace {

FormatLayout BackBufferLayout(D3DFORMAT format)
{
    FormatLayout layout{4, 1};
    GetFormatLayout(format, &layout);
    return layout;
}

}  // namespace

// The back buffer can be locked only if the parameters ask for it with
// D3DPRESENTFLAG_LOCKABLE_BACKBUFFER.
SurfaceShape BackBufferShape(const D3DPRESENT_PARAMETERS& parameters)
{
    SurfaceShape shape;
    shape.width = parameters.BackBufferWidth;
    shape.height = parameters.BackBufferHeight;
    shape.format = parameters.BackBufferFormat;
    shape.usage = D3DUSAGE_RENDERTARGET;
    shape.pool = D3DPOOL_DEFAULT;
    shape.multiSample = parameters.MultiSampleType;
    shape.multiSampleQuality = parameters.MultiSampleQuality;
    shape.lockable = (parameters.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
    return shape;
}

// The ledger is copied rather than moved, because both members need it. The back buffer uses the
// owned-surface constructor and is never counted itself; an additional chain counts once, through
// m_entry.
NullSwapChain::NullSwapChain(const D3DPRESENT_PARAMETERS& parameters, std::shared_ptr<DeviceLedger> ledger,
                             bool additional)
    : m_parameters(parameters),
      m_entry(ledger, additional),
      m_backBuffer(BackBufferShape(parameters), BackBufferLayout(parameters.BackBufferFormat), ledger, this)
{
}

NullSwapChain* NullSwapChain::From(IDirect3DSwapChain9* swapChain)
{
    return dynamic_cast<NullSwapChain*>(swapChain);
}

// Any state other than Working answers D3DERR_DEVICELOST and leaves the count unchanged.
HRESULT NullSwapChain::Show()
{
    if (m_entry.Ledger().state != CooperativeState::Working) {
        return D3DERR_DEVICELOST;
    }
    ++m_presents;
    return D3D_OK;
}

// The rectangles and dirty region are ignored, and the window is only recorded.
HRESULT NullSwapChain::Present(const RECT*, const RECT*, HWND destWindow, const RGNDATA*, DWORD flags)
{
    const HRESULT failure =
        m_entry.Ledger().Enter("IDirect3DSwapChain9::Present", {CallArgument(this), CallArgument(destWindow), flags});
    if (FAILED(failure)) {
        return failure;
    }
    return Show();
}

HRESULT NullSwapChain::GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface)
{
    if (!surface || backBuffer != 0 || type != D3DBACKBUFFER_TYPE_MONO) {
        return D3DERR_INVALIDCALL;
    }
    // This adds a reference to the swap chain, so a caller that forgets to release the surface
    // keeps the chain alive.
    m_backBuffer.AddRef();
    *surface = &m_backBuffer;
    return D3D_OK;
}

HRESULT NullSwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* parameters)
{
    if (!parameters) {
        return D3DERR_INVALIDCALL;
    }
    *parameters = m_parameters;
    return D3D_OK;
}

}  // namespace d3d9
