/*
 * Prints text with a charset and checks the draws and render states that reach the recording
 * driver. CharsetPrint draws before it returns, while CharsetPrintBuffered gathers quads that are
 * drawn by CharsetBufferFlush, by a full batch or by a change of charset. Characters advance by 8
 * pixels and are 14 high, though their cells in the texture are 9 by 15. Each test starts with a
 * fresh charset, an open batch and an empty list of draws.
 */
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/raster.h"
#include "engine/toolkits/charset.h"
#include "engine/toolkits/tests/charset_fixture.h"

namespace ox::testing {
namespace {

// The charset's raster is 128 texels on a side, so this turns a texel position into a texture
// coordinate.
constexpr float kTexel = 1.0f / 128.0f;

// The texture box of a character's cell, as texel edges.
struct Cell {
    float left;
    float top;
};

// Cells lie 14 to a row, starting with the space. 'A' is glyph 65 - 32 = 33, in column 5 of row 2,
// so its cell starts at texel (45, 30). Codes below 32 would give a negative cell.
Cell CellOf(char character)
{
    const int glyph = character - 32;
    return Cell{static_cast<float>(9 * (glyph % 14)), static_cast<float>(15 * (glyph / 14))};
}

class CharsetPrintTest : public CharsetTest {
protected:
    void SetUp() override
    {
        // The engine has to be running before a charset can be created.
        CharsetTest::SetUp();
        m_charset = MakeCharset();
        ASSERT_NE(m_charset, nullptr);
    }

    void TearDown() override
    {
        // Draws what a test left in the batch while its charset still exists. The charset in turn
        // goes before the engine stops.
        CharsetBufferFlush();
        CharsetDestroy(m_charset);
        CharsetTest::TearDown();
    }

    // This is the live list, so a reference or pointer to one of its draws can go stale once a
    // later print adds another.
    static const std::vector<RecordedDraw>& Draws() { return CharsetDriver().draws; }

    Charset* m_charset = nullptr;
};

TEST_F(CharsetPrintTest, PrintDrawsOneTexturedQuadACharacterInOneDraw)
{
    ASSERT_EQ(CharsetPrint(m_charset, "AB", 10, 20), m_charset);
    ASSERT_EQ(Draws().size(), 1u);
    const RecordedDraw& draw = Draws()[0];
    EXPECT_EQ(draw.type, kPrimitiveTriangleList);
    ASSERT_EQ(draw.vertices.size(), 8u);
    // Corners run top left, bottom left, bottom right, top right, and two triangles share the
    // diagonal from 0 to 2. The second quad repeats the pattern 4 higher.
    EXPECT_EQ(draw.indices, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    const float x[] = {10, 10, 18, 18, 18, 18, 26, 26};
    const float y[] = {20, 34, 34, 20, 20, 34, 34, 20};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(draw.vertices[i].x, x[i]) << i;
        EXPECT_EQ(draw.vertices[i].y, y[i]) << i;
        EXPECT_EQ(draw.vertices[i].z, kCharsetTestNearDepth);
        EXPECT_EQ(draw.vertices[i].reciprocalW, 2.0f);
        EXPECT_EQ(draw.vertices[i].colour, 0xFFFFFFFFu);
    }
    const Cell a = CellOf('A');
    // Coordinates are moved half a texel inwards to texel centres. For 'A' u runs from 45.5 to
    // 53.5 texels, 8 texels across 8 pixels.
    EXPECT_FLOAT_EQ(draw.vertices[0].u, (a.left + 0.5f) * kTexel);
    EXPECT_FLOAT_EQ(draw.vertices[0].v, (a.top + 0.5f) * kTexel);
    EXPECT_FLOAT_EQ(draw.vertices[2].u, (a.left + 8.5f) * kTexel);
    EXPECT_FLOAT_EQ(draw.vertices[2].v, (a.top + 14.5f) * kTexel);
    EXPECT_FLOAT_EQ(draw.vertices[4].u, (CellOf('B').left + 0.5f) * kTexel);
}

TEST_F(CharsetPrintTest, DrawingStatesAreSetForTheDrawAndPutBackInOrder)
{
    // The starting values differ from those the print sets, so a state that was not put back would
    // show.
    CharsetDriver().states = {{1, 0x1234}, {6, 1}, {8, 1}, {9, 2}, {10, 2}, {11, 1}, {20, 3}};
    ASSERT_EQ(CharsetPrint(m_charset, "x", 0, 0), m_charset);
    EXPECT_EQ(CharsetDriver().statesRead, (std::vector<std::int32_t>{6, 8, 10, 11, 1, 9, 20}));
    const auto raster = reinterpret_cast<std::uintptr_t>(m_charset);
    // The first seven changes prepare the draw and the last seven restore the values above.
    // Restoring follows the order in which the states were read, not the order in which they were
    // set.
    const std::vector<std::pair<std::int32_t, std::uintptr_t>> expected{
        {6, 0}, {8, 0}, {9, 1},  {1, raster}, {10, 5},     {11, 6}, {20, 1},
        {6, 1}, {8, 1}, {10, 2}, {11, 1},     {1, 0x1234}, {9, 2},  {20, 3},
    };
    // Copied into pairs because RecordedStateChange has no comparison of its own.
    std::vector<std::pair<std::int32_t, std::uintptr_t>> changes;
    for (const RecordedStateChange& change : CharsetDriver().stateChanges) {
        changes.emplace_back(change.state, change.value);
    }
    EXPECT_EQ(changes, expected);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].raster, raster);
}

TEST_F(CharsetPrintTest, PrintOfNothingVisibleDrawsNothing)
{
    // An empty string counts as printed, whereas text wholly outside the frame buffer answers
    // null.
    EXPECT_EQ(CharsetPrint(m_charset, "", 10, 10), m_charset);
    EXPECT_EQ(CharsetPrint(m_charset, "far away", kScreenWidth, 10), nullptr);
    // These positions only just miss: 14 rows from -14 end at row 0, and below four characters of
    // 8 columns from -32 end at column 0.
    EXPECT_EQ(CharsetPrint(m_charset, "above", 0, -14), nullptr);
    EXPECT_EQ(CharsetPrint(m_charset, "left", -32, 0), nullptr);
    // Null for invisible text is not a failure, so no error is set.
    EXPECT_EQ(TakeErrorCode(), 0u);
    EXPECT_TRUE(Draws().empty());
    EXPECT_TRUE(CharsetDriver().stateChanges.empty());
}

TEST_F(CharsetPrintTest, GlyphsCutByAnEdgeShowTheMatchingPartOfTheirCell)
{
    // Left of and above the frame buffer: the first glyph loses 4 columns and 3 rows.
    ASSERT_EQ(CharsetPrint(m_charset, "QR", -12, -3), m_charset);
    ASSERT_EQ(Draws().size(), 1u);
    // 'Q' covers columns -12 to -4 and gets no quad. 'R' covers -4 to 4, so only its right half
    // remains.
    ASSERT_EQ(Draws()[0].vertices.size(), 4u);
    const Immediate2DVertex* v = Draws()[0].vertices.data();
    const Cell r = CellOf('R');
    EXPECT_EQ(v[0].x, 0.0f);
    EXPECT_EQ(v[0].y, 0.0f);
    EXPECT_EQ(v[2].x, 4.0f);
    EXPECT_EQ(v[2].y, 11.0f);
    EXPECT_FLOAT_EQ(v[0].u, (r.left + 4.5f) * kTexel);
    EXPECT_FLOAT_EQ(v[0].v, (r.top + 3.5f) * kTexel);
    EXPECT_FLOAT_EQ(v[2].u, (r.left + 8.5f) * kTexel);
    EXPECT_FLOAT_EQ(v[2].v, (r.top + 14.5f) * kTexel);

    // Past the bottom and right edges: cut at row H - 1 and column W - 1.
    ASSERT_EQ(CharsetPrint(m_charset, "S", kScreenWidth - 5, kScreenHeight - 10), m_charset);
    ASSERT_EQ(Draws().size(), 2u);
    const Immediate2DVertex* w = Draws()[1].vertices.data();
    const Cell s = CellOf('S');
    EXPECT_EQ(w[2].x, static_cast<float>(kScreenWidth - 1));
    EXPECT_EQ(w[2].y, static_cast<float>(kScreenHeight - 1));
    // 'S' starts at (315, 190) and is cut at (319, 199). That leaves 4 columns and 9 rows, and the
    // half texel is added to both.
    EXPECT_FLOAT_EQ(w[2].u, (s.left + 4.5f) * kTexel);
    EXPECT_FLOAT_EQ(w[2].v, (s.top + 9.5f) * kTexel);
}

TEST_F(CharsetPrintTest, CodesOutsideTheFontShowAQuestionMark)
{
    // '{' is glyph 91, the first past the font's last glyph, 90. The other two codes lie above and
    // below the font's range, and 0x80 is negative where char is signed.
    ASSERT_EQ(CharsetPrint(m_charset, "{\x80\x01", 0, 0), m_charset);
    ASSERT_EQ(Draws().size(), 1u);
    const Cell question = CellOf('?');
    for (int quad = 0; quad < 3; ++quad) {
        EXPECT_FLOAT_EQ(Draws()[0].vertices[4 * quad].u, (question.left + 0.5f) * kTexel) << quad;
        EXPECT_FLOAT_EQ(Draws()[0].vertices[4 * quad].v, (question.top + 0.5f) * kTexel) << quad;
    }
}

TEST_F(CharsetPrintTest, BlanksAreSkippedOrDrawnByTheFlag)
{
    ASSERT_EQ(CharsetPrintBuffered(m_charset, "A B", 40, 8, 1), m_charset);
    EXPECT_TRUE(Draws().empty());
    ASSERT_EQ(CharsetBufferFlush(), 1);
    ASSERT_EQ(Draws().size(), 1u);
    ASSERT_EQ(Draws()[0].vertices.size(), 8u);
    // The skipped blank still takes its place: 'B' starts at 40 + 2 * 8 = 56.
    EXPECT_EQ(Draws()[0].vertices[4].x, 56.0f);

    ASSERT_EQ(CharsetPrintBuffered(m_charset, "A B", 40, 8, 0), m_charset);
    ASSERT_EQ(CharsetBufferFlush(), 1);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[1].vertices.size(), 12u);
    // Printing at once draws blanks as background cells.
    ASSERT_EQ(CharsetPrint(m_charset, "A B", 40, 8), m_charset);
    EXPECT_EQ(Draws()[2].vertices.size(), 12u);
}

TEST_F(CharsetPrintTest, BatchGathersManyStringsIntoOneDraw)
{
    ASSERT_EQ(CharsetPrintBuffered(m_charset, "one", 0, 0, 0), m_charset);
    ASSERT_EQ(CharsetPrintBuffered(m_charset, "two", 0, 20, 0), m_charset);
    EXPECT_TRUE(Draws().empty());
    ASSERT_EQ(CharsetBufferFlush(), 1);
    ASSERT_EQ(Draws().size(), 1u);
    ASSERT_EQ(Draws()[0].indices.size(), 36u);
    // The second string's quads follow the first's.
    EXPECT_EQ(Draws()[0].indices[18], 12u);
    EXPECT_EQ(Draws()[0].vertices[12].y, 20.0f);
    // Flushing an empty batch succeeds and draws nothing.
    ASSERT_EQ(CharsetBufferFlush(), 1);
    EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(CharsetPrintTest, LongStringIsSplitWhereverTheBatchFills)
{
    // The 2500 characters need 2500 * 8 = 20000 columns. On the usual 320 most would be off the
    // screen and give no quads.
    m_camera->frameBuffer->width = 20000;
    const std::string text(2500, 'W');
    ASSERT_EQ(CharsetPrintBuffered(m_charset, text.c_str(), 0, 0, 0), m_charset);
    // The batch holds 1024 characters. The print itself draws two full batches and leaves 2500 -
    // 2048 = 452 for the flush.
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0].vertices.size(), 4u * 1024);
    EXPECT_EQ(Draws()[0].vertices.front().x, 0.0f);
    EXPECT_EQ(Draws()[1].vertices.size(), 4u * 1024);
    EXPECT_EQ(Draws()[1].vertices.front().x, 8192.0f);
    // Vertex numbers start again at 0 in every draw.
    EXPECT_EQ(Draws()[1].indices.back(), 4u * 1024 - 1);
    ASSERT_EQ(CharsetBufferFlush(), 1);
    ASSERT_EQ(Draws().size(), 3u);
    EXPECT_EQ(Draws()[2].vertices.size(), 4u * 452);
    EXPECT_EQ(Draws()[2].vertices.front().x, 16384.0f);
}

TEST_F(CharsetPrintTest, InvisibleCharactersLeaveTheirRoomAndABatchWithoutQuadsDrawsNothing)
{
    const std::string offScreen(1000, 'x');
    // Unlike CharsetPrint, the buffered print answers the charset even when the whole text is off
    // the screen. With the 7 characters that follow, the count is 1007, still under the 1024 that
    // would force a draw.
    ASSERT_EQ(CharsetPrintBuffered(m_charset, offScreen.c_str(), 0, -100, 0), m_charset);
    ASSERT_EQ(CharsetPrintBuffered(m_charset, "visible", 0, 0, 0), m_charset);
    EXPECT_TRUE(Draws().empty());
    ASSERT_EQ(CharsetBufferFlush(), 1);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].vertices.size(), 4u * 7);

    ASSERT_EQ(CharsetPrintBuffered(m_charset, offScreen.c_str(), 0, -100, 0), m_charset);
    ASSERT_EQ(CharsetBufferFlush(), 1);
    EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(CharsetPrintTest, ChangingCharsetsFlushesTheBatch)
{
    Charset* other = MakeCharset();
    ASSERT_NE(other, nullptr);
    const auto first = reinterpret_cast<std::uintptr_t>(m_charset);
    const auto second = reinterpret_cast<std::uintptr_t>(other);
    ASSERT_EQ(CharsetPrintBuffered(m_charset, "a", 0, 0, 0), m_charset);
    ASSERT_EQ(CharsetPrintBuffered(other, "b", 0, 0, 0), other);
    ASSERT_EQ(CharsetPrintBuffered(m_charset, "c", 0, 0, 0), m_charset);
    ASSERT_EQ(CharsetPrintBuffered(m_charset, "d", 0, 0, 0), m_charset);
    ASSERT_EQ(CharsetBufferFlush(), 1);
    // A draw uses one raster, so "a" is drawn when "b" arrives and "b" when "c" does. "c" and "d"
    // share a charset and wait for the flush.
    ASSERT_EQ(Draws().size(), 3u);
    EXPECT_EQ(Draws()[0].raster, first);
    EXPECT_EQ(Draws()[1].raster, second);
    EXPECT_EQ(Draws()[2].raster, first);
    EXPECT_EQ(Draws()[2].vertices.size(), 8u);
    CharsetDestroy(other);
}

// Quads beyond 16,384 would need vertex numbers past the 16-bit indices' reach.
TEST_F(CharsetPrintTest, ALongTextIsDrawnInRunsThatItsIndicesCanReach)
{
    m_camera->frameBuffer->width = 8 * 40000;
    // Two full runs and five characters over. A full run has 16384 * 4 = 65536 vertices, numbered
    // 0 to 65535.
    const std::string text(16384 + 16384 + 5, 'M');
    ASSERT_EQ(CharsetPrint(m_charset, text.c_str(), 0, 0), m_charset);
    ASSERT_EQ(Draws().size(), 3u);
    const std::size_t quads[] = {16384, 16384, 5};
    for (std::size_t run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const RecordedDraw& draw = Draws()[run];
        ASSERT_EQ(draw.vertices.size(), 4 * quads[run]);
        ASSERT_EQ(draw.indices.size(), 6 * quads[run]);
        // The last triangle ends in its quad's third and fourth corners, which are the run's last
        // two vertices.
        EXPECT_EQ(draw.indices[draw.indices.size() - 2], 4 * quads[run] - 2);
        EXPECT_EQ(draw.indices.back(), 4 * quads[run] - 1);
        EXPECT_EQ(draw.vertices.front().x, 8.0f * 16384 * static_cast<float>(run));
    }
}

TEST_F(CharsetPrintTest, DestroyingTheBatchedCharsetDropsItsCharacters)
{
    Charset* doomed = MakeCharset();
    ASSERT_NE(doomed, nullptr);
    ASSERT_EQ(CharsetPrintBuffered(doomed, "gone", 0, 0, 0), doomed);
    ASSERT_EQ(CharsetDestroy(doomed), 1);
    // Had the characters stayed in the batch, this flush would draw with a raster that is already
    // destroyed.
    ASSERT_EQ(CharsetBufferFlush(), 1);
    EXPECT_TRUE(Draws().empty());

    // Another charset's destruction leaves the batch alone.
    Charset* other = MakeCharset();
    ASSERT_EQ(CharsetPrintBuffered(m_charset, "kept", 0, 0, 0), m_charset);
    ASSERT_EQ(CharsetDestroy(other), 1);
    ASSERT_EQ(CharsetBufferFlush(), 1);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].raster, reinterpret_cast<std::uintptr_t>(m_charset));
    EXPECT_EQ(Draws()[0].vertices.size(), 4u * 4);
}

TEST_F(CharsetPrintTest, BufferedPrintNeedsTextAndAnOpenBatch)
{
    // Here empty text answers null, whereas CharsetPrint answers the charset for it.
    EXPECT_EQ(CharsetPrintBuffered(m_charset, "", 0, 0, 0), nullptr);
    CharsetBufferClose();
    EXPECT_EQ(CharsetPrintBuffered(m_charset, "text", 0, 0, 0), nullptr);
    // Flushing still succeeds while the batch is closed.
    EXPECT_EQ(CharsetBufferFlush(), 1);
    EXPECT_TRUE(Draws().empty());
    // The batch can be opened again after closing. The text printed next stays in it until
    // TearDown flushes.
    ASSERT_EQ(CharsetBufferOpen(), 1);
    EXPECT_EQ(CharsetPrintBuffered(m_charset, "text", 0, 0, 0), m_charset);
}

}  // namespace
}  // namespace ox::testing
