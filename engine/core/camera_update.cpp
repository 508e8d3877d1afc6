/*
 * Begins, ends, clears and shows a camera. CameraBeginUpdate and CameraEndUpdate only dispatch
 * through the function pointers stored in the camera; the two Default functions do the work
 * through the driver's standard functions, with engineInstance->currentCamera naming the camera
 * between a begin and its successful end.
 */
#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/raster_context.h"
#include "engine/core/standard_functions.h"

namespace ox {

Camera* CameraBeginUpdate(Camera* camera)
{
    return camera->beginUpdate(camera);
}

Camera* CameraEndUpdate(Camera* camera)
{
    return camera->endUpdate(camera);
}

Camera* CameraBeginUpdateDefault(Camera* camera)
{
    engineInstance->currentCamera = camera;
    FrameSyncDirtyList();
    return StandardFunctionCall(kStandardCameraBeginUpdate, nullptr, camera, 0) ? camera : nullptr;
}

Camera* CameraEndUpdateDefault(Camera* camera)
{
    // Must come before the driver ends the update, while this camera is still the current one.
    CameraDrawLogo(camera);
    if (!StandardFunctionCall(kStandardCameraEndUpdate, nullptr, camera, 0)) {
        return nullptr;
    }
    engineInstance->currentCamera = nullptr;
    return camera;
}

// The driver only reads the colour.
Camera* CameraClear(Camera* camera, const ColorRGBA* colour, std::int32_t flags)
{
    return StandardFunctionCall(kStandardCameraClear, camera, const_cast<ColorRGBA*>(colour), flags) ? camera : nullptr;
}

Camera* CameraShowRaster(Camera* camera, void* window, std::int32_t flags)
{
    // A camera without a frame buffer gives null, and the raster call is not made.
    return camera->frameBuffer != nullptr && RasterShowRaster(camera->frameBuffer, window, flags) != nullptr ? camera
                                                                                                             : nullptr;
}

}  // namespace ox
