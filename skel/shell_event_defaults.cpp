/*
 * Gives the shell's own answer to an event by looking it up in a small table. ShellDefaultEvent
 * treats the argument event before the start itself, because that answer may be "not handled". The
 * other answers come from the functions in kDefaults, whose integer results Reduced turns into
 * failed or handled.
 */
#include "skel/shell_event_defaults.h"

#include "platform/win32/multimedia_timer.h"
#include "skel/shell_dispatch.h"
#include "skel/shell_engine.h"
#include "skel/shell_engine_calls.h"
#include "skel/shell_select_device.h"
#include "skel/shell_state.h"

#include <cstring>

namespace {

using DefaultAnswer = int (*)(void* argument);

// Any non-zero result counts as handled, so even a 2 from an answer does not pass for "not
// handled".
EShellResult Reduced(int result)
{
    return result ? kShellHandled : kShellFailed;
}

// An argument after the start is taken as a file to load. The outcome of that second event is
// dropped, so this one always counts as handled.
int ReraiseAsFileToLoad(void* argument)
{
    ShellDispatchEvent(kEventFileToLoad, argument);
    return 1;
}

int Succeed(void*)
{
    return 1;
}

int RegisterImageReaders(void*)
{
    return ShellEngineCalls().registerImageReaders();
}

int OpenEngine(void* window)
{
    return ShellOpenEngine(static_cast<HWND>(window));
}

int CloseEngine(void*)
{
    ShellCloseEngine();
    return 1;
}

int SelectDevice(void* window)
{
    return ShellSelectDevice(static_cast<HWND>(window));
}

int Initialise(void*)
{
    return ShellInitialise();
}

int RestoreTimerResolution(void*)
{
    // Windows wants each timeEndPeriod to match an earlier timeBeginPeriod of the same value, so
    // wPeriodMin must not change in between.
    timeEndPeriod(GetShellState().timerCapabilities.wPeriodMin);
    return 1;
}

struct EventDefault {
    EShellEvent event;
    DefaultAnswer answer;
};

// Events missing here have no default and stay "not handled".
constexpr EventDefault kDefaults[] = {
    {kEventArgumentAfterStart, &ReraiseAsFileToLoad},
    {kEventEngineInitialised, &Succeed},
    {kEventRegisterImageReaders, &RegisterImageReaders},
    {kEventStart, &OpenEngine},
    {kEventStop, &CloseEngine},
    {kEventSelectDevice, &SelectDevice},
    {kEventInitialise, &Initialise},
    {kEventTerminate, &RestoreTimerResolution},
};

}  // namespace

EShellResult ShellDefaultEvent(EShellEvent event, void* argument)
{
    if (event == kEventArgumentBeforeStart) {
        const char* text = static_cast<const char*>(argument);
        // "-vms" is accepted; a null or any other text gives "not handled", never a failure.
        return text && std::strcmp(text, "-vms") == 0 ? kShellHandled : kShellNotHandled;
    }
    for (const EventDefault& entry : kDefaults) {
        // No event is listed twice, so the first match is the only one.
        if (entry.event == event) {
            return Reduced(entry.answer(argument));
        }
    }
    return kShellNotHandled;
}
