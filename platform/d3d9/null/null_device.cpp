/*
 * Implements the device's own calls without a graphics card: state, limits and failures are
 * simulated and calls are recorded. The interface methods here pass through Enter first, which
 * logs the call and may supply an injected failure before anything else changes. BuildSwapChain
 * creates the implicit swap chain, the automatic depth surface and the default state for both the
 * constructor and Reset. The cooperative state sits in the ledger, and in this code only an
 * accepted Reset brings it back to Working.
 */
#include "platform/d3d9/null/null_device.h"

#include "platform/d3d9/null/present_parameters.h"

#include <new>

namespace d3d9 {

namespace {

// Keeps the draw records of a long headless run bounded.
constexpr std::size_t kKeptDraws = 4096;

}  // namespace

NullDevice::NullDevice(UINT adapter, HWND focusWindow, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters)
    : m_adapter(adapter),
      m_focusWindow(focusWindow),
      m_behaviorFlags(behaviorFlags),
      m_parameters(parameters),
      m_ledger(std::make_shared<DeviceLedger>())
{
    // Runs in the body because the swap chain needs the ledger created above. The parameters are
    // used as given, without the completion step Reset performs, so they must already be filled
    // in.
    BuildSwapChain(parameters);
}

NullDevice::~NullDevice() = default;

NullDevice* NullDevice::From(IDirect3DDevice9* device)
{
    // Gives null for a null pointer or for a device of another class.
    return dynamic_cast<NullDevice*>(device);
}

void NullDevice::LoseDevice()
{
    m_ledger->state = CooperativeState::Lost;
}

void NullDevice::MakeDeviceResettable()
{
    // Only a lost device moves on; a working one is not disturbed by a stray call.
    if (m_ledger->state == CooperativeState::Lost) {
        m_ledger->state = CooperativeState::NotReset;
    }
}

void NullDevice::FailNextCalls(const std::string& method, HRESULT result, unsigned times)
{
    m_ledger->InjectFailure(method, result, times);
}

void NullDevice::ClearRecords()
{
    // Logged calls and draws go, while planned failures and the present and reset counters stay.
    m_ledger->log.Clear();
    m_draws.clear();
}

D3DMATRIX NullDevice::Transform(D3DTRANSFORMSTATETYPE state) const
{
    const auto found = m_state.transforms.find(state);
    // A transform that was never set reads as identity.
    return found == m_state.transforms.end() ? IdentityMatrix() : found->second;
}

HRESULT NullDevice::Enter(const char* method, std::initializer_list<std::uint64_t> arguments)
{
    return m_ledger->Enter(method, arguments);
}

void NullDevice::Keep(DrawRecord record)
{
    // Dropping the oldest first keeps the newest 4096 draws, each with its own copied vertex data.
    if (m_draws.size() == kKeptDraws) {
        m_draws.pop_front();
    }
    m_draws.push_back(std::move(record));
}

void NullDevice::BuildSwapChain(const D3DPRESENT_PARAMETERS& parameters)
{
    m_swapChain = Ref<NullSwapChain>::Adopt(new NullSwapChain(parameters, m_ledger, false));
    m_autoDepthStencil = Ref<NullSurface>();
    FormatLayout depthLayout{};
    // An automatic depth format without a known layout is skipped quietly: the device then starts
    // with no depth surface, and the default states are told so.
    if (parameters.EnableAutoDepthStencil && GetFormatLayout(parameters.AutoDepthStencilFormat, &depthLayout)) {
        const SurfaceShape shape = DepthStencilShape(parameters.BackBufferWidth, parameters.BackBufferHeight,
                                                     parameters.AutoDepthStencilFormat, parameters.MultiSampleType,
                                                     parameters.MultiSampleQuality);
        m_autoDepthStencil = Ref<NullSurface>::Adopt(NullSurface::MakeStandalone(shape, depthLayout, m_ledger, false));
    }
    const NullAdapter* adapter = FindAdapter();
    // The point size limit falls back to 1 when the adapter is not found.
    SetDefaultStates(&m_state, static_cast<bool>(m_autoDepthStencil), adapter ? adapter->caps.MaxPointSize : 1.0f);
    m_state.renderTargets[0] = Ref<IDirect3DSurface9>(m_swapChain->BackBuffer());
    m_state.depthStencil = Ref<IDirect3DSurface9>(m_autoDepthStencil.Get());
    // The viewport starts out covering the whole back buffer with the full depth range.
    m_state.viewport = D3DVIEWPORT9{0, 0, parameters.BackBufferWidth, parameters.BackBufferHeight, 0.0f, 1.0f};
}

bool NullDevice::HoldsOnlyOwnSurfaces() const
{
    // One reference means the device's own. The bound state holds another on the depth surface, so
    // this answers correctly only after m_state has been cleared, as Reset does.
    const bool depthFree = !m_autoDepthStencil || m_autoDepthStencil->References() == 1;
    return m_swapChain->References() == 1 && depthFree;
}

HRESULT NullDevice::TestCooperativeLevel()
{
    const HRESULT failure = Enter("TestCooperativeLevel", {});
    if (FAILED(failure)) {
        return failure;
    }
    // Reached only without an injected failure, which takes precedence over the simulated state.
    switch (m_ledger->state) {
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
    // The result is a byte count with no room for an error, so an injected failure is ignored
    // here, though the call still uses up one of its times.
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
    if (FAILED(failure)) {
        return failure;
    }
    const NullAdapter* adapter = FindAdapter();
    if (!caps || !adapter) {
        return D3DERR_INVALIDCALL;
    }
    *caps = adapter->caps;
    // The description does not know which ordinal this device was created on, so the copy is
    // corrected with it.
    caps->AdapterOrdinal = m_adapter;
    return D3D_OK;
}

HRESULT NullDevice::SetDialogBoxMode(BOOL enable)
{
    const HRESULT failure = Enter("SetDialogBoxMode", {static_cast<std::uint64_t>(enable)});
    if (FAILED(failure)) {
        return failure;
    }
    // Dialogs need a lockable back buffer; switching the mode off is accepted with any flags.
    if (enable && !(m_parameters.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER)) {
        return D3DERR_INVALIDCALL;
    }
    m_dialogBoxMode = enable != FALSE;
    return D3D_OK;
}

HRESULT NullDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** swapChain)
{
    const HRESULT failure =
        Enter("CreateAdditionalSwapChain", {CallArgument(parameters ? parameters->hDeviceWindow : nullptr)});
    if (FAILED(failure)) {
        return failure;
    }
    const NullAdapter* adapter = FindAdapter();
    if (!swapChain || !adapter) {
        return D3DERR_INVALIDCALL;
    }
    *swapChain = nullptr;
    // Completion works on a copy, so the caller's parameters change only on success. The output
    // pointer was cleared beforehand and stays null on the failures below.
    D3DPRESENT_PARAMETERS completed = parameters ? *parameters : D3DPRESENT_PARAMETERS{};
    if (!parameters || FAILED(CompletePresentParameters(*adapter, m_focusWindow, &completed))) {
        return D3DERR_INVALIDCALL;
    }
    // Allocation failure is turned into a result code, as callers of this interface expect codes
    // and not exceptions.
    try {
        *swapChain = new NullSwapChain(completed, m_ledger, true);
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
    if (FAILED(failure)) {
        return failure;
    }
    // This refusal comes before the bindings are dropped, so a lost device keeps its state until
    // MakeDeviceResettable has been called and a reset is tried again.
    if (m_ledger->state == CooperativeState::Lost) {
        return D3DERR_DEVICELOST;
    }
    // The device lets go of its bindings first: only references held elsewhere stop the reset.
    m_state = NullDeviceState{};
    const NullAdapter* adapter = FindAdapter();
    D3DPRESENT_PARAMETERS completed = parameters ? *parameters : D3DPRESENT_PARAMETERS{};
    // The order matters: null checks come first, and completion runs last, on the copy. A single
    // live default-pool resource, or an outside reference to the implicit surfaces, is enough to
    // refuse.
    const bool accepted = parameters && adapter && m_ledger->defaultPoolResources == 0 && HoldsOnlyOwnSurfaces() &&
                          SUCCEEDED(CompletePresentParameters(*adapter, m_focusWindow, &completed));
    if (!accepted) {
        // Even a device that was working needs a successful Reset after this, because its bindings
        // and states are already gone.
        m_ledger->state = CooperativeState::NotReset;
        return D3DERR_INVALIDCALL;
    }
    try {
        BuildSwapChain(completed);
    } catch (const std::bad_alloc&) {
        // The build may have stopped halfway, so the device must not count as working.
        // m_parameters still holds the last accepted values.
        m_ledger->state = CooperativeState::NotReset;
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    // Stored only after the build succeeded, so later checks such as SetDialogBoxMode see the
    // flags of the swap chain in use. The caller receives the completed values as well.
    m_parameters = completed;
    *parameters = completed;
    m_ledger->state = CooperativeState::Working;
    ++m_resets;
    return D3D_OK;
}

HRESULT NullDevice::Present(const RECT*, const RECT*, HWND destWindow, const RGNDATA*)
{
    const HRESULT failure = Enter("Present", {CallArgument(destWindow)});
    if (FAILED(failure)) {
        return failure;
    }
    // Presenting between the begin and end of a scene is refused.
    if (m_state.inScene) {
        return D3DERR_INVALIDCALL;
    }
    const HRESULT shown = m_swapChain->Show();
    // Only frames the swap chain reports as shown are counted.
    if (SUCCEEDED(shown)) {
        ++m_presents;
    }
    return shown;
}

HRESULT NullDevice::GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface)
{
    const HRESULT failure = Enter("GetBackBuffer", {swapChain, backBuffer, type});
    if (FAILED(failure)) {
        return failure;
    }
    // Index 0 is the implicit swap chain. The device keeps no list of additional ones, so their
    // back buffers are not reachable through this call.
    if (swapChain != 0) {
        return D3DERR_INVALIDCALL;
    }
    return m_swapChain->GetBackBuffer(backBuffer, type, surface);
}

}  // namespace d3d9
