/*
 * Checks what the menu draws by reading back the charsets it created and the text it printed from
 * a shared record. Opening the menu turns a foreground and a background colour into charsets, some
 * of them blends computed in 16.16 fixed point. Rendering then lays the entries out as lines of
 * equal width, printed one charset at a time in cells of 8 by 14 pixels. When the entries don't
 * fit, the visible part follows the selected entry, and MORE lines mark the ends where entries are
 * hidden.
 */
#include "skel/shell_menu_colours.h"
#include "skel/tests/menu_fixture.h"

#include <array>
#include <string>

namespace {

using shell_testing::Charsets;
using shell_testing::Disabled;
using shell_testing::MenuTest;
using shell_testing::PrintedText;

// The handles of the charsets ShellMenuOpen(true, ...) makes, in the order it makes them.
constexpr int kNormal = 1;
constexpr int kDisabled = 2;
constexpr int kSelected = 3;
constexpr int kAccent = 4;

constexpr const char* kMore = " --- (MORE) --- ";

// Red, green, blue, alpha: comparable and printable in assertions.
using Rgba = std::array<int, 4>;
Rgba Channels(const SShellColour& c)
{
    return Rgba{c.red, c.green, c.blue, c.alpha};
}

std::string Spaces(std::size_t count)
{
    return std::string(count, ' ');
}

std::vector<PrintedText> MoreLines()
{
    std::vector<PrintedText> more;
    for (const PrintedText& printed : Charsets().printed) {
        if (printed.text == kMore) {
            more.push_back(printed);
        }
    }
    return more;
}

TEST_F(MenuTest, TheFourCharsetsAreTheColoursAndTheirHsvBlends)
{
    ASSERT_EQ(ShellMenuOpen(true, nullptr, nullptr), 1);
    const SShellColour front = {0, 255, 255, 255};
    const SShellColour back = {0, 0, 50, 0};
    // In numbers: 0.357 × 255 = 91 for green and blue, and red is 91 × (1 − 0.6) = 36. The half
    // blend below works the same way: 152.5 × 0.4 = 61 for red.
    const SShellColour dim = {36, 91, 91, 255};  // value 0.8 × 50/255 + 0.2, saturation 0.6
    // Value 0.5 × 50/255 + 0.5: 152.5 of 255 exactly, just below it in 16.16.
    const SShellColour half = {61, 152, 152, 255};
    // In the order of the handles 1 to 4. The selected charset keeps the front colour and puts the
    // half blend behind it, while the accent uses that blend as its foreground.
    const shell_testing::CreatedCharset expected[] = {{front, back}, {dim, back}, {front, half}, {half, back}};
    ASSERT_EQ(Charsets().created.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(Channels(Charsets().created[i].foreground), Channels(expected[i].foreground)) << "charset " << i + 1;
        EXPECT_EQ(Channels(Charsets().created[i].background), Channels(expected[i].background)) << "charset " << i + 1;
    }
    EXPECT_EQ(ShellMenuGetState(), kShellMenuShown);

    // Without the normal charset the caller draws with its own.
    Charsets() = shell_testing::CharsetRecord{};
    const SShellColour white = {255, 255, 255, 255};
    const SShellColour black = {0, 0, 0, 255};
    ASSERT_EQ(ShellMenuOpen(false, &white, &black), 1);
    EXPECT_EQ(Charsets().destroyed, 4) << "the charsets of the earlier opening";
    ASSERT_EQ(Charsets().created.size(), 3u);
    // Without the normal charset the disabled one comes first: white over black at 0.2 gives 0.2 ×
    // 255 = 51. The selected one follows, with the half blend of 127.5 rounded to 128 as its
    // background.
    EXPECT_EQ(Channels(Charsets().created[0].foreground), (Rgba{51, 51, 51, 255}));
    EXPECT_EQ(Channels(Charsets().created[1].background), (Rgba{128, 128, 128, 255}));
}

TEST(ShellMenuColours, BlendsKeepTheForegroundsHueAndMixTheValues)
{
    // The largest channel of the result is the foreground's largest times the weight plus the
    // background's largest times the rest. The others follow from the foreground's hue and 0.6 of
    // its saturation: pure red at full weight keeps 255 and gets 255 × 0.4 = 102 for green and
    // blue. Alpha comes out as 255 even where both colours have 9.
    const struct {
        SShellColour foreground, background;
        std::int32_t weight;
        SShellColour blend;
    } cases[] = {
        {{255, 0, 0, 255}, {0, 0, 0, 0}, kShellFixedOne, {255, 102, 102, 255}},  // saturation × 0.6
        {{255, 0, 0, 255}, {0, 0, 0, 0}, 0, {0, 0, 0, 255}},
        {{0, 0, 255, 9}, {255, 255, 255, 9}, kShellMenuBlendHalf, {102, 102, 255, 255}},
        {{255, 255, 0, 255}, {0, 0, 0, 0}, kShellMenuBlendHalf, {128, 128, 51, 255}},  // sector 1 edge
        {{255, 0, 128, 255}, {0, 0, 0, 0}, kShellFixedOne, {255, 102, 179, 255}},      // hue wraps below red
        // Channels 10/255 apart (below 3276 of 65536): a grey, whatever the slight tint.
        {{200, 210, 200, 255}, {0, 0, 0, 0}, kShellMenuBlendHalf, {105, 105, 105, 255}},
        // 14/255 apart: hued.
        {{200, 214, 200, 255}, {0, 0, 0, 0}, kShellFixedOne, {206, 214, 206, 255}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Channels(ShellMenuBlendColour(c.foreground, c.background, c.weight)), Channels(c.blend))
            << testing::PrintToString(Channels(c.foreground)) << " over "
            << testing::PrintToString(Channels(c.background)) << " at " << c.weight;
    }
}

TEST_F(MenuTest, ARefusedCharsetLeavesNothingMade)
{
    // Two charsets exist when the third is refused, so both must be destroyed again and the menu
    // must stay closed.
    Charsets().refuseCreateAt = 3;
    EXPECT_EQ(ShellMenuOpen(true, nullptr, nullptr), 0);
    EXPECT_EQ(Charsets().created.size(), 2u);
    EXPECT_EQ(Charsets().destroyed, 2);
    EXPECT_EQ(ShellMenuGetState(), kShellMenuClosed);
}

TEST_F(MenuTest, EntriesAreDrawnAsAlignedLinesOneCharsetAtATime)
{
    std::int32_t wire = 1;
    std::int32_t level = 7;
    std::int32_t mode = 1;
    float speed = 0.5f;
    const char* const modes[] = {"fast", "slow"};
    // The ending "_W" is taken off the name and shown as [W]. In "Speed F2" only the "F2" goes, so
    // the space stays and counts in the width of 6.
    ASSERT_EQ(ShellMenuAddToggle("Wire_W", &wire, nullptr), 1);
    ASSERT_EQ(ShellMenuAddInteger("Level", &level, nullptr, 0, 10, 1, nullptr), 1);
    ASSERT_EQ(ShellMenuAddSeparator(), 1);
    ASSERT_EQ(ShellMenuAddInteger("Mode", &mode, &Disabled, 0, 1, 1, modes), 1);
    ASSERT_EQ(ShellMenuAddFloat("Speed F2", &speed, nullptr, -1.0f, 2.0f, 0.25f), 1);
    ASSERT_EQ(ShellMenuAddTrigger("Fire", &Disabled), 1);
    ASSERT_EQ(ShellMenuOpen(true, nullptr, nullptr), 1);
    // The widest name is "Speed " (6); the widest value "-1.00" (5): lines are 6 + 5 + 8 = 19 wide.
    ASSERT_EQ(ShellMenuRender(CameraOfRows(20), nullptr), 1);

    // Grouped by charset and not by position, so the rows run 3, 6, 2, 5, 7, 4; entry i, counted
    // from 0, stands on row 2 + i. The separator has 17 dashes starting at x 16, one cell in from
    // either end of the 19. Only the selected line prints its blanks, so that its background fills
    // the whole width.
    const std::vector<PrintedText> expected = {
        {kNormal, " Level" + Spaces(11) + "7 ", 8, 3 * 14, true},
        {kNormal, " Speed  [F2]  0.50 ", 8, 6 * 14, true},
        {kSelected, " Wire   [W]     On ", 8, 2 * 14, false},
        {kDisabled, " Mode" + Spaces(9) + "slow ", 8, 5 * 14, true},
        {kDisabled, " Fire" + Spaces(10) + "  < ", 8, 7 * 14, true},
        {kAccent, std::string(17, '-'), 16, 4 * 14, true},
    };
    const std::vector<PrintedText>& printed = Charsets().printed;
    // An assertion and not an expectation, since the loop below indexes printed by the size of
    // expected.
    ASSERT_EQ(printed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(printed[i].charset, expected[i].charset) << i;
        EXPECT_EQ(printed[i].text, expected[i].text) << i;
        EXPECT_EQ(printed[i].x, expected[i].x) << i;
        EXPECT_EQ(printed[i].y, expected[i].y) << i;
        EXPECT_EQ(printed[i].skipBlanks, expected[i].skipBlanks) << i;
    }
    EXPECT_EQ(Charsets().flushes, 1);
}

TEST_F(MenuTest, ADisabledCurrentEntryPassesTheSelectionDown)
{
    std::int32_t values[2] = {};
    ASSERT_EQ(ShellMenuAddToggle("Off", &values[0], &Disabled), 1);
    ASSERT_EQ(ShellMenuAddToggle("On", &values[1], nullptr), 1);
    ASSERT_EQ(ShellMenuOpen(true, nullptr, nullptr), 1);
    ASSERT_EQ(CurrentName(), "Off");
    // The first entry added becomes current even when it is disabled; it is the rendering that
    // moves the selection on to the next enabled entry.
    ShellMenuRender(CameraOfRows(10), nullptr);
    EXPECT_EQ(CurrentName(), "On");
}

TEST_F(MenuTest, MoreLinesMarkEntriesBeyondEitherEndOfTheWindow)
{
    std::int32_t values[20] = {};
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back("Entry " + std::to_string(i));
        ASSERT_EQ(ShellMenuAddToggle(names.back().c_str(), &values[i], nullptr), 1);
    }
    ASSERT_EQ(ShellMenuOpen(true, nullptr, nullptr), 1);
    // 16 text rows: 12 rows of entries from row 2, the lower MORE line on row 14, centred on 640 pixels.
    ox::Camera* camera = CameraOfRows(16);
    // The MORE text is 16 characters wide, so this is (640 − 128) / 2 = 256.
    const std::int32_t moreX = (640 - 16 * 8) / 2;
    const struct {
        int selected;
        std::int32_t firstVisible;
        std::vector<std::int32_t> moreRows;
    } cases[] = {
        {0, 0, {14}}, {11, 0, {14}}, {15, 4, {1, 14}}, {19, 8, {1}}, {8, 8, {1}}, {7, 7, {1, 14}},
    };
    // The cases build on each other, as the scroll position is kept between renders. Twelve rows
    // show entries 0 to 11, so entry 15 moves the first visible one to 15 − 11 = 4 and entry 19
    // moves it to 8. On the way back entry 8 is still in view and moves nothing, while entry 7
    // lies above and becomes the first.
    for (const auto& c : cases) {
        ASSERT_EQ(ShellMenuSelectEntry(&values[c.selected]), 1);
        // Renders add to the record, so without this the counts would include the earlier cases.
        Charsets().printed.clear();
        ASSERT_EQ(ShellMenuRender(camera, nullptr), 1);
        EXPECT_EQ(ShellMenu().firstVisible, c.firstVisible) << "entry " << c.selected;
        std::vector<std::int32_t> rows;
        for (const PrintedText& more : MoreLines()) {
            EXPECT_EQ(more.charset, kAccent);
            EXPECT_EQ(more.x, moreX);
            rows.push_back(more.y / 14);
        }
        EXPECT_EQ(rows, c.moreRows) << "entry " << c.selected;
        EXPECT_EQ(Charsets().printed.size(), 12 + c.moreRows.size()) << "entry " << c.selected;
    }
}

TEST_F(MenuTest, RenderDrawsNothingClosedWithoutACharsetOrOnFewerThanFiveRows)
{
    std::int32_t value = 0;
    ASSERT_EQ(ShellMenuAddToggle("Entry", &value, nullptr), 1);
    EXPECT_EQ(ShellMenuRender(CameraOfRows(20), nullptr), 0) << "closed";
    ASSERT_EQ(ShellMenuOpen(false, nullptr, nullptr), 1);
    EXPECT_EQ(ShellMenuRender(CameraOfRows(20), nullptr), 0) << "no normal charset";
    int own = 0;
    // Four rows go to the space around the entries, as 16 rows left 12 in the test above. Five
    // rows therefore leave one for the single entry here, and four leave none.
    EXPECT_EQ(ShellMenuRender(CameraOfRows(4), &own), 0);
    EXPECT_EQ(ShellMenuRender(CameraOfRows(5), &own), 1);
    EXPECT_EQ(Charsets().printed.size(), 1u);
    EXPECT_EQ(ShellMenuRender(nullptr, &own), 0);
}

}  // namespace
