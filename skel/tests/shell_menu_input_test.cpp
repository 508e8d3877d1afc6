/*
 * Drives the shell menu's key, mouse and pad handlers and checks what they do to the selection,
 * the entry values, the help page and the menu state. The fixture fills the menu with eight
 * toggles and shows it, so a test normally starts in the entry list with index 0 selected. Events
 * go in through Key or straight into a handler, whose answer tells whether the menu took the
 * event. The results are read back from the shared ShellMenu() and GetShellState(), so what a test
 * changes there outlives the call that changed it.
 */
#include "platform/win32/tests/fake_counter_clock.h"
#include "skel/shell_dispatch.h"
#include "skel/shell_key_codes.h"
#include "skel/shell_state.h"
#include "skel/tests/menu_fixture.h"

#include <vector>

namespace {

using shell_testing::Charsets;
using shell_testing::MenuTest;

std::vector<int> g_momentaryCalls;
// The answer to queries other than 1. Query 1 is always answered with 1, so a test can refuse the
// switch itself while the entry still counts as enabled.
int g_momentaryAnswer = 1;

int Momentary(int query)
{
    g_momentaryCalls.push_back(query);
    return query == 1 ? 1 : g_momentaryAnswer;
}

// Entry i edits m_values[i], so a test can tell from the array which entry an event reached.
class MenuInput : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        for (int i = 0; i < 8; ++i) {
            m_names.push_back("Entry " + std::to_string(i));
            ASSERT_EQ(ShellMenuAddToggle(m_names.back().c_str(), &m_values[i], nullptr), 1);
        }
        ShellMenuSetState(kShellMenuShown);
    }

    std::vector<std::string> m_names;
    std::int32_t m_values[8] = {};
};

TEST_F(MenuInput, AHeldKeyRepeatsAfter700MsEvery50MsWhileKeyEventsAreRecent)
{
    win32::testing::FakeCounterClock clock;
    // The press itself moves the selection from 0 to 1 at once; the clock then measures how long
    // the key is held.
    Key(kEventKeyDown, kShellKeyDown);
    ASSERT_EQ(ShellMenu().currentIndex, 1);
    const struct {
        std::int32_t advance;
        std::int32_t index;  // after the repeat
    } steps[] = {
        {699, 1},  // held 699 ms: not yet
        {1, 2},    // 700 ms: the key comes again, and counts as the latest event
        {49, 2},   // 49 ms after it: too soon
        {1, 3},   {50, 4},
    };
    // The advances add up to 699, 700, 749, 750 and 800 ms since the press, each checked after one
    // repeat call.
    for (const auto& step : steps) {
        clock.Advance(step.advance);
        ShellMenuKeyRepeat();
        EXPECT_EQ(ShellMenu().currentIndex, step.index) << "at " << clock.Now();
    }
    // Shift arrives as a key-down of its own. If it replaced the held key, the repeat due 50 ms
    // later would not move the selection from 4 to 5.
    Key(kEventKeyDown, kShellKeyLeftShift);
    clock.Advance(50);
    ShellMenuKeyRepeat();
    EXPECT_EQ(ShellMenu().currentIndex, 5) << "shift and control leave the held key";
    Key(kEventKeyUp, kShellKeyDown);
    // Another 50 ms would be enough for a repeat if the key still counted as held.
    clock.Advance(50);
    ShellMenuKeyRepeat();
    EXPECT_EQ(ShellMenu().currentIndex, 5) << "released";

    Key(kEventKeyDown, kShellKeyUp);
    ASSERT_EQ(ShellMenu().currentIndex, 4);
    // 1001 ms is well past the 700 ms delay, so only the age of the last key event stops a repeat
    // to index 3. This covers a key-up that never arrives.
    clock.Advance(1001);
    ShellMenuKeyRepeat();
    EXPECT_EQ(ShellMenu().currentIndex, 4) << "no key event for over a second: the key was lost";
}

TEST_F(MenuInput, MomentaryEntriesAreOnWhileTheirKeyIsDown)
{
    std::int32_t boost = 0;
    // No key is passed in, so the letter after the underscore in the name is what ties the entry
    // to 'b'. The lower-case key matches the upper-case letter, and the entry need not be
    // selected.
    ASSERT_EQ(ShellMenuAddMomentary("Boost_B", &boost, &Momentary), 1);
    // Drops whatever was recorded while the entry was added, so that the list below holds the
    // calls of the three key events alone.
    g_momentaryCalls.clear();
    g_momentaryAnswer = 0;
    Key(kEventKeyDown, 'b');
    EXPECT_EQ(boost, 0) << "the callback refused";
    g_momentaryAnswer = 1;
    Key(kEventKeyDown, 'b');
    EXPECT_EQ(boost, 1);
    Key(kEventKeyUp, 'b');
    EXPECT_EQ(boost, 0);
    // Enabled asked with 1 before each, told with 0.
    EXPECT_EQ(g_momentaryCalls, (std::vector<int>{1, 0, 1, 0, 1, 0}));

    // Once the entry is selected, the releases of left, right and enter switch it off as well. The
    // value is set to 1 by hand each time so that there is something to clear.
    ASSERT_EQ(ShellMenuSelectEntry(&boost), 1);
    for (std::int32_t key : {kShellKeyLeft, kShellKeyRight, kShellKeyEnter}) {
        boost = 1;
        Key(kEventKeyUp, key);
        EXPECT_EQ(boost, 0) << "key " << key;
    }
}

TEST_F(MenuInput, TheHelpPageScrollsTakesEveryKeyAndEscapeAsksToQuit)
{
    // Nothing has been rendered yet, so the number of visible lines is set by hand. A page step is
    // two lines less than that: 10 visible lines scroll by 8, which keeps two lines of the old
    // page in view. The last key up shows that the top stops at 0.
    ShellMenu().help.visible = 10;
    ShellMenuSetState(kShellMenuHelp);
    const struct {
        std::int32_t key;
        std::int32_t top;
    } keys[] = {
        {kShellKeyPageDown, 8}, {kShellKeyPageDown, 16}, {kShellKeyDown, 17}, {kShellKeyUp, 16},
        {kShellKeyPageUp, 8},   {kShellKeyPageUp, 0},    {kShellKeyUp, 0},
    };
    for (const auto& k : keys) {
        Key(kEventKeyDown, k.key);
        EXPECT_EQ(ShellMenu().help.top, k.top) << "key " << k.key;
    }
    // The help page takes even a key it has no use for, while the entry list passes the same key
    // on.
    for (const EShellEvent event : {kEventKeyDown, kEventKeyUp}) {
        SShellKey other{0x1E, 'a'};
        EXPECT_EQ(ShellMenuKeyHandler(event, &other), kShellHandled);
    }

    // The handler is a plain function pointer, so its lambda cannot capture; a static list is what
    // it can still reach.
    static std::vector<EShellEvent> s_events;
    s_events.clear();
    ShellSetGameEventHandler([](EShellEvent event, void*) {
        s_events.push_back(event);
        // Leaving the request unhandled lets the shell act on it itself, which is why the quit
        // flag is expected below.
        return kShellNotHandled;
    });
    Key(kEventKeyDown, kShellKeyEscape);
    ShellSetGameEventHandler(nullptr);
    EXPECT_EQ(s_events, (std::vector<EShellEvent>{kEventQuitRequest}));
    EXPECT_EQ(GetShellState().quit, 1);
    // The shell state is shared, so a quit flag left set would reach the tests that run after this
    // one.
    GetShellState().quit = 0;
}

TEST_F(MenuInput, KeysOfTheMenuStateAndNoneWhileClosed)
{
    // A key without a meaning in the list goes back to the caller as not handled, for the press
    // and for the release.
    SShellKey other{0x1E, 'a'};
    EXPECT_EQ(ShellMenuKeyHandler(kEventKeyDown, &other), kShellNotHandled);
    EXPECT_EQ(ShellMenuKeyHandler(kEventKeyUp, &other), kShellNotHandled);
    SShellKey right{0xCD, kShellKeyRight};
    EXPECT_EQ(ShellMenuKeyHandler(kEventKeyDown, &right), kShellHandled);
    EXPECT_EQ(m_values[0], 1);
    ShellMenuSetState(kShellMenuClosed);
    // The key that was just taken is now passed on: the closed state is what decides, and there
    // the event data may even be null.
    EXPECT_EQ(ShellMenuKeyHandler(kEventKeyDown, &right), kShellNotHandled);
    EXPECT_EQ(ShellMenuKeyHandler(kEventKeyDown, nullptr), kShellNotHandled);
}

TEST_F(MenuInput, TheWheelSelectsAndTheMouseDragsAFloat)
{
    // A wheel value of 0 selects the next entry and 1 the previous one.
    SShellMouseWheel back{0};
    EXPECT_EQ(ShellMenuMouseHandler(kEventMouseWheel, &back), kShellHandled);
    EXPECT_EQ(ShellMenu().currentIndex, 1);
    SShellMouseWheel forward{1};
    ShellMenuMouseHandler(kEventMouseWheel, &forward);
    EXPECT_EQ(ShellMenu().currentIndex, 0);
    EXPECT_EQ(ShellMenuMouseHandler(kEventLeftButtonDown, nullptr), kShellNotHandled) << "not a float";

    float real = 0.5f;
    ASSERT_EQ(ShellMenuAddFloat("Real", &real, nullptr, 0.0f, 10.0f, 1.0f), 1);
    ASSERT_EQ(ShellMenuSelectEntry(&real), 1);
    // The last two numbers are the movement. The larger of the two counts, times 0.002 of the
    // entry's range: 10 * 0.002 * 10 adds 0.2 and takes the value from 0.5 to 0.7.
    SShellMouseMove move{0.0f, 0.0f, 10.0f, 5.0f};
    EXPECT_EQ(ShellMenuMouseHandler(kEventMouseMove, &move), kShellNotHandled) << "no drag yet";
    EXPECT_EQ(ShellMenuMouseHandler(kEventLeftButtonDown, nullptr), kShellHandled);
    ShellMenuMouseHandler(kEventMouseMove, &move);
    EXPECT_FLOAT_EQ(real, 0.5f + 10.0f * 0.002f * 10.0f) << "the x movement";
    // Here y is the larger by size, and its sign is turned so that moving up raises the value: -25
    // adds 0.5 and gives 1.2.
    move = SShellMouseMove{0.0f, 0.0f, 3.0f, -25.0f};
    ShellMenuMouseHandler(kEventMouseMove, &move);
    EXPECT_FLOAT_EQ(real, 0.7f + 25.0f * 0.002f * 10.0f) << "upwards, the larger movement";
    EXPECT_EQ(ShellMenuMouseHandler(kEventLeftButtonUp, nullptr), kShellHandled);
    // The button release ended the drag, so the same movement is no longer taken.
    EXPECT_EQ(ShellMenuMouseHandler(kEventMouseMove, &move), kShellNotHandled);

    ShellMenu().help.visible = 10;
    ShellMenuSetState(kShellMenuHelp);
    EXPECT_EQ(ShellMenuMouseHandler(kEventMouseWheel, &back), kShellHandled);
    // One wheel step scrolls the help by two lines. Of the two steps back, the second finds the
    // top already at 0 and leaves it there.
    EXPECT_EQ(ShellMenu().help.top, 2);
    ShellMenuMouseHandler(kEventMouseWheel, &forward);
    ShellMenuMouseHandler(kEventMouseWheel, &forward);
    EXPECT_EQ(ShellMenu().help.top, 0);
    EXPECT_EQ(ShellMenuMouseHandler(kEventLeftButtonDown, nullptr), kShellNotHandled);
    ShellMenuSetState(kShellMenuClosed);
    EXPECT_EQ(ShellMenuMouseHandler(kEventMouseWheel, &back), kShellNotHandled);
}

TEST_F(MenuInput, PadButtonsCycleSelectStepAndScrollAndTheStickDrags)
{
    SShellPadButtons buttons{0x8};
    EXPECT_EQ(ShellMenuPadHandler(kEventPadButtons, &buttons), kShellHandled);
    EXPECT_EQ(ShellMenu().currentIndex, 1);
    // Both bits come in one event, and the selection has to move before the value steps: in the
    // other order entry 1 would change instead of entry 0.
    buttons.flags = 0x4 | 0x2;
    ShellMenuPadHandler(kEventPadButtons, &buttons);
    EXPECT_EQ(ShellMenu().currentIndex, 0);
    EXPECT_EQ(m_values[0], 1);

    float real = 5.0f;
    ASSERT_EQ(ShellMenuAddFloat("Real", &real, nullptr, 0.0f, 10.0f, 1.0f), 1);
    ASSERT_EQ(ShellMenuSelectEntry(&real), 1);
    // The deflection is squared with its direction kept, then scaled by 0.01 of the range: 0.5 *
    // 0.5 * 0.01 * 10 moves the value by 0.025. The x axis counts reversed and y as it is, so the
    // two moves cancel out.
    SShellPadStick stick{-0.5f, 0.25f};
    EXPECT_EQ(ShellMenuPadHandler(kEventPadStick, &stick), kShellHandled);
    EXPECT_FLOAT_EQ(real, 5.0f + 0.5f * 0.5f * 0.01f * 10.0f) << "minus the stick's x";
    stick = SShellPadStick{0.1f, -0.5f};
    ShellMenuPadHandler(kEventPadStick, &stick);
    EXPECT_FLOAT_EQ(real, 5.025f - 0.5f * 0.5f * 0.01f * 10.0f) << "the stick's y, the larger";

    // This button goes from the list to the help page, and from the help page it closes the menu,
    // as the end of the test shows.
    SShellPadButtons press{0x20};
    EXPECT_EQ(ShellMenuPadHandler(kEventPadButtonPress, &press), kShellHandled);
    EXPECT_EQ(ShellMenuGetState(), kShellMenuHelp);
    ShellMenu().help.visible = 12;
    // With 12 lines visible a page is 10 lines, so the top goes from 0 to 10, a line down to 11, a
    // line up to 10 and a page back to 0.
    const struct {
        std::uint32_t flags;
        std::int32_t top;
    } scrolls[] = {{0x800, 10}, {0x8, 11}, {0x4, 10}, {0x400, 0}};
    for (const auto& scroll : scrolls) {
        buttons.flags = scroll.flags;
        ShellMenuPadHandler(kEventPadButtons, &buttons);
        EXPECT_EQ(ShellMenu().help.top, scroll.top) << std::hex << scroll.flags;
    }
    press.flags = 0x10;
    EXPECT_EQ(ShellMenuPadHandler(kEventPadButtonPress, &press), kShellNotHandled);
    press.flags = 0x20;
    ShellMenuPadHandler(kEventPadButtonPress, &press);
    EXPECT_EQ(ShellMenuGetState(), kShellMenuClosed);
    EXPECT_EQ(ShellMenuPadHandler(kEventPadButtons, &buttons), kShellNotHandled);
}

TEST_F(MenuInput, TheHelpPageKeepsItsLastPageFull)
{
    ASSERT_EQ(ShellMenuOpen(true, nullptr, nullptr), 1);
    ASSERT_EQ(ShellMenu().help.count, 1) << "no help file here: the one placeholder line";
    ShellMenuSetState(kShellMenuHelp);
    // Scrolls past the single line on purpose; after rendering the top must be back at 0.
    ShellMenuScrollHelp(5);
    Charsets().printed.clear();
    // Of the camera's ten rows, eight are left for help lines.
    ASSERT_EQ(ShellMenuRender(CameraOfRows(10), nullptr), 1);
    EXPECT_EQ(ShellMenu().help.visible, 8);
    EXPECT_EQ(ShellMenu().help.top, 0);
    ASSERT_EQ(Charsets().printed.size(), 1u);
    EXPECT_EQ(Charsets().printed[0].text, "Cannot open help file");
    EXPECT_EQ(Charsets().printed[0].x, 8);
    EXPECT_EQ(Charsets().printed[0].y, 14);
}

}  // namespace
