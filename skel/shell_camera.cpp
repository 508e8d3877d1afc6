/*
 * Builds, sizes and tears down the camera the shell draws through. ShellCreateCamera assembles it
 * part by part and hands a half-built one to ShellDestroyCamera, which therefore checks each part
 * for null. ShellResizeCamera changes an existing camera in place, after asking the engine call
 * table for the current video mode.
 */
#include "skel/shell_camera.h"

#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/raster.h"
#include "skel/shell_engine_calls.h"
#include "skel/shell_report.h"

namespace {

constexpr int kScreenTooSmallExitCode = 666;

// The mode is meant to be read only after a true answer, which needs both a successful query and
// the full-screen flag.
bool CurrentModeIsFullScreen(SShellVideoMode* mode)
{
    const SShellEngineCalls& engine = ShellEngineCalls();
    return engine.getVideoModeInfo(engine.getCurrentVideoMode(), mode) != 0 &&
           (mode->flags & kShellVideoModeFullScreen) != 0;
}

}  // namespace

ox::Camera* ShellCreateCamera(std::int32_t width, std::int32_t height, bool withDepth)
{
    ox::Camera* camera = ox::CameraCreate();
    if (!camera) {
        return nullptr;
    }
    ox::Frame* frame = ox::FrameCreate();
    if (frame) {
        ox::FramedObjectSetFrame(&camera->object, frame);
    }
    camera->frameBuffer = ox::RasterCreate(width, height, 0, ox::kRasterTypeCamera);
    if (!camera->frameBuffer) {
        ShellDestroyCamera(camera);
        ShellFatalError("Your screen is too small for window mode. Increase size above 1024x768.",
                        kScreenTooSmallExitCode);
    }
    if (withDepth) {
        camera->depthBuffer = ox::RasterCreate(width, height, 0, ox::kRasterTypeZBuffer);
    }
    // A refused frame is noticed only here, together with the depth raster, so a refused colour
    // raster ends the program first.
    if (frame && (!withDepth || camera->depthBuffer)) {
        return camera;
    }
    ShellDestroyCamera(camera);
    return nullptr;
}

int ShellDestroyCamera(ox::Camera* camera)
{
    if (!camera) {
        return 0;
    }
    if (ox::Frame* frame = ox::CameraGetFrame(camera)) {
        // Detached first, so that the camera never points to a destroyed frame.
        ox::FramedObjectSetFrame(&camera->object, nullptr);
        ox::FrameDestroy(frame);
    }
    if (camera->frameBuffer) {
        ox::RasterDestroy(camera->frameBuffer);
    }
    if (camera->depthBuffer) {
        ox::RasterDestroy(camera->depthBuffer);
    }
    camera->frameBuffer = camera->depthBuffer = nullptr;
    ox::CameraDestroy(camera);
    return 1;
}

void ShellResizeCamera(ox::Camera* camera, const SShellRect* rectangle, float viewWindow, float aspect)
{
    if (!camera || !camera->frameBuffer) {
        return;
    }
    SShellRect area =
        rectangle ? *rectangle : SShellRect{0, 0, camera->frameBuffer->width, camera->frameBuffer->height};
    SShellVideoMode mode{};
    const bool fullScreen = CurrentModeIsFullScreen(&mode);
    // In full screen the mode's size replaces even a rectangle the caller passed.
    if (fullScreen) {
        area.width = mode.width;
        area.height = mode.height;
    }
    // Also keeps the divisions below away from zero.
    if (area.width < 1 || area.height < 1) {
        return;
    }
    camera->frameBuffer->width = area.width;
    camera->frameBuffer->height = area.height;
    if (camera->depthBuffer) {
        camera->depthBuffer->width = area.width;
        camera->depthBuffer->height = area.height;
    }
    const float width = static_cast<float>(area.width);
    const float height = static_cast<float>(area.height);
    // In a window the longer side gets the full extent: 800 by 600 with 0.5 gives 0.5 by 0.375,
    // and 600 by 800 gives 0.375 by 0.5. Full screen uses the given aspect instead of the pixel
    // sizes.
    ox::Vector2 window{viewWindow, viewWindow};
    if (fullScreen) {
        window.y = viewWindow / aspect;
    } else if (height >= width) {
        window.x = viewWindow * width / height;
    } else {
        window.y = viewWindow * height / width;
    }
    ox::CameraSetViewWindow(camera, &window);
}
