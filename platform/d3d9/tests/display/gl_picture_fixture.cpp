/*
 * Starts a 64 by 64 window with an OpenGL-backed device for each test, and builds, draws and reads
 * back the small pictures the tests compare. SetUp creates the window, the Direct3D object and the
 * device in that order and leaves a scene open, and TearDown undoes this in reverse. In between, a
 * test sets texture stages with the Use helpers, draws from quads built here, and calls ReadBack
 * or ReadBackBuffer. Those also store the width of the picture in m_width, which Pixel uses to
 * index, so Pixel fits only the latest picture read.
 */
#include "platform/d3d9/tests/display/gl_picture_fixture.h"

#include "platform/d3d9/tests/display/gl_test_device.h"
#include "platform/d3d9/tests/display/surface_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace d3d9 {

// The corners come in strip order: top left, top right, bottom left, bottom right. Moving each
// edge by half a pixel puts it between pixel centres: left 10 and right 18 become 9.5 and 17.5,
// which cover the centres 10 to 17 and leave no centre on an edge.
std::vector<ScreenVertex> PixelQuad(float left, float top, float right, float bottom, D3DCOLOR colour, float z)
{
    return {{left - 0.5f, top - 0.5f, z, 1.0f, colour, 0.0f, 0.0f},
            {right - 0.5f, top - 0.5f, z, 1.0f, colour, 1.0f, 0.0f},
            {left - 0.5f, bottom - 0.5f, z, 1.0f, colour, 0.0f, 1.0f},
            {right - 0.5f, bottom - 0.5f, z, 1.0f, colour, 1.0f, 1.0f}};
}

std::vector<WorldVertex> WorldQuad(float halfSide, float z, D3DCOLOR colour)
{
    // Same strip order as PixelQuad, but y points up here, so the top corners have the positive y.
    return {{-halfSide, halfSide, z, colour},
            {halfSide, halfSide, z, colour},
            {-halfSide, -halfSide, z, colour},
            {halfSide, -halfSide, z, colour}};
}

D3DMATRIX PerspectiveLeftHanded(float fieldOfView, float nearZ, float farZ)
{
    // The same scale serves both axes, which suits a square target only. The third column maps
    // nearZ to depth 0 and farZ to depth 1 after the divide by w, and m[2][3] copies the view
    // depth into w. With 1 and 100, m[2][2] is about 1.0101 and m[3][2] about -1.0101, so z = 1
    // gives 0.
    const float scale = 1.0f / std::tan(fieldOfView / 2);
    D3DMATRIX m{};
    m.m[0][0] = scale;
    m.m[1][1] = scale;
    m.m[2][2] = farZ / (farZ - nearZ);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -nearZ * farZ / (farZ - nearZ);
    return m;
}

DWORD FloatBits(float value)
{
    // SetRenderState takes every value as a DWORD, so float states pass their bit pattern, not a
    // converted integer: 10.0f becomes 0x41200000.
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

D3DCOLOR Rgb(float r, float g, float b)
{
    // Clamping comes first, since a value above 1 would otherwise spill into the next channel's
    // bits. 0.5 gives 127.5, which lround takes to 128 (0x80). The top byte of the result stays
    // zero.
    const auto channel = [](float value) {
        return static_cast<D3DCOLOR>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

::testing::AssertionResult ColourNear(D3DCOLOR actual, D3DCOLOR expected)
{
    // Shifts 0, 8 and 16 visit blue, green and red; alpha is never compared, so expected colours
    // may leave it out.
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > kTolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "pixel %06X, expected %06X", actual & 0xFFFFFF, expected & 0xFFFFFF);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

void GlPictureTest::SetUp()
{
    ::setenv("SKARNHOLM_VIDEO", "gl", 1);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &QuietProcedure;
    windowClass.lpszClassName = "GlPictureTest";
    RegisterClassA(&windowClass);
    m_window =
        CreateWindowExA(0, "GlPictureTest", "", WS_POPUP, 0, 0, kSide, kSide, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
    m_direct3d = Ref<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_TRUE(m_direct3d);
    D3DADAPTER_IDENTIFIER9 identifier{};
    m_direct3d->GetAdapterIdentifier(0, 0, &identifier);
    // Without this check the pictures could come from another back end and say nothing about the
    // OpenGL one.
    ASSERT_EQ(std::strncmp(identifier.Description, "OpenGL", 6), 0) << "the gl back end did not start";
    m_device = CreateGlTestDevice(m_direct3d.Get(), m_window, kSide, kSide, true);
    ASSERT_TRUE(m_device);
    // Unlit drawing shows the vertex colours as given, and without culling a quad shows whichever
    // way it is wound. Tests that need either state set it themselves.
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
}

void GlPictureTest::TearDown()
{
    // TearDown also runs when an assertion ended SetUp early, so the device and the window may be
    // null here. The device goes before the Direct3D object, and both before the window they draw
    // to.
    if (m_device) {
        m_device->EndScene();
    }
    m_device = Ref<IDirect3DDevice9>();
    m_direct3d = Ref<IDirect3D9>();
    if (m_window) {
        DestroyWindow(m_window);
    }
    UnregisterClassA("GlPictureTest", GetModuleHandleA(nullptr));
}

std::vector<D3DCOLOR> GlPictureTest::ReadBack(IDirect3DSurface9* target)
{
    // A render target may be narrower than the window, so the width is taken from each surface
    // read.
    testing::SurfacePixels read = testing::ReadSurfacePixels(m_device.Get(), target);
    m_width = read.width;
    return std::move(read.pixels);
}

std::vector<D3DCOLOR> GlPictureTest::ReadBackBuffer()
{
    IDirect3DSurface9* back = nullptr;
    EXPECT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    const Ref<IDirect3DSurface9> held = Ref<IDirect3DSurface9>::Adopt(back);
    return ReadBack(back);
}

Ref<IDirect3DTexture9> GlPictureTest::MakeTexture(UINT side, D3DFORMAT format, const std::vector<BYTE>& bytes,
                                                  UINT pitch)
{
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(m_device->CreateTexture(side, side, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // A row is pitch bytes of source data, which for block-compressed formats is a row of blocks:
    // 8 bytes at pitch 8 is one row, though the texture is 4 texels high. Rows are copied singly
    // because the locked pitch may be wider than the source pitch.
    const UINT rows = static_cast<UINT>(bytes.size()) / pitch;
    for (UINT row = 0; row < rows; ++row) {
        std::memcpy(static_cast<BYTE*>(locked.pBits) + row * locked.Pitch, &bytes[row * pitch], pitch);
    }
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    return Ref<IDirect3DTexture9>::Adopt(texture);
}

void GlPictureTest::DrawScreenQuad(const std::vector<ScreenVertex>& quad)
{
    m_device->SetFVF(kScreenFvf);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(ScreenVertex)), D3D_OK);
}

void GlPictureTest::UseTextureOnly(IDirect3DBaseTexture9* texture)
{
    m_device->SetTexture(0, texture);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
}

void GlPictureTest::UseDiffuseOnly()
{
    // Alpha is selected from the vertex as well, which alpha test and blending depend on.
    m_device->SetTexture(0, nullptr);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

void GlPictureTest::LookDownZ()
{
    // The angle is 90 degrees, so the scale is 1 and the view at depth z reaches z units to each
    // side of the centre.
    const D3DMATRIX projection = PerspectiveLeftHanded(1.5707963f, 1.0f, 100.0f);
    m_device->SetTransform(D3DTS_PROJECTION, &projection);
}

}  // namespace d3d9
