#pragma once
// The numbered driver operations of the standard-function table that the core calls.

#include <cstdint>

namespace ox {

enum StandardFunctionSlot : std::int32_t {
    kStandardCameraBeginUpdate = 1,
    kStandardRgbaToPixel = 2,
    kStandardPixelToRgba = 3,
    kStandardRasterCreate = 4,
    kStandardRasterDestroy = 5,
    kStandardImageFromRaster = 6,
    kStandardRasterFromImage = 7,
    kStandardTextureSetRaster = 8,
    kStandardImageFindRasterFormat = 9,
    kStandardCameraEndUpdate = 10,
    kStandardSetRasterContext = 11,
    kStandardRasterSubRaster = 12,
    kStandardRasterClearRect = 13,
    kStandardRasterClear = 14,
    kStandardRasterLock = 15,
    kStandardRasterUnlock = 16,
    kStandardRasterRender = 17,
    kStandardRasterRenderScaled = 18,
    kStandardRasterRenderFast = 19,
    kStandardRasterShowRaster = 20,
    kStandardCameraClear = 21,
    kStandardRenderOrderHint = 22,
    kStandardRasterLockPalette = 23,
    kStandardRasterUnlockPalette = 24,
    kStandardNativeTextureGetSize = 25,
    kStandardNativeTextureRead = 26,
    kStandardNativeTextureWrite = 27,
    kStandardRasterGetNumLevels = 28,
};

// Calls the slot of the engine instance's table; non-zero when the driver did it.
int StandardFunctionCall(StandardFunctionSlot slot, void* out, void* in, std::int32_t argument);

}  // namespace ox
