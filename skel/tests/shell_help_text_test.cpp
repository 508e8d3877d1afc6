/*
 * Loads help files from a temporary folder and compares the lines the shell cuts them into: at
 * most 77 characters a line and 1500 lines, with control bytes and line breaks shown as spaces.
 * The fixture brings up the engine and then the folder, and takes them down in the reverse order.
 * The tests also cover the second file name, the placeholder and an allocation that fails part of
 * the way through.
 */
#include "engine/core/engine.h"
#include "engine/core/memory.h"
#include "engine/toolkits/tests/served_temp_folder.h"
#include "skel/shell_help_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The engine's memory and a temp folder as the current folder of the file-system manager.
class HelpText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ox::EngineInit(nullptr, 0, 0x400000), 1);
        ASSERT_TRUE(m_folder.Open("help_text", "unc", 4));
    }

    void TearDown() override
    {
        // The lines come from the engine's allocator, so they are freed while the engine is still
        // up.
        ShellFreeHelpText();
        m_folder.Close();
        ox::EngineTerm();
    }

    static std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (std::int32_t i = 0; i < ShellHelpLineCount(); ++i) {
            lines.push_back(ShellHelpLine(i));
        }
        return lines;
    }

    ox::testing::ServedTempFolder m_folder;
};

TEST_F(HelpText, LongLinesGoOnInTheNextAndLineBreaksShowAsSpaces)
{
    const std::string hundred(100, 'h');
    m_folder.Write("readme.txt", hundred + "\nshort\r\n" + std::string(77, 'x') + "\nlast");
    ASSERT_EQ(ShellLoadHelpText(), 1);
    // The 100 characters split into 77 and 23, and the line break adds a space to the 23. "\r\n"
    // gives one space, not two. The 77 x's fill their line exactly, so their line break becomes a
    // line of its own.
    EXPECT_EQ(Lines(), (std::vector<std::string>{std::string(77, 'h'), std::string(23, 'h') + " ", "short ",
                                                 std::string(77, 'x'), " ", "last"}));
}

TEST_F(HelpText, BytesOutsideThePrintableRangeBecomeSpaces)
{
    // Split into several literals because a hex escape takes in every hex digit that follows:
    // "\x7fe" would be one number. The text holds a zero byte, so its length comes from sizeof,
    // less the closing zero.
    const char bytes[] = "a\0b\tc\x1f"
                         "d\x7f"
                         "e\x80"
                         "f\xff"
                         "g";
    m_folder.Write("readme.txt", bytes, sizeof bytes - 1);
    ASSERT_EQ(ShellLoadHelpText(), 1);
    // 0x7F is kept as it is, while 0x00, 0x09, 0x1F, 0x80 and 0xFF each become one space.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"a b c d\x7f"
                                                 "e f g"}));
}

TEST_F(HelpText, TheSecondFileServesWhenTheFirstIsMissingElseThePlaceholderStays)
{
    EXPECT_EQ(ShellLoadHelpText(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Cannot open help file"}));
    m_folder.Write("win.txt", "from win\n");
    ASSERT_EQ(ShellLoadHelpText(), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"from win "}));
    m_folder.Write("readme.txt", "from readme");
    ASSERT_EQ(ShellLoadHelpText(), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"from readme"}));
    // win.txt still has text at this point, but it serves only when the first file is missing, not
    // when it is empty.
    m_folder.Write("readme.txt", "");
    EXPECT_EQ(ShellLoadHelpText(), 0) << "an empty help file has no line";
    EXPECT_EQ(ShellHelpLineCount(), 0);
}

TEST_F(HelpText, ReadingStopsAt1500Lines)
{
    std::string text;
    for (int i = 0; i < 1600; ++i) {
        text += std::to_string(i) + "\n";
    }
    m_folder.Write("readme.txt", text);
    ASSERT_EQ(ShellLoadHelpText(), 1);
    ASSERT_EQ(ShellHelpLineCount(), 1500);
    EXPECT_STREQ(ShellHelpLine(1499), "1499 ");
    EXPECT_EQ(ShellHelpLine(1500), nullptr);
}

// A full line of 77 characters takes 78 bytes with its closing zero, so full lines fail while a
// short one such as "first " still gets its memory.
void* RefuseWholeLines(std::size_t size, ox::MemoryHint hint)
{
    return size == 78 ? nullptr : ox::MemoryAllocDefault(size, hint);
}

TEST_F(HelpText, ALineThatCannotBeKeptEndsTheReadingWithWhatWasRead)
{
    ::setenv("SKARNHOLM_NO_MESSAGE_BOX", "1", 1);
    m_folder.Write("readme.txt", "first\n" + std::string(80, 'w') + "\n");
    ox::MemoryFunctions* memory = ox::EngineGetMemoryFunctions();
    // The whole table is copied so that it can be put back before TearDown, which needs the normal
    // functions again.
    const ox::MemoryFunctions kept = *memory;
    memory->alloc = &RefuseWholeLines;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShellLoadHelpText(), 1);
    const std::string report = testing::internal::GetCapturedStderr();
    *memory = kept;
    EXPECT_NE(report.find("Out of memory - not all of help loaded"), std::string::npos) << report;
    EXPECT_EQ(Lines(), (std::vector<std::string>{"first "}));
    ::unsetenv("SKARNHOLM_NO_MESSAGE_BOX");
}

}  // namespace
