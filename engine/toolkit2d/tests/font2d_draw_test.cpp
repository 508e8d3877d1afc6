/*
 * Checks what text drawing submits, without looking at pixels. Each test builds a small font,
 * shows a text and takes the recorded draws, whose vertices, indexes and raster are compared with
 * hand-worked values. Covered are the splitting into batches, the placing and colouring of quads,
 * the transform stack and the breaking of paragraphs into lines.
 */
#include <string>

#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/texture.h"
#include "engine/toolkit2d/brush2d.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/tests/toolkit2d_fixture.h"
#include "engine/toolkit2d/transform2d.h"

namespace ox::test {

TEST_F(Toolkit2DTest, BitmapTextDrawsInBatchesOfSixtyFourGlyphs)
{
    Texture* first = MakeTexture("first", 64, 64);
    Texture* second = MakeTexture("second", 64, 64);
    Font2D* font = MakeTwoGlyphFont(first, second, 'b');
    Brush2D* brush = Brush2DCreate();
    float position[2] = {0.1f, 0.2f};
    // A hundred glyphs split into 64 and 36. With four vertices and six indexes to a quad, the
    // first draw has 256 and 384, and the second has 36 x 4 = 144 vertices.
    ASSERT_NE(Font2DShow(font, std::string(100, 'a').c_str(), 0.1f, position, brush), nullptr);
    std::vector<RecordedDraw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].vertices.size(), 256u);
    EXPECT_EQ(draws[0].indices.size(), 384u);
    EXPECT_EQ(draws[1].vertices.size(), 144u);
    EXPECT_EQ(draws[0].type, kPrimitiveTriangleList);
    EXPECT_EQ(draws[1].raster, reinterpret_cast<std::uintptr_t>(first->raster));
    EXPECT_EQ(draws[0].flags & kImmediate3DTextured, kImmediate3DTextured);
    // Each glyph moves the position by its advance times the text height, 0.5 x 0.1, so the text
    // ends 5 units further on.
    EXPECT_FLOAT_EQ(position[0], 0.1f + 100 * 0.5f * 0.1f);
    // The second quad of a batch: indexes 4, 6, 7, 4, 7, 5.
    EXPECT_EQ(draws[0].indices[6], 4);
    EXPECT_EQ(draws[0].indices[8], 7);
    EXPECT_EQ(draws[0].indices[11], 5);

    // A change of texture ends the batch: 'a', then "bb", then 'a' make three draws, the middle
    // one with two quads.
    ASSERT_NE(Font2DShow(font, "abba", 0.1f, position, brush), nullptr);
    draws = TakeDraws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].raster, reinterpret_cast<std::uintptr_t>(first->raster));
    EXPECT_EQ(draws[1].raster, reinterpret_cast<std::uintptr_t>(second->raster));
    EXPECT_EQ(draws[1].vertices.size(), 8u);
    EXPECT_EQ(draws[2].raster, reinterpret_cast<std::uintptr_t>(first->raster));
    Brush2DDestroy(brush);
    Font2DDestroy(font);
}

TEST_F(Toolkit2DTest, BitmapTextPlacesQuadsOnTheBaselineWithTheGradient)
{
    Texture* texture = MakeTexture("glyphs", 64, 64);
    Font2D* font = MakeTwoGlyphFont(texture, texture, 'b');
    Brush2D* brush = Brush2DCreate();
    const Brush2DRGBA red{255, 0, 0, 255};
    const Brush2DRGBA blue{0, 0, 255, 255};
    // Red on both left corners and blue on both right ones, so the colour changes only along the
    // text.
    Brush2DSetRGBA(brush, &red, &blue, &blue, &red);
    float position[2] = {0.0f, 0.5f};
    Font2DShow(font, "ab?", 0.2f, position, brush);
    const std::vector<RecordedDraw> draws = TakeDraws();
    // Both glyphs use one texture, so one draw is enough. The '?' adds no quad: the eight vertices
    // belong to 'a' and 'b'.
    ASSERT_EQ(draws.size(), 1u);
    const std::vector<Immediate3DVertex>& v = draws[0].vertices;
    ASSERT_EQ(v.size(), 8u);
    // Glyph space: x in heights from the left end, y from the baseline less the baseline part.
    EXPECT_EQ(v[0].x, 0.0f);
    // Vertices of a quad run bottom left, top left, bottom right, top right. The texture's v is 1
    // at the bottom and 0 at the top, opposite to y.
    EXPECT_EQ(v[0].y, 0.0f);
    EXPECT_EQ(v[1].y, 1.0f);
    EXPECT_EQ(v[2].x, 0.5f);
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[0].v, 1.0f);
    EXPECT_EQ(v[7].u, 1.0f);
    EXPECT_EQ(v[7].v, 0.0f);
    EXPECT_EQ(v[0].colour, 0xFFFF0000u);
    // The gradient spans the whole text, not each glyph. The first glyph's right edge is a third
    // of the way along, so its red is 255 x 2/3 = 170, and pure blue comes only at the right edge
    // of the last quad.
    EXPECT_EQ(Red(v[2].colour), 170u);
    EXPECT_EQ(v[6].colour, 0xFF0000FFu);
    const Vector3 foot = Place(draws[0], v[0]);
    const Vector3 head = Place(draws[0], v[1]);
    // One glyph height of 0.2 in 2D units, the baseline a quarter of it below y = 0.5.
    const float unit = 0.75f;  // 2D units to camera units at depth 1 for this 4:3 view
    // The view is 0.75 camera units high and centred on zero, so half of that, 0.375, is taken
    // off: 0.45 x 0.75 - 0.375 = -0.0375.
    EXPECT_NEAR(foot.y, (0.5f - 0.05f) * unit - 0.375f, 1e-5f);
    EXPECT_NEAR(head.y - foot.y, 0.2f * unit, 1e-5f);
    EXPECT_NEAR(Font2DGetHeight(font), 16.0f / 480.0f, 1e-5f);
    Brush2DDestroy(brush);
    Font2DDestroy(font);
}

// Text drawn at some depth of the caller's stack leaves the caller's levels as they were.
TEST_F(Toolkit2DTest, TextPopsOnlyItsOwnLevel)
{
    Texture* texture = MakeTexture("glyphs", 64, 64);
    Font2D* bitmap = MakeTwoGlyphFont(texture, texture, 'b');
    Font2D* outline = Font2DCreate();
    // This glyph has a path and no texture, so the font takes the outline way of drawing.
    Font2DGlyph* glyph = Font2DAddGlyph(outline);
    glyph->advance = 1.0f;
    glyph->path = Path2DCreate();
    Path2DRect(glyph->path, 0.0f, 0.0f, 1.0f, 1.0f);
    const std::uint32_t code = 'a';
    const std::int16_t index = 0;
    Font2DSetCodes(outline, &code, &index, 1);
    Brush2D* brush = Brush2DCreate();
    // Every level adds 1 to x, so depth and x position both read 40, and a level lost or left over
    // would change at least the depth.
    for (int level = 0; level < 40; ++level) {
        Transform2DPush();
        Transform2DTranslate(1.0f, 0.0f);
    }
    for (Font2D* font : {bitmap, outline}) {
        float position[2] = {0.0f, 0.0f};
        ASSERT_NE(Font2DShow(font, "aa", 1.0f, position, brush), nullptr);
        EXPECT_EQ(Transform2DGetDepth(), 40);
        EXPECT_FLOAT_EQ(Transform2DGetCurrent()->pos.x, 40.0f);
    }
    // The outline font strokes each glyph's path and leaves the position alone.
    const std::vector<RecordedDraw> draws = TakeDraws();
    // Draws of both fonts add up here: one batch for the bitmap "aa" and one stroke for each of
    // the two outline glyphs.
    EXPECT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws.back().type, kPrimitiveTriangleStrip);
    Brush2DDestroy(brush);
    Font2DDestroy(bitmap);
    Font2DDestroy(outline);
}

TEST_F(Toolkit2DTest, ParagraphsBreakAtSpacesAndAlign)
{
    Texture* texture = MakeTexture("glyphs", 64, 64);
    Font2D* font = MakeTwoGlyphFont(texture, texture, 'b');
    Brush2D* brush = Brush2DCreate();
    const std::uint32_t space = ' ';
    Font2DGlyph* blank = Font2DAddGlyph(font);
    *blank = Font2DGlyph{0.5f, texture, 0.0f, 0.0f, 0.1f, 1.0f, nullptr, 0};
    // The font already has glyphs 0 and 1, so the blank just added is number 2.
    const std::int16_t blankIndex = 2;
    Font2DSetCodes(font, &space, &blankIndex, 1);
    // A line breaks at the first space once it is wider than the box: "bb bb" three times.
    const float box[4] = {1.0f, 0.0f, 2.5f, 3.0f};
    ASSERT_NE(Font2DShowParagraph(font, "bb bb bb bb bb bb", 1.0f, box, 2, brush), nullptr);
    const std::vector<RecordedDraw> draws = TakeDraws();
    // Each line makes a draw of its own although all glyphs share one texture, so the number of
    // draws is the number of lines.
    ASSERT_EQ(draws.size(), 3u);
    for (std::size_t line = 0; line < draws.size(); ++line) {
        const Vector3 corner = Place(draws[line], draws[line].vertices[0]);
        const Vector3 start = Place(draws[0], draws[0].vertices[0]);
        // The lines hold the same text, so their first corners differ in y only by the line step:
        // a text height of 1 is 0.75 camera units, and each line lies that much lower than the one
        // before.
        EXPECT_NEAR(corner.y - start.y, -0.75f * static_cast<float>(line), 1e-5f) << line;
        EXPECT_EQ(draws[line].vertices.size() % 4, 0u);
    }
    Brush2DDestroy(brush);
    Font2DDestroy(font);
}

}  // namespace ox::test
