/*
 * Checks how a combined texture gets its filter, addressing, size and name from a base texture and
 * a height texture, including the case without a base.
 */
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/core/texture_combine.h"
#include "world_fixture.h"

namespace ox::test {

namespace {

using TextureCombineTest = WorldTest;

TEST_F(TextureCombineTest, CombinedTextureTakesTheSourcesFilterAndItsAddressingOnlyWhenUAndVAgree)
{
    struct Case {
        std::uint8_t addressing;
        std::uint8_t expected;
    };
    Texture* height = MakeNamedTexture("hgt");
    // The two hex digits are the two directions' modes: 2 and 1 differ and give 0, while 2 and 2
    // agree and are kept.
    for (const Case& c : {Case{0x21, 0x00}, Case{0x22, 0x22}}) {
        Texture* base = MakeNamedTexture("rock");
        base->filterMode = 3;
        base->addressing = c.addressing;
        Texture* combined = TextureCombineWithMask(base, height);
        ASSERT_NE(combined, nullptr);
        EXPECT_EQ(combined->filterMode, 3);
        EXPECT_EQ(combined->addressing, c.expected);
        EXPECT_EQ(combined->raster->width, base->raster->width);
        // "rock" and "hgt" alternate letter by letter, and the k left over follows at the end.
        EXPECT_STREQ(combined->name, "rhogctk");
        TextureDestroy(combined);
        // Taken out of the dictionary first, since the next round makes another "rock".
        TextureDictionaryRemoveTexture(base);
        TextureDestroy(base);
    }
}

TEST_F(TextureCombineTest, WithoutAColourTextureTheNameIsTheHeightsInterleavedWithItself)
{
    Texture* height = MakeNamedTexture("hgt");
    Texture* combined = TextureCombineWithMask(nullptr, height);
    ASSERT_NE(combined, nullptr);
    EXPECT_STREQ(combined->name, "hhggtt");
    TextureDestroy(combined);
}

TEST_F(TextureCombineTest, InterleavedNameStopsAtThirtyCharacters)
{
    char name[kCombinedNameLength + 1];
    TextureInterleaveNames("abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", name);
    // Fifteen pairs make thirty characters; the extra byte in the buffer holds the zero.
    EXPECT_STREQ(name, "aAbBcCdDeEfFgGhHiIjJkKlLmMnNoO");
    TextureInterleaveNames("ab", "ABCD", name);
    EXPECT_STREQ(name, "aAbBCD");
}

}  // namespace

}  // namespace ox::test
