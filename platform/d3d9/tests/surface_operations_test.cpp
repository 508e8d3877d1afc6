/*
 * Checks that the null device's surface operations really move bytes and refuse the wrong kinds of
 * surface. Pixels are written through locks, clears, copies and fills, then read straight from the
 * NullSurface memory, because surfaces such as render target levels cannot be locked. Each test
 * opens the device before anything else, after changing the parameters if it needs to.
 */
#include "platform/d3d9/tests/null_device_fixture.h"

#include <cstring>

namespace d3d9::testing {
namespace {

// Reads four bytes at row y and column x, so it suits 32-bit formats only. The row offset uses the
// surface's pitch, and the coordinates are not checked against its size.
DWORD PixelAt(const NullSurface& surface, UINT x, UINT y)
{
    DWORD value = 0;
    std::memcpy(&value, surface.Bits() + y * surface.Pitch() + x * 4, 4);
    return value;
}

class SurfaceOperationsTest : public NullDeviceTest {
protected:
    // The format is fixed to X8R8G8B8 so that PixelAt can read the result. The device must be open
    // already. The returned Ref owns the surface.
    Ref<IDirect3DSurface9> Plain(UINT width, UINT height, D3DPOOL pool)
    {
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(m_device->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, pool, &surface, nullptr),
                  D3D_OK);
        return Ref<IDirect3DSurface9>::Adopt(surface);
    }
};

TEST_F(SurfaceOperationsTest, ClearPaintsTheViewportOfTheTargetAndTheDepthBuffer)
{
    Open();
    // The viewport starts at (10, 20) and measures 30 x 40, so it covers x 10 to 39 and y 20 to
    // 59. The checks below take its first and last pixel and two neighbours just outside, which
    // keep their zero.
    const D3DVIEWPORT9 viewport{10, 20, 30, 40, 0.0f, 1.0f};
    ASSERT_EQ(m_device->SetViewport(&viewport), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF336699, 1.0f, 5),
              D3D_OK);
    const NullSurface& back = *m_null->BackBuffer();
    EXPECT_EQ(PixelAt(back, 10, 20), 0xFF336699u);
    EXPECT_EQ(PixelAt(back, 39, 59), 0xFF336699u);
    EXPECT_EQ(PixelAt(back, 40, 59), 0u);
    EXPECT_EQ(PixelAt(back, 9, 20), 0u);
    // Depth 1.0 becomes 0xFFFFFF in the upper 24 bits and stencil 5 fills the low byte.
    EXPECT_EQ(PixelAt(*m_null->AutoDepthStencil(), 10, 20), 0xFFFFFF05u);  // D24S8: depth above the stencil

    const D3DVIEWPORT9 tooLarge{0, 0, 2000, 10, 0.0f, 1.0f};
    EXPECT_EQ(m_device->SetViewport(&tooLarge), D3DERR_INVALIDCALL);
}

TEST_F(SurfaceOperationsTest, ClearingStencilOnADepthFormatWithoutStencilIsRefused)
{
    D3DPRESENT_PARAMETERS parameters = WindowedParameters();
    // D16 has no stencil bits. The format must be set before Open, which creates the depth buffer
    // along with the device.
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    Open(parameters);
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
}

TEST_F(SurfaceOperationsTest, PixelsTravelBetweenSystemMemoryAndRenderTargets)
{
    Open();
    const Ref<IDirect3DSurface9> staging = Plain(8, 8, D3DPOOL_SYSTEMMEM);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(staging->LockRect(&locked, nullptr, 0), D3D_OK);
    // Index 9 is row 1 times 8 pixels plus column 1, which holds as long as the pitch is exactly 8
    // pixels, or 32 bytes.
    static_cast<DWORD*>(locked.pBits)[9] = 0x00ABCDEF;  // (1, 1)
    staging->UnlockRect();

    // The whole 8 x 8 surface lands with its corner at (100, 50), so pixel (1, 1) arrives at (101,
    // 51).
    const POINT at{100, 50};
    ASSERT_EQ(m_device->UpdateSurface(staging.Get(), nullptr, m_null->BackBuffer(), &at), D3D_OK);
    EXPECT_EQ(PixelAt(*m_null->BackBuffer(), 101, 51), 0x00ABCDEFu);

    IDirect3DTexture9* raw = nullptr;
    ASSERT_EQ(
        m_device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &raw, nullptr),
        D3D_OK);
    const Ref<IDirect3DTexture9> target = Ref<IDirect3DTexture9>::Adopt(raw);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
    // The 8 x 8 area is stretched to 16 x 16, so each source pixel covers 2 x 2. Source pixel (1,
    // 1) fills x and y 2 to 3, while (4, 4) already comes from source pixel (2, 2), which is zero.
    const RECT source{100, 50, 108, 58};
    const RECT doubled{0, 0, 16, 16};
    ASSERT_EQ(m_device->StretchRect(m_null->BackBuffer(), &source, level, &doubled, D3DTEXF_POINT), D3D_OK);
    EXPECT_EQ(PixelAt(*NullSurface::From(level), 3, 3), 0x00ABCDEFu);
    EXPECT_EQ(PixelAt(*NullSurface::From(level), 4, 4), 0u);

    const Ref<IDirect3DSurface9> readBack = Plain(16, 16, D3DPOOL_SYSTEMMEM);
    ASSERT_EQ(m_device->GetRenderTargetData(level, readBack.Get()), D3D_OK);
    EXPECT_EQ(PixelAt(*NullSurface::From(readBack.Get()), 2, 2), 0x00ABCDEFu);
    // UpdateSurface copies from system memory to the default pool only; the opposite direction is
    // the job of GetRenderTargetData above.
    EXPECT_EQ(m_device->UpdateSurface(level, nullptr, readBack.Get(), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(level->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);

    // The right and bottom edges are exclusive, so the fill covers x 4 to 7 and y 4 to 5, and (7,
    // 5) is its last pixel.
    const RECT fill{4, 4, 8, 6};
    ASSERT_EQ(m_device->ColorFill(level, &fill, 0xFF102030), D3D_OK);
    EXPECT_EQ(PixelAt(*NullSurface::From(level), 7, 5), 0xFF102030u);
    EXPECT_EQ(m_device->ColorFill(readBack.Get(), nullptr, 0), D3DERR_INVALIDCALL);
    level->Release();
}

TEST_F(SurfaceOperationsTest, RenderTargetsAndDepthSurfacesAreCheckedAndHandedOut)
{
    Open();
    const Ref<IDirect3DSurface9> plain = Plain(8, 8, D3DPOOL_DEFAULT);
    // Target 0 can never be empty, a plain surface lacks the render target usage, and index 4 is
    // past the last slot.
    EXPECT_EQ(m_device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->SetRenderTarget(0, plain.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->SetRenderTarget(4, m_null->BackBuffer()), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->SetDepthStencilSurface(plain.Get()), D3DERR_INVALIDCALL);

    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(m_device->GetRenderTarget(1, &surface), D3DERR_NOTFOUND);
    ASSERT_EQ(m_device->GetDepthStencilSurface(&surface), D3D_OK);
    EXPECT_EQ(surface, m_null->AutoDepthStencil());
    // GetDepthStencilSurface adds a reference for the caller, which has to be given back.
    surface->Release();
    // Unlike render target 0, the depth surface may be taken away. A depth clear then has nothing
    // to work on and is refused.
    ASSERT_EQ(m_device->SetDepthStencilSurface(nullptr), D3D_OK);
    EXPECT_EQ(m_device->GetDepthStencilSurface(&surface), D3DERR_NOTFOUND);
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace d3d9::testing
