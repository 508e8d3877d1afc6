/*
 * Checks the translation of Windows file names to POSIX paths, alone or under a root folder. The
 * first test uses names that do not exist, so only the rewriting of separators and drives shows.
 * The others build a small folder tree on disk and expect each existing component to take its
 * spelling from there.
 */
#include "platform/win32/posix_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A null root selects the call with one argument, while an empty root still goes through the call
// with two.
struct TranslationCase {
    const char* root;
    const char* name;
    const char* expected;
};

// Names that exist nowhere, so only the text translation shows.
TEST(PosixPath, TranslatesWindowsNames)
{
    const TranslationCase cases[] = {
        {nullptr, ".\\scripts\\LuaSetup.lua", "./scripts/LuaSetup.lua"},
        {nullptr, ".//data//textures//textures.pak", "./data/textures/textures.pak"},
        {nullptr, "C:\\data\\x.png", "/data/x.png"},
        {nullptr, "c:data\\ui\\fullmenu.anm", "data/ui/fullmenu.anm"},
        {nullptr, "zz:missing/a", "missing/a"},
        {nullptr, "missing\\a:b", "missing/a:b"},
        {nullptr, "/missing/x:y/z", "/missing/x:y/z"},
        {nullptr, "", ""},
        {"/missing/game/", "data\\ui\\x.met", "/missing/game/data/ui/x.met"},
        {"/missing/game", "\\data//x", "/missing/game/data/x"},
        {"C:", "/missing/x.png", "missing/x.png"},
        {"C:\\missing\\", "x.png", "/missing/x.png"},
        {"", "missing\\x", "missing/x"},
        {"/missing/a:b/", "c", "/missing/a:b/c"},
    };
    for (const TranslationCase& c : cases) {
        std::string actual = c.root ? win32::ToPosixPath(c.root, c.name) : win32::ToPosixPath(c.name);
        EXPECT_EQ(actual, c.expected) << "root " << (c.root ? c.root : "(none)") << ", name " << c.name;
    }
}

class PosixPathCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so the pattern must be writable and is the folder's
        // real name afterwards.
        std::string pattern = (fs::temp_directory_path() / "posix_path_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern + "/";
        fs::create_directories(m_root + "Data/Textures");
        std::ofstream(m_root + "Data/Textures/Textures.pak") << "pak";
    }
    void TearDown() override { fs::remove_all(m_root); }

    std::string m_root;
};

TEST_F(PosixPathCase, MatchesEveryComponentIgnoringCase)
{
    EXPECT_EQ(win32::ToPosixPath(m_root, ".//data//textures//TEXTURES.PAK"), m_root + "./Data/Textures/Textures.pak");
    EXPECT_EQ(win32::ToPosixPath(m_root + "DATA\\textures\\textures.pak"), m_root + "Data/Textures/Textures.pak");
}

TEST_F(PosixPathCase, NewFileKeepsItsNameInTheExistingFolders)
{
    EXPECT_EQ(win32::ToPosixPath(m_root, "data\\textures\\New.pak"), m_root + "Data/Textures/New.pak");
    // Nothing matches "Missing", so it and the components after it keep the caller's spelling.
    EXPECT_EQ(win32::ToPosixPath(m_root, "data\\Missing\\textures\\x"), m_root + "Data/Missing/textures/x");
}

TEST_F(PosixPathCase, ExactNameWinsOverOtherCaseVariants)
{
    // On a case-sensitive file system this is a second file beside Textures.pak.
    std::ofstream(m_root + "Data/Textures/textures.pak") << "other";
    EXPECT_EQ(win32::ToPosixPath(m_root, "Data/Textures/textures.pak"), m_root + "Data/Textures/textures.pak");
    // This spelling fits neither file exactly and both without regard to case; Textures.pak is the
    // one expected.
    EXPECT_EQ(win32::ToPosixPath(m_root, "Data/Textures/TEXTURES.pak"), m_root + "Data/Textures/Textures.pak");
}

}  // namespace
