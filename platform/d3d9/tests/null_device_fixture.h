/*
 * Gives tests a null-backend device reached in two ways: m_device for the Direct3D calls under
 * test, and m_null for inspecting or scripting the same object behind it. SetUp selects the back
 * end but creates nothing; a test adjusts the display if it needs to and then calls Open, on which
 * the buffer and texture helpers depend.
 */
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/null/null_device.h"
#include "platform/d3d9/null/null_display.h"
#include "platform/d3d9/null/ref_counted.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace d3d9::testing {

inline D3DPRESENT_PARAMETERS WindowedParameters()
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return parameters;
}

// A null IDirect3D9 object on a display the test may script before calling Open.
class NullDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("SKARNHOLM_VIDEO", "null", 1); }

    // Creates the IDirect3D9 object and a windowed hardware device on adapter 0 without a window.
    void Open(D3DPRESENT_PARAMETERS parameters = WindowedParameters(),
              DWORD behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING)
    {
        m_direct3d = Ref<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
        ASSERT_TRUE(m_direct3d);
        IDirect3DDevice9* device = nullptr;
        ASSERT_EQ(m_direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, behavior, &parameters, &device), D3D_OK);
        m_device = Ref<IDirect3DDevice9>::Adopt(device);
        m_null = NullDevice::From(device);
        ASSERT_NE(m_null, nullptr);
    }

    Ref<IDirect3DVertexBuffer9> MakeVertexBuffer(UINT length, DWORD usage, D3DPOOL pool)
    {
        IDirect3DVertexBuffer9* buffer = nullptr;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_EQ(m_device->CreateVertexBuffer(length, usage, 0, pool, &buffer, nullptr), D3D_OK);
        return Ref<IDirect3DVertexBuffer9>::Adopt(buffer);
    }

    Ref<IDirect3DTexture9> MakeTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                       D3DPOOL pool)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture(width, height, levels, usage, format, pool, &texture, nullptr), D3D_OK);
        return Ref<IDirect3DTexture9>::Adopt(texture);
    }

    // Declared first and therefore destroyed last, after the device and the IDirect3D9 object that
    // were created on it.
    ScopedNullDisplay m_display{DefaultNullDisplay()};
    Ref<IDirect3D9> m_direct3d;
    Ref<IDirect3DDevice9> m_device;
    // Points at the object m_device holds and owns no reference, so it is valid only as long as
    // that device.
    NullDevice* m_null = nullptr;
};

}  // namespace d3d9::testing
