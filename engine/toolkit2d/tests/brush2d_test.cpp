/*
 * Exercises brushes: corner colours and the gradient flag, colour transforms, reference counts,
 * the textured flag, and the trip through a stream. Each test makes its own brush on the common
 * fixture and compares fields or sampled colours with values worked out by hand. The stream tests
 * write a brush to bytes and read those back, either untouched or after damaging them on purpose.
 */
#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/texture.h"
#include "engine/toolkit2d/brush2d.h"
#include "engine/toolkit2d/tests/toolkit2d_fixture.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox::test {

namespace {

Bytes WriteBrush(const Brush2D* brush)
{
    return WriteBytes([&](Stream* stream) { return Brush2DStreamWrite(brush, stream) != nullptr; });
}

// Gives null when the bytes are refused; otherwise the caller destroys the brush it gets.
Brush2D* ReadBrush(const Bytes& bytes)
{
    return ReadBytes(bytes, [](Stream* stream) { return Brush2DStreamRead(stream); });
}

// The memcmp covers 24 floats in a row from topLeft on, so it relies on those fields lying
// together without gaps, and it compares bits, not rounded values. Textures are compared by
// pointer: the brush read back must find the same Texture object, not an equal copy.
void ExpectSameBrush(const Brush2D* a, const Brush2D* b)
{
    EXPECT_EQ(std::memcmp(&a->topLeft, &b->topLeft, 24 * sizeof(float)), 0);
    EXPECT_EQ(a->packedColour, b->packedColour);
    EXPECT_EQ(a->flags, b->flags);
    EXPECT_EQ(a->halfWidth, b->halfWidth);
    EXPECT_EQ(a->texture, b->texture);
}

}  // namespace

TEST_F(Toolkit2DTest, BrushGradientFlagAndPackedColour)
{
    Brush2D* brush = Brush2DCreate();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->flags, 0u);
    EXPECT_EQ(brush->packedColour, 0xFFFFFFFFu);
    EXPECT_EQ(brush->halfWidth, 0.5f);
    const Brush2DRGBA same{10, 20, 30, 40};
    Brush2DSetRGBA(brush, &same, &same, &same, &same);
    EXPECT_EQ(brush->flags & kBrush2DGradient, 0u);
    // Alpha comes first in the packed form: 40, 10, 20, 30 become 0x28, 0x0A, 0x14, 0x1E.
    EXPECT_EQ(brush->packedColour, 0x280A141Eu);
    EXPECT_EQ(Brush2DTopColour(brush, 0.7f), brush->packedColour);
    const Brush2DRGBA red{255, 0, 0, 255};
    const Brush2DRGBA blue{0, 0, 255, 255};
    // The first two corners are the bottom edge and the last two the top, so the colour at height
    // 0 is blue and at height 1 red.
    Brush2DSetRGBA(brush, &blue, &blue, &red, &red);
    EXPECT_NE(brush->flags & kBrush2DGradient, 0u);
    EXPECT_EQ(Brush2DColourAt(brush, 0.3f, 0.0f), 0xFF0000FFu);
    EXPECT_EQ(Brush2DColourAt(brush, 0.3f, 1.0f), 0xFFFF0000u);
    Brush2DDestroy(brush);
}

TEST_F(Toolkit2DTest, AColourTransformOfAGradientTransformsTheColoursAtBothEnds)
{
    Brush2D* brush = Brush2DCreate();
    const Brush2DRGBA white{255, 255, 255, 255};
    const Brush2DRGBA black{0, 0, 0, 255};
    const Brush2DRGBA grey{100, 100, 100, 255};
    // White to black along the top, black to grey along the bottom.
    Brush2DSetRGBA(brush, &black, &grey, &black, &white);
    struct Case {
        const char* name;
        Brush2DColour multiplier;
        Brush2DColour offset;
        std::uint32_t topLeft, topRight, bottomLeft, bottomRight;
    };
    // Each channel becomes colour x multiplier + offset, clamped to 0..255. In the second case
    // white gives 255 x 0.6 + 20 = 173 (0xAD), black 20 (0x14) and grey 100 x 0.6 + 20 = 80
    // (0x50). In the third, white reaches 470 and is cut to 255, black falls to -40 and is cut to
    // 0, and grey gives 160 (0xA0).
    const Case cases[] = {
        {"identity", {1, 1, 1, 1}, {0, 0, 0, 0}, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFF646464u},
        {"dimmed and lifted",
         {0.6f, 0.6f, 0.6f, 1},
         {20, 20, 20, 0},
         0xFFADADADu,
         0xFF141414u,
         0xFF141414u,
         0xFF505050u},
        {"clamped at the ends", {2, 2, 2, 1}, {-40, -40, -40, 0}, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFA0A0A0u},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh copy and reads its colours from the untouched brush, so
        // no tint builds on the one before. The copy is a plain local and is not passed to
        // Brush2DDestroy.
        Brush2D tinted = *brush;
        ASSERT_NE(Brush2DApplyColourTransform(&tinted, &brush->bottomLeft, &brush->bottomStep, &brush->topStep,
                                              &brush->topLeft, &c.multiplier, &c.offset),
                  nullptr);
        EXPECT_EQ(Brush2DColourAt(&tinted, 0.0f, 1.0f), c.topLeft) << c.name;
        EXPECT_EQ(Brush2DColourAt(&tinted, 1.0f, 1.0f), c.topRight) << c.name;
        EXPECT_EQ(Brush2DColourAt(&tinted, 0.0f, 0.0f), c.bottomLeft) << c.name;
        EXPECT_EQ(Brush2DColourAt(&tinted, 1.0f, 0.0f), c.bottomRight) << c.name;
        EXPECT_NE(tinted.flags & kBrush2DGradient, 0u) << c.name;
    }
    Brush2DDestroy(brush);
}

TEST_F(Toolkit2DTest, BrushWithTwoReferencesSurvivesOneDestroy)
{
    Brush2D* brush = Brush2DCreate();
    Brush2DAddRef(brush);
    // The result is 0 while another reference remains and 1 when the last one goes, which is why
    // refCount may still be read on the next line.
    EXPECT_EQ(Brush2DDestroy(brush), 0);
    EXPECT_EQ(brush->refCount, 1);
    EXPECT_EQ(Brush2DDestroy(brush), 1);
}

TEST_F(Toolkit2DTest, BrushUVAndTextureSetTheTexturedFlag)
{
    Brush2D* brush = Brush2DCreate();
    const Brush2DUV zero{0.0f, 0.0f};
    const Brush2DUV one{1.0f, 1.0f};
    Brush2DSetUV(brush, &zero, &one, &one, &zero);
    EXPECT_NE(brush->flags & kBrush2DTextured, 0u);
    // Four equal corners at zero switch the flag off again, so the texture set below has to raise
    // it without help from the coordinates.
    Brush2DSetUV(brush, &zero, &zero, &zero, &zero);
    EXPECT_EQ(brush->flags & kBrush2DTextured, 0u);
    Texture* texture = MakeTexture("stone", 64, 64);
    Brush2DSetTexture(brush, texture);
    // One reference from MakeTexture and one held by the brush; setting null gives the second
    // back.
    EXPECT_EQ(texture->refCount, 2);
    EXPECT_NE(brush->flags & kBrush2DTextured, 0u);
    Brush2DSetTexture(brush, nullptr);
    EXPECT_EQ(texture->refCount, 1);
    EXPECT_EQ(brush->flags & kBrush2DTextured, 0u);
    Brush2DDestroy(brush);
}

TEST_F(Toolkit2DTest, BrushRoundTripsWithAndWithoutTexture)
{
    Brush2D* brush = Brush2DCreate();
    const Brush2DRGBA corners[4] = {{1, 2, 3, 4}, {50, 60, 70, 80}, {90, 100, 110, 120}, {200, 210, 220, 230}};
    Brush2DSetRGBA(brush, &corners[0], &corners[1], &corners[2], &corners[3]);
    // Differs from the 0.5 a new brush has, so a half width lost on the way would show.
    brush->halfWidth = 3.5f;
    Bytes bytes = WriteBrush(brush);
    ASSERT_EQ(bytes.size(), Brush2DStreamGetSize(brush));
    Brush2D* plain = ReadBrush(bytes);
    ASSERT_NE(plain, nullptr);
    ExpectSameBrush(plain, brush);
    Brush2DDestroy(plain);

    // A texture whose sides are not powers of two is clamped; a power-of-two one keeps its modes.
    const struct {
        const char* name;
        std::int32_t width;
        std::int32_t height;
        std::uint8_t addressing;
    } textures[] = {{"odd", 100, 60, 0x33}, {"even", 64, 32, 0x11}};
    for (const auto& made : textures) {
        Texture* texture = MakeTexture(made.name, made.width, made.height);
        Brush2DSetTexture(brush, texture);
        bytes = WriteBrush(brush);
        ASSERT_EQ(bytes.size(), Brush2DStreamGetSize(brush));
        Brush2D* textured = ReadBrush(bytes);
        ASSERT_NE(textured, nullptr) << made.name;
        ExpectSameBrush(textured, brush);
        EXPECT_EQ(texture->addressing, made.addressing) << made.name;
        // Three holders: the reference from MakeTexture, the brush that was written and the brush
        // just read.
        EXPECT_EQ(texture->refCount, 3);
        Brush2DDestroy(textured);
    }
    Brush2DDestroy(brush);
}

TEST_F(Toolkit2DTest, BrushChunksThatLieAreRefused)
{
    Brush2D* brush = Brush2DCreate();
    const Bytes good = WriteBrush(brush);
    Brush2DDestroy(brush);
    const std::size_t body = kChunkHeaderSize;
    // A case overwrites one 32-bit word at `at`, or shortens the data by `cut`. An `at` of 0 means
    // that no word is changed.
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        std::size_t cut;  // bytes dropped from the end
    } cases[] = {
        {"first word 2", body, 2, 0},
        {"body shorter than a brush", 4, 20, 0},
        {"stream ends inside the body", 0, 0, 10},
        {"texture promised but absent", body + 4 + 96 + 8, 1, 0},
        {"colour not a number", body + 4, 0x7FC00000, 0},
    };
    for (const Case& broken : cases) {
        Bytes bytes = good;
        if (broken.at != 0) {
            std::memcpy(&bytes[broken.at], &broken.value, 4);
        }
        bytes.resize(bytes.size() - broken.cut);
        // Refusal takes two things: no brush comes back and an error has been recorded.
        EXPECT_EQ(ReadBrush(bytes), nullptr) << broken.what;
        EXPECT_NE(TakeError().code, kErrorNone) << broken.what;
    }
}

}  // namespace ox::test
