/*
 * Creates, recolours, describes and destroys charset rasters. Creating and recolouring share one
 * path: all glyphs are drawn into a temporary palettised image, whose two palette entries carry
 * the colours, and that image is then copied into the raster. The image and the raster take their
 * side from the same font layout, so their sizes agree.
 */
#include "engine/toolkits/charset.h"

#include "engine/core/error.h"
#include "engine/core/image.h"
#include "engine/core/image_raster.h"
#include "engine/core/raster.h"
#include "engine/toolkits/charset_font.h"

namespace ox {

namespace {

constexpr std::int32_t kPaletteDepth = 8;

void ReportInvalidArgument()
{
    ErrorReport(kPluginIdCharset, kErrorInvalidArgument);
}

// Palette index 1 where a glyph's bit is set, 0 (the background) everywhere else in its cell.
void DrawGlyph(Image* image, std::int32_t glyph, const std::uint8_t* bits, std::int32_t columns)
{
    // Glyphs fill the cells row by row: with 16 columns, glyph 20 goes to column 4 of the second
    // cell row.
    const std::int32_t left = kCharsetCellWidth * (glyph % columns);
    const std::int32_t top = kCharsetCellHeight * (glyph / columns);
    for (std::int32_t row = 0; row < kCharsetCellHeight; ++row) {
        std::uint8_t* pixels = image->pixels + (top + row) * image->stride + left;
        for (std::int32_t column = 0; column < kCharsetCellWidth; ++column) {
            pixels[column] = 0;
        }
        // Bit 0 is the leftmost pixel, so 0x06 lights columns 1 and 2. The loop ends after the
        // highest set bit; the cell was cleared first for the pixels beyond it.
        for (std::int32_t bit = 0; (bits[row] >> bit) != 0; ++bit) {
            pixels[bit] = (bits[row] >> bit) & 1;
        }
    }
}

// Draws the glyphs into an image in the two colours and hands it to the raster.
Charset* DrawGlyphs(Charset* charset, const ColorRGBA& foreground, const ColorRGBA& background)
{
    CharsetDesc desc{};
    std::int32_t side = 0;
    const std::uint8_t* font = CharsetGetFontData(&desc, &side);
    Image* image = ImageCreate(side, side, kPaletteDepth);
    if (image == nullptr) {
        return nullptr;
    }
    if (ImageAllocatePixels(image) == nullptr) {
        ImageDestroy(image);
        return nullptr;
    }
    // Covers the parts of the square that no glyph cell reaches, so they show the background.
    for (std::int32_t row = 0; row < side; ++row) {
        for (std::int32_t column = 0; column < side; ++column) {
            image->pixels[row * image->stride + column] = 0;
        }
    }
    image->palette[0] = background;
    image->palette[1] = foreground;
    for (std::int32_t glyph = 0; glyph < desc.count; ++glyph) {
        DrawGlyph(image, glyph, font + glyph * kCharsetGlyphBytes, desc.tileWidth);
    }
    Raster* filled = RasterSetFromImage(charset, image);
    // The image is only a carrier and is destroyed whether or not the raster took it; the result
    // tells which.
    ImageDestroy(image);
    return filled;
}

}  // namespace

Charset* CharsetCreate(const ColorRGBA* foreground, const ColorRGBA* background)
{
    if (foreground == nullptr || background == nullptr) {
        ReportInvalidArgument();
        return nullptr;
    }
    CharsetDesc desc{};
    std::int32_t side = 0;
    CharsetGetFontData(&desc, &side);
    Raster* raster = RasterCreate(side, side, 0, kRasterTypeTexture);
    if (raster == nullptr) {
        return nullptr;
    }
    if (DrawGlyphs(raster, *foreground, *background) == nullptr) {
        // The caller never receives this raster, so it has to be released here.
        RasterDestroy(raster);
        return nullptr;
    }
    return raster;
}

int CharsetDestroy(Charset* charset)
{
    if (charset == nullptr) {
        ReportInvalidArgument();
        return 0;
    }
    // Must come before the raster is destroyed, as the batch may still refer to it.
    CharsetBufferDiscard(charset);
    RasterDestroy(charset);
    return 1;
}

Charset* CharsetSetColors(Charset* charset, const ColorRGBA* foreground, const ColorRGBA* background)
{
    if (charset == nullptr || foreground == nullptr || background == nullptr) {
        ReportInvalidArgument();
        return nullptr;
    }
    return DrawGlyphs(charset, *foreground, *background) != nullptr ? charset : nullptr;
}

Charset* CharsetGetDesc(Charset* charset, CharsetDesc* desc)
{
    if (charset == nullptr || desc == nullptr) {
        ReportInvalidArgument();
        return nullptr;
    }
    std::int32_t side = 0;
    // The layout is the same for every charset, so the argument is only checked and returned; the
    // side is not needed here.
    CharsetGetFontData(desc, &side);
    return charset;
}

}  // namespace ox
