/*
 * Fonts are written to a byte buffer and read back, first to show that nothing is lost and then
 * with single fields altered to show that the reader refuses them. The chunk refers to textures by
 * name, so they have to be in the font texture dictionary before a font is read. The refusal test
 * works out by hand where each field lies, and a change to the chunk layout has to be carried into
 * its offsets.
 */
#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/texture.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/tests/toolkit2d_fixture.h"

namespace ox::test {

namespace {

Bytes WriteFont(const Font2D* font)
{
    return WriteBytes([&](Stream* stream) { return Font2DStreamWrite(font, stream) != nullptr; });
}

Font2D* ReadFont(const Bytes& bytes)
{
    return ReadBytes(bytes, [](Stream* stream) { return Font2DStreamRead(stream); });
}

}  // namespace

TEST_F(Toolkit2DTest, FontsRoundTripThroughTheirChunk)
{
    TextureDictionary* fonts = Font2DGetTextureDictionary();
    Texture* first = TextureCreate(nullptr);
    TextureSetName(first, "first");
    TextureDictionaryAddTexture(fonts, first);
    Texture* second = TextureCreate(nullptr);
    TextureSetName(second, "second");
    TextureDictionaryAddTexture(fonts, second);
    Font2D* bitmap = MakeTwoGlyphFont(first, second, 0xE9);
    Font2D* outline = Font2DCreate();
    Font2DGlyph* glyph = Font2DAddGlyph(outline);
    glyph->advance = 0.6f;
    glyph->path = Path2DCreate();
    Path2DOval(glyph->path, 0.0f, 0.0f, 0.5f, 1.0f);
    Font2DAddGlyph(outline)->advance = 0.3f;
    const std::uint32_t codes[2] = {'o', ' '};
    const std::int16_t glyphs[2] = {0, 1};
    Font2DSetCodes(outline, codes, glyphs, 2);
    for (Font2D* font : {bitmap, outline}) {
        const Bytes bytes = WriteFont(font);
        ASSERT_EQ(bytes.size(), Font2DStreamGetSize(font));
        Font2D* read = ReadFont(bytes);
        ASSERT_NE(read, nullptr) << font->kind;
        // Writing the read font again and comparing the bytes checks the stored fields at once,
        // for a bitmap and for an outline font.
        EXPECT_EQ(WriteFont(read), bytes) << font->kind;
        EXPECT_EQ(read->glyphCount, font->glyphCount);
        EXPECT_EQ(Font2DIsWide(read), Font2DIsWide(font));
        Font2DDestroy(read);
    }
    Font2D* read = ReadFont(WriteFont(bitmap));
    // This glyph uses the second texture, so a reader that mixed up texture numbers and names
    // would be caught here.
    EXPECT_EQ(Font2DGetGlyph(read, 0xE9)->texture, second);
    Font2DDestroy(read);
    Font2DDestroy(bitmap);
    Font2DDestroy(outline);
}

TEST_F(Toolkit2DTest, FontChunksThatLieAreRefused)
{
    Texture* first = TextureCreate(nullptr);
    TextureSetName(first, "first");
    TextureDictionaryAddTexture(Font2DGetTextureDictionary(), first);
    Font2D* font = MakeTwoGlyphFont(first, first, 0xE9);
    const Bytes good = WriteFont(font);
    Font2DDestroy(font);
    const std::size_t body = kChunkHeaderSize;
    const std::size_t index = body + 36 + 2;  // after the one extended entry
    // The index table has 128 entries of two bytes, so the entry for 'a' (97) lies 194 bytes in.
    const std::size_t glyphs = index + 256;
    // Each of the two glyphs takes 21 bytes, and the last of them is its texture number.
    const std::size_t textures = glyphs + 2 * 21;
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    } cases[] = {
        {"an old mark", body, 0x10},
        {"an unknown kind", body + 4, 7},
        {"more glyphs than the chunk holds", body + 28, 5000},
        {"a negative glyph count", body + 28, 0xFFFFFFFF},
        {"an extended table past the chunk", body + 32, 30000},
        {"an extended range past 16 bits", body + 24, 0x10000},
        {"an index entry past the glyphs", index + 2 * 'a', 7},
        {"a texture number past four", glyphs + 20, 4},
        {"a texture number past the textures", glyphs + 20, 2},
        {"five textures", textures, 5},
        {"a negative texture count", textures, 0xFFFFFFFF},
    };
    for (const auto& broken : cases) {
        // Every case starts from a fresh copy, so only one field is wrong at a time.
        Bytes bytes = good;
        // The texture number is a single byte; a four-byte write would also spoil the start of the
        // next glyph.
        if (broken.at == glyphs + 20) {
            bytes[broken.at] = static_cast<std::uint8_t>(broken.value);
        } else {
            Put(&bytes, broken.at, broken.value);
        }
        EXPECT_EQ(ReadFont(bytes), nullptr) << broken.what;
        EXPECT_NE(TakeError().code, kErrorNone) << broken.what;
    }
    // A name filling its 32 bytes ends there.
    Bytes unterminated = good;
    // The name follows the four-byte texture count. With all 32 bytes filled it has no terminator,
    // and the dictionary has no texture of that name, so the read fails.
    std::memset(&unterminated[textures + 4], 'x', 32);
    EXPECT_EQ(ReadFont(unterminated), nullptr);
}

}  // namespace ox::test
