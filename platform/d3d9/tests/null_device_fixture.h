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
        direct3d_ = Ref<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
        ASSERT_TRUE(direct3d_);
        IDirect3DDevice9* device = nullptr;
        ASSERT_EQ(direct3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, behavior, &parameters, &device), D3D_OK);
        device_ = Ref<IDirect3DDevice9>::Adopt(device);
        null_ = NullDevice::From(device);
        ASSERT_NE(null_, nullptr);
    }

    Ref<IDirect3DVertexBuffer9> MakeVertexBuffer(UINT length, DWORD usage, D3DPOOL pool)
    {
        IDirect3DVertexBuffer9* buffer = nullptr;
        EXPECT_EQ(device_->CreateVertexBuffer(length, usage, 0, pool, &buffer, nullptr), D3D_OK);
        return Ref<IDirect3DVertexBuffer9>::Adopt(buffer);
    }

    Ref<IDirect3DTexture9> MakeTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                       D3DPOOL pool)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(width, height, levels, usage, format, pool, &texture, nullptr), D3D_OK);
        return Ref<IDirect3DTexture9>::Adopt(texture);
    }

    ScopedNullDisplay display_{DefaultNullDisplay()};
    Ref<IDirect3D9> direct3d_;
    Ref<IDirect3DDevice9> device_;
    NullDevice* null_ = nullptr;
};

}  // namespace d3d9::testing
