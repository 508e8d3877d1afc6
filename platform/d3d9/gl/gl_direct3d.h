#pragma once

#include "platform/d3d9/null/null_direct3d.h"

namespace d3d9 {

// The IDirect3D9 object of the gl back end. Adapters, modes, capabilities and format checks are
// answered from the gl adapter (gl_display.h), installed as the null back end's display so that the
// null device inside each gl device checks calls against the same machine. Devices draw into the
// SDL window of the device window (or the focus window).
class GlDirect3D final : public RefCounted<IDirect3D9> {
public:
    GlDirect3D();
    ~GlDirect3D() override;

    UINT GetAdapterCount() override { return m_inner->GetAdapterCount(); }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override
    {
        return m_inner->GetAdapterIdentifier(adapter, flags, identifier);
    }
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override
    {
        return m_inner->GetAdapterModeCount(adapter, format);
    }
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override
    {
        return m_inner->EnumAdapterModes(adapter, format, mode, displayMode);
    }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override
    {
        return m_inner->GetAdapterDisplayMode(adapter, displayMode);
    }
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override
    {
        return m_inner->CheckDeviceType(adapter, deviceType, displayFormat, backBufferFormat, windowed);
    }
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override
    {
        return m_inner->CheckDeviceFormat(adapter, deviceType, adapterFormat, usage, resourceType, checkFormat);
    }
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE type, DWORD* qualityLevels) override
    {
        return m_inner->CheckDeviceMultiSampleType(adapter, deviceType, surfaceFormat, windowed, type, qualityLevels);
    }
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override
    {
        return m_inner->CheckDepthStencilMatch(adapter, deviceType, adapterFormat, renderTargetFormat,
                                               depthStencilFormat);
    }
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override
    {
        return m_inner->GetDeviceCaps(adapter, deviceType, caps);
    }
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

private:
    NullDirect3D* m_inner;
};

// The gl adapter installed as the current display; false when OpenGL cannot be used here.
bool InstallGlDisplay();

}  // namespace d3d9
