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

NullSwapChain::NullSwapChain(const D3DPRESENT_PARAMETERS& parameters, std::shared_ptr<DeviceLedger> ledger,
                             bool additional)
    : parameters_(parameters),
      entry_(ledger, additional),
      backBuffer_(BackBufferShape(parameters), BackBufferLayout(parameters.BackBufferFormat), ledger, this)
{
}

NullSwapChain* NullSwapChain::From(IDirect3DSwapChain9* swapChain)
{
    return dynamic_cast<NullSwapChain*>(swapChain);
}

HRESULT NullSwapChain::Show()
{
    if (entry_.Ledger().state != CooperativeState::Working)
        return D3DERR_DEVICELOST;
    ++presents_;
    return D3D_OK;
}

HRESULT NullSwapChain::Present(const RECT*, const RECT*, HWND destWindow, const RGNDATA*, DWORD flags)
{
    const HRESULT failure =
        entry_.Ledger().Enter("IDirect3DSwapChain9::Present", {CallArgument(this), CallArgument(destWindow), flags});
    if (FAILED(failure))
        return failure;
    return Show();
}

HRESULT NullSwapChain::GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface)
{
    if (!surface || backBuffer != 0 || type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    backBuffer_.AddRef();
    *surface = &backBuffer_;
    return D3D_OK;
}

HRESULT NullSwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* parameters)
{
    if (!parameters)
        return D3DERR_INVALIDCALL;
    *parameters = parameters_;
    return D3D_OK;
}

}  // namespace d3d9
