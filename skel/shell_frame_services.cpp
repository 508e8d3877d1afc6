/*
 * Shows a camera's finished frame in the main window, or copies it into a new image that the
 * caller then owns.
 */
#include "skel/shell_frame_services.h"

#include "engine/core/camera.h"
#include "engine/core/image.h"
#include "engine/core/image_raster.h"
#include "engine/core/raster.h"
#include "skel/shell_state.h"

ox::Camera* ShellPresentFrame(ox::Camera* camera)
{
    if (!camera) {
        return nullptr;
    }
    return ox::CameraShowRaster(camera, GetShellState().window->window, 0);
}

ox::Image* ShellGrabRasterImage(ox::Camera* camera)
{
    ox::Raster* raster = camera ? camera->frameBuffer : nullptr;
    if (!raster) {
        return nullptr;
    }
    ox::Image* image = ox::ImageCreate(raster->width, raster->height, 32);
    if (!image) {
        return nullptr;
    }
    // The order matters: the raster is copied only once the pixels are allocated. Either failure
    // destroys the image, so no half-made one gets out.
    if (!ox::ImageAllocatePixels(image) || !ox::ImageSetFromRaster(image, raster)) {
        ox::ImageDestroy(image);
        return nullptr;
    }
    return image;
}
