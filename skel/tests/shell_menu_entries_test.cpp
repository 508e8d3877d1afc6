/*
 * Works on the menu's list of entries without drawing it: adding and removing, hot keys, stepping
 * values, moving the selection and switching between the menu, the help page and closed. Entries
 * point at the caller's variables, so a step shows directly in a test's locals. The address of
 * that variable, or of the callback for a trigger, is also what later calls use to find the entry.
 * The tests with arrow keys show the menu first and then act on the current entry, whereas a hot
 * key reaches its entry even while the menu is closed.
 */
#include "skel/shell_key_codes.h"
#include "skel/tests/menu_fixture.h"

#include <cstring>
#include <limits>

namespace {

using shell_testing::Disabled;
using shell_testing::MenuTest;

int g_calls;
int g_lastQuery;

// Answers 1 to query 1 and 7 to any other. A step calls with query 0 and gives 1 without a
// callback, so a 7 from ShellMenuStep must be this function's own answer.
int Counting(int query)
{
    ++g_calls;
    g_lastQuery = query;
    return query == 1 ? 1 : 7;
}

TEST_F(MenuTest, HotKeysAreTakenFromTheNamesEndWithoutWritingIntoTheCallersText)
{
    // A hot key is an underscore with a character after it, or a capital F with a digit from 1 to
    // 9, at the end of the name, and is cut from the name shown: "Fog F9" gives 128 + 9 = 137 and
    // leaves "Fog " with its space. "F0", a small "f3", a tab after the underscore, an underscore
    // alone or a single letter is no hot key, and the name stays whole.
    const struct {
        const char* name;  // string literals: writing into one faults
        std::int32_t hotKey;
        const char* shown;
    } cases[] = {
        {"_G", 'G', ""},         {"_g", 'g', ""},         {"F3", 131, ""},         {"Speed_G", 'G', "Speed"},
        {"Fog F9", 137, "Fog "}, {"Fog F1", 129, "Fog "}, {"Fog F0", 0, "Fog F0"}, {"Zoom_~", '~', "Zoom"},
        {"Tab_\t", 0, "Tab_\t"}, {"Under_", 0, "Under_"}, {"G", 0, "G"},           {"Step f3", 0, "Step f3"},
    };
    std::int32_t values[std::size(cases)] = {};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_EQ(ShellMenuAddToggle(cases[i].name, &values[i], nullptr), 1) << cases[i].name;
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const SShellMenuEntry* entry = ShellMenuEntryAt(static_cast<std::int32_t>(i));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->iHotKey, cases[i].hotKey) << cases[i].name;
        EXPECT_STREQ(entry->szName, cases[i].shown) << cases[i].name;
    }

    // A writable array would take a write without any fault, so its text is compared after the
    // call.
    char callersName[] = "Speed_G";
    std::int32_t value = 0;
    ASSERT_EQ(ShellMenuAddToggle(callersName, &value, nullptr), 1);
    EXPECT_STREQ(callersName, "Speed_G");
    EXPECT_STREQ(ShellMenuEntryAt(ShellMenu().count - 1)->szName, "Speed");
}

TEST_F(MenuTest, ACapitalHotKeyStepsItsEntryEvenWhileClosedAndALowerCaseOneNeverFires)
{
    std::int32_t capital = 0;
    std::int32_t lower = 0;
    ASSERT_EQ(ShellMenuAddToggle("Wire_W", &capital, nullptr), 1);
    ASSERT_EQ(ShellMenuAddToggle("Grid_g", &lower, nullptr), 1);
    ASSERT_EQ(ShellMenuGetState(), kShellMenuClosed);

    // The code is a small 'w' while the hot key is 'W', so the code is compared as a capital. This
    // is also why the hot key 'g' below answers to neither 'g' nor 'G'.
    SShellKey w{0x11, 'w'};
    EXPECT_EQ(ShellMenuKeyHandler(kEventKeyDown, &w), kShellHandled);
    EXPECT_EQ(capital, 1);
    EXPECT_EQ(ShellMenuKeyHandler(kEventKeyUp, &w), kShellHandled);
    EXPECT_EQ(capital, 1) << "a key up steps nothing";
    for (std::int32_t code : {'g', 'G'}) {
        SShellKey g{0x22, code};
        EXPECT_EQ(ShellMenuKeyHandler(kEventKeyDown, &g), kShellNotHandled);
    }
    EXPECT_EQ(lower, 0);
}

TEST_F(MenuTest, ValuesStepWrapOrClampByType)
{
    std::int32_t toggle = 0;
    std::int32_t choice = 0;
    float real = 0.0f;
    const char* const choices[] = {"low", "mid", "high", "max"};
    ASSERT_EQ(ShellMenuAddToggle("Toggle", &toggle, nullptr), 1);
    ASSERT_EQ(ShellMenuAddInteger("Level", &choice, nullptr, 2, 5, 1, choices), 1);
    ASSERT_EQ(ShellMenuAddFloat("Speed", &real, nullptr, -1.0f, 2.0f, 0.75f), 1);
    std::int32_t wide = 0;
    ASSERT_EQ(ShellMenuAddInteger("Wide", &wide, nullptr, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max(), 1000, nullptr),
              1);
    // Integers wrap: in the range 2 to 5 a step right from 5 gives 2, and a step left from 2 gives
    // 5. Floats stop at the limit: 1.5 + 0.75 = 2.25 is held at 2, and −0.5 − 0.75 at −1. The
    // columns are floats so that one table serves both types; integers this small are exact in a
    // float.
    const struct {
        const void* entry;
        std::int32_t key;
        float before;
        float after;
    } cases[] = {
        {&toggle, kShellKeyRight, 1, 0},     {&toggle, kShellKeyLeft, 0, 1},      {&toggle, kShellKeyRight, 0, 1},
        {&choice, kShellKeyRight, 5, 2},     {&choice, kShellKeyLeft, 2, 5},      {&choice, kShellKeyRight, 3, 4},
        {&real, kShellKeyRight, 2.0f, 2.0f}, {&real, kShellKeyRight, 1.5f, 2.0f}, {&real, kShellKeyLeft, -0.5f, -1.0f},
        {&real, kShellKeyLeft, 1.0f, 0.25f},
    };
    // Has to come after the adds: with an empty list the same call brings up the help page.
    ShellMenuSetState(kShellMenuShown);
    for (const auto& c : cases) {
        ASSERT_EQ(ShellMenuSelectEntry(c.entry), 1);
        if (c.entry == &real) {
            real = c.before;
        } else {
            *static_cast<std::int32_t*>(const_cast<void*>(c.entry)) = static_cast<std::int32_t>(c.before);
        }
        Key(kEventKeyDown, c.key);
        const float after = c.entry == &real ? real : static_cast<float>(*static_cast<const std::int32_t*>(c.entry));
        EXPECT_FLOAT_EQ(after, c.after) << CurrentName() << " from " << c.before << " by key " << c.key;
    }
    ASSERT_EQ(ShellMenuSelectEntry(&wide), 1);
    // 1000 more doesn't fit into 32 bits. Overflow of a signed integer is undefined in C++, so the
    // step has to notice the end of the range without forming that sum in 32 bits.
    wide = std::numeric_limits<std::int32_t>::max() - 10;
    Key(kEventKeyDown, kShellKeyRight);
    EXPECT_EQ(wide, std::numeric_limits<std::int32_t>::min()) << "a step past the 32-bit range wraps to the minimum";
}

TEST_F(MenuTest, TheCallbackHearsEachChangeAndItsAnswerIsTheResult)
{
    std::int32_t value = 0;
    ASSERT_EQ(ShellMenuAddInteger("Count", &value, &Counting, 0, 9, 1, nullptr), 1);
    ASSERT_EQ(ShellMenuAddTrigger("Fire", &Counting), 1);
    // Reset after the adds, so that only the two steps below are counted.
    g_calls = 0;
    EXPECT_EQ(ShellMenuStep(ShellMenuEntryAt(0), +1), 7);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(g_lastQuery, 0);
    EXPECT_EQ(ShellMenuStep(ShellMenuEntryAt(1), +1), 7) << "a trigger changes nothing but still calls back";
    EXPECT_EQ(g_calls, 2);
    std::int32_t plain = 0;
    ASSERT_EQ(ShellMenuAddToggle("Plain", &plain, nullptr), 1);
    EXPECT_EQ(ShellMenuStep(ShellMenuEntryAt(2), +1), 1) << "1 without a callback";
}

TEST_F(MenuTest, SelectionPassesSeparatorsAndDisabledEntriesAndNeverWraps)
{
    std::int32_t values[4] = {};
    ASSERT_EQ(ShellMenuAddToggle("First", &values[0], nullptr), 1);
    ASSERT_EQ(ShellMenuAddSeparator(), 1);
    ASSERT_EQ(ShellMenuAddToggle("Off", &values[1], &Disabled), 1);
    ASSERT_EQ(ShellMenuAddToggle("Second", &values[2], nullptr), 1);
    ASSERT_EQ(ShellMenuAddSeparator(), 1);
    ASSERT_EQ(CurrentName(), "First");
    ShellMenuSetState(kShellMenuShown);

    // Separators and disabled entries keep their place in the index, so "Second" is 3. Below it
    // there is only a separator, so the second press of Down leaves the selection where it is.
    const struct {
        std::int32_t key;
        const char* current;
        std::int32_t index;
    } moves[] = {
        {kShellKeyUp, "First", 0},
        {kShellKeyDown, "Second", 3},
        {kShellKeyDown, "Second", 3},
        {kShellKeyUp, "First", 0},
    };
    for (const auto& move : moves) {
        Key(kEventKeyDown, move.key);
        EXPECT_EQ(CurrentName(), move.current) << "after key " << move.key;
        EXPECT_EQ(ShellMenu().currentIndex, move.index);
    }
}

TEST_F(MenuTest, AddsRefuseWhatCannotBeShown)
{
    std::int32_t value = 0;
    float real = 0.0f;
    // The name for 1 is missing while the value is 0: all names of the range are checked when the
    // entry is added, not when a value is shown.
    const char* const gap[] = {"a", nullptr, "c"};
    EXPECT_EQ(ShellMenuAddToggle(nullptr, &value, nullptr), 0);
    EXPECT_EQ(ShellMenuAddToggle("x", nullptr, nullptr), 0);
    EXPECT_EQ(ShellMenuAddMomentary("x", nullptr, nullptr), 0);
    EXPECT_EQ(ShellMenuAddInteger("x", &value, nullptr, 3, 2, 1, nullptr), 0);
    EXPECT_EQ(ShellMenuAddInteger("x", &value, nullptr, 0, 2, 1, gap), 0);
    EXPECT_EQ(ShellMenuAddFloat("x", &real, nullptr, 1.0f, 0.0f, 0.1f), 0);
    // Every ordered comparison with NaN is false, so a plain test for a minimum above the maximum
    // would let this range through.
    EXPECT_EQ(ShellMenuAddFloat("x", &real, nullptr, std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.1f), 0);
    EXPECT_EQ(ShellMenuAddTrigger("x", nullptr), 0);
    EXPECT_EQ(ShellMenu().count, 0);

    ox::EngineTerm();
    EXPECT_EQ(ShellMenuAddToggle("x", &value, nullptr), 0) << "no engine memory to allocate from";
    EXPECT_EQ(ShellMenuAddSeparator(), 0);
    // Brought up again so that the test ends with the engine running, as it began.
    ASSERT_EQ(ox::EngineInit(nullptr, 0, 0x400000), 1);
}

TEST_F(MenuTest, RangesChangeWithTheValueClampedAndRemovalSelectsTheTopEntry)
{
    std::int32_t level = 9;
    float real = 5.0f;
    ASSERT_EQ(ShellMenuAddInteger("Level", &level, nullptr, 0, 10, 1, nullptr), 1);
    ASSERT_EQ(ShellMenuAddFloat("Real", &real, nullptr, 0.0f, 10.0f, 1.0f), 1);
    ASSERT_EQ(ShellMenuAddTrigger("Fire", &Counting), 1);
    // The value 9 lies outside the new range and is pulled to 4 at once, not at the next step. The
    // reversed range that follows is refused.
    EXPECT_EQ(ShellMenuSetIntegerRange(&level, 0, 4, 2, nullptr), 1);
    EXPECT_EQ(level, 4);
    EXPECT_EQ(ShellMenuSetIntegerRange(&level, 5, 4, 1, nullptr), 0);
    EXPECT_EQ(ShellMenuSetFloatRange(&real, -2.0f, 1.5f, 0.5f), 1);
    EXPECT_FLOAT_EQ(real, 1.5f);
    // The cast only makes the address fit the parameter. The entry found there holds an integer,
    // so the call must refuse before it treats the value as a float.
    EXPECT_EQ(ShellMenuSetFloatRange(reinterpret_cast<float*>(&level), 0.0f, 1.0f, 1.0f), 0) << "not a float entry";

    EXPECT_EQ(ShellMenuSelectEntry(&Counting), 1);
    EXPECT_EQ(CurrentName(), "Fire");
    EXPECT_EQ(ShellMenu().currentIndex, 2);
    // The selected entry "Fire" isn't the one removed, yet the selection still goes to the top of
    // the list.
    EXPECT_EQ(ShellMenuRemoveEntry(&real), 1);
    EXPECT_EQ(CurrentName(), "Level");
    EXPECT_EQ(ShellMenuRemoveEntry(&real), 0);
    EXPECT_EQ(ShellMenuRemoveEntry(&Counting), 1);
    EXPECT_EQ(ShellMenu().count, 1);
    EXPECT_EQ(ShellMenuRemoveEntry(&level), 1);
    EXPECT_EQ(ShellMenu().current, nullptr);
}

TEST_F(MenuTest, StatesToggleTheHelpPageBackToWhereItCameFrom)
{
    // The call reports success although the state it leads to is the help page and not the one
    // asked for.
    EXPECT_EQ(ShellMenuSetState(kShellMenuShown), 1);
    EXPECT_EQ(ShellMenuGetState(), kShellMenuHelp) << "no entries: the help page";
    std::int32_t value = 0;
    ASSERT_EQ(ShellMenuAddToggle("Entry", &value, nullptr), 1);
    ShellMenuSetState(kShellMenuShown);
    EXPECT_EQ(ShellMenuGetState(), kShellMenuShown);
    ShellMenuSetState(kShellMenuHelp);
    EXPECT_EQ(ShellMenuGetState(), kShellMenuHelp);
    // Asking for help while the help page is up leaves it and returns to the state before it, here
    // the menu.
    ShellMenuSetState(kShellMenuHelp);
    EXPECT_EQ(ShellMenuGetState(), kShellMenuShown);
    // The refused number leaves the state alone, so the cycle goes on from the shown menu to help,
    // then to closed and back to shown.
    EXPECT_EQ(ShellMenuSetState(3), 0);
    EXPECT_EQ(ShellMenuCycleState(), kShellMenuHelp);
    EXPECT_EQ(ShellMenuCycleState(), kShellMenuClosed);
    EXPECT_EQ(ShellMenuCycleState(), kShellMenuShown);
}

}  // namespace
