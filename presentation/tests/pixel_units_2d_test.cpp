/*
 * Checks that the pixel transform of the HUD painter makes one 2D unit equal one pixel, with the
 * origin at the lower left. One camera is shared by all screens: each pass swaps its raster, sets
 * it on the 2D toolkit again, pushes the transform and reads the pixel step back.
 */
#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/raster.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkit2d/transform2d.h"
#include "engine/world/tests/world_fixture.h"
#include "presentation/hud/hud_painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gd {
namespace {

using PixelUnits = ox::test::WorldTest;

// The HUD's 2D camera keeps its 4:3 view window on every screen; its texts are placed in pixels all the
// same.
TEST_F(PixelUnits, OneUnitIsOnePixelAcrossAndUpFromTheLowerLeftCornerWhateverTheScreensShape)
{
    // Two 4:3 sizes, one 5:4 and one 16:9.
    const struct {
        int width, height;
    } screens[] = {{1024, 768}, {800, 600}, {1280, 1024}, {1280, 720}};
    CHudPainter& painter = GetEnginePainter();
    ox::Camera* camera = painter.CreateCamera(nullptr);
    ASSERT_NE(camera, nullptr);
    std::vector<ox::Raster*> rasters;
    for (const auto& screen : screens) {
        rasters.push_back(ox::RasterCreate(screen.width, screen.height, 0, ox::kRasterTypeNormal));
        ASSERT_NE(rasters.back(), nullptr);
    }
    camera->frameBuffer = rasters[0];
    ASSERT_EQ(ox::Toolkit2DOpen(camera), 1);
    for (std::size_t i = 0; i < rasters.size(); ++i) {
        SCOPED_TRACE(std::to_string(screens[i].width) + " x " + std::to_string(screens[i].height));
        camera->frameBuffer = rasters[i];
        // Set again after each swap, so that the toolkit works with the new raster's size.
        ox::Toolkit2DSetCamera(camera);
        ASSERT_TRUE(painter.PushPixelTransform());
        ox::Vector2 px{};
        ox::Vector2 py{};
        ox::Vector2 origin{};
        EXPECT_NE(ox::Toolkit2DGetPixelStep(&px, &py, &origin), 0);
        EXPECT_NEAR(px.x, 1.0f, 1e-4f);
        EXPECT_NEAR(px.y, 0.0f, 1e-4f);
        EXPECT_NEAR(py.x, 0.0f, 1e-4f);
        EXPECT_NEAR(py.y, 1.0f, 1e-4f);
        EXPECT_NEAR(origin.x, 0.0f, 1e-3f);
        EXPECT_NEAR(origin.y, 0.0f, 1e-3f);
        // Balances the push, so the next screen does not start from this one's transform.
        painter.PopTransform();
    }
    // The toolkit closes before the camera it was opened on goes.
    ox::Toolkit2DClose();
    painter.DestroyCamera(camera, nullptr);
    for (ox::Raster* raster : rasters) {
        ox::RasterDestroy(raster);
    }
}

}  // namespace
}  // namespace gd
