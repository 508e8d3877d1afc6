/*
 * Tests how a shell event is passed on: the game is asked first, and the shell's default runs when
 * the game answers kShellNotHandled. Two events bend that rule: for the memory functions the
 * platform acts before the game, and a quit request sets its flag whatever the answer. Game() sets
 * the game's reply and records the events it saw, while m_engine records the engine calls made by
 * the defaults. An empty engine log is therefore the proof that a default did not run or does
 * nothing there.
 */
#include "skel/shell_dispatch.h"
#include "skel/tests/shell_fixture.h"

#include <gtest/gtest.h>

namespace {

using shell_testing::Game;
using shell_testing::RecordedEvent;
using Strings = std::vector<std::string>;

class ShellDispatch : public shell_testing::ShellTest {};

TEST_F(ShellDispatch, GameAnswerStopsTheDefault)
{
    // A failure is an answer too: it is returned as it stands and the default is skipped.
    Game().answer = [](EShellEvent, void*) { return kShellFailed; };
    EXPECT_EQ(ShellDispatchEvent(kEventInitialise, nullptr), kShellFailed);
    Game().answer = [](EShellEvent, void*) { return kShellHandled; };
    EXPECT_EQ(ShellDispatchEvent(kEventStop, nullptr), kShellHandled);
    EXPECT_TRUE(m_engine.Take().empty());  // the default (closing the engine) was not asked
}

TEST_F(ShellDispatch, MemoryFunctionsAreFilledByThePlatformThenAskedOfTheGame)
{
    // The address of a local is not the record the table knows, so the log shows "(?)". This
    // proves that the caller's own pointer was handed on. Filling the record does not count as an
    // answer, so the result stays kShellNotHandled.
    int record = 0;
    EXPECT_EQ(ShellDispatchEvent(kEventMemoryFunctions, &record), kShellNotHandled);
    EXPECT_EQ(m_engine.Take(), Strings{"fillPlatformMemoryFunctions(?)"});
    EXPECT_EQ(shell_testing::EventIds(), std::vector<EShellEvent>{kEventMemoryFunctions});
}

TEST_F(ShellDispatch, QuitRequestSetsTheQuitFlagWhateverTheAnswer)
{
    for (EShellResult answer : {kShellFailed, kShellHandled, kShellNotHandled}) {
        GetShellState().quit = 0;
        Game().answer = [answer](EShellEvent, void*) { return answer; };
        EXPECT_EQ(ShellDispatchEvent(kEventQuitRequest, nullptr), answer);
        EXPECT_EQ(GetShellState().quit, 1);
    }
    // With no game handler at all the flag must still be set.
    ShellSetGameEventHandler(nullptr);
    GetShellState().quit = 0;
    EXPECT_EQ(ShellDispatchEvent(kEventQuitRequest, nullptr), kShellNotHandled);
    EXPECT_EQ(GetShellState().quit, 1);
}

TEST_F(ShellDispatch, DefaultsAnswerAsTheEventTableSays)
{
    // Arrays and not literals, because the event's argument is a pointer to non-const data.
    char vms[] = "-vms";
    char other[] = "-single";
    EXPECT_EQ(ShellDispatchEvent(kEventArgumentBeforeStart, vms), kShellHandled);
    EXPECT_EQ(ShellDispatchEvent(kEventArgumentBeforeStart, other), kShellNotHandled);
    EXPECT_EQ(ShellDispatchEvent(kEventEngineInitialised, nullptr), kShellHandled);
    EXPECT_EQ(ShellDispatchEvent(kEventTerminate, nullptr), kShellHandled);
    // These events have no default action and must accept a null argument.
    for (EShellEvent event : {kEventClientSize, kEventFileToLoad, kEventPluginsAttached, kEventAttachPlugins,
                              kEventIdleFrame, kEventActivationChanged}) {
        EXPECT_EQ(ShellDispatchEvent(event, nullptr), kShellNotHandled) << event;
    }
    EXPECT_TRUE(m_engine.Take().empty());
}

TEST_F(ShellDispatch, ArgumentAfterStartIsRaisedAgainAsFileToLoad)
{
    char argument[] = "level.zip";
    EXPECT_EQ(ShellDispatchEvent(kEventArgumentAfterStart, argument), kShellHandled);
    EXPECT_EQ(Game().events,
              (std::vector<RecordedEvent>{{kEventArgumentAfterStart, "level.zip"}, {kEventFileToLoad, "level.zip"}}));
}

TEST_F(ShellDispatch, ImageReadersAreRegisteredInOneEngineCallWhoseRefusalFails)
{
    EXPECT_EQ(ShellDispatchEvent(kEventRegisterImageReaders, nullptr), kShellHandled);
    EXPECT_EQ(m_engine.Take(), (Strings{"registerImageReaders"}));
    m_engine.refuse = {"registerImageReaders"};
    EXPECT_EQ(ShellDispatchEvent(kEventRegisterImageReaders, nullptr), kShellFailed);
}

TEST_F(ShellDispatch, InitialiseDefaultResetsTheShell)
{
    // The fields are first given values that differ from the defaults, since a fresh state would
    // pass these checks without any reset.
    SShellState& shell = GetShellState();
    shell.title = "Korvath";
    shell.clientWidth = 1024;
    shell.quit = 1;
    shell.window->fullScreen = 1;
    ShellSetInputHandlers(0, [](EShellEvent, void*) { return kShellHandled; });
    EXPECT_EQ(ShellDispatchEvent(kEventInitialise, nullptr), kShellHandled);
    EXPECT_STREQ(shell.title, "Oxmire Application");
    EXPECT_EQ(shell.clientWidth, 0);
    EXPECT_EQ(shell.quit, 0);
    EXPECT_EQ(shell.window->fullScreen, 0);
    // The pointer must lead back to the record inside the state itself, as other code reaches the
    // window through it.
    EXPECT_EQ(shell.window, &shell.windowRecord);
    // The handler set above would have answered kShellHandled, so this shows that the reset
    // removed it.
    EXPECT_EQ(ShellCallInputHandler(0, kEventKeyDown, nullptr), kShellNotHandled);
    // A record left at zero would give 0 here, so the timer's limits must have been asked for.
    EXPECT_GE(shell.timerCapabilities.wPeriodMin, 1u);
}

}  // namespace
