// The generated fonts read by the 2D toolkit from "data/ui/font/", as the HUD and the menus read them:
// each in its format, covering its codes with glyphs that carry ink (space none), and measuring
// "0123456789" as its metrics give.

#include "content/builder/font_catalogue.h"
#include "content/builder/tests/content_engine_fixture.h"
#include "content/builder/tests/generated_content.h"
#include "engine/core/camera.h"
#include "engine/core/image.h"
#include "engine/core/image_raster.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/toolkit2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace content::testing {

namespace {

std::string MetricsText(const SFont& font)
{
    std::ifstream file(GeneratedFolder() + kFontFolder + font.name + ".met", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The digits' advances summed from a rectangle font's glyph lines.
float DigitAdvancesOfRectangles(const std::string& metrics)
{
    std::istringstream lines(metrics);
    std::string line;
    float sum = 0.0f;
    while (std::getline(lines, line)) {
        int code = 0;
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        if (std::sscanf(line.c_str(), "%d %d %d %d %d", &code, &x0, &y0, &x1, &y1) == 5 && code >= '0' && code <= '9') {
            sum += static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0);
        }
    }
    return sum;
}

// The alpha summed over the texels of a glyph's rectangle, whose edges are texel centres, grown by the
// margin on every side (shrunk when negative) and kept inside the picture.
std::int64_t InkOf(const ox::Image* picture, const ox::Font2DGlyph& glyph, std::int32_t margin = 0)
{
    const auto texel = [](float coordinate, std::int32_t side) {
        return static_cast<std::int32_t>(std::lround(coordinate * static_cast<float>(side) - 0.5f));
    };
    const std::int32_t x0 = std::max(0, texel(glyph.uL, picture->width) - margin);
    const std::int32_t x1 = std::min(picture->width - 1, texel(glyph.uR, picture->width) + margin);
    const std::int32_t y0 = std::max(0, texel(glyph.vT, picture->height) - margin);
    const std::int32_t y1 = std::min(picture->height - 1, texel(glyph.vB, picture->height) + margin);
    std::int64_t ink = 0;
    for (std::int32_t y = y0; y <= y1; ++y) {
        for (std::int32_t x = x0; x <= x1; ++x) {
            ink += picture->pixels[y * picture->stride + 4 * x + 3];
        }
    }
    return ink;
}

class GeneratedFonts : public ContentEngineTest {
protected:
    void SetUp() override
    {
        ContentEngineTest::SetUp();
        m_camera = ox::CameraCreate();
        ASSERT_NE(m_camera, nullptr);
        m_camera->frameBuffer = ox::RasterCreate(1024, 768, 0, ox::kRasterTypeNormal);
        const ox::Vector2 window{0.5f, 0.375f};
        ox::CameraSetViewWindow(m_camera, &window);
        ASSERT_EQ(ox::Toolkit2DOpen(m_camera), 1);
        m_bToolkitOpen = true;
        ASSERT_EQ(ox::Font2DSetPath(kFontFolder), 1);
    }

    void TearDown() override
    {
        if (m_bToolkitOpen) {
            ox::Toolkit2DClose();
        }
        if (m_camera) {
            ox::RasterDestroy(m_camera->frameBuffer);
            ox::CameraDestroy(m_camera);
        }
        ContentEngineTest::TearDown();
    }

    // The font's first texture as a 32-bit image, or null.
    static ox::Image* PictureOf(const ox::Font2D* font)
    {
        ox::Raster* raster = font->textures[0]->raster;
        ox::Image* picture = ox::ImageCreate(raster->width, raster->height, 32);
        if (picture != nullptr &&
            (ox::ImageAllocatePixels(picture) == nullptr || ox::ImageSetFromRaster(picture, raster) == nullptr)) {
            ox::ImageDestroy(picture);
            return nullptr;
        }
        return picture;
    }

    ox::Camera* m_camera = nullptr;
    bool m_bToolkitOpen = false;
};

TEST_F(GeneratedFonts, EachReadsInItsFormatCoversItsCodesAndMeasuresTheDigitsAsItsMetricsGive)
{
    ASSERT_EQ(FontCatalogue().size(), 5u);
    for (const SFont& font : FontCatalogue()) {
        SCOPED_TRACE(font.name);
        const std::string metrics = MetricsText(font);
        const bool rectangles = font.format == EFontFormat::kRectangles;
        EXPECT_EQ(metrics.rfind(rectangles ? "METRICS1\n" : "METRICS2\n", 0), 0u);
        ox::Font2D* read = ox::Font2DRead(font.name);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->kind, ox::kFont2DBitmap);
        EXPECT_EQ(read->height, static_cast<float>(font.pixels));
        EXPECT_EQ(ox::Font2DIsWide(read), 0);
        ox::Image* picture = PictureOf(read);
        ASSERT_NE(picture, nullptr);
        const std::vector<std::int32_t> codes = FontCodes(font);
        EXPECT_EQ(ox::Font2DGetGlyphCount(read), static_cast<std::int32_t>(codes.size()));
        for (const std::int32_t code : codes) {
            const ox::Font2DGlyph* glyph = ox::Font2DGetGlyph(read, static_cast<std::uint32_t>(code));
            ASSERT_NE(glyph, nullptr) << code;
            EXPECT_EQ(InkOf(picture, *glyph) > 0, code != ' ') << code;
        }
        ox::ImageDestroy(picture);
        const float digits = rectangles
                                 ? DigitAdvancesOfRectangles(metrics)
                                 : 10.0f * static_cast<float>(FontGlyphWidth(font)) / static_cast<float>(font.pixels);
        EXPECT_GT(digits, 0.0f);
        EXPECT_FLOAT_EQ(ox::Font2DGetStringWidth(read, "0123456789", 2.0f), 2.0f * digits);
        ox::Font2DDestroy(read);
    }
}

// A glyph drawn one texel to a pixel samples the texels from the first of its rectangle or from the
// second, as its sub-pixel position falls (the HUD centres its lines anywhere): drawn either way it
// shows all its ink only when the ink keeps off the texels its edges stand on.
TEST_F(GeneratedFonts, RectangleGlyphsKeepTheirInkOffTheTexelsTheirEdgesStandOn)
{
    for (const SFont& font : FontCatalogue()) {
        if (font.format != EFontFormat::kRectangles) {
            continue;
        }
        SCOPED_TRACE(font.name);
        ox::Font2D* read = ox::Font2DRead(font.name);
        ASSERT_NE(read, nullptr);
        ox::Image* picture = PictureOf(read);
        ASSERT_NE(picture, nullptr);
        for (const std::int32_t code : FontCodes(font)) {
            const ox::Font2DGlyph* glyph = ox::Font2DGetGlyph(read, static_cast<std::uint32_t>(code));
            ASSERT_NE(glyph, nullptr) << code;
            EXPECT_EQ(InkOf(picture, *glyph, -1), InkOf(picture, *glyph, 1)) << static_cast<char>(code);
        }
        ox::ImageDestroy(picture);
        ox::Font2DDestroy(read);
    }
}

}  // namespace

}  // namespace content::testing
