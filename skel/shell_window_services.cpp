/*
 * Thin calls into the platform that keep no state here: the window functions read the handle from
 * the shell's shared state at the moment of the call, so they act on whichever window is stored
 * there then.
 */
#include "skel/shell_window_services.h"

#include "platform/win32/cursor.h"
#include "platform/win32/debugger.h"
#include "platform/win32/message_box.h"
#include "platform/win32/multimedia_timer.h"
#include "platform/win32/window.h"
#include "skel/shell_state.h"

#include <string>

namespace {

HWND MainWindow()
{
    return GetShellState().window->window;
}

}  // namespace

bool ShellSetWindowTitle(const char* title)
{
    return SetWindowTextA(MainWindow(), title) != FALSE;
}

int ShellShowCursor(bool show)
{
    return ShowCursor(show ? TRUE : FALSE);
}

std::uint32_t ShellGetMilliseconds()
{
    return timeGetTime();
}

bool ShellSetWindowTopMost(bool topMost)
{
    // The two flags make the platform ignore the zero position and size.
    return SetWindowPos(MainWindow(), topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE) !=
           FALSE;
}

char ShellPathSeparator()
{
    return '\\';
}

void ShellDebugPrint(const char* text)
{
    if (!IsDebuggerPresent()) {
        return;
    }
    // A null text counts as empty.
    const std::string line = std::string(text ? text : "") + "\n";
    OutputDebugStringA(line.c_str());
}
