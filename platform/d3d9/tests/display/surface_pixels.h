#pragma once
// A render target's pixels copied to memory, for picture checks on any back end that implements
// GetRenderTargetData.

#include "platform/d3d9/d3d9.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace d3d9::testing {

struct SurfacePixels {
    std::vector<D3DCOLOR> pixels;  // X8R8G8B8 values, row by row
    UINT width = 0;
};

inline SurfacePixels ReadSurfacePixels(IDirect3DDevice9* device, IDirect3DSurface9* target)
{
    SurfacePixels result;
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(
        device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
        D3D_OK);
    if (!copy) {
        return result;
    }
    EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    result.pixels.resize(static_cast<std::size_t>(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y) {
        std::memcpy(&result.pixels[y * desc.Width], static_cast<BYTE*>(locked.pBits) + y * locked.Pitch,
                    desc.Width * 4);
    }
    copy->UnlockRect();
    copy->Release();
    result.width = desc.Width;
    return result;
}

inline SurfacePixels ReadBackBufferPixels(IDirect3DDevice9* device)
{
    IDirect3DSurface9* back = nullptr;
    EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    if (!back) {
        return {};
    }
    SurfacePixels result = ReadSurfacePixels(device, back);
    back->Release();
    return result;
}

}  // namespace d3d9::testing
