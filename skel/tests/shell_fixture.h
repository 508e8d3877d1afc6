/*
 * Runs the shell against a game handler that logs each event before it answers, so tests can check
 * both the order of events and the shell's reaction to an answer. The log and the answer function
 * sit in one recorder shared by the whole process, because the handler is a plain function pointer
 * and can't carry a test object. The fixture resets the recorder and the shell's flags before a
 * test, and afterwards takes down the window, its class, the handlers and the queued messages.
 */
#pragma once

#include "platform/win32/message_queue.h"
#include "platform/win32/tests/message_queue_drain.h"
#include "platform/win32/window.h"
#include "skel/shell_dispatch.h"
#include "skel/shell_input_handlers.h"
#include "skel/shell_state.h"
#include "skel/tests/recording_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// The shell over windows kept in memory and the recording engine, with a game handler that logs
// each event and answers through a function the test sets (by default: "not handled").
namespace shell_testing {

struct RecordedEvent {
    EShellEvent event;
    std::string text;  // the argument text of events 1, 2 and 28
    bool operator==(const RecordedEvent& other) const { return event == other.event && text == other.text; }
};

inline std::ostream& operator<<(std::ostream& out, const RecordedEvent& recorded)
{
    return out << recorded.event << (recorded.text.empty() ? "" : " " + recorded.text);
}

struct GameRecorder {
    std::vector<RecordedEvent> events;
    std::function<EShellResult(EShellEvent, void*)> answer;
};

inline GameRecorder& Game()
{
    static GameRecorder recorder;
    return recorder;
}

inline EShellResult RecordingGameHandler(EShellEvent event, void* argument)
{
    // Other events pass other types through the same pointer, such as the rectangle of
    // kEventClientSize, so it is read as text for these three only.
    const bool hasText =
        event == kEventArgumentAfterStart || event == kEventFileToLoad || event == kEventArgumentBeforeStart;
    // Logged before the answer runs, so an event raised from inside the answer stands after the
    // event that caused it.
    Game().events.push_back(RecordedEvent{event, hasText && argument ? static_cast<const char*>(argument) : ""});
    return Game().answer ? Game().answer(event, argument) : kShellNotHandled;
}

inline std::vector<EShellEvent> EventIds()
{
    std::vector<EShellEvent> ids;
    for (const RecordedEvent& recorded : Game().events) {
        ids.push_back(recorded.event);
    }
    return ids;
}

using win32::testing::DrainQueue;

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SKARNHOLM_VIDEO", "null", 1);
        ShellInitialise();
        SShellState& shell = GetShellState();
        shell.windowActive = 1;
        shell.engineRunning = 0;
        shell.engineOpen = 0;
        shell.mousePositionSet = 0;
        shell.resizedByHandler = 0;
        // Drops the last test's answer along with its events: it may hold a pointer to a fixture
        // that is gone.
        Game() = GameRecorder{};
        ShellSetGameEventHandler(&RecordingGameHandler);
        DrainQueue();
    }

    void TearDown() override
    {
        const HWND window = GetShellState().window->window;
        if (IsWindow(window)) {
            DestroyWindow(window);
        }
        // Windows refuses to unregister a class that still has a window, so a window left over
        // goes first.
        UnregisterClassA("OxAppClass", nullptr);
        ShellSetGameEventHandler(nullptr);
        ShellClearInputHandlers();
        DrainQueue();
    }

    RecordingEngine m_engine;
};

}  // namespace shell_testing
