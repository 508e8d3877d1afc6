#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/null/ref_counted.h"
#include "platform/d3d9/tests/display/gl_test_device.h"
#include "platform/win32/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// The system's message bus library and the software OpenGL driver keep buffers for the life of the
// process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:swrast_dri.so\nleak:libGLX_mesa.so\n";
}

namespace d3d9 {
namespace {

// Keeps the display connection, and with it the OpenGL driver, loaded until the process ends, so that
// what the driver keeps is reported under its name and not as an unknown module.
class DisplayConnection : public ::testing::Environment {
public:
    void SetUp() override { SDL_InitSubSystem(SDL_INIT_VIDEO); }
};

const ::testing::Environment* const kDisplayConnection = ::testing::AddGlobalTestEnvironment(new DisplayConnection);

constexpr UINT kSide = 64;
constexpr int kTolerance = 3;

LRESULT QuietProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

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
std::vector<ScreenVertex> PixelQuad(float left, float top, float right, float bottom, D3DCOLOR colour, float z = 0.5f)
{
    return {{left - 0.5f, top - 0.5f, z, 1.0f, colour, 0.0f, 0.0f},
            {right - 0.5f, top - 0.5f, z, 1.0f, colour, 1.0f, 0.0f},
            {left - 0.5f, bottom - 0.5f, z, 1.0f, colour, 0.0f, 1.0f},
            {right - 0.5f, bottom - 0.5f, z, 1.0f, colour, 1.0f, 1.0f}};
}

std::vector<WorldVertex> WorldQuad(float halfSide, float z, D3DCOLOR colour)
{
    return {{-halfSide, halfSide, z, colour},
            {halfSide, halfSide, z, colour},
            {-halfSide, -halfSide, z, colour},
            {halfSide, -halfSide, z, colour}};
}

D3DMATRIX PerspectiveLeftHanded(float fieldOfView, float nearZ, float farZ)
{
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
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

::testing::AssertionResult ColourNear(D3DCOLOR actual, D3DCOLOR expected)
{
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

// A window with a gl device on it, reading back what it drew.
class GlPictureTest : public ::testing::Test {
protected:
    void SetUp() override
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
        ASSERT_EQ(std::strncmp(identifier.Description, "OpenGL", 6), 0) << "the gl back end did not start";
        m_device = CreateGlTestDevice(m_direct3d.Get(), m_window, kSide, kSide, true);
        ASSERT_TRUE(m_device);
        m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    }

    void TearDown() override
    {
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

    // The pixels of a render target, row by row, as X8R8G8B8 values.
    std::vector<D3DCOLOR> ReadBack(IDirect3DSurface9* target)
    {
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(m_device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                        nullptr),
                  D3D_OK);
        const Ref<IDirect3DSurface9> held = Ref<IDirect3DSurface9>::Adopt(copy);
        EXPECT_EQ(m_device->GetRenderTargetData(target, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<D3DCOLOR> pixels(static_cast<std::size_t>(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y) {
            std::memcpy(&pixels[y * desc.Width], static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, desc.Width * 4);
        }
        copy->UnlockRect();
        m_width = desc.Width;
        return pixels;
    }

    D3DCOLOR Pixel(const std::vector<D3DCOLOR>& pixels, UINT x, UINT y) const { return pixels[y * m_width + x]; }

    std::vector<D3DCOLOR> ReadBackBuffer()
    {
        IDirect3DSurface9* back = nullptr;
        EXPECT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        const Ref<IDirect3DSurface9> held = Ref<IDirect3DSurface9>::Adopt(back);
        return ReadBack(back);
    }

    Ref<IDirect3DTexture9> MakeTexture(UINT side, D3DFORMAT format, const std::vector<BYTE>& bytes, UINT pitch)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture(side, side, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        const UINT rows = static_cast<UINT>(bytes.size()) / pitch;
        for (UINT row = 0; row < rows; ++row) {
            std::memcpy(static_cast<BYTE*>(locked.pBits) + row * locked.Pitch, &bytes[row * pitch], pitch);
        }
        EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        return Ref<IDirect3DTexture9>::Adopt(texture);
    }

    void DrawScreenQuad(const std::vector<ScreenVertex>& quad)
    {
        m_device->SetFVF(kScreenFvf);
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(ScreenVertex)), D3D_OK);
    }

    void UseTextureOnly(IDirect3DBaseTexture9* texture)
    {
        m_device->SetTexture(0, texture);
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    }

    void UseDiffuseOnly()
    {
        m_device->SetTexture(0, nullptr);
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }

    void LookDownZ()
    {
        const D3DMATRIX projection = PerspectiveLeftHanded(1.5707963f, 1.0f, 100.0f);
        m_device->SetTransform(D3DTS_PROJECTION, &projection);
    }

    HWND m_window = nullptr;
    Ref<IDirect3D9> m_direct3d;
    Ref<IDirect3DDevice9> m_device;
    UINT m_width = kSide;
};

TEST_F(GlPictureTest, ClearFillsTheViewportWithTheColourWhateverTheWriteMask)
{
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.0f, 0), D3D_OK);
    const D3DRECT corner{0, 0, 8, 4};
    ASSERT_EQ(m_device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(frame, 0, 0), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(frame, 7, 3), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(frame, 8, 3), 0x336699));
    EXPECT_TRUE(ColourNear(Pixel(frame, 7, 4), 0x336699));
    EXPECT_TRUE(ColourNear(Pixel(frame, kSide - 1, kSide - 1), 0x336699));
}

TEST_F(GlPictureTest, TexturedScreenQuadCoversExactlyItsPixelsTexelForTexel)
{
    // A 4 x 4 texture whose texel (x, y) is red x * 64, green y * 64.
    std::vector<BYTE> texels;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            texels.insert(texels.end(), {0, static_cast<BYTE>(y * 64), static_cast<BYTE>(x * 64), 255});
        }
    }
    const Ref<IDirect3DTexture9> texture = MakeTexture(4, D3DFMT_A8R8G8B8, texels, 16);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    UseTextureOnly(texture.Get());
    DrawScreenQuad(PixelQuad(10, 20, 18, 28, 0xFFFFFFFF));
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    for (UINT y = 20; y < 28; ++y) {
        for (UINT x = 10; x < 18; ++x) {
            const D3DCOLOR texel = ((x - 10) / 2 * 64) << 16 | ((y - 20) / 2 * 64) << 8;
            EXPECT_TRUE(ColourNear(Pixel(frame, x, y), texel)) << x << ", " << y;
        }
    }
    for (const auto& [x, y] : {std::pair{9u, 20u}, {18u, 20u}, {10u, 19u}, {10u, 28u}}) {
        EXPECT_TRUE(ColourNear(Pixel(frame, x, y), 0x0000FF)) << x << ", " << y;
    }
}

TEST_F(GlPictureTest, PerspectiveQuadsKeepDepthOrderWhicheverIsDrawnFirst)
{
    LookDownZ();
    UseDiffuseOnly();
    m_device->SetFVF(kWorldFvf);
    for (bool nearFirst : {true, false}) {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        // The near quad (red) covers the middle; the far one (green) fills the view.
        const std::vector<WorldVertex> nearQuad = WorldQuad(1.0f, 4.0f, 0xFFFF0000);
        const std::vector<WorldVertex> farQuad = WorldQuad(10.0f, 8.0f, 0xFF00FF00);
        for (const auto* quad : nearFirst ? std::vector{&nearQuad, &farQuad} : std::vector{&farQuad, &nearQuad}) {
            ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad->data(), sizeof(WorldVertex)), D3D_OK);
        }
        const std::vector<D3DCOLOR> frame = ReadBackBuffer();
        EXPECT_TRUE(ColourNear(Pixel(frame, 32, 32), 0xFF0000)) << nearFirst;
        EXPECT_TRUE(ColourNear(Pixel(frame, 2, 2), 0x00FF00)) << nearFirst;
        // The near quad spans a quarter of the view on each side of the centre (1 / 4 at unit focal length).
        EXPECT_TRUE(ColourNear(Pixel(frame, 32 - 6, 32), 0xFF0000)) << nearFirst;
        EXPECT_TRUE(ColourNear(Pixel(frame, 32 - 10, 32), 0x00FF00)) << nearFirst;
    }
}

TEST_F(GlPictureTest, UpwardAndRightwardInTheWorldAreUpAndRightOnScreen)
{
    LookDownZ();
    UseDiffuseOnly();
    m_device->SetFVF(kWorldFvf);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // A triangle in the upper right quadrant, wound clockwise as seen, which the default culling keeps.
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    const std::vector<WorldVertex> triangle = {
        {0.5f, 3.0f, 4.0f, 0xFFFFFFFF}, {3.0f, 0.5f, 4.0f, 0xFFFFFFFF}, {0.5f, 0.5f, 4.0f, 0xFFFFFFFF}};
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle.data(), sizeof(WorldVertex)), D3D_OK);
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(frame, 40, 24), 0xFFFFFF));
    EXPECT_TRUE(ColourNear(Pixel(frame, 24, 40), 0x000000));
}

TEST_F(GlPictureTest, TableFogTurnsDistantGeometryToTheFogColour)
{
    LookDownZ();
    UseDiffuseOnly();
    m_device->SetFVF(kWorldFvf);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    m_device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    m_device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    m_device->SetRenderState(D3DRS_FOGSTART, FloatBits(10.0f));
    m_device->SetRenderState(D3DRS_FOGEND, FloatBits(30.0f));
    // Far (left half): beyond the fog end; middle distance (right half): half fogged.
    const std::vector<WorldVertex> far = {{-40.0f, 40.0f, 40.0f, 0xFFFF0000},
                                          {0.0f, 40.0f, 40.0f, 0xFFFF0000},
                                          {-40.0f, -40.0f, 40.0f, 0xFFFF0000},
                                          {0.0f, -40.0f, 40.0f, 0xFFFF0000}};
    const std::vector<WorldVertex> middle = {{0.0f, 20.0f, 20.0f, 0xFFFF0000},
                                             {20.0f, 20.0f, 20.0f, 0xFFFF0000},
                                             {0.0f, -20.0f, 20.0f, 0xFFFF0000},
                                             {20.0f, -20.0f, 20.0f, 0xFFFF0000}};
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, far.data(), sizeof(WorldVertex)), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, middle.data(), sizeof(WorldVertex)), D3D_OK);
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(frame, 16, 32), 0x0000FF));
    EXPECT_TRUE(ColourNear(Pixel(frame, 48, 32), 0x800080));
}

TEST_F(GlPictureTest, AlphaTestDropsPixelsAndBlendingMixesTheRest)
{
    UseDiffuseOnly();
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    m_device->SetRenderState(D3DRS_ALPHAREF, 0x60);
    DrawScreenQuad(PixelQuad(0, 0, 32, 64, 0x80FF0000));
    DrawScreenQuad(PixelQuad(32, 0, 64, 64, 0x40FF0000));
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(frame, 16, 32), 0x80007F));
    EXPECT_TRUE(ColourNear(Pixel(frame, 48, 32), 0x0000FF));
}

TEST_F(GlPictureTest, DxtOneTextureDecodesWithItsRowsInOrder)
{
    // One block: colour 0 red, colour 1 blue (565); the top row uses colour 0, the other rows colour 1.
    const std::vector<BYTE> block = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0x55, 0x55};
    const Ref<IDirect3DTexture9> texture = MakeTexture(4, D3DFMT_DXT1, block, 8);
    UseTextureOnly(texture.Get());
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    DrawScreenQuad(PixelQuad(0, 0, 16, 16, 0xFFFFFFFF));
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(frame, 8, 1), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(frame, 8, 6), 0x0000FF));
    EXPECT_TRUE(ColourNear(Pixel(frame, 8, 14), 0x0000FF));
}

TEST_F(GlPictureTest, RenderedTextureKeepsItsTopRowFirstInMemoryAndWhenSampled)
{
    IDirect3DTexture9* made = nullptr;
    ASSERT_EQ(
        m_device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &made, nullptr),
        D3D_OK);
    const Ref<IDirect3DTexture9> target = Ref<IDirect3DTexture9>::Adopt(made);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
    const Ref<IDirect3DSurface9> surface = Ref<IDirect3DSurface9>::Adopt(level);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(m_device->GetRenderTarget(0, &back), D3D_OK);
    const Ref<IDirect3DSurface9> backBuffer = Ref<IDirect3DSurface9>::Adopt(back);

    ASSERT_EQ(m_device->SetRenderTarget(0, surface.Get()), D3D_OK);
    UseDiffuseOnly();
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    DrawScreenQuad(PixelQuad(0, 0, 16, 4, 0xFFFF0000));
    const std::vector<D3DCOLOR> rendered = ReadBack(surface.Get());
    EXPECT_TRUE(ColourNear(Pixel(rendered, 5, 0), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(rendered, 5, 3), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(rendered, 5, 4), 0x0000FF));

    ASSERT_EQ(m_device->SetRenderTarget(0, backBuffer.Get()), D3D_OK);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    UseTextureOnly(target.Get());
    DrawScreenQuad(PixelQuad(0, 0, 32, 32, 0xFFFFFFFF));
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(Pixel(frame, 10, 2), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(frame, 10, 7), 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(frame, 10, 9), 0x0000FF));
    EXPECT_TRUE(ColourNear(Pixel(frame, 10, 30), 0x0000FF));
}

TEST_F(GlPictureTest, PresentShowsTheBackBufferAndKeepsTheDeviceWorking)
{
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
}

}  // namespace
}  // namespace d3d9
