/*
 * Checks the stroke font in two steps: first the glyph data alone, then text drawn through the
 * null engine. The drawing test swaps the device's 2D primitive call for a recorder that copies
 * the vertices into a global, then compares them with positions worked out by hand.
 */
#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "skel/shell_camera.h"
#include "skel/shell_stroke_font.h"
#include "skel/tests/null_engine_fixture.h"

#include <cstring>
#include <vector>

namespace {

using StrokeFont = shell_testing::NullEngineTest;

// Counts four-byte segments up to the first one whose bytes are all zero. That group ends the
// glyph, so a segment from (0, 0) to (0, 0) cannot be stored.
std::int32_t SegmentCount(const std::uint8_t* glyph)
{
    std::int32_t count = 0;
    for (; glyph[0] || glyph[1] || glyph[2] || glyph[3]; glyph += 4) {
        ++count;
    }
    return count;
}

TEST(StrokeGlyphs, CoverThePunctuationDigitsAndLettersWithinTheCell)
{
    for (int c = 0; c < 256; ++c) {
        // Space, the characters between 'Z' and 'a', and those past 'z' must give null.
        const bool hasGlyph = (c >= '!' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const std::uint8_t* glyph = ShellStrokeGlyph(static_cast<char>(c));
        ASSERT_EQ(glyph != nullptr, hasGlyph) << "character " << c;
        if (!glyph) {
            continue;
        }
        const std::int32_t segments = SegmentCount(glyph);
        EXPECT_GT(segments, 0) << "character " << c;
        for (std::int32_t i = 0; i < 4 * segments; ++i) {
            // Bytes alternate x and y, so even indices are held to the cell's width and odd ones
            // to its top line.
            const int limit = i % 2 == 0 ? kShellStrokeUnits : kShellStrokeTopLine;
            EXPECT_LE(glyph[i], limit) << "character " << c;
        }
    }
    EXPECT_EQ(ShellStrokeGlyph('q'), ShellStrokeGlyph('Q'));
    const std::uint8_t minus[] = {16, 64, 112, 64, 0, 0, 0, 0};
    // The comparison takes in the four closing zeros, so an extra segment would fail it too.
    EXPECT_EQ(std::memcmp(ShellStrokeGlyph('-'), minus, sizeof minus), 0);
}

struct SLines {
    std::int32_t type = 0;
    std::vector<ox::Immediate2DVertex> vertices;
};
SLines g_lines;

// Replaces the last record instead of adding to it: text split over several calls would leave
// fewer than the eight vertices expected.
int RecordLines(std::int32_t type, ox::Immediate2DVertex* vertices, std::int32_t count)
{
    g_lines = SLines{type, std::vector<ox::Immediate2DVertex>(vertices, vertices + count)};
    return 1;
}

TEST_F(StrokeFont, TextIsOneLineListOfItsGlyphsSegmentsAdvancingACellAChar)
{
    ox::Camera* camera = ShellCreateCamera(64, 48, false);
    ASSERT_NE(camera, nullptr);
    ox::CameraSetNearClipPlane(camera, 0.25f);
    SShellStrokeText* text = ShellStrokeTextCreate(camera, 19.2f, 38.4f, SShellColour{0x11, 0x22, 0x33, 0x44});
    ASSERT_NE(text, nullptr);
    ox::DeviceRecord& device = ox::engineInstance->deviceRecord;
    const auto draw = device.immediate2DRenderPrimitive;
    device.immediate2DRenderPrimitive = &RecordLines;
    std::uintptr_t bound = 1;
    // Binds a raster first, so that the null read back later shows that printing unbound it.
    device.setRenderState(ox::kEngineStateTextureRaster, camera->frameBuffer);

    // "-" and, a cell further right, "I": three segments after a blank cell.
    const std::int32_t segments = ShellStrokeTextPrint(text, " -i", 100.0f, 10.0f);
    device.immediate2DRenderPrimitive = draw;
    device.getRenderState(ox::kEngineStateTextureRaster, &bound);
    EXPECT_EQ(bound, 0u) << "drawn without a texture";
    EXPECT_EQ(segments, 1 + 3);
    EXPECT_EQ(g_lines.type, ox::kPrimitiveLineList);
    ASSERT_EQ(g_lines.vertices.size(), 8u);
    // Cells of 19.2 × 38.4 pixels: a unit is 0.1 × 0.2 pixels; y = 10 + 0.2 × (128 - y0).
    const struct {
        // The pen starts at x = 100 and the blank still advances it: "-" begins at 100 + 19.2 =
        // 119.2 and "I" at 138.4.
        float x, y;
    } expected[] = {
        {119.2f + 1.6f, 10.0f + 12.8f}, {119.2f + 11.2f, 10.0f + 12.8f},  // "-": (16, 64)-(112, 64)
        {138.4f + 1.6f, 10.0f},         {138.4f + 11.2f, 10.0f},          // "I": top bar
        {138.4f + 6.4f, 10.0f},         {138.4f + 6.4f, 10.0f + 25.6f},   // stem
        {138.4f + 1.6f, 10.0f + 25.6f}, {138.4f + 11.2f, 10.0f + 25.6f},  // foot
    };
    for (std::size_t i = 0; i < 8; ++i) {
        const ox::Immediate2DVertex& vertex = g_lines.vertices[i];
        EXPECT_NEAR(vertex.x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(vertex.y, expected[i].y, 1e-4f) << i;
        EXPECT_EQ(vertex.z, device.zBufferNear);
        // The near plane is at 0.25, and 1 / 0.25 = 4.
        EXPECT_EQ(vertex.reciprocalW, 4.0f);
        EXPECT_EQ(vertex.colour, 0x44112233u) << "alpha, red, green, blue";
    }
    EXPECT_EQ(ShellStrokeTextPrint(text, " ~", 0.0f, 0.0f), 0) << "no glyph, no draw";
    ShellStrokeTextDestroy(text);
    ShellDestroyCamera(camera);
    EXPECT_EQ(ShellStrokeTextCreate(nullptr, 1.0f, 1.0f, SShellColour{}), nullptr);
}

}  // namespace
