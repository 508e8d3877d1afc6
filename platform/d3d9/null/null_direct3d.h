/*
 * Declares the entry object of the null back end, from which a caller chooses an adapter, a mode
 * and formats before asking for a device. The format checks stand apart from creation and take the
 * same adapter index and device type as it does.
 */
#pragma once

#include "platform/d3d9/null/ref_counted.h"

namespace d3d9 {

// The IDirect3D9 object of the null back end: it answers adapters, modes, capabilities and format
// checks from the current null display (null_display.h) and makes null devices.
class NullDirect3D final : public RefCounted<IDirect3D9> {
public:
    static NullDirect3D* From(IDirect3D9* direct3d);

    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    // The count bounds the mode argument of EnumAdapterModes for the same format, so an index
    // found under one format means nothing under another.
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override;
    // For automatic mip generation, a format that is usable but gets no generated levels answers
    // D3DOK_NOAUTOGEN. That is a success code, so a caller that tests only SUCCEEDED cannot tell
    // it from D3D_OK.
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE type, DWORD* qualityLevels) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;
};

}  // namespace d3d9
