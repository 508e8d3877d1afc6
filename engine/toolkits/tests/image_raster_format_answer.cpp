/*
 * Answers a raster-format query from the image alone, copying its width, height and depth,
 * narrowing the requested type to eight bits and returning 1.
 */
#include "engine/toolkits/tests/image_raster_format_answer.h"

#include "engine/core/image.h"
#include "engine/core/raster.h"

namespace ox::testing {

int AnswerImageRasterFormat(void* description, void* image, std::int32_t rasterType)
{
    auto* raster = static_cast<Raster*>(description);
    const auto* source = static_cast<const Image*>(image);
    raster->width = source->width;
    raster->height = source->height;
    raster->depth = source->depth;
    raster->type = static_cast<std::uint8_t>(rasterType);
    return 1;
}

}  // namespace ox::testing
