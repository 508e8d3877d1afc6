/*
 * Holds the single shell state and resets part of it; the running, open and active flags keep
 * their values.
 */
#include "skel/shell_state.h"

#include "skel/shell_input_handlers.h"

namespace {

// The window counts as active from the start, so mouse moves are not ignored before the first
// activation message.
SShellState g_state{
    ShellWindow{}, &g_state.windowRecord, "Oxmire Application", 0, 0, 0, 0, /* windowActive */ 1, 0, 0, 0, TIMECAPS{}};

}  // namespace

SShellState& GetShellState()
{
    return g_state;
}

int ShellInitialise()
{
    g_state.title = "Oxmire Application";
    g_state.clientWidth = 0;
    g_state.clientHeight = 0;
    g_state.quit = 0;
    ShellClearInputHandlers();
    g_state.windowRecord.fullScreen = 0;
    g_state.windowRecord.lastMouseX = 0.0f;
    g_state.windowRecord.lastMouseY = 0.0f;
    g_state.window = &g_state.windowRecord;
    // The capabilities must be read first, since the next call takes its period from them.
    timeGetDevCaps(&g_state.timerCapabilities, sizeof(TIMECAPS));
    timeBeginPeriod(g_state.timerCapabilities.wPeriodMin);
    return 1;
}
