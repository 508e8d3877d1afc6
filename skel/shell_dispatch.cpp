/*
 * Hands each event down a chain of handlers. The game's handler is a single pointer, so installing
 * another replaces it.
 */
#include "skel/shell_dispatch.h"

#include "skel/shell_engine_calls.h"
#include "skel/shell_event_defaults.h"
#include "skel/shell_state.h"

namespace {

ShellEventHandler g_gameHandler = nullptr;

EShellResult PlatformHandleEvent(EShellEvent event, void* argument)
{
    if (event == kEventMemoryFunctions) {
        ShellEngineCalls().fillPlatformMemoryFunctions(argument);
    }
    // Answers "not handled" even after filling the functions, so the game and the default still
    // see that event.
    return kShellNotHandled;
}

}  // namespace

void ShellSetGameEventHandler(ShellEventHandler handler)
{
    g_gameHandler = handler;
}

EShellResult ShellDispatchEvent(EShellEvent event, void* argument)
{
    EShellResult result = PlatformHandleEvent(event, argument);
    if (result != kShellNotHandled) {
        return result;
    }
    if (g_gameHandler) {
        result = g_gameHandler(event, argument);
    }
    // Comes before the return below, so a game handler that takes the event still leaves the flag
    // set.
    if (event == kEventQuitRequest) {
        GetShellState().quit = 1;
    }
    if (result != kShellNotHandled) {
        return result;
    }
    return ShellDefaultEvent(event, argument);
}
