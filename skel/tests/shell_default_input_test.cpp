/*
 * Tests the default input handlers: which events they take, which become flags in
 * ShellDefaultInputState, and when a shown menu gets an event first. Events enter through
 * ShellCallInputHandler, with device 0 for the keyboard and 1 for the mouse. The flags are shared
 * by the tests, so each test has to end with the keys and the left button released.
 */
#include "skel/shell_default_input.h"
#include "skel/shell_input_handlers.h"
#include "skel/shell_key_codes.h"
#include "skel/tests/menu_fixture.h"

namespace {

using shell_testing::MenuTest;

class DefaultInput : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        ShellInstallDefaultInputHandlers();
    }

    void TearDown() override
    {
        // The releases must be sent while the handlers are installed, because it is the handlers
        // that lower the flags. Without them a key held at the end of one test would still be down
        // in the next.
        ShellCallInputHandler(1, kEventLeftButtonUp, nullptr);
        for (std::int32_t code : {kShellKeyUp, kShellKeyDown, kShellKeyLeft, kShellKeyRight}) {
            KeyEvent(kEventKeyUp, code);
        }
        ShellClearInputHandlers();
        MenuTest::TearDown();
    }

    static EShellResult KeyEvent(EShellEvent event, std::int32_t code)
    {
        SShellKey key{0, code};
        return ShellCallInputHandler(0, event, &key);
    }
};

TEST_F(DefaultInput, ArrowKeysAreKeptAsFlagsAndPageKeysTaken)
{
    // A reference to the live state, so the checks below see each event's effect without fetching
    // it again.
    const SShellDefaultInput& input = ShellDefaultInputState();
    EXPECT_EQ(KeyEvent(kEventKeyDown, kShellKeyUp), kShellHandled);
    EXPECT_EQ(KeyEvent(kEventKeyDown, kShellKeyRight), kShellHandled);
    EXPECT_TRUE(input.up);
    EXPECT_TRUE(input.right);
    EXPECT_FALSE(input.down);
    EXPECT_FALSE(input.left);
    EXPECT_EQ(KeyEvent(kEventKeyUp, kShellKeyUp), kShellHandled);
    EXPECT_FALSE(input.up);
    EXPECT_EQ(KeyEvent(kEventKeyDown, kShellKeyPageUp), kShellHandled);
    // A page key is taken when pressed but not when released, unlike the arrows, which need both
    // events to keep their flag right.
    EXPECT_EQ(KeyEvent(kEventKeyUp, kShellKeyPageUp), kShellNotHandled);
    EXPECT_EQ(KeyEvent(kEventKeyDown, 'q'), kShellNotHandled);
}

TEST_F(DefaultInput, TheMenuIsAskedFirstUnlessTheLeftButtonIsHeld)
{
    std::int32_t first = 0;
    std::int32_t second = 0;
    ASSERT_EQ(ShellMenuAddToggle("First", &first, nullptr), 1);
    ASSERT_EQ(ShellMenuAddToggle("Second", &second, nullptr), 1);
    // The menu takes keys while it is shown. Two entries are needed so that the index has
    // somewhere to move.
    ShellMenuSetState(kShellMenuShown);

    EXPECT_EQ(KeyEvent(kEventKeyDown, kShellKeyDown), kShellHandled);
    EXPECT_EQ(ShellMenu().currentIndex, 1) << "the menu took the key";
    EXPECT_FALSE(ShellDefaultInputState().down);

    EXPECT_EQ(ShellCallInputHandler(1, kEventLeftButtonDown, nullptr), kShellHandled);
    EXPECT_TRUE(ShellDefaultInputState().leftButton);
    // With the button held the key goes to the flags: the index stays at 1 and up is raised. It is
    // still raised when the test ends, and TearDown releases it.
    EXPECT_EQ(KeyEvent(kEventKeyDown, kShellKeyUp), kShellHandled);
    EXPECT_EQ(ShellMenu().currentIndex, 1) << "the key passed the menu by";
    EXPECT_TRUE(ShellDefaultInputState().up);
    EXPECT_EQ(ShellCallInputHandler(1, kEventLeftButtonUp, nullptr), kShellHandled);
    EXPECT_FALSE(ShellDefaultInputState().leftButton);

    // The button is up again, so the menu gets the wheel, and a step of 1 moves the index back
    // from 1 to 0.
    SShellMouseWheel wheel{1};
    EXPECT_EQ(ShellCallInputHandler(1, kEventMouseWheel, &wheel), kShellHandled);
    EXPECT_EQ(ShellMenu().currentIndex, 0) << "the menu took the wheel";
    ShellMenuSetState(kShellMenuClosed);
    // With the menu closed nothing else wants the wheel, so the same event is now left unhandled.
    EXPECT_EQ(ShellCallInputHandler(1, kEventMouseWheel, &wheel), kShellNotHandled);
    SShellMouseMove move{1, 2, 3, 4};
    EXPECT_EQ(ShellCallInputHandler(1, kEventMouseMove, &move), kShellHandled);
    EXPECT_EQ(ShellCallInputHandler(1, kEventRightButtonDown, nullptr), kShellHandled);
    EXPECT_EQ(ShellCallInputHandler(1, kEventRightButtonUp, nullptr), kShellHandled);
}

}  // namespace
