#include "engine/core/camera.h"
#include "engine/core/image.h"
#include "engine/core/raster.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/toolkits/charset.h"
#include "engine/toolkits/charset_font.h"
#include "platform/d3d9/d3d9.h"
#include "platform/win32/tests/display_connection.h"
#include "platform/win32/window.h"
#include "presentation/cameras/camera_manager.h"
#include "skel/shell_engine.h"
#include "skel/shell_services.h"
#include "skel/shell_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The system's message bus library and the software OpenGL driver keep buffers for the life of the
// process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:swrast_dri.so\nleak:libGLX_mesa.so\n";
}

namespace {

const ::testing::Environment* const kDisplayConnection =
    ::testing::AddGlobalTestEnvironment(new win32::testing::DisplayConnection);

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kTolerance = 3;
constexpr const char* kWindowClass = "ViewCameraPictureTest";

constexpr SShellColour kForeground = {255, 255, 255, 255};
constexpr SShellColour kBackground = {0, 0, 0, 0};
constexpr ox::ColorRGBA kClearColour = {0, 32, 96, 255};
constexpr D3DCOLOR kClearPixel = 0x002060;
constexpr D3DCOLOR kGlyphPixel = 0xFFFFFF;
constexpr std::int32_t kClearFrameAndDepth = 0x3;

LRESULT QuietProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

bool Near(D3DCOLOR actual, D3DCOLOR expected)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > kTolerance) {
            return false;
        }
    }
    return true;
}

// The engine on the gl back end on a small window, with the shell's charset and the camera manager's
// view camera sized to the window.
class ViewCameraPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SKARNHOLM_VIDEO", "gl", 1);
        ShellInitialise();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &QuietProcedure;
        windowClass.lpszClassName = kWindowClass;
        RegisterClassA(&windowClass);
        m_window =
            CreateWindowExA(0, kWindowClass, "", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        ASSERT_EQ(ShellOpenEngine(m_window), 1);
        m_engineOpen = true;
        D3DADAPTER_IDENTIFIER9 identifier{};
        ox::d3d9Device.direct3d->GetAdapterIdentifier(0, 0, &identifier);
        ASSERT_EQ(std::strncmp(identifier.Description, "OpenGL", 6), 0) << "the gl back end did not start";
        m_charset = ShellCharsetCalls().create(&kForeground, &kBackground);
        ASSERT_NE(m_charset, nullptr);
        ASSERT_TRUE(m_cameras.CreateViewCamera(kWidth, kHeight));
    }

    void TearDown() override
    {
        m_cameras.DestroyViewCamera();
        if (m_charset) {
            ShellCharsetCalls().destroy(m_charset);
        }
        if (m_engineOpen) {
            ShellCloseEngine();
        }
        if (m_window) {
            DestroyWindow(m_window);
        }
        UnregisterClassA(kWindowClass, GetModuleHandleA(nullptr));
    }

    // The frame buffer as X8R8G8B8 values, row by row.
    std::vector<D3DCOLOR> ReadBackBuffer()
    {
        IDirect3DDevice9* device = ox::d3d9Device.device;
        IDirect3DSurface9* back = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr),
                  D3D_OK);
        EXPECT_EQ(device->GetRenderTargetData(back, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<D3DCOLOR> pixels(static_cast<std::size_t>(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y) {
            std::memcpy(&pixels[y * desc.Width], static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, desc.Width * 4);
        }
        copy->UnlockRect();
        copy->Release();
        back->Release();
        m_width = desc.Width;
        return pixels;
    }

    D3DCOLOR Pixel(const std::vector<D3DCOLOR>& pixels, int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * m_width + x] & 0xFFFFFF;
    }

    HWND m_window = nullptr;
    bool m_engineOpen = false;
    ShellCharset m_charset = nullptr;
    gd::CCameraManager m_cameras;
    UINT m_width = 0;
};

TEST_F(ViewCameraPicture, TheClearedFrameShowsEachGlyphOfTheLineInItsCell)
{
    const std::string text = "Ko#4";
    ox::Camera* camera = m_cameras.GetViewCamera();
    ASSERT_NE(ox::CameraBeginUpdate(camera), nullptr);
    ox::CameraClear(camera, &kClearColour, kClearFrameAndDepth);
    ASSERT_NE(ShellPrintText(m_charset, text.c_str(), 0, 0, kShellTextLeft | kShellTextTop), nullptr);
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    ox::CameraEndUpdate(camera);
    EXPECT_NE(ox::CameraShowRaster(camera, m_window, 0), nullptr);
    ASSERT_EQ(m_width, static_cast<UINT>(kWidth));

    // One cell in from the left and the top: (9, 15); the glyphs follow each other 8 pixels apart.
    constexpr int kLeft = 9;
    constexpr int kTop = 15;
    ox::CharsetDesc desc{};
    std::int32_t side = 0;
    const std::uint8_t* font = ox::CharsetGetFontData(&desc, &side);
    int lit = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t* glyph = font + (text[i] - ox::kCharsetFirstCode) * ox::kCharsetGlyphBytes;
        for (int row = 0; row < ox::kCharsetGlyphHeight; ++row) {
            for (int column = 0; column < ox::kCharsetGlyphWidth; ++column) {
                const bool on = (glyph[row] >> column) & 1;
                lit += on ? 1 : 0;
                const int x = kLeft + static_cast<int>(i) * ox::kCharsetGlyphWidth + column;
                const int y = kTop + row;
                EXPECT_TRUE(Near(Pixel(frame, x, y), on ? kGlyphPixel : kClearPixel))
                    << "'" << text[i] << "' at (" << x << ", " << y << "): " << std::hex << Pixel(frame, x, y);
            }
        }
    }
    EXPECT_GT(lit, 0);
    // Outside the line the frame is the clear colour.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kLeft - 1, kTop}, std::pair{kWidth - 1, kHeight - 1},
                               std::pair{kLeft, kTop + ox::kCharsetGlyphHeight + 1}}) {
        EXPECT_TRUE(Near(Pixel(frame, x, y), kClearPixel)) << "(" << x << ", " << y << ")";
    }
}

}  // namespace
