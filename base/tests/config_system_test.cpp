/*
 * Tests the configuration system against a table of fake calls instead of real scripts and a real
 * input. The fakes are free functions, so they share their state through g_recorded: a test says
 * there which scripts succeed, drives the configuration, then checks what was recorded. The
 * fixture empties the record and installs the table before each test and removes the table
 * afterwards. Saving key bindings is the exception, checked on real files in the run folder.
 */
#include "base/config_system.h"

#include "base/config_calls.h"
#include "base/tests/default_key_bindings_text.h"
#include "base/tests/run_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using gd::CConfigSystem;

// The configuration script and the input as a table that records: which files run (those named in
// `runnable` succeed), which options are stored, where the options are saved and which
// configurations load their bindings.
struct SRecordedCalls {
    std::vector<std::string> runnable;
    std::vector<std::string> loaded;
    std::map<std::string, std::string> options;
    std::vector<std::string> savedTo;
    std::vector<const CConfigSystem*> bindingsLoadedFor;
    float sensitivity = 1.0f;
    bool invert = false;
};

SRecordedCalls g_recorded;

bool RecordLoad(const std::string& path)
{
    // The path is recorded before the answer is known, so a failed attempt shows in the list too
    // and the tests can check the order of fallback.
    g_recorded.loaded.push_back(path);
    return std::find(g_recorded.runnable.begin(), g_recorded.runnable.end(), path) != g_recorded.runnable.end();
}

bool FindOption(const std::string& name, std::string& out)
{
    const auto found = g_recorded.options.find(name);
    if (found == g_recorded.options.end()) {
        // A missing option leaves the output as it was; the test of the call table counts on that.
        return false;
    }
    out = found->second;
    return true;
}

bool FindIntOption(const std::string& name, int& out)
{
    std::string text;
    if (!FindOption(name, text)) {
        return false;
    }
    // Options are kept as text, and std::stoi throws on text without a number, so only options
    // stored as numbers may be read this way.
    out = std::stoi(text);
    return true;
}

void StoreOption(const std::string& name, const std::string& value)
{
    g_recorded.options[name] = value;
}

void StoreIntOption(const std::string& name, int value)
{
    g_recorded.options[name] = std::to_string(value);
}

void RecordSave(const std::string& path)
{
    g_recorded.savedTo.push_back(path);
}

void RecordBindingsLoad(CConfigSystem* config)
{
    g_recorded.bindingsLoadedFor.push_back(config);
}

float RecordedSensitivity()
{
    return g_recorded.sensitivity;
}

bool RecordedInvert()
{
    return g_recorded.invert;
}

void KeepMouseProperties(float sensitivity, bool invert)
{
    g_recorded.sensitivity = sensitivity;
    g_recorded.invert = invert;
}

gd::SConfigCalls MakeRecordingCalls()
{
    // Starting from the default table leaves any call not replaced below with its default.
    gd::SConfigCalls calls = gd::DefaultConfigCalls();
    calls.loadScript = &RecordLoad;
    calls.getElementInt = &FindIntOption;
    calls.getElementString = &FindOption;
    calls.setElementString = &StoreOption;
    calls.setElementInt = &StoreIntOption;
    calls.saveOptions = &RecordSave;
    calls.loadBindings = &RecordBindingsLoad;
    calls.getMouseSensitivity = &RecordedSensitivity;
    calls.getInvertMouse = &RecordedInvert;
    calls.setMouseProperties = &KeepMouseProperties;
    return calls;
}

// A run folder and a configuration whose calls are recorded.
class ConfigSystem : public testing::Test {
protected:
    void SetUp() override
    {
        g_recorded = SRecordedCalls();
        gd::SetConfigCalls(&m_calls);
    }
    // The installed table is a member of this fixture, so it is withdrawn before the fixture is
    // destroyed.
    void TearDown() override { gd::SetConfigCalls(nullptr); }

    const gd::SConfigCalls m_calls = MakeRecordingCalls();
    RunFolder m_folder;
    CConfigSystem m_config;
};

const char* const kUserConfig = "./scripts/UserConfig.lua";
const char* const kDefaultConfig = "./scripts/DefaultConfig.lua";
const char* const kUserKeyBindings = "./scripts/UserKeyBindings.lua";
const char* const kDefaultKeyBindings = "./scripts/DefaultKeyBindings.lua";

using gd::testing::kDefaultBindingsText;

// With both files runnable only the player's is tried, since the first success ends the search.
// With none runnable both are tried, in that order, and loading fails.
TEST_F(ConfigSystem, ThePlayersOptionsComeFirstAndLoadingFailsOnlyWhenBothFilesFail)
{
    const struct {
        std::vector<std::string> runnable;
        bool loads;
        std::vector<std::string> tried;
    } cases[] = {
        {{kUserConfig, kDefaultConfig}, true, {kUserConfig}},
        {{kDefaultConfig}, true, {kUserConfig, kDefaultConfig}},
        {{}, false, {kUserConfig, kDefaultConfig}},
    };
    for (const auto& c : cases) {
        g_recorded.runnable = c.runnable;
        g_recorded.loaded.clear();
        EXPECT_EQ(m_config.LoadConfig(), c.loads);
        EXPECT_EQ(g_recorded.loaded, c.tried);
    }
}

TEST_F(ConfigSystem, OptionsPassThroughTheCallTable)
{
    m_config.SetElementString("playerName", "Bob");
    m_config.SetElementInt("screenWidth", 640);
    std::string name;
    int width = 0;
    EXPECT_TRUE(m_config.GetElementString("playerName", &name));
    EXPECT_TRUE(m_config.GetElementInt("screenWidth", &width));
    EXPECT_EQ(name, "Bob");
    EXPECT_EQ(width, 640);
    EXPECT_FALSE(m_config.GetElementString("missing", &name));
    EXPECT_EQ(name, "Bob");
    // A null output is refused even though the option exists.
    EXPECT_FALSE(m_config.GetElementInt("screenWidth", nullptr));

    m_config.SaveConfig();
    ASSERT_EQ(g_recorded.savedTo.size(), 1u);
    EXPECT_EQ(g_recorded.savedTo[0], "./scripts/UserConfig.lua");
}

// Both setters lose their values here: the width is not found afterwards, and the 0.5 and true
// given for the mouse do not reach the text, which still ends with the 1 and false of the golden
// one.
TEST_F(ConfigSystem, WithoutATableNoOptionIsFoundAndTheMouseReadsAsANewInputHasIt)
{
    gd::SetConfigCalls(nullptr);
    EXPECT_FALSE(m_config.LoadConfig());
    m_config.SetElementInt("screenWidth", 640);
    int width = 0;
    EXPECT_FALSE(m_config.GetElementInt("screenWidth", &width));
    m_config.SetDefaultBindings();
    m_config.SetMouseProperties(0.5f, true);
    EXPECT_EQ(m_config.FormatKeyBindings(), kDefaultBindingsText);
}

TEST_F(ConfigSystem, BindingsLoadFromThePlayersFileElseTheDefaults)
{
    // Only the default file succeeds at first, so both paths are tried, yet the bindings are
    // loaded once. When the player's file succeeds, the default one is left untouched.
    g_recorded.runnable = {kDefaultKeyBindings};
    m_config.LoadKeyBindings();
    EXPECT_EQ(g_recorded.loaded, (std::vector<std::string>{kUserKeyBindings, kDefaultKeyBindings}));
    EXPECT_EQ(g_recorded.bindingsLoadedFor, std::vector<const CConfigSystem*>{&m_config});

    g_recorded.runnable = {kUserKeyBindings};
    g_recorded.loaded.clear();
    m_config.LoadKeyBindings();
    EXPECT_EQ(g_recorded.loaded, std::vector<std::string>{kUserKeyBindings});
}

TEST_F(ConfigSystem, DefaultBindingsFormatAsTheGoldenText)
{
    m_config.SetDefaultBindings();
    EXPECT_EQ(m_config.FormatKeyBindings(), kDefaultBindingsText);

    // Clearing removes the key and mouse button lines but keeps both functions and the mouse
    // properties, which come from the call table and not from the bindings.
    m_config.ClearBindings();
    m_config.SetMouseProperties(0.5f, true);
    EXPECT_EQ(m_config.FormatKeyBindings(),
              "function LoadKeys(config)\nend\n"
              "function LoadMouse(config)\n\tconfig:SetMouseProperties(0.5, true)\nend\n");
}

// Binding an action takes it off the slot it had, in whichever table that was. Forward starts on
// key 17, moves to key 200 and then to mouse button 2, after which the key search answers -1. Fire
// goes the other way, from button 0 to key 3.
TEST_F(ConfigSystem, AnActionStaysOnOneSlotOfBothTables)
{
    m_config.SetDefaultBindings();
    m_config.SetKey(200, gd::kKeyActionForward);
    EXPECT_EQ(m_config.GetKeyAction(17), gd::kKeyActionNone);
    EXPECT_EQ(m_config.FindKeyForAction(gd::kKeyActionForward), 200);

    m_config.SetMouse(2, gd::kKeyActionForward);
    EXPECT_EQ(m_config.FindKeyForAction(gd::kKeyActionForward), -1);
    EXPECT_EQ(m_config.FindMouseButtonForAction(gd::kKeyActionForward), 2);

    m_config.SetKey(3, gd::kKeyActionFire);
    EXPECT_EQ(m_config.GetMouseAction(0), gd::kKeyActionNone);
    EXPECT_EQ(m_config.FindKeyForAction(gd::kKeyActionFire), 3);

    // Binding "none" clears the slot and leaves every other binding alone.
    m_config.SetKey(57, gd::kKeyActionNone);
    EXPECT_EQ(m_config.GetKeyAction(57), gd::kKeyActionNone);
    EXPECT_EQ(m_config.FindKeyForAction(gd::kKeyActionLeft), 30);

    m_config.UnbindAction(gd::kKeyActionLeft);
    EXPECT_EQ(m_config.FindKeyForAction(gd::kKeyActionLeft), -1);
}

// The keys end at 255 and the mouse buttons at 7, so 256 and 8 are the first slots refused; -1
// arrives as the largest unsigned value and is refused as well.
TEST_F(ConfigSystem, SlotsOutsideTheTablesAreRefused)
{
    m_config.SetDefaultBindings();
    const std::string before = m_config.FormatKeyBindings();
    testing::internal::CaptureStderr();
    m_config.SetKey(256, gd::kKeyActionForward);
    m_config.SetKey(static_cast<unsigned int>(-1), gd::kKeyActionLeft);
    m_config.SetMouse(8, gd::kKeyActionFire);
    m_config.SetMouse(1000000, gd::kKeyActionEquipment);
    const std::string output = testing::internal::GetCapturedStderr();
    // Nothing moved: a refused slot does not even unbind the action from where it was.
    EXPECT_EQ(m_config.FormatKeyBindings(), before);
    EXPECT_NE(output.find("SetKey slot 256 is outside 0-255"), std::string::npos) << output;
    EXPECT_NE(output.find("SetMouse slot 8 is outside 0-7"), std::string::npos) << output;
    EXPECT_EQ(m_config.GetKeyAction(256), gd::kKeyActionNone);
    EXPECT_EQ(m_config.GetMouseAction(8), gd::kKeyActionNone);
}

TEST_F(ConfigSystem, SavingBindingsReplacesTheFileWhole)
{
    // A reader holding the old file (as an interrupted write would leave it) still sees the old text
    // whole, and the path holds the new text.
    const std::string oldText = "-- the old file, which must survive whole\n";
    m_folder.Write("scripts/UserKeyBindings.lua", oldText);
    // The old file is opened before the save but read only after it. Had the save rewritten the
    // file in place, this stream would see the new text or a mixture of both.
    std::ifstream oldFile(m_folder.Root() / "scripts" / "UserKeyBindings.lua", std::ios::binary);
    m_config.SetDefaultBindings();
    EXPECT_TRUE(m_config.SaveKeyBindings());
    const std::string seenByOldReader(std::istreambuf_iterator<char>(oldFile), {});
    EXPECT_EQ(seenByOldReader, oldText);
    EXPECT_EQ(m_folder.Read("scripts/UserKeyBindings.lua"), kDefaultBindingsText);
    // No temporary file may remain beside the result: a name such as "UserKeyBindings.lua.tmp"
    // would fail this check.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Root() / "scripts")) {
        EXPECT_EQ(entry.path().filename().string().find(".lua."), std::string::npos) << entry.path();
    }
}

TEST_F(ConfigSystem, BindingsThatCannotBeWrittenLeaveNothingBehind)
{
    // Without its folder the file cannot be written. The save must report that, and neither
    // recreate the folder nor leave a partial file in the root.
    std::filesystem::remove_all(m_folder.Root() / "scripts");
    m_config.SetDefaultBindings();
    EXPECT_FALSE(m_config.SaveKeyBindings());
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.Root()));
}

// The shared configuration loads its bindings on the first request in the process, so this test
// relies on no earlier one having asked for it; otherwise the record emptied by SetUp would stay
// empty. The second request returns the same object without loading again.
TEST_F(ConfigSystem, TheConfigurationLoadsTheBindingsWhenFirstAskedFor)
{
    CConfigSystem* first = gd::GetConfigSystem();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(g_recorded.bindingsLoadedFor, std::vector<const CConfigSystem*>{first});
    EXPECT_EQ(gd::GetConfigSystem(), first);
    EXPECT_EQ(g_recorded.bindingsLoadedFor.size(), 1u);
}

}  // namespace
