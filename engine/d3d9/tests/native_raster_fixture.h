#pragma once
// The driver started on the null back end, whose standard-function table holds the native raster
// functions and whose extension is registered on every raster.

#include <algorithm>
#include <vector>

#include "d3d9_driver_fixture.h"
#include "engine/core/error.h"
#include "engine/core/image.h"
#include "engine/core/raster.h"
#include "engine/core/standard_functions.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_pixel_formats.h"
#include "engine/d3d9/d3d9_raster_clear.h"
#include "engine/d3d9/d3d9_raster_create.h"
#include "engine/d3d9/d3d9_raster_image.h"
#include "engine/d3d9/d3d9_raster_lock.h"
#include "engine/d3d9/d3d9_raster_render.h"

namespace ox::testing {

class NativeRasterTest : public D3D9DriverTest {
protected:
    void TearDown() override
    {
        for (auto it = m_rasters.rbegin(); it != m_rasters.rend(); ++it) {
            RasterDestroy(*it);
        }
        for (Image* image : m_images) {
            ImageDestroy(image);
        }
        D3D9DriverTest::TearDown();
    }

    // Starts on the display as scripted so far; the driver's table holds the native functions.
    void StartNative()
    {
        Start();
        TakeError();
    }

    Raster* Make(std::int32_t width, std::int32_t height, std::int32_t flags)
    {
        Raster* raster = RasterCreate(width, height, 0, flags);
        if (raster != nullptr) {
            m_rasters.push_back(raster);
        }
        return raster;
    }

    void Forget(Raster* raster) { m_rasters.erase(std::find(m_rasters.begin(), m_rasters.end(), raster)); }

    Image* MakeImage(std::int32_t width, std::int32_t height, std::int32_t depth)
    {
        Image* image = ImageCreate(width, height, depth);
        EXPECT_NE(ImageAllocatePixels(image), nullptr);
        m_images.push_back(image);
        return image;
    }

    static ColorRGBA& Pixel(const Image* image, std::int32_t x, std::int32_t y)
    {
        return reinterpret_cast<ColorRGBA*>(ImageRow(image, y))[x];
    }

    static std::uint32_t TakeError()
    {
        EngineError error{};
        ErrorGet(&error);
        return error.code;
    }

    std::vector<Raster*> m_rasters;
    std::vector<Image*> m_images;
};

}  // namespace ox::testing
