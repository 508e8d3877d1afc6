#pragma once
// A render target's pixels copied to memory, for picture checks on any back end that implements
// GetRenderTargetData.

#include "platform/d3d9/d3d9.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

// One 8-bit channel of an X8R8G8B8 value: shift 16 red, 8 green, 0 blue.
inline int ColourChannel(D3DCOLOR colour, int shift)
{
    return static_cast<int>((colour >> shift) & 0xFF);
}

// Each of red, green and blue within the tolerance; alpha is not compared.
inline bool ColourNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance = 3)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            return false;
        }
    }
    return true;
}

}  // namespace d3d9::testing
