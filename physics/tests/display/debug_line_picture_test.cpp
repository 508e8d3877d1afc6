#include <gtest/gtest.h>

#include <vector>

#include "base/colours.h"
#include "base/vectors.h"
#include "engine/core/immediate_3d.h"
#include "engine/d3d9/tests/display/gl_camera_picture_fixture.h"
#include "physics/debug_lines.h"

namespace gd {
namespace {

class DebugLinePicture : public ox::testing::GlCameraPictureTest {
protected:
    DebugLinePicture() : GlCameraPictureTest("DebugLinePictureTest") {}
};

TEST_F(DebugLinePicture, AColouredLineLightsThePixelsAlongItInItsColour)
{
    BeginFrame();
    // From x = 32 to x = 96 along the middle row of the screen.
    DrawColouredLine3D(Vec3{3.0f, 0.0f, 6.0f}, Vec3{-3.0f, 0.0f, 6.0f}, SgdRGBA{255, 128, 0, 255});
    const std::vector<D3DCOLOR> frame = EndFrame();

    const int row = kSide / 2;
    // Four pixels at each end of the 32 to 96 span go unchecked. Rows 3 above and below must stay
    // clear, so the line is also thin.
    for (int x = 36; x <= 92; ++x) {
        EXPECT_TRUE(Near(Pixel(frame, x, row), 0xFF8000)) << x << ": " << std::hex << Pixel(frame, x, row);
        EXPECT_TRUE(Near(Pixel(frame, x, row - 3), kClearPixel)) << x;
        EXPECT_TRUE(Near(Pixel(frame, x, row + 3), kClearPixel)) << x;
    }
    // Both columns lie 8 pixels beyond an end.
    EXPECT_TRUE(Near(Pixel(frame, 24, row), kClearPixel));
    EXPECT_TRUE(Near(Pixel(frame, 104, row), kClearPixel));
}

TEST_F(DebugLinePicture, APlainLineIsWhite)
{
    BeginFrame();
    DrawLine3D(Vec3{0.0f, 3.0f, 6.0f}, Vec3{0.0f, -3.0f, 6.0f});
    const std::vector<D3DCOLOR> frame = EndFrame();
    for (int y = 36; y <= 92; ++y) {
        EXPECT_TRUE(Near(Pixel(frame, kSide / 2, y), 0xFFFFFF)) << y << ": " << std::hex << Pixel(frame, kSide / 2, y);
    }
}

}  // namespace
}  // namespace gd
