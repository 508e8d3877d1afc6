/*
 * Converts a client-area point to the screen coordinates SetCursorPos expects, clearing the shared
 * flag first, so it stays cleared even if the conversion fails.
 */
#include "skel/shell_mouse_position.h"

#include "platform/win32/cursor_position.h"
#include "skel/shell_state.h"

int ShellSetMousePosition(float x, float y)
{
    SShellState& shell = GetShellState();
    if (!shell.windowActive) {
        return 0;
    }
    shell.mousePositionSet = 0;
    POINT point{static_cast<LONG>(x), static_cast<LONG>(y)};
    if (!ClientToScreen(shell.window->window, &point)) {
        return 0;
    }
    return SetCursorPos(point.x, point.y) ? 1 : 0;
}
