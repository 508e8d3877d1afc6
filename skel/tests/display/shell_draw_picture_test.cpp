/*
 * Draws quads and stroke text through the gl back end and checks single pixels, a grabbed image
 * and the window itself against expected colours. The fixture adds a four-coloured texture to the
 * opened engine and camera, so that a flipped or shifted picture shows as a wrong colour. The back
 * buffer is read before the camera's update ends where only the test's own drawing may be in it,
 * and after it where the finished frame is wanted. The last test goes on to present the frame and
 * reads what the desktop shows.
 */
#include "engine/core/engine_instance.h"
#include "engine/core/image.h"
#include "engine/core/image_raster.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "platform/win32/tests/x_window_pixels.h"
#include "skel/shell_draw_2d.h"
#include "skel/shell_frame_services.h"
#include "skel/shell_stroke_font.h"
#include "skel/tests/display/gl_shell_fixture.h"

#include <initializer_list>

namespace {

using shell_testing::ColourNear;

constexpr ox::ColorRGBA kClear = {0, 32, 96, 255};
// kClear as Pixel returns it, without the top byte: 0, 32, 96 become 0x00, 0x20, 0x60.
constexpr D3DCOLOR kClearPixel = 0x002060;

// A texture of four 4 × 4 quarters: red top left, green top right, blue bottom left, white bottom right.
ox::Texture* MakeQuarterTexture()
{
    ox::Image* image = ox::ImageCreate(8, 8, 32);
    if (!image || !ox::ImageAllocatePixels(image)) {
        return nullptr;
    }
    for (int y = 0; y < 8; ++y) {
        auto* row = reinterpret_cast<ox::ColorRGBA*>(ox::ImageRow(image, y));
        for (int x = 0; x < 8; ++x) {
            const bool right = x >= 4;
            const bool bottom = y >= 4;
            // For example x = 5, y = 2 is right but not bottom, so it is green.
            row[x] = bottom ? (right ? ox::ColorRGBA{255, 255, 255, 255} : ox::ColorRGBA{0, 0, 255, 255})
                            : (right ? ox::ColorRGBA{0, 255, 0, 255} : ox::ColorRGBA{255, 0, 0, 255});
        }
    }
    std::int32_t width = 0, height = 0, depth = 0, flags = 0;
    ox::Raster* raster = nullptr;
    if (ox::ImageFindRasterFormat(image, ox::kRasterTypeTexture, &width, &height, &depth, &flags)) {
        raster = ox::RasterCreate(width, height, depth, flags);
    }
    if (raster) {
        ox::RasterSetFromImage(raster, image);
    }
    // The image goes whether or not a raster was made, since the texture is built on the raster
    // alone.
    ox::ImageDestroy(image);
    return raster ? ox::TextureCreate(raster) : nullptr;
}

class DrawPicture : public shell_testing::GlShellTest {
protected:
    void SetUp() override
    {
        GlShellTest::SetUp();
        m_texture = MakeQuarterTexture();
        ASSERT_NE(m_texture, nullptr);
    }

    void TearDown() override
    {
        // The texture has to go while the engine is still open, so before the base teardown; it is
        // null if the setup could not make one.
        if (m_texture) {
            ox::TextureDestroy(m_texture);
        }
        GlShellTest::TearDown();
    }

    // The quad over pixels 20 to 59 both ways, given from its bottom left corner as the helper expects.
    void DrawQuad()
    {
        // With no blending between texels, each of the 8 × 8 texels fills 5 × 5 pixels of the 40 ×
        // 40 quad, and the quarters meet sharply at pixel 40.
        constexpr std::uintptr_t kNearest = 1;
        ox::engineInstance->deviceRecord.setRenderState(ox::kEngineStateTextureFilter,
                                                        reinterpret_cast<void*>(kNearest));
        // The corners go bottom left, bottom right, top left, top right. Y grows downwards, so the
        // bottom ones have y = 60.
        DrawQuad2D(ox::Vector2{20, 60}, ox::Vector2{60, 60}, ox::Vector2{20, 20}, ox::Vector2{60, 20}, m_texture,
                   1.0f / m_camera->nearPlane);
    }

    ox::Texture* m_texture = nullptr;
};

TEST_F(DrawPicture, AQuadCoversExactlyItsCornersWithThePictureUpright)
{
    BeginFrame(kClear);
    DrawQuad();
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    ox::CameraEndUpdate(m_camera);
    // Two pixels of each quarter, one at the quad's outer corner and one near its centre, then
    // four just outside its edges. A quad from 20 to 60 covers pixels 20 to 59, so 19 and 60 must
    // still hold the clear colour.
    const struct {
        int x, y;
        D3DCOLOR colour;
    } pixels[] = {
        {20, 20, 0xFF0000},    {38, 38, 0xFF0000},    {59, 20, 0x00FF00},    {41, 38, 0x00FF00},
        {20, 59, 0x0000FF},    {38, 41, 0x0000FF},    {59, 59, 0xFFFFFF},    {41, 41, 0xFFFFFF},
        {19, 20, kClearPixel}, {20, 19, kClearPixel}, {60, 59, kClearPixel}, {59, 60, kClearPixel},
    };
    for (const auto& p : pixels) {
        EXPECT_TRUE(ColourNear(Pixel(frame, p.x, p.y), p.colour))
            << "(" << p.x << ", " << p.y << "): " << std::hex << Pixel(frame, p.x, p.y);
    }
}

TEST_F(DrawPicture, StrokeTextDrawsItsSegmentsAsLines)
{
    // A cell is 96 wide, so in a text printed at x = 10 the second character starts at 106.
    SShellStrokeText* text = ShellStrokeTextCreate(m_camera, 96.0f, 96.0f, SShellColour{255, 255, 0, 255});
    ASSERT_NE(text, nullptr);
    BeginFrame(kClear);
    // Units of half a pixel: "-" runs from (10 + 8, 42) to (10 + 56, 42); "1" a cell further right has its
    // stem at x = 106 + 32 from y = 10 to 74.
    EXPECT_EQ(ShellStrokeTextPrint(text, "-1", 10.0f, 10.0f), 1 + 3);
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    ox::CameraEndUpdate(m_camera);
    ShellStrokeTextDestroy(text);

    // A line that runs along a pixel boundary may light the pixels on either side of it. A point
    // therefore counts as lit if one of the four pixels that meet there has the text's colour: for
    // (22, 42) these are x 21 and 22 with y 41 and 42.
    const auto lit = [&](int x, int y) {
        for (const int dy : {-1, 0}) {
            for (const int dx : {-1, 0}) {
                if (ColourNear(Pixel(frame, x + dx, y + dy), 0xFFFF00)) {
                    return true;
                }
            }
        }
        return false;
    };
    // The minus spans x 18 to 66; the samples stay 4 inside both ends, so how the end points are
    // drawn does not matter. The rows 6 above and below catch a line that is too thick or
    // misplaced.
    for (int x = 22; x <= 62; x += 4) {
        EXPECT_TRUE(lit(x, 42)) << "the minus at x " << x;
        EXPECT_TRUE(ColourNear(Pixel(frame, x, 36), kClearPixel)) << "above the minus at x " << x;
        EXPECT_TRUE(ColourNear(Pixel(frame, x, 48), kClearPixel)) << "below the minus at x " << x;
    }
    // Again 4 inside the ends of the stem, which runs from y = 10 to 74.
    for (int y = 14; y <= 70; y += 4) {
        EXPECT_TRUE(lit(138, y)) << "the stem at y " << y;
        EXPECT_TRUE(ColourNear(Pixel(frame, 130, y), kClearPixel)) << "left of the stem at y " << y;
    }
    // x = 80 lies past the minus, which ends at 66, and before the next cell at 106.
    EXPECT_TRUE(ColourNear(Pixel(frame, 80, 42), kClearPixel)) << "between the characters";
}

TEST_F(DrawPicture, AGrabbedImageHoldsWhatWasDrawn)
{
    BeginFrame(kClear);
    DrawQuad();
    ox::CameraEndUpdate(m_camera);
    // The finished frame: the end of the update adds the engine's logo.
    const std::vector<D3DCOLOR> frame = ReadBackBuffer();
    ox::Image* image = ShellGrabRasterImage(m_camera);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, shell_testing::kPictureWidth);
    ASSERT_EQ(image->height, shell_testing::kPictureHeight);
    // Counted instead of reported one by one, so that a wrong picture gives one failure and not up
    // to 160 × 120 = 19200.
    int different = 0;
    for (int y = 0; y < image->height; ++y) {
        const auto* row = reinterpret_cast<const ox::ColorRGBA*>(ox::ImageRow(image, y));
        for (int x = 0; x < image->width; ++x) {
            // Packed in the order of the back buffer's values without the top byte, as Pixel
            // returns them, so the comparison can be exact.
            const D3DCOLOR grabbed =
                static_cast<D3DCOLOR>(row[x].red) << 16 | static_cast<D3DCOLOR>(row[x].green) << 8 | row[x].blue;
            different += grabbed == Pixel(frame, x, y) ? 0 : 1;
        }
    }
    EXPECT_EQ(different, 0);
    ox::ImageDestroy(image);
}

TEST_F(DrawPicture, APresentedFrameIsWhatTheWindowShows)
{
    ShowWindow(m_window, SW_SHOW);
    PumpMessages(20);
    std::vector<std::uint32_t> shown;
    int width = 0;
    int height = 0;
    // The desktop may take a few frames to put the window up.
    for (int attempt = 0; attempt < 20; ++attempt) {
        BeginFrame(kClear);
        DrawQuad();
        ox::CameraEndUpdate(m_camera);
        ASSERT_EQ(ShellPresentFrame(m_camera), m_camera);
        PumpMessages(2);
        shown = win32::testing::XWindowPixels(m_window, &width, &height);
        // The window's first pixel lies outside the quad, so the clear colour there tells that a
        // presented frame has reached the screen. The test for an empty result must come first, as
        // there is no pixel to look at then.
        if (!shown.empty() && ColourNear(shown[0], kClearPixel)) {
            break;
        }
    }
    ASSERT_EQ(width, shell_testing::kPictureWidth);
    ASSERT_EQ(height, shell_testing::kPictureHeight);
    const auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y * width + x)]; };
    EXPECT_TRUE(ColourNear(at(0, 0), kClearPixel)) << std::hex << at(0, 0);
    EXPECT_TRUE(ColourNear(at(25, 25), 0xFF0000)) << std::hex << at(25, 25);
    EXPECT_TRUE(ColourNear(at(55, 55), 0xFFFFFF)) << std::hex << at(55, 55);
    EXPECT_TRUE(ColourNear(at(150, 110), kClearPixel)) << std::hex << at(150, 110);
}

}  // namespace
