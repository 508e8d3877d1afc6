/*
 * Prints a short line of text through the shell's charset onto a cleared 160 x 120 frame and
 * compares the pixels read back with the expected glyph cells. The fixture opens and closes the
 * engine through the shell's own calls, then makes the charset and the camera that the test draws
 * with. Clearing, printing and reading back happen inside one camera update, and the frame is
 * shown only after the copy is taken.
 */
#include "engine/core/camera.h"
#include "engine/core/image.h"
#include "engine/core/raster.h"
#include "engine/d3d9/tests/display/gl_picture_fixture.h"
#include "engine/toolkits/charset.h"
#include "engine/toolkits/tests/charset_text_cells.h"
#include "platform/d3d9/d3d9.h"
#include "presentation/cameras/camera_cache.h"
#include "skel/shell_camera.h"
#include "skel/shell_engine.h"
#include "skel/shell_services.h"
#include "skel/shell_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr const char* kWindowClass = "ViewCameraPictureTest";

constexpr SShellColour kForeground = {255, 255, 255, 255};
constexpr SShellColour kBackground = {0, 0, 0, 0};
constexpr ox::ColorRGBA kClearColour = {0, 32, 96, 255};
// kClearColour packed as 0xRRGGBB without its alpha: 32 is 0x20 and 96 is 0x60. Change the two
// together.
constexpr D3DCOLOR kClearPixel = 0x002060;
constexpr D3DCOLOR kGlyphPixel = 0xFFFFFF;
constexpr std::int32_t kClearFrameAndDepth = 0x3;

// The engine opened by the shell on the gl back end, with the shell's charset and a camera sized to
// the window as the game's own camera is.
class ViewCameraPicture : public ox::testing::GlPictureTest {
protected:
    ViewCameraPicture() : GlPictureTest(kWidth, kHeight, kWindowClass) {}

    void SetUp() override
    {
        GlPictureTest::SetUp();
        m_charset = ShellCharsetCalls().create(&kForeground, &kBackground);
        ASSERT_NE(m_charset, nullptr);
        m_camera = ShellCreateCamera(kWidth, kHeight, true);
        ASSERT_NE(m_camera, nullptr);
        gd::SizeViewCamera(m_camera, SShellRect{0, 0, kWidth, kHeight});
    }

    void TearDown() override
    {
        ShellDestroyCamera(m_camera);
        // TearDown runs even when an assertion in SetUp has failed, so the charset may still be
        // null here.
        if (m_charset) {
            ShellCharsetCalls().destroy(m_charset);
        }
        GlPictureTest::TearDown();
    }

    bool OpenEngine(HWND window) override
    {
        ShellInitialise();
        return ShellOpenEngine(window) == 1;
    }

    void CloseEngine() override { ShellCloseEngine(); }

    ShellCharset m_charset = nullptr;
    ox::Camera* m_camera = nullptr;
};

TEST_F(ViewCameraPicture, TheClearedFrameShowsEachGlyphOfTheLineInItsCell)
{
    const std::string text = "Ko#4";
    ox::Camera* camera = m_camera;
    ASSERT_NE(ox::CameraBeginUpdate(camera), nullptr);
    ox::CameraClear(camera, &kClearColour, kClearFrameAndDepth);
    ASSERT_NE(ShellPrintText(m_charset, text.c_str(), 0, 0, kShellTextLeft | kShellTextTop), nullptr);
    // Read before the raster is shown, since a back buffer need not keep its contents once
    // presented.
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    ox::CameraEndUpdate(camera);
    EXPECT_NE(ox::CameraShowRaster(camera, m_window, 0), nullptr);
    // The pixel places below hold only if the frame is as wide as the window asked for.
    ASSERT_EQ(m_width, static_cast<UINT>(kWidth));

    // One cell in from the left and the top: (9, 15); the glyphs follow each other 8 pixels apart.
    constexpr int kLeft = 9;
    constexpr int kTop = 15;
    const int lit = ox::test::ExpectCharsetText(text, kLeft, kTop, kGlyphPixel, kClearPixel,
                                                [this, &frame](int x, int y) { return Pixel(frame, x, y); });
    // Without a lit pixel, a charset of blank glyphs could agree with blank expected cells.
    EXPECT_GT(lit, 0);
    // Outside the line the frame is the clear colour.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kLeft - 1, kTop}, std::pair{kWidth - 1, kHeight - 1},
                               std::pair{kLeft, kTop + ox::kCharsetGlyphHeight + 1}}) {
        // The points are two opposite corners, the pixel just left of the first glyph and one just
        // below the line.
        EXPECT_TRUE(Near(Pixel(frame, x, y), kClearPixel)) << "(" << x << ", " << y << ")";
    }
}

}  // namespace
