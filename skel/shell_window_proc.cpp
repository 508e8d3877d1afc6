/*
 * Translates window messages into shell events. Size, activation and idle events go through the
 * dispatcher, while keys and mouse input go directly to the handler slots for keyboard and mouse.
 * The helpers share the shell state: activation sets the flag that mouse moves depend on, and idle
 * frames and size events are raised only while the engine runs. Messages handled here return 0 and
 * do not reach the default window procedure.
 */
#include "skel/shell_window_proc.h"

#include "platform/win32/cursor.h"
#include "platform/win32/dropped_files.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"
#include "platform/win32/window_timer.h"
#include "skel/shell_dispatch.h"
#include "skel/shell_dropped_files.h"
#include "skel/shell_input_handlers.h"
#include "skel/shell_key_codes.h"
#include "skel/shell_state.h"

#include <cstdint>

namespace {

constexpr int kKeyboardSlot = 0;
constexpr int kMouseSlot = 1;
constexpr UINT_PTR kInactiveTimerId = 1;
constexpr UINT kInactiveTimerMilliseconds = 20;

void OnSize(HWND window, LPARAM lParam)
{
    SShellState& shell = GetShellState();
    const int width = LOWORD(static_cast<std::uintptr_t>(lParam));
    const int height = HIWORD(static_cast<std::uintptr_t>(lParam));
    // A minimised window reports 0 x 0, which must not reach the handlers as a size.
    if (!shell.engineRunning || width <= 0 || height <= 0) {
        return;
    }
    // The handlers get the address of this rectangle and may change it; the comparison below
    // detects that.
    SShellRect rect{0, 0, width, height};
    ShellDispatchEvent(kEventClientSize, &rect);
    const bool widthChanged = rect.width != width;
    const bool heightChanged = rect.height != height;
    // The flag is set only when both dimensions differ and cleared only when neither does; a
    // change in one alone leaves it as it was.
    if (widthChanged && heightChanged) {
        shell.resizedByHandler = 1;
        ReleaseCapture();
        WINDOWPLACEMENT placement{};
        placement.length = sizeof(placement);
        GetWindowPlacement(window, &placement);
        if (placement.showCmd == SW_SHOWMAXIMIZED) {
            SendMessageA(window, WM_WINDOWPOSCHANGED, 0, 0);
        }
    } else if (!widthChanged && !heightChanged) {
        shell.resizedByHandler = 0;
    }
}

void OnActivate(HWND window, WPARAM wParam)
{
    SShellState& shell = GetShellState();
    if (LOWORD(wParam) != WA_INACTIVE) {
        KillTimer(window, kInactiveTimerId);
        shell.windowActive = 1;
    } else {
        // While the window is inactive, this timer raises idle frames through WM_TIMER about every
        // 20 ms; activation stops it.
        SetTimer(window, kInactiveTimerId, kInactiveTimerMilliseconds, nullptr);
        shell.windowActive = 0;
    }
    // The flag itself travels as the pointer value, so a handler must not dereference it.
    ShellDispatchEvent(kEventActivationChanged,
                       reinterpret_cast<void*>(static_cast<std::intptr_t>(shell.windowActive)));
}

void OnKey(EShellEvent event, LPARAM lParam)
{
    const WORD flags = HIWORD(static_cast<std::uintptr_t>(lParam));
    // Drops auto-repeat, so a held key is reported once. Only key-downs are tested, because
    // Windows sets this bit on every key-up.
    if (event == kEventKeyDown && (flags & KF_REPEAT)) {
        return;
    }
    const std::int32_t scanCode = flags & 0xFF;
    SShellKey key{};
    // Extended keys share scan codes with others, and the offset separates them: left Ctrl is 29,
    // right Ctrl 29 + 128 = 157.
    key.keyIndex = scanCode + ((flags & KF_EXTENDED) ? 128 : 0);
    key.keyCode = ShellKeyCodeFromIndex(key.keyIndex);
    ShellCallInputHandler(kKeyboardSlot, event, &key);
}

void RaiseIdleFrameWhileRunning()
{
    if (GetShellState().engineRunning) {
        ShellDispatchEvent(kEventIdleFrame, nullptr);
    }
}

void OnSizing(HWND window, LPARAM lParam)
{
    // Windows runs its own message loop while the user drags a border, so frames have to be raised
    // from here to keep the picture moving.
    RaiseIdleFrameWhileRunning();
    const RECT* proposed = reinterpret_cast<const RECT*>(lParam);
    if (!proposed) {
        return;
    }
    // Applies the proposed size during the drag instead of waiting for its end.
    SetWindowPos(window, nullptr, 0, 0, proposed->right - proposed->left, proposed->bottom - proposed->top, SWP_NOMOVE);
}

void OnMouseMove(LPARAM lParam)
{
    SShellState& shell = GetShellState();
    if (!shell.windowActive) {
        return;
    }
    // The coordinates are signed: with the mouse captured, a position left of or above the client
    // area is negative.
    const float x = static_cast<float>(GET_X_LPARAM(lParam));
    const float y = static_cast<float>(GET_Y_LPARAM(lParam));
    // The first move has no predecessor, so it is only recorded. Afterwards a move from (100, 50)
    // to (103, 48) reports a difference of (3, -2).
    if (shell.mousePositionSet) {
        SShellMouseMove move{x, y, x - shell.window->lastMouseX, y - shell.window->lastMouseY};
        ShellCallInputHandler(kMouseSlot, kEventMouseMove, &move);
    } else {
        shell.mousePositionSet = 1;
    }
    // Stored after the handler call, so the handler still finds the previous position in the
    // window record.
    shell.window->lastMouseX = x;
    shell.window->lastMouseY = y;
}

void OnButtonDown(HWND window, EShellEvent event, WPARAM wParam, LPARAM lParam)
{
    // Capture lets the button-up arrive even when the mouse has left the window by then.
    SetCapture(window);
    SShellMouseButton button{};
    button.x = static_cast<float>(GET_X_LPARAM(lParam));
    button.y = static_cast<float>(GET_Y_LPARAM(lParam));
    button.shift = (wParam & MK_SHIFT) ? 1 : 0;
    button.control = (wParam & MK_CONTROL) ? 1 : 0;
    ShellCallInputHandler(kMouseSlot, event, &button);
}

void OnButtonUp(EShellEvent event)
{
    ReleaseCapture();
    // Button-up events carry no data, so handlers must expect null.
    ShellCallInputHandler(kMouseSlot, event, nullptr);
}

void OnMouseWheel(WPARAM wParam)
{
    // Only the direction is kept: a delta of 120 gives 1 and -120 gives 0, whatever the distance.
    SShellMouseWheel wheel{GET_WHEEL_DELTA_WPARAM(wParam) >= 0 ? 1 : 0};
    ShellCallInputHandler(kMouseSlot, kEventMouseWheel, &wheel);
}

}  // namespace

LRESULT ShellWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        DragAcceptFiles(window, TRUE);
        return 0;
    // Closing does not destroy the window here, as the default procedure would; it frees the
    // cursor and posts WM_QUIT for the message loop.
    case WM_DESTROY:
    case WM_CLOSE:
        ClipCursor(nullptr);
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        OnSize(window, lParam);
        return 0;
    case WM_ACTIVATE:
        OnActivate(window, wParam);
        return 0;
    case WM_KEYDOWN:
    // Since system keys end here, the default procedure does not turn Alt+F4 into a close command.
    case WM_SYSKEYDOWN:
        OnKey(kEventKeyDown, lParam);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        OnKey(kEventKeyUp, lParam);
        return 0;
    // The timer's id is not checked, so any timer of this window raises an idle frame.
    case WM_TIMER:
        RaiseIdleFrameWhileRunning();
        return 0;
    case WM_SIZING:
        OnSizing(window, lParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(lParam);
        return 0;
    case WM_LBUTTONDOWN:
        OnButtonDown(window, kEventLeftButtonDown, wParam, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        OnButtonDown(window, kEventRightButtonDown, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(kEventLeftButtonUp);
        return 0;
    case WM_RBUTTONUP:
        OnButtonUp(kEventRightButtonUp);
        return 0;
    case WM_MOUSEWHEEL:
        OnMouseWheel(wParam);
        return 0;
    case WM_DROPFILES:
        ShellHandleDroppedFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
