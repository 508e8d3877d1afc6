/*
 * Feeds small images of known colours to the quantizer and checks the palette it makes and the
 * indices it matches. The order in each test is the one the quantizer needs: add images, make the
 * palette, then match against it. Colours gather in leaves told apart by the top bits of their
 * channels, as many bits as the depth setting; few leaves become entries directly, too many are
 * merged into boxes with weighted means. The depth is a setting outside the quantizer, so the
 * fixture puts it back around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/palette_quantizer.h"
#include "raster_driver_fixture.h"

namespace ox::test {
namespace {

class PaletteQuantizerTest : public RasterDriverTest {
protected:
    void SetUp() override
    {
        RasterDriverTest::SetUp();
        // Set ahead of the initialisation, as the depth test also does when it changes the depth
        // and starts the quantizer afresh.
        PaletteQuantizerSetDepth(6);
        ASSERT_EQ(PaletteQuantizerInit(&m_quantizer), 1);
    }

    void TearDown() override
    {
        // Released before the base class takes down the environment it was made in.
        PaletteQuantizerDeInit(&m_quantizer);
        // One test leaves the depth at 0, which would otherwise carry over to later users of the
        // setting.
        PaletteQuantizerSetDepth(6);
        RasterDriverTest::TearDown();
    }

    // A one-row 32-bit image of the colours.
    static Image* Row(const std::vector<ColorRGBA>& colors)
    {
        // The caller owns the image and has to destroy it.
        Image* image = MakeImage(static_cast<std::int32_t>(colors.size()), 1);
        for (std::size_t x = 0; x < colors.size(); ++x) {
            PixelAt(image, static_cast<std::int32_t>(x), 0) = colors[x];
        }
        return image;
    }

    std::vector<std::uint8_t> Match(const Image* image, std::int32_t depth = 8, int pack = 0)
    {
        // One byte per pixel, filled with 0xEE so that an index the matcher never wrote stands
        // out. Packed output needs only half the bytes and leaves the rest at that filler.
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(image->width * image->height), 0xEE);
        PaletteQuantizerMatchImage(indices.data(), image->width, depth, pack, &m_quantizer, image);
        return indices;
    }

    PaletteQuantizer m_quantizer{};
};

TEST_F(PaletteQuantizerTest, FewerLeavesThanEntriesGiveExactlyTheColoursAdded)
{
    // Ten colours that differ in their top six bits; the last two bits of a channel are kept too.
    std::vector<ColorRGBA> colors;
    // The third channel is i * 4 + 3, whose top six bits are i itself, so the ten colours are sure
    // to fall into ten different leaves. For i = 2 the colour is (48, 215, 11, 129).
    for (std::uint8_t i = 0; i < 10; ++i) {
        colors.push_back(ColorRGBA{static_cast<std::uint8_t>(i * 24), static_cast<std::uint8_t>(255 - i * 20),
                                   static_cast<std::uint8_t>(i * 4 + 3), static_cast<std::uint8_t>(i % 2 ? 255 : 129)});
    }
    Image* image = Row(colors);
    ASSERT_EQ(PaletteQuantizerAddImage(&m_quantizer, image, 1.0f), &m_quantizer);
    // Prefilled with ones to show that the entries beyond the ten used are cleared to zero.
    std::vector<ColorRGBA> palette(16, ColorRGBA{1, 1, 1, 1});
    EXPECT_EQ(PaletteQuantizerMakePalette(palette.data(), 16, &m_quantizer), 10);
    for (std::size_t i = 10; i < 16; ++i) {
        EXPECT_TRUE(palette[i] == (ColorRGBA{0, 0, 0, 0})) << i;
    }
    const std::vector<std::uint8_t> indices = Match(image);
    for (std::size_t x = 0; x < colors.size(); ++x) {
        ASSERT_LT(indices[x], 10);
        EXPECT_TRUE(palette[indices[x]] == colors[x]) << x;
    }
    std::vector<std::uint8_t> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    // After sorting, std::unique returns the end only if no two neighbours are equal, so each
    // colour has an entry of its own.
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    ImageDestroy(image);
}

TEST_F(PaletteQuantizerTest, AUniformImageGivesOneColour)
{
    Image* image = MakeImage(5, 3, ColorRGBA{77, 66, 55, 44});
    PaletteQuantizerAddImage(&m_quantizer, image, 1.0f);
    ColorRGBA palette[256];
    EXPECT_EQ(PaletteQuantizerMakePalette(palette, 256, &m_quantizer), 1);
    EXPECT_TRUE(palette[0] == (ColorRGBA{77, 66, 55, 44}));
    // All 15 pixels share one leaf, and its mean has to be the colour itself without rounding
    // drift.
    EXPECT_EQ(Match(image), std::vector<std::uint8_t>(15, 0));
    ImageDestroy(image);
}

TEST_F(PaletteQuantizerTest, MoreLeavesThanEntriesSplitColourSpaceIntoBoxesByVariance)
{
    // Two tight clusters, each of two leaves; two entries get the clusters' means, the lower first.
    const std::vector<ColorRGBA> colors = {{0, 0, 0, 255}, {4, 0, 0, 255}, {200, 200, 200, 255}, {204, 200, 200, 255}};
    Image* image = Row(colors);
    PaletteQuantizerAddImage(&m_quantizer, image, 1.0f);
    ColorRGBA palette[2];
    EXPECT_EQ(PaletteQuantizerMakePalette(palette, 2, &m_quantizer), 2);
    EXPECT_TRUE(palette[0] == (ColorRGBA{2, 0, 0, 255}));
    EXPECT_TRUE(palette[1] == (ColorRGBA{202, 200, 200, 255}));
    EXPECT_EQ(Match(image), (std::vector<std::uint8_t>{0, 0, 1, 1}));
    ImageDestroy(image);
}

TEST_F(PaletteQuantizerTest, WeightsPullTheMeanOfABox)
{
    const std::vector<ColorRGBA> colors = {{0, 0, 0, 255}, {8, 0, 0, 255}};
    Image* light = Row({colors[0]});
    Image* heavy = Row({colors[1]});
    PaletteQuantizerAddImage(&m_quantizer, light, 1.0f);
    PaletteQuantizerAddImage(&m_quantizer, heavy, 3.0f);
    ColorRGBA palette[1];
    EXPECT_EQ(PaletteQuantizerMakePalette(palette, 1, &m_quantizer), 1);
    // Both images add to the same quantizer, and the single entry is the weighted mean (0 * 1 + 8
    // * 3) / 4 = 6.
    EXPECT_TRUE(palette[0] == (ColorRGBA{6, 0, 0, 255}));
    ImageDestroy(light);
    ImageDestroy(heavy);
}

TEST_F(PaletteQuantizerTest, PalettisedImagesAddAndMatchThroughTheirPaletteAndFourBitIndicesPack)
{
    Image* image = ImageCreate(3, 1, 4);
    ImageAllocatePixels(image);
    image->palette[0] = ColorRGBA{10, 20, 30, 255};
    image->palette[5] = ColorRGBA{200, 100, 0, 255};
    image->palette[9] = ColorRGBA{0, 100, 200, 255};
    // Even in a 4-bit image each pixel takes a whole byte that holds its palette index.
    const std::uint8_t pixels[] = {5, 0, 9};
    std::copy(std::begin(pixels), std::end(pixels), ImageRow(image, 0));
    PaletteQuantizerAddImage(&m_quantizer, image, 1.0f);
    ColorRGBA palette[16];
    ASSERT_EQ(PaletteQuantizerMakePalette(palette, 16, &m_quantizer), 3);
    const std::vector<std::uint8_t> indices = Match(image);
    for (std::size_t x = 0; x < 3; ++x) {
        // The new palette may order its entries differently, so colours are compared and not
        // indices.
        EXPECT_TRUE(palette[indices[x]] == image->palette[pixels[x]]) << x;
    }
    const std::vector<std::uint8_t> packed = Match(image, 4, 1);
    // The first pixel goes into the high four bits. The odd third pixel has a byte to itself with
    // the low bits zero.
    EXPECT_EQ(packed[0], indices[0] << 4 | indices[1]);
    EXPECT_EQ(packed[1], indices[2] << 4);
    ImageDestroy(image);
}

TEST_F(PaletteQuantizerTest, DepthIsKeptWithinTheMeaningfulLevels)
{
    PaletteQuantizerSetDepth(12);
    EXPECT_EQ(PaletteQuantizerGetDepth(), 8);
    PaletteQuantizerSetDepth(-1);
    EXPECT_EQ(PaletteQuantizerGetDepth(), 0);

    // With no levels every colour shares the root: one entry, the mean.
    PaletteQuantizerDeInit(&m_quantizer);
    ASSERT_EQ(PaletteQuantizerInit(&m_quantizer), 1);
    Image* image = Row({{0, 0, 0, 0}, {100, 50, 20, 10}});
    PaletteQuantizerAddImage(&m_quantizer, image, 1.0f);
    ColorRGBA palette[4];
    EXPECT_EQ(PaletteQuantizerMakePalette(palette, 4, &m_quantizer), 1);
    EXPECT_TRUE(palette[0] == (ColorRGBA{50, 25, 10, 5}));
    ImageDestroy(image);
}

TEST(HighestBitIndex, CountsFromZeroAndIsMinusOneForZero)
{
    // Zero has no set bit, hence -1. 3 shows that lower bits do not matter, and 0x80000000 that
    // the top bit is not taken for a sign.
    const std::pair<std::uint32_t, std::int32_t> cases[] = {{0, -1}, {1, 0},   {2, 1},
                                                            {3, 1},  {256, 8}, {0x80000000, 31}};
    for (const auto& [value, index] : cases) {
        EXPECT_EQ(HighestBitIndex(value), index) << value;
    }
}

}  // namespace
}  // namespace ox::test
