/*
 * Pairs standard-function slots with the Direct3D 9 functions that serve them and copies the pairs
 * into the engine instance's function table. Engine calls that go through that table then reach
 * the native raster and texture code. The engine instance has to exist before the call, since its
 * table is written through the global pointer.
 */
#pragma once
// The standard-function slots of the native rasters and native textures, as the driver's table is
// to hold them, for test programs whose engine must reach them before the table does.

#include "engine/core/engine_instance.h"
#include "engine/core/standard_functions.h"
#include "engine/d3d9/d3d9_native_texture.h"
#include "engine/d3d9/d3d9_pixel_formats.h"
#include "engine/d3d9/d3d9_raster_create.h"
#include "engine/d3d9/d3d9_raster_image.h"
#include "engine/d3d9/d3d9_raster_lock.h"

namespace ox::testing {

inline void InstallNativeSlots()
{
    struct SlotFunction {
        StandardFunctionSlot slot;
        StandardFunction function;
    };
    // A row binds its slot and function by name, so the order of the rows carries no meaning.
    static constexpr SlotFunction kNativeSlots[] = {
        {kStandardRgbaToPixel, &D3D9RGBAToPixel},
        {kStandardPixelToRgba, &D3D9PixelToRGBA},
        {kStandardRasterCreate, &D3D9NativeRasterCreate},
        {kStandardRasterDestroy, &D3D9NativeRasterDestroy},
        {kStandardImageFromRaster, &D3D9ImageFromRaster},
        {kStandardRasterFromImage, &D3D9RasterFromImage},
        {kStandardImageFindRasterFormat, &D3D9NativeImageFindRasterFormat},
        {kStandardSetRasterContext, &D3D9NativeSetRasterContext},
        {kStandardRasterSubRaster, &D3D9NativeRasterSubRaster},
        {kStandardRasterLock, &D3D9NativeRasterLock},
        {kStandardRasterUnlock, &D3D9NativeRasterUnlock},
        {kStandardRasterLockPalette, &D3D9NativeRasterLockPalette},
        {kStandardRasterUnlockPalette, &D3D9NativeRasterUnlockPalette},
        {kStandardNativeTextureGetSize, &D3D9NativeTextureStandardGetSize},
        {kStandardNativeTextureRead, &D3D9NativeTextureStandardRead},
        {kStandardNativeTextureWrite, &D3D9NativeTextureStandardWrite},
        {kStandardRasterGetNumLevels, &D3D9RasterGetNumLevels},
    };
    for (const SlotFunction& entry : kNativeSlots) {
        // Slots without a row keep what they held, and a second call just stores the same pointers
        // again.
        engineInstance->standardFunctions[entry.slot] = entry.function;
    }
}

}  // namespace ox::testing
