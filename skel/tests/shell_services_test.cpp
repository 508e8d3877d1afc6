/*
 * Checks three small shell services: where text is placed on the screen, printing it through a
 * replaceable table of charset calls, and copying paths with native separators. The placement is
 * plain arithmetic on the font's cell size and is tested by itself first. The printing test then
 * installs a recording table and expects the same centring from it. The path test starts and ends
 * the engine itself, because the copies live in engine memory.
 */
#include "skel/shell_services.h"

#include "engine/core/engine.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The cell of 9 x 15 is what the placement counts in, not the 8 x 14 of the first two numbers.
constexpr SShellCharsetDesc kFont = {8, 14, 9, 15, 91};
constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;

TEST(ShellTextPosition, PlacesTextInCellsAndCentresOnlyForTheSingleFlagsAndNone)
{
    // Column and row are added to the aligned position as whole cells. With no flag both axes are
    // centred, and with a single flag the other axis is. Two flags switch centring off: left and
    // top at column 1, row 2 give 9 + 9 = 18 and 30 + 15 = 45. Left together with right acts as
    // left, and y is then just the row.
    struct Case {
        std::int32_t column, row, flags;
        SShellTextPosition expected;
    };
    // A text of 10 characters: 90 pixels wide, 15 high.
    const Case cases[] = {
        {0, 0, 0, {(640 - 90) / 2, (480 - 15) / 2}},
        {0, 0, kShellTextRight, {640 - 9 * 11, (480 - 15) / 2}},
        {2, 3, kShellTextLeft, {2 * 9 + 9, 3 * 15 + (480 - 15) / 2}},
        {2, 3, kShellTextTop, {2 * 9 + (640 - 90) / 2, 3 * 15 + 15}},
        {0, 1, kShellTextBottom, {(640 - 90) / 2, 15 + 480 - 30}},
        {1, 2, kShellTextLeft | kShellTextTop, {18, 45}},
        {0, 0, kShellTextRight | kShellTextBottom, {640 - 99, 480 - 30}},
        {0, 0, kShellTextLeft | kShellTextRight, {9, 0}},
    };
    for (const Case& c : cases) {
        const SShellTextPosition at = ShellTextPosition(kFont, 10, kWidth, kHeight, c.column, c.row, c.flags);
        EXPECT_EQ(at.x, c.expected.x) << "flags " << c.flags;
        EXPECT_EQ(at.y, c.expected.y) << "flags " << c.flags;
    }
}

TEST(ShellTextPosition, CentresATextLargerThanTheScreenAcrossBothEdges)
{
    // Positions may be negative, so a text that is too long loses the same amount on both sides:
    // (640 - 900) / 2 is -130. Odd differences round towards zero, so -269 / 2 gives -134 and -5 /
    // 2 gives -2; a shift would give other results.
    struct Case {
        std::int32_t length, width, height, flags;
        SShellTextPosition expected;
    };
    // Cells of 9 x 15: 100 characters are 900 pixels wide.
    const Case cases[] = {
        {100, 640, 480, 0, {(640 - 900) / 2, (480 - 15) / 2}},
        {100, 640, 480, kShellTextTop, {(640 - 900) / 2, 15}},
        {101, 640, 480, kShellTextBottom, {(640 - 909) / 2, 480 - 30}},
        {4, 640, 10, kShellTextLeft, {9, (10 - 15) / 2}},
    };
    for (const Case& c : cases) {
        const SShellTextPosition at = ShellTextPosition(kFont, c.length, c.width, c.height, 0, 0, c.flags);
        EXPECT_EQ(at.x, c.expected.x) << c.length << " characters, flags " << c.flags;
        EXPECT_EQ(at.y, c.expected.y) << c.length << " characters, flags " << c.flags;
    }
}

struct SPrinted {
    std::string text;
    std::int32_t x = -1, y = -1;
};
// Global because the recording lambda is used as a plain function pointer and cannot capture.
SPrinted g_printed;

TEST(ShellPrintText, DrawsThroughTheCharsetOnTheFrameBuffer)
{
    // A charset with the built-in font's cells that records what it prints.
    static int s_charset;
    // This table has to outlive its use: the shell keeps the pointer, so the change to
    // frameBufferSize further down takes effect without installing the table again.
    SShellCharsetCalls calls{};
    calls.create = [](const SShellColour*, const SShellColour*) -> ShellCharset { return &s_charset; };
    calls.destroy = [](ShellCharset) { return 1; };
    calls.getDesc = [](ShellCharset charset, SShellCharsetDesc* desc) -> ShellCharset {
        *desc = SShellCharsetDesc{8, 14, 9, 15, 91};
        return charset;
    };
    calls.print = [](ShellCharset charset, const char* text, std::int32_t x, std::int32_t y) {
        g_printed = {text, x, y};
        return charset;
    };
    calls.frameBufferSize = [](std::int32_t* width, std::int32_t* height) {
        *width = kWidth;
        *height = kHeight;
        return 1;
    };
    ShellSetCharsetCalls(&calls);
    const SShellColour white = {255, 255, 255, 255};
    const ShellCharset charset = calls.create(&white, &white);
    ASSERT_NE(charset, nullptr);

    EXPECT_EQ(ShellPrintText(charset, "Paused", 0, 0, 0), charset);
    EXPECT_EQ(g_printed.text, "Paused");
    // Six characters of 9 pixels are 54 wide, so x is 293; y is 465 / 2, which is 232.
    EXPECT_EQ(g_printed.x, (640 - 54) / 2);
    EXPECT_EQ(g_printed.y, (480 - 15) / 2);
    EXPECT_EQ(ShellPrintText(nullptr, "x", 0, 0, 0), nullptr);
    EXPECT_EQ(ShellPrintText(charset, nullptr, 0, 0, 0), nullptr);

    calls.frameBufferSize = [](std::int32_t*, std::int32_t*) { return 0; };
    // Back to x = -1, so that a print that should not happen would show.
    g_printed = {};
    EXPECT_EQ(ShellPrintText(charset, "x", 0, 0, 0), nullptr) << "no camera update in progress";
    EXPECT_EQ(g_printed.x, -1);

    EXPECT_EQ(calls.destroy(charset), 1);
    // The table is a local variable, so it must be taken out before the test returns.
    ShellSetCharsetCalls(nullptr);
}

TEST(ShellMakeNativePath, CopiesWithBackslashesThroughTheEngineMemory)
{
    EXPECT_EQ(ShellMakeNativePath("a/b"), nullptr) << "no engine memory before the engine starts";

    ASSERT_EQ(ox::EngineInit(nullptr, 0, 0x400000), 1);
    // Each slash is turned by itself, so a doubled one stays doubled, and an empty path gives an
    // empty copy rather than null.
    const char* paths[][2] = {{"./data//views.txt", ".\\data\\\\views.txt"}, {"views.txt", "views.txt"}, {"", ""}};
    for (const auto& path : paths) {
        char* copy = ShellMakeNativePath(path[0]);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy, path[1]);
        // Even a path that needs no change is copied, so the caller can free the result in every
        // case.
        EXPECT_NE(copy, path[0]);
        ShellFreePath(copy);
    }
    EXPECT_EQ(ShellMakeNativePath(nullptr), nullptr);
    ShellFreePath(nullptr);
    // The copies are freed before this point, while the engine memory they came from still exists.
    ox::EngineTerm();
    EXPECT_EQ(ShellMakeNativePath("a/b"), nullptr) << "no engine memory after the engine has ended";
}

}  // namespace
