/*
 * Takes the configuration system through loading, reading, changing and saving the player's
 * options and key bindings, which are kept as Lua scripts in the test's own folder. Option values
 * pass through the script state's configOptions table, and the getters and setters convert between
 * it and C++ types. For both options and bindings the player's file is tried first and the default
 * file is used when that one fails. Saving writes a script that a later load runs again, so text
 * has to survive as data.
 */
#include "base/config_system.h"

#include "base/tests/default_key_bindings_text.h"
#include "script/api/tests/game_api_host.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using gd::CConfigSystem;

// The configuration over the game's own configuration and binding scripts.
class ConfigScripts : public GameApiHost {
protected:
    CConfigSystem m_config;
};

using gd::testing::kDefaultBindingsText;

TEST_F(ConfigScripts, DefaultOptionsLoadWhenThePlayerHasNone)
{
    ASSERT_TRUE(m_config.LoadConfig());
    // The outputs start at values other than the expected ones, so a match proves that the getter
    // wrote them.
    int width = 0;
    bool fullScreen = false;
    float farClip = 0;
    std::string name;
    EXPECT_TRUE(m_config.GetElementInt("screenWidth", &width));
    EXPECT_TRUE(m_config.GetElementBool("fullScreen", &fullScreen));
    EXPECT_TRUE(m_config.GetElementFloat("farClip", &farClip));
    EXPECT_TRUE(m_config.GetElementString("playerName", &name));
    EXPECT_EQ(width, 1024);
    EXPECT_TRUE(fullScreen);
    EXPECT_EQ(farClip, 1000.0f);
    EXPECT_EQ(name, "UNNAMED PLAYER");
}

TEST_F(ConfigScripts, ThePlayersOptionsComeFirst)
{
    // This file sets one option only. The defaults are not loaded underneath it, which is why
    // playerName is missing below.
    m_folder.Write("scripts/UserConfig.lua", "SetElement('screenWidth', 640)\n");
    ASSERT_TRUE(m_config.LoadConfig());
    int width = 0;
    EXPECT_TRUE(m_config.GetElementInt("screenWidth", &width));
    EXPECT_EQ(width, 640);
    std::string name;
    EXPECT_FALSE(m_config.GetElementString("playerName", &name));
}

TEST_F(ConfigScripts, LoadConfigFailsOnlyWhenBothFilesFail)
{
    // The folder has no player's file either, so both attempts fail. The error output is captured
    // just to keep it out of the test log.
    std::filesystem::remove(m_folder.Root() / "scripts" / "DefaultConfig.lua");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_config.LoadConfig());
    testing::internal::GetCapturedStderr();
}

// What each getter makes of one stored value: the value read, or nothing (false, out unchanged).
struct ReadCase {
    // Lua source, pasted into a SetElement call: '7.5' with its inner quotes is stored as text,
    // 2.9 without them as a number.
    const char* stored;
    std::optional<int> asInt;
    std::optional<float> asFloat;
    std::optional<bool> asBool;
    std::optional<std::string> asText;
};

TEST_F(ConfigScripts, GettersAcceptOnlyTheirKindsOfValue)
{
    // Text that reads as a number serves the numeric getters, and whole numbers are cut towards
    // zero, so -2.9 gives -2. Booleans stand apart: 1 is not read as true, nor true as text. A
    // table or nil suits no getter.
    const ReadCase cases[] = {
        {"2.9", 2, 2.9f, std::nullopt, "2.9"},
        {"-2.9", -2, -2.9f, std::nullopt, "-2.9"},
        {"'7.5'", 7, 7.5f, std::nullopt, "7.5"},
        {"'seven'", std::nullopt, std::nullopt, std::nullopt, "seven"},
        {"1", 1, 1.0f, std::nullopt, "1"},
        {"true", std::nullopt, std::nullopt, true, std::nullopt},
        {"false", std::nullopt, std::nullopt, false, std::nullopt},
        {"nil", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"{}", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.stored);
        RunLua(std::string("SetElement('value', ") + c.stored + ")");
        // The outputs start at marker values, so a getter that fails and still writes is caught.
        int asInt = 99;
        float asFloat = 99;
        bool asBool = true;
        std::string asText = "unchanged";
        EXPECT_EQ(m_config.GetElementInt("value", &asInt), c.asInt.has_value());
        EXPECT_EQ(asInt, c.asInt.value_or(99));
        EXPECT_EQ(m_config.GetElementFloat("value", &asFloat), c.asFloat.has_value());
        EXPECT_EQ(asFloat, c.asFloat.value_or(99));
        // A missing boolean leaves true in place; a stored false must overwrite it.
        EXPECT_EQ(m_config.GetElementBool("value", &asBool), c.asBool.has_value());
        EXPECT_EQ(asBool, c.asBool.value_or(true));
        EXPECT_EQ(m_config.GetElementString("value", &asText), c.asText.has_value());
        EXPECT_EQ(asText, c.asText.value_or("unchanged"));
        // A getter must pop whatever it pushed, on failure as well; a leftover value would pile up
        // on the shared Lua stack.
        EXPECT_EQ(lua_gettop(gd::GetScripting().m_pLuaState), 0);
    }
    EXPECT_FALSE(m_config.GetElementInt("value", nullptr));
}

TEST_F(ConfigScripts, SettersPassTheValueAsItsOwnLuaType)
{
    RunLua("function TypeOf(name) return type(configOptions[name]) end");
    m_config.SetElementBool("a", false);
    m_config.SetElementInt("b", 3);
    m_config.SetElementFloat("c", 0.5f);
    // Text that looks like a number must stay text and not arrive as the number 3.
    m_config.SetElementString("d", "3");
    // The types are checked inside Lua because the C++ getters convert and would hide a wrong one.
    // 0.5 is exact in both float and double, so plain equality works.
    RunLua("assert(TypeOf('a') == 'boolean' and TypeOf('b') == 'number' and TypeOf('c') == 'number' and "
           "TypeOf('d') == 'string' and configOptions.c == 0.5, 'a setter passed the wrong type')");
}

TEST_F(ConfigScripts, SavedOptionsLoadBackAndTextNeverBecomesCode)
{
    // Written unescaped, the newline would end the string's line and leave SetElement("hijacked",
    // true) as a statement of its own, with the trailing dashes hiding the rest. The quotes,
    // brackets and backslash try the other ways out of a Lua string.
    const std::string hostileName = "Bob \"the\" ]] [[ '\\' \nSetElement(\"hijacked\", true) --";
    ASSERT_TRUE(m_config.LoadConfig());
    m_config.SetElementString("playerName", hostileName);
    m_config.SetElementFloat("gamma", 0.25f);
    m_config.SetElementBool("hasSeenIntro", true);
    m_config.SaveConfig();
    EXPECT_FALSE(std::filesystem::exists(m_folder.Root() / "scripts" / "UserConfig.lua.tmp"));

    // Starts the scripts afresh, so the values read below have to come from the saved file and not
    // from the setters above.
    ASSERT_TRUE(gd::GetScripting().Init());
    ASSERT_TRUE(m_config.LoadConfig());
    std::string name;
    float gamma = 0;
    bool seen = false;
    int width = 0;
    EXPECT_TRUE(m_config.GetElementString("playerName", &name));
    EXPECT_EQ(name, hostileName);
    EXPECT_TRUE(m_config.GetElementFloat("gamma", &gamma));
    EXPECT_EQ(gamma, 0.25f);
    EXPECT_TRUE(m_config.GetElementBool("hasSeenIntro", &seen));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(m_config.GetElementInt("screenWidth", &width));
    // An option that was not changed comes back too: the save writes the whole set, as it must
    // when the player's file replaces the defaults.
    EXPECT_EQ(width, 1024);
    bool hijacked = false;
    EXPECT_FALSE(m_config.GetElementBool("hijacked", &hijacked));
}

// A save must replace the file, not rewrite it in place: a reader holding the old file (as an
// interrupted write would leave it) still sees the old text whole, and the path holds the new text.
template <class Save>
void ExpectSaveReplacesTheFile(const ScriptTestFolder& folder, const std::string& relativePath,
                               const std::string& newTextPart, Save save)
{
    const std::string oldText = "-- the old file, which must survive whole\n";
    folder.Write(relativePath, oldText);
    // Opened before the save but read only after it, so a rewrite in place would show up as
    // changed text here.
    std::ifstream oldFile(folder.Root() / relativePath, std::ios::binary);
    save();
    const std::string seenByOldReader(std::istreambuf_iterator<char>(oldFile), {});
    EXPECT_EQ(seenByOldReader, oldText);
    EXPECT_NE(folder.Read(relativePath), oldText);
    EXPECT_NE(folder.Read(relativePath).find(newTextPart), std::string::npos);
    // Looks for leftover temporary files: a name such as UserConfig.lua.tmp contains ".lua." while
    // a finished script ends in ".lua" and does not match.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Root() / "scripts")) {
        EXPECT_EQ(entry.path().filename().string().find(".lua."), std::string::npos) << entry.path();
    }
}

TEST_F(ConfigScripts, SavingOptionsReplacesTheFileWhole)
{
    ASSERT_TRUE(m_config.LoadConfig());
    ExpectSaveReplacesTheFile(m_folder, "scripts/UserConfig.lua", "SetElement(\"screenWidth\", 1024)",
                              [&] { m_config.SaveConfig(); });
}

TEST_F(ConfigScripts, TheDefaultBindingsFileIsWhatTheDefaultsSaveAs)
{
    // The defaults in code, the default file and the expected text must agree exactly, so changing
    // a default binding means changing all three.
    m_config.SetDefaultBindings();
    EXPECT_EQ(m_config.FormatKeyBindings(), kDefaultBindingsText);
    EXPECT_EQ(m_folder.Read("scripts/DefaultKeyBindings.lua"), kDefaultBindingsText);
}

TEST_F(ConfigScripts, ABindingFileNamingSlotsOutsideTheTablesChangesNothing)
{
    m_config.SetDefaultBindings();
    const std::string before = m_config.FormatKeyBindings();
    // The tables have 256 key slots and 8 mouse slots, so 256 and 8 are the first numbers past the
    // end; -1 and 1000000 lie further out on either side.
    m_folder.Write("scripts/UserKeyBindings.lua",
                   "function LoadKeys(config)\n\tconfig:SetKey(256, 1)\n\tconfig:SetKey(-1, 3)\nend\n"
                   "function LoadMouse(config)\n\tconfig:SetMouse(8, 5)\n\tconfig:SetMouse(1000000, 6)\n"
                   "\tconfig:SetMouseProperties(1, false)\nend\n");
    testing::internal::CaptureStderr();
    m_config.LoadKeyBindings();
    const std::string output = testing::internal::GetCapturedStderr();
    // Nothing moved: a refused slot does not even unbind the action from where it was.
    EXPECT_EQ(m_config.FormatKeyBindings(), before);
    EXPECT_NE(output.find("SetKey slot 256 is outside 0-255"), std::string::npos) << output;
    EXPECT_NE(output.find("SetMouse slot 8 is outside 0-7"), std::string::npos) << output;
}

TEST_F(ConfigScripts, SavedBindingsLoadBack)
{
    m_config.SetKey(200, gd::kKeyActionTurbo);
    m_config.SetKey(1, gd::kKeyActionObjective);
    m_config.SetMouse(7, gd::kKeyActionFire);
    m_config.SetMouseProperties(0.25f, true);
    ASSERT_TRUE(m_config.SaveKeyBindings());
    const std::string saved = m_config.FormatKeyBindings();

    // The mouse properties are applied to the host's mouse. Resetting it, and loading into a
    // second configuration object, leaves the file as the only source of the values checked below.
    s_mouse = SHostMouse();
    CConfigSystem loaded;
    loaded.LoadKeyBindings();
    EXPECT_EQ(loaded.FormatKeyBindings(), saved);
    EXPECT_EQ(loaded.GetKeyAction(200), gd::kKeyActionTurbo);
    EXPECT_EQ(s_mouse.sensitivity, 0.25f);
    EXPECT_TRUE(s_mouse.invert);
}

TEST_F(ConfigScripts, BrokenPlayerBindingsFallBackToTheDefaults)
{
    // The unfinished SetKey call is a syntax error, so the file does not compile and none of it
    // runs. m_config was given no bindings beforehand, so the text compared at the end comes from
    // the fallback.
    m_folder.Write("scripts/UserKeyBindings.lua", "function LoadKeys(config)\n\tconfig:SetKey(17, \nend\n");
    testing::internal::CaptureStderr();
    m_config.LoadKeyBindings();
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("Error Processing ./scripts/UserKeyBindings.lua"), std::string::npos) << output;
    EXPECT_EQ(m_config.FormatKeyBindings(), kDefaultBindingsText);
}

}  // namespace
