#include "platform/d3d9/null/null_device.h"

#include "platform/d3d9/null/present_parameters.h"

#include <new>

namespace d3d9 {

namespace {

// Keeps the draw records of a long headless run bounded.
constexpr std::size_t kKeptDraws = 4096;

}  // namespace

NullDevice::NullDevice(UINT adapter, HWND focusWindow, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters)
    : adapter_(adapter),
      focusWindow_(focusWindow),
      behaviorFlags_(behaviorFlags),
      parameters_(parameters),
      ledger_(std::make_shared<DeviceLedger>())
{
    BuildSwapChain(parameters);
}

NullDevice::~NullDevice() = default;

NullDevice* NullDevice::From(IDirect3DDevice9* device)
{
    return dynamic_cast<NullDevice*>(device);
}

void NullDevice::LoseDevice()
{
    ledger_->state = CooperativeState::Lost;
}

void NullDevice::MakeDeviceResettable()
{
    if (ledger_->state == CooperativeState::Lost)
        ledger_->state = CooperativeState::NotReset;
}

void NullDevice::FailNextCalls(const std::string& method, HRESULT result, unsigned times)
{
    ledger_->InjectFailure(method, result, times);
}

void NullDevice::ClearRecords()
{
    ledger_->log.Clear();
    draws_.clear();
}

D3DMATRIX NullDevice::Transform(D3DTRANSFORMSTATETYPE state) const
{
    const auto found = state_.transforms.find(state);
    return found == state_.transforms.end() ? IdentityMatrix() : found->second;
}

HRESULT NullDevice::Enter(const char* method, std::initializer_list<std::uint64_t> arguments)
{
    return ledger_->Enter(method, arguments);
}

void NullDevice::Keep(DrawRecord record)
{
    if (draws_.size() == kKeptDraws)
        draws_.pop_front();
    draws_.push_back(std::move(record));
}

void NullDevice::BuildSwapChain(const D3DPRESENT_PARAMETERS& parameters)
{
    swapChain_ = Ref<NullSwapChain>::Adopt(new NullSwapChain(parameters, ledger_, false));
    autoDepthStencil_ = Ref<NullSurface>();
    FormatLayout depthLayout{};
    if (parameters.EnableAutoDepthStencil && GetFormatLayout(parameters.AutoDepthStencilFormat, &depthLayout)) {
        const SurfaceShape shape = DepthStencilShape(parameters.BackBufferWidth, parameters.BackBufferHeight,
                                                     parameters.AutoDepthStencilFormat, parameters.MultiSampleType,
                                                     parameters.MultiSampleQuality);
        autoDepthStencil_ = Ref<NullSurface>::Adopt(NullSurface::MakeStandalone(shape, depthLayout, ledger_, false));
    }
    const NullAdapter* adapter = FindAdapter();
    SetDefaultStates(&state_, static_cast<bool>(autoDepthStencil_), adapter ? adapter->caps.MaxPointSize : 1.0f);
    state_.renderTargets[0] = Ref<IDirect3DSurface9>(swapChain_->BackBuffer());
    state_.depthStencil = Ref<IDirect3DSurface9>(autoDepthStencil_.Get());
    state_.viewport = D3DVIEWPORT9{0, 0, parameters.BackBufferWidth, parameters.BackBufferHeight, 0.0f, 1.0f};
}

bool NullDevice::HoldsOnlyOwnSurfaces() const
{
    const bool depthFree = !autoDepthStencil_ || autoDepthStencil_->References() == 1;
    return swapChain_->References() == 1 && depthFree;
}

HRESULT NullDevice::TestCooperativeLevel()
{
    const HRESULT failure = Enter("TestCooperativeLevel", {});
    if (FAILED(failure))
        return failure;
    switch (ledger_->state) {
    case CooperativeState::Lost:
        return D3DERR_DEVICELOST;
    case CooperativeState::NotReset:
        return D3DERR_DEVICENOTRESET;
    default:
        return D3D_OK;
    }
}

UINT NullDevice::GetAvailableTextureMem()
{
    Enter("GetAvailableTextureMem", {});
    const NullAdapter* adapter = FindAdapter();
    return adapter ? adapter->availableTextureMemory : 0;
}

HRESULT NullDevice::EvictManagedResources()
{
    return Enter("EvictManagedResources", {});
}

HRESULT NullDevice::GetDeviceCaps(D3DCAPS9* caps)
{
    const HRESULT failure = Enter("GetDeviceCaps", {});
    if (FAILED(failure))
        return failure;
    const NullAdapter* adapter = FindAdapter();
    if (!caps || !adapter)
        return D3DERR_INVALIDCALL;
    *caps = adapter->caps;
    caps->AdapterOrdinal = adapter_;
    return D3D_OK;
}

HRESULT NullDevice::SetDialogBoxMode(BOOL enable)
{
    const HRESULT failure = Enter("SetDialogBoxMode", {static_cast<std::uint64_t>(enable)});
    if (FAILED(failure))
        return failure;
    if (enable && !(parameters_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER))
        return D3DERR_INVALIDCALL;
    dialogBoxMode_ = enable != FALSE;
    return D3D_OK;
}

HRESULT NullDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** swapChain)
{
    const HRESULT failure =
        Enter("CreateAdditionalSwapChain", {CallArgument(parameters ? parameters->hDeviceWindow : nullptr)});
    if (FAILED(failure))
        return failure;
    const NullAdapter* adapter = FindAdapter();
    if (!swapChain || !adapter)
        return D3DERR_INVALIDCALL;
    *swapChain = nullptr;
    D3DPRESENT_PARAMETERS completed = parameters ? *parameters : D3DPRESENT_PARAMETERS{};
    if (!parameters || FAILED(CompletePresentParameters(*adapter, focusWindow_, &completed)))
        return D3DERR_INVALIDCALL;
    try {
        *swapChain = new NullSwapChain(completed, ledger_, true);
    } catch (const std::bad_alloc&) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *parameters = completed;
    return D3D_OK;
}

HRESULT NullDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    const HRESULT failure =
        Enter("Reset", {parameters ? parameters->BackBufferWidth : 0u, parameters ? parameters->BackBufferHeight : 0u,
                        parameters ? parameters->BackBufferFormat : 0u});
    if (FAILED(failure))
        return failure;
    if (ledger_->state == CooperativeState::Lost)
        return D3DERR_DEVICELOST;
    // The device lets go of its bindings first: only references held elsewhere stop the reset.
    state_ = NullDeviceState{};
    const NullAdapter* adapter = FindAdapter();
    D3DPRESENT_PARAMETERS completed = parameters ? *parameters : D3DPRESENT_PARAMETERS{};
    const bool accepted = parameters && adapter && ledger_->defaultPoolResources == 0 && HoldsOnlyOwnSurfaces() &&
                          SUCCEEDED(CompletePresentParameters(*adapter, focusWindow_, &completed));
    if (!accepted) {
        ledger_->state = CooperativeState::NotReset;
        return D3DERR_INVALIDCALL;
    }
    try {
        BuildSwapChain(completed);
    } catch (const std::bad_alloc&) {
        ledger_->state = CooperativeState::NotReset;
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    parameters_ = completed;
    *parameters = completed;
    ledger_->state = CooperativeState::Working;
    ++resets_;
    return D3D_OK;
}

HRESULT NullDevice::Present(const RECT*, const RECT*, HWND destWindow, const RGNDATA*)
{
    const HRESULT failure = Enter("Present", {CallArgument(destWindow)});
    if (FAILED(failure))
        return failure;
    if (state_.inScene)
        return D3DERR_INVALIDCALL;
    const HRESULT shown = swapChain_->Show();
    if (SUCCEEDED(shown))
        ++presents_;
    return shown;
}

HRESULT NullDevice::GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface)
{
    const HRESULT failure = Enter("GetBackBuffer", {swapChain, backBuffer, type});
    if (FAILED(failure))
        return failure;
    if (swapChain != 0)
        return D3DERR_INVALIDCALL;
    return swapChain_->GetBackBuffer(backBuffer, type, surface);
}

}  // namespace d3d9
