/*
 * Metrics files in three text formats are written to the temp folder, read by name through the
 * font search path and checked glyph by glyph. The first format lists pixel rectangles, the second
 * finds its cells from separator pixels in a picture, and the third holds outlines. The later
 * tests cover the order of the search path, a text that ends early, input that must be refused,
 * and the font cache.
 */
#include <cstring>
#include <string>

#include "engine/core/image_formats.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/tests/font2d_fixture.h"

namespace ox::test {

namespace {

// The 3 is the baseline in pixels, and a glyph line is a code followed by left, top, right and
// bottom. The line that fits no glyph has to be skipped without ending the list, or B would be
// lost.
const char kMetrics1[] = "METRICS1\nm1\n3\n65 0 0 8 16\nnot a glyph line\n66 8 0 20 16\n";
// "A", "é" and "Ω" over two lines: the last makes the font wide.
const char kMetrics2[] = "METRICS2\ncells\n1\nA\xC3\xA9\n\xCE\xA9\n";
// A glyph opens with a space and its character. The line holding a lone space adds no glyph, so
// the font has two.
const char kMetrics3[] =
    "METRICS3\nOutline\n A\nbegin\nmoveto 0 0\nlineto 0.6 0\nlineto 0.6 1\nclosepath\nmoveto 2 2\nend\n \n B\nend\n";

}  // namespace

TEST_F(Font2DTest, Metrics1ReadsRectanglesAndFindsTheMask)
{
    // The metrics text names only m1. The mask is found by putting one more m in front of that
    // name, so both pictures have to be there before the read.
    WritePicture("fonts/m1.png", 64, 32, [](std::int32_t, std::int32_t, std::uint8_t* rgba) { rgba[3] = 255; });
    WritePicture("fonts/mm1.png", 64, 32, [](std::int32_t, std::int32_t, std::uint8_t* rgba) { rgba[0] = 255; });
    WriteText("fonts/one.met", kMetrics1);
    Font2D* font = Font2DRead("one");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->kind, kFont2DBitmap);
    EXPECT_EQ(Font2DGetGlyphCount(font), 2);
    EXPECT_EQ(font->height, 16.0f);
    // Metrics are kept as fractions of the font height: 3 pixels of 16 here, and 20 - 8 = 12
    // pixels of 16 for the advance of B.
    EXPECT_FLOAT_EQ(font->baseline, 3.0f / 16.0f);
    EXPECT_EQ(Font2DIsWide(font), 0);
    ASSERT_NE(font->textures[0], nullptr);
    EXPECT_STREQ(font->textures[0]->mask, "mm1");
    const Font2DGlyph* b = Font2DGetGlyph(font, 'B');
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->advance, 12.0f / 16.0f);
    // B starts at pixel 8, and its coordinate lies half a pixel further in.
    EXPECT_FLOAT_EQ(b->uL, 8.5f / 64.0f);
    EXPECT_FLOAT_EQ(b->vB, 16.5f / 32.0f);
    EXPECT_EQ(b->texture, font->textures[0]);
    // Characters the font lacks take no room.
    EXPECT_FLOAT_EQ(Font2DGetStringWidth(font, "AxB", 2.0f), 2.0f * (0.5f + 0.75f));
    std::int32_t count = 0;
    float width = 0.0f;
    // The string has three characters, but the font has no glyph for the space, so two are
    // counted.
    Font2DMeasureString(font, "A B", &width, &count);
    EXPECT_EQ(count, 2);
    Font2DDestroy(font);
}

TEST_F(Font2DTest, Metrics2FindsCellsAndReadsUtf8Characters)
{
    WriteCellPicture("fonts/cells.png", 8);
    WriteText("fonts/cells.met", kMetrics2);
    Font2D* font = Font2DRead("cells");
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(Font2DGetGlyphCount(font), 3);
    // The separator rows are 8 pixels apart and 3 of those are not glyph, which leaves 5. Widths
    // lose the same 3: cells of 9, 11 and 12 pixels give 6, 8 and 9.
    EXPECT_EQ(font->height, 5.0f);
    EXPECT_FLOAT_EQ(font->baseline, 0.2f);
    EXPECT_EQ(Font2DIsWide(font), 1);
    // Texture coordinates start 2.5 pixels into the cell: 0 + 2.5 and 9 + 2.5 across, 0 + 2.5 and
    // 8 + 2.5 down.
    const struct {
        std::uint32_t code;
        float advance;
        float uL;
        float vT;
    } glyphs[] = {{'A', 6.0f / 5.0f, 2.5f / 32.0f, 2.5f / 16.0f},
                  {0xE9, 8.0f / 5.0f, 11.5f / 32.0f, 2.5f / 16.0f},
                  {0x3A9, 9.0f / 5.0f, 2.5f / 32.0f, 10.5f / 16.0f}};
    for (const auto& expected : glyphs) {
        const Font2DGlyph* glyph = Font2DGetGlyph(font, expected.code);
        ASSERT_NE(glyph, nullptr) << expected.code;
        EXPECT_FLOAT_EQ(glyph->advance, expected.advance) << expected.code;
        EXPECT_FLOAT_EQ(glyph->uL, expected.uL) << expected.code;
        EXPECT_FLOAT_EQ(glyph->vT, expected.vT) << expected.code;
    }
    // Font2DGetCharacters is not told the size of the array, so it must have room for the three
    // glyphs asserted above.
    std::uint32_t codes[3];
    ASSERT_EQ(Font2DGetCharacters(font, codes), 3);
    EXPECT_EQ(codes[2], 0x3A9u);
    // A wide font reads its text as UTF-8, to the text's end and no further.
    EXPECT_FLOAT_EQ(Font2DGetStringWidth(font, "A\xCE\xA9", 1.0f), 3.0f);
    Font2DDestroy(font);
}

TEST_F(Font2DTest, Metrics3BuildsOutlineGlyphs)
{
    WriteText("fonts/outline.met", kMetrics3);
    Font2D* font = Font2DRead("outline");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->kind, kFont2DOutline);
    EXPECT_EQ(font->height, 1.0f);
    ASSERT_EQ(Font2DGetGlyphCount(font), 2);
    const Font2DGlyph* a = Font2DGetGlyph(font, 'A');
    ASSERT_NE(a, nullptr);
    // The advance is the x of the last moveto, 2, and not the outline's width of 0.6.
    EXPECT_FLOAT_EQ(a->advance, 2.0f);
    ASSERT_NE(a->path, nullptr);
    // The single-point subpath of the last move is dropped.
    EXPECT_EQ(a->path->next, nullptr);
    // Only three points are written out in the text; the fourth comes with closepath.
    EXPECT_EQ(a->path->count, 4);
    EXPECT_EQ(a->path->closed, 1);
    EXPECT_EQ(Font2DGetGlyph(font, 'B')->path, nullptr);
    Font2DDestroy(font);
}

TEST_F(Font2DTest, SearchPathTriesItsEntriesInOrder)
{
    // The x of the lone moveto becomes the advance, so the number tells which file was read: 1 for
    // the one in a, 2 and 3 for those in b.
    WriteText("a/both.met", "METRICS3\nfrom a\n A\nmoveto 1 0\nend\n");
    WriteText("b/both.met", "METRICS3\nfrom b\n A\nmoveto 2 0\nend\n");
    WriteText("b/only.met", "METRICS3\nfrom b\n A\nmoveto 3 0\nend\n");
    ASSERT_EQ(Font2DSetPath("a/;b/"), 1);
    const struct {
        const char* name;
        float advance;
    } cases[] = {{"both", 1.0f}, {"only", 3.0f}};
    for (const auto& read : cases) {
        Font2D* font = Font2DRead(read.name);
        ASSERT_NE(font, nullptr) << read.name;
        EXPECT_EQ(Font2DGetGlyph(font, 'A')->advance, read.advance) << read.name;
        Font2DDestroy(font);
    }
    EXPECT_EQ(Font2DRead("none"), nullptr);
    EXPECT_EQ(Font2DSetPath(nullptr), 0);
}

TEST_F(Font2DTest, Metrics2TextEndingBeforeTheCellsKeepsTheGlyphsRead)
{
    WriteCellPicture("fonts/cells.png", 8);
    // The picture has three cells, and the text stops without a line break after naming two of
    // them.
    WriteText("fonts/short.met", "METRICS2\ncells\n1\nAB");
    Font2D* font = Font2DRead("short");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Font2DGetGlyphCount(font), 2);
    EXPECT_NE(Font2DGetGlyph(font, 'B'), nullptr);
    Font2DDestroy(font);
}

TEST_F(Font2DTest, MetricsFilesThatLieAreRefused)
{
    // These pictures exist so that the cases using them are refused for their contents and not for
    // a file that is missing.
    WritePicture("fonts/m1.png", 64, 32, [](std::int32_t, std::int32_t, std::uint8_t*) {});
    WriteCellPicture("fonts/cells.png", 8);
    // A pitch of 2 is less than the 3 pixels a cell loses in height, so no glyph could be left.
    WriteCellPicture("fonts/thin.png", 2);
    WritePicture("fonts/flat.png", 32, 16, [](std::int32_t, std::int32_t y, std::uint8_t* rgba) {
        if (y == 0) {
            std::memcpy(rgba, kSeparator, 4);
        }
    });
    // 65536 is the first code that does not fit 16 bits, and the four-byte character is U+1D11E,
    // also beyond them. Two cases share flat.met, which works because each turn rewrites the file
    // just before reading it.
    const struct {
        const char* what;
        const char* name;
        std::string text;
    } cases[] = {
        {"a negative code", "negative", "METRICS1\nm1\n3\n-5 0 0 8 16\n"},
        {"a code past 16 bits", "wide", "METRICS1\nm1\n3\n65536 0 0 8 16\n"},
        {"a glyph of no height", "flat", "METRICS1\nm1\n3\n65 0 4 8 4\n"},
        {"a texture name longer than a line", "long", "METRICS1\n" + std::string(600, 'x') + "\n3\n65 0 0 8 16\n"},
        {"a missing texture", "missing", "METRICS1\nnothing\n3\n65 0 0 8 16\n"},
        {"a row pitch of two", "thin", "METRICS2\nthin\n1\nABC\n"},
        {"no second separator row", "flat", "METRICS2\nflat\n1\nABC\n"},
        {"a byte that starts no character", "badutf", "METRICS2\ncells\n1\nA\xFF\n"},
        {"a picture character past 16 bits", "plane", "METRICS2\ncells\n1\n\xF0\x9D\x84\x9E\n"},
        {"an outline character past 16 bits", "outline", "METRICS3\nx\n \xF0\x9D\x84\x9E\nend\n"},
        {"an outline point not a number", "nan", "METRICS3\nx\n A\nmoveto nan 0\nend\n"},
        {"an unknown first line", "unknown", "METRICS4\n"},
        {"an empty file", "empty", ""},
    };
    for (const auto& broken : cases) {
        WriteText(std::string("fonts/") + broken.name + ".met", broken.text);
        EXPECT_EQ(Font2DRead(broken.name), nullptr) << broken.what;
        TakeError();
    }
    // A name that could leave the font folders finds nothing.
    WriteText("outside.met", kMetrics3);
    // Seen from fonts/, files do exist at ../outside and sub/inner, so a null result for those
    // shows that the name was refused and not merely that nothing was there.
    WriteText("fonts/sub/inner.met", kMetrics3);
    for (const char* name : {"../outside", "sub/inner", "sub\\inner", "c:inner"}) {
        EXPECT_EQ(Font2DRead(name), nullptr) << name;
        TakeError();
    }
}

TEST_F(Font2DTest, FindOrReadCachesAndRestoresALongImagePath)
{
    WriteText("fonts/outline.met", kMetrics3);
    std::string longPath;
    // Each piece carries the length so far, so no two entries are alike, and the path ends up at
    // least 300 characters long.
    while (longPath.size() < 300) {
        longPath += "data/textures/folder" + std::to_string(longPath.size()) + "/;";
    }
    ImageSetPath(longPath.c_str());
    Font2DCacheEntry* entry = Font2DFindOrRead("outline");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(ImageGetPath(), longPath.c_str());
    EXPECT_EQ(Font2DFindOrRead("outline"), entry);
    EXPECT_EQ(Font2DCacheFind("outline"), entry->font);
    EXPECT_EQ(Font2DCacheFind("Outline"), nullptr);
    // A failed read has to leave the image path as it was too.
    EXPECT_EQ(Font2DFindOrRead("absent"), nullptr);
    EXPECT_STREQ(ImageGetPath(), longPath.c_str());
    // Removal takes the font out of the cache without destroying it, so the pointer is kept here
    // and the font destroyed at the end.
    Font2D* font = entry->font;
    EXPECT_EQ(Font2DCacheRemove(font), 1);
    EXPECT_EQ(Font2DCacheFind("outline"), nullptr);
    Font2DDestroy(font);
}

}  // namespace ox::test
