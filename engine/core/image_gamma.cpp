/*
 * Maps the red, green and blue of colours through one of two byte tables kept in the image
 * module's shared data. ImageSetGamma computes both tables, one with the exponent 1/gamma and the
 * other with gamma itself. The correcting functions only look bytes up, so a new gamma affects
 * later calls and leaves pixels already mapped as they are. Palettes, pixel rows and loose pixel
 * runs all pass through the same loop.
 */
#include "engine/core/image_gamma.h"

#include <cmath>

#include "engine/core/error.h"

namespace ox {

namespace {

// 1/255 as the table has always been built with it.
constexpr float kByteToUnit = 0.003921569f;

// A gamma of zero or below gives values outside a byte; those saturate instead of wrapping.
std::uint8_t TableEntry(float base, float exponent)
{
    // The added 0.5 rounds to the nearest byte. For gamma 2, entry 64 has base 0.251: the gamma
    // table gets 127.75 + 0.5, cut to 128, and the inverse table 16.06 + 0.5, cut to 16.
    const float value = static_cast<float>(std::pow(base, exponent) * 255.0f + 0.5f);
    // Written as a negated comparison so that NaN also ends up here; it would fail a plain "value
    // <= 0" test and reach the cast.
    if (!(value > 0.0f)) {
        return 0;
    }
    return value >= 255.0f ? 255 : static_cast<std::uint8_t>(value);
}

ColorRGBA MapColor(const std::uint8_t* table, ColorRGBA color)
{
    return ColorRGBA{table[color.red], table[color.green], table[color.blue], color.alpha};
}

// Each pixel is read before it is written, so destination and source may be the same array, as in
// ImageGammaCorrect.
void MapPixels(const std::uint8_t* table, ColorRGBA* destination, const ColorRGBA* source, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        destination[i] = MapColor(table, source[i]);
    }
}

}  // namespace

int ImageSetGamma(float gamma)
{
    if (!ImageModuleIsOpen()) {
        return 0;
    }
    ImageModule* module = ImageModuleData();
    module->gamma = gamma;
    // Black is set directly because raising 0 to an exponent of zero or below gives 1 or infinity,
    // which would turn this entry into 255.
    module->gammaTable[0] = 0;
    module->inverseGammaTable[0] = 0;
    for (std::size_t i = 1; i < kImageGammaTableSize; ++i) {
        const float base = static_cast<float>(i) * kByteToUnit;
        module->gammaTable[i] = TableEntry(base, 1.0f / gamma);
        module->inverseGammaTable[i] = TableEntry(base, gamma);
    }
    return 1;
}

float ImageGetGamma()
{
    return ImageModuleData()->gamma;
}

Image* ImageGammaCorrect(Image* image)
{
    const std::uint8_t* table = ImageModuleData()->gammaTable;
    if (image->depth == 4 || image->depth == 8) {
        if (image->palette == nullptr) {
            ErrorReport(kPluginIdCore, kErrorInvalidArgument);
            return nullptr;
        }
        // The pixels of these depths are palette indices, so mapping the palette recolours the
        // image without touching them.
        MapPixels(table, image->palette, image->palette, ImagePaletteEntries(image->depth));
    } else if (image->depth == 32) {
        if (image->pixels == nullptr) {
            ErrorReport(kPluginIdCore, kErrorInvalidArgument);
            return nullptr;
        }
        for (std::int32_t y = 0; y < image->height; ++y) {
            // Goes row by row because the stride may be longer than the pixels of a row; the
            // padding is left alone.
            auto* row = reinterpret_cast<ColorRGBA*>(ImageRow(image, y));
            MapPixels(table, row, row, image->width);
        }
    } else {
        ErrorReport(kPluginIdCore, kErrorImageDepthNotHandled);
        return nullptr;
    }
    image->flags |= kImageGammaCorrected;
    return image;
}

void ImageGammaCorrectPixels(ColorRGBA* destination, const ColorRGBA* source, std::int32_t count)
{
    MapPixels(ImageModuleData()->gammaTable, destination, source, count);
}

void ImageInverseGammaCorrectPixels(ColorRGBA* destination, const ColorRGBA* source, std::int32_t count)
{
    MapPixels(ImageModuleData()->inverseGammaTable, destination, source, count);
}

ColorRGBA* ImageGammaCorrectColor(ColorRGBA* color)
{
    *color = MapColor(ImageModuleData()->gammaTable, *color);
    return color;
}

}  // namespace ox
