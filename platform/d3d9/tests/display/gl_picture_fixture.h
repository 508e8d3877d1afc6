#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/null/ref_counted.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace d3d9 {

// The picture tests' window, 64 pixels a side, with a gl device on it (lighting off, no culling, in
// a scene), and what they draw and compare with.

constexpr UINT kSide = 64;
constexpr int kTolerance = 3;

struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct WorldVertex {
    float x, y, z;
    D3DCOLOR colour;
};
constexpr DWORD kWorldFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// A quad covering the pixels [left, right) x [top, bottom): the platform's pixel centres are on integers.
std::vector<ScreenVertex> PixelQuad(float left, float top, float right, float bottom, D3DCOLOR colour, float z = 0.5f);
std::vector<WorldVertex> WorldQuad(float halfSide, float z, D3DCOLOR colour);
D3DMATRIX PerspectiveLeftHanded(float fieldOfView, float nearZ, float farZ);
DWORD FloatBits(float value);
// An X8R8G8B8 colour from channels in [0, 1], clamped and rounded as a framebuffer stores them.
D3DCOLOR Rgb(float r, float g, float b);
// Red, green and blue within kTolerance.
::testing::AssertionResult ColourNear(D3DCOLOR actual, D3DCOLOR expected);

// A window with a gl device on it, reading back what it drew.
class GlPictureTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The pixels of a render target, row by row, as X8R8G8B8 values.
    std::vector<D3DCOLOR> ReadBack(IDirect3DSurface9* target);
    D3DCOLOR Pixel(const std::vector<D3DCOLOR>& pixels, UINT x, UINT y) const { return pixels[y * m_width + x]; }
    std::vector<D3DCOLOR> ReadBackBuffer();
    Ref<IDirect3DTexture9> MakeTexture(UINT side, D3DFORMAT format, const std::vector<BYTE>& bytes, UINT pitch);
    void DrawScreenQuad(const std::vector<ScreenVertex>& quad);
    void UseTextureOnly(IDirect3DBaseTexture9* texture);
    void UseDiffuseOnly();
    void LookDownZ();

    HWND m_window = nullptr;
    Ref<IDirect3D9> m_direct3d;
    Ref<IDirect3DDevice9> m_device;
    UINT m_width = kSide;
};

}  // namespace d3d9
