/*
 * Builds the table through which the engine reaches the driver by slot number. Every slot first
 * gets a function that answers 0, then the pairs in kSlots overwrite those that fit the given
 * size.
 */
#include "engine/d3d9/d3d9_standard_function_slots.h"

#include "engine/d3d9/d3d9_camera.h"
#include "engine/d3d9/d3d9_native_texture.h"
#include "engine/d3d9/d3d9_pixel_formats.h"
#include "engine/d3d9/d3d9_raster_clear.h"
#include "engine/d3d9/d3d9_raster_create.h"
#include "engine/d3d9/d3d9_raster_image.h"
#include "engine/d3d9/d3d9_raster_lock.h"
#include "engine/d3d9/d3d9_raster_render.h"

namespace ox {

namespace {

struct SlotFunction {
    std::int32_t slot;
    StandardFunction function;
};

// Each entry carries its slot number, so order here has no effect. Slot 22 has no entry and
// therefore keeps the refusing function.
constexpr SlotFunction kSlots[] = {
    {1, &D3D9BeginCameraUpdate},
    {2, &D3D9RGBAToPixel},
    {3, &D3D9PixelToRGBA},
    {4, &D3D9NativeRasterCreate},
    {5, &D3D9NativeRasterDestroy},
    {6, &D3D9ImageFromRaster},
    {7, &D3D9RasterFromImage},
    {8, &D3D9NativeTextureSetRaster},
    {9, &D3D9NativeImageFindRasterFormat},
    {10, &D3D9EndCameraUpdate},
    {11, &D3D9NativeSetRasterContext},
    {12, &D3D9NativeRasterSubRaster},
    {13, &D3D9NativeRasterClearRect},
    {14, &D3D9NativeRasterClear},
    {15, &D3D9NativeRasterLock},
    {16, &D3D9NativeRasterUnlock},
    {17, &D3D9NativeRasterRender},
    {18, &D3D9NativeRasterRenderScaled},
    {19, &D3D9NativeRasterRenderFast},
    {20, &D3D9PresentRaster},
    {21, &D3D9ClearCamera},
    {23, &D3D9NativeRasterLockPalette},
    {24, &D3D9NativeRasterUnlockPalette},
    {25, &D3D9NativeTextureStandardGetSize},
    {26, &D3D9NativeTextureStandardRead},
    {27, &D3D9NativeTextureStandardWrite},
    {28, &D3D9RasterGetNumLevels},
};

}  // namespace

// Lets an unsupported slot be called like any other, without a null test.
int D3D9RefuseStandardFunction(void*, void*, std::int32_t)
{
    return 0;
}

int D3D9FillStandardFunctions(StandardFunction* table, std::int32_t size)
{
    if (table == nullptr) {
        return 0;
    }
    // A size of 0 or less writes nothing and the request still answers 1.
    for (std::int32_t slot = 0; slot < size; ++slot) {
        table[slot] = &D3D9RefuseStandardFunction;
    }
    if (size > 1) {
        for (const SlotFunction& entry : kSlots) {
            // Keeps writes inside a shorter table: with size 20, slots 1 to 19 are filled and the
            // later entries are passed over.
            if (entry.slot < size) {
                table[entry.slot] = entry.function;
            }
        }
    }
    return 1;
}

}  // namespace ox
