/*
 * Clears a small camera to one colour and checks that the image grabbed from it has the frame
 * buffer's size, depth and pixels, then that null cameras and a missing frame buffer give null.
 */
#include "engine/core/camera.h"
#include "engine/core/image.h"
#include "engine/core/raster.h"
#include "skel/shell_camera.h"
#include "skel/shell_frame_services.h"
#include "skel/tests/null_engine_fixture.h"

namespace {

using FrameServices = shell_testing::NullEngineTest;

TEST_F(FrameServices, AGrabbedImageHasTheFrameBuffersSizeAndPixels)
{
    ox::Camera* camera = ShellCreateCamera(24, 16, true);
    ASSERT_NE(camera, nullptr);
    const ox::ColorRGBA colour{10, 200, 30, 255};
    ASSERT_NE(ox::CameraBeginUpdate(camera), nullptr);
    ox::CameraClear(camera, &colour, 0x3);
    ox::CameraEndUpdate(camera);

    ox::Image* image = ShellGrabRasterImage(camera);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 24);
    EXPECT_EQ(image->height, 16);
    EXPECT_EQ(image->depth, 32);
    // Pixel 23 of row 15 is the last one of a 24 by 16 image, so a wrong size or row length would
    // show here.
    const ox::ColorRGBA& corner = reinterpret_cast<const ox::ColorRGBA*>(ox::ImageRow(image, 15))[23];
    EXPECT_EQ(corner.red, 10);
    EXPECT_EQ(corner.green, 200);
    EXPECT_EQ(corner.blue, 30);
    ox::ImageDestroy(image);

    EXPECT_EQ(ShellPresentFrame(camera), camera);
    EXPECT_EQ(ShellPresentFrame(nullptr), nullptr);
    EXPECT_EQ(ShellGrabRasterImage(nullptr), nullptr);
    ox::Raster* frameBuffer = camera->frameBuffer;
    camera->frameBuffer = nullptr;
    EXPECT_EQ(ShellGrabRasterImage(camera), nullptr);
    // Put back before the camera is destroyed, so that ShellDestroyCamera meets the camera as it
    // was made.
    camera->frameBuffer = frameBuffer;
    ShellDestroyCamera(camera);
}

}  // namespace
