/*
 * Runs the program from its first event to its exit code. WinMain raises the initialise event,
 * registers the window class, offers the arguments, creates the window and starts the engine, then
 * stays in ShellRunMessageLoop until the end and takes things down. The loop serves waiting
 * messages first and raises idle frames only while the queue is empty, the window active and the
 * engine running. The quit, windowActive and engineRunning fields of the shared shell state steer
 * it.
 */
#include "skel/shell_main.h"

#include "platform/win32/command_line.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"
#include "skel/shell_command_line.h"
#include "skel/shell_dispatch.h"
#include "skel/shell_engine.h"
#include "skel/shell_state.h"
#include "skel/shell_window_proc.h"

namespace {

constexpr const char* kWindowClassName = "OxAppClass";
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU;

void RaiseForEachArgument(EShellEvent event, char** arguments, int count)
{
    // Entry 0 is the program's name, so a count of 3 raises the event for entries 1 and 2.
    for (int i = 1; i < count; ++i) {
        ShellDispatchEvent(event, arguments[i]);
    }
}

}  // namespace

bool ShellRegisterWindowClass(HINSTANCE instance)
{
    WNDCLASSA windowClass{};
    windowClass.style = CS_BYTEALIGNWINDOW;
    windowClass.lpfnWndProc = &ShellWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClassName;
    return RegisterClassA(&windowClass) != 0;
}

HWND ShellCreateWindow(HINSTANCE instance)
{
    SShellState& shell = GetShellState();
    RECT rect{0, 0, shell.clientWidth, shell.clientHeight};
    // Grows the client area to the outer window, which moves left and top below 0. With 3-pixel
    // borders a width of 640 becomes -3 to 643, so the window is 646 wide.
    AdjustWindowRect(&rect, kWindowStyle, FALSE);
    const HWND window =
        CreateWindowExA(0, kWindowClassName, shell.title, kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
    if (!window) {
        return nullptr;
    }
    // Windows sends the first messages from within CreateWindowExA, so the window procedure runs
    // before this handle is stored.
    shell.window->window = window;
    shell.window->instance = instance;
    return window;
}

int ShellRunMessageLoop()
{
    SShellState& shell = GetShellState();
    MSG message{};
    while (!shell.quit) {
        // PeekMessageA returns at once when the queue is empty, which leaves time for idle frames.
        // One message is served per pass, and quit is tested again after each.
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
            if (message.message == WM_QUIT) {
                return static_cast<int>(message.wParam);
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else if (!shell.windowActive) {
            // Sleeps until a new message arrives, so an inactive window does not keep the
            // processor busy.
            WaitMessage();
        } else if (shell.engineRunning) {
            ShellDispatchEvent(kEventIdleFrame, nullptr);
        }
    }
    // Ended by a quit request rather than a quit message: a normal end.
    return 0;
}

// Empties the queue without waiting and without raising idle frames; the result tells the caller
// whether to go on.
bool ShellPumpMessages()
{
    SShellState& shell = GetShellState();
    MSG message{};
    while (!shell.quit && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
        if (message.message == WM_QUIT) {
            // The quit message is now off the queue, so the flag has to carry the end to
            // ShellRunMessageLoop, which then returns 0 instead of the message's code.
            shell.quit = 1;
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return !shell.quit;
}

int WinMain(HINSTANCE instance, HINSTANCE, char*, int showCommand)
{
    SShellState& shell = GetShellState();
    if (ShellDispatchEvent(kEventInitialise, nullptr) == kShellFailed) {
        return 0;
    }
    if (!ShellRegisterWindowClass(instance)) {
        return 0;
    }

    int count = 0;
    char** arguments = ShellParseCommandLine(GetCommandLineA(), &count);
    // Raised before ShellCreateWindow reads the title and client size, so a handler's changes to
    // them still take effect.
    RaiseForEachArgument(kEventArgumentBeforeStart, arguments, count);

    const HWND window = ShellCreateWindow(instance);
    if (!window) {
        ShellFreeCommandLine(arguments);
        UnregisterClassA(kWindowClassName, instance);
        return 0;
    }
    if (ShellDispatchEvent(kEventStart, window) == kShellFailed) {
        // ShellOpenEngine undoes its own failures and leaves engineOpen clear. The flag is set
        // here only if the engine came up and a later part of the start failed.
        if (shell.engineOpen) {
            ShellCloseEngine();
        }
        DestroyWindow(window);
        ShellDispatchEvent(kEventTerminate, nullptr);
        ShellFreeCommandLine(arguments);
        UnregisterClassA(kWindowClassName, instance);
        return 0;
    }

    // Set before the events below, so their handlers already find the engine marked as running.
    shell.engineRunning = 1;
    RaiseForEachArgument(kEventArgumentAfterStart, arguments, count);
    SShellRect rect{0, 0, shell.clientWidth, shell.clientHeight};
    ShellDispatchEvent(kEventClientSize, &rect);
    ShowWindow(window, showCommand);
    UpdateWindow(window);

    const int exitCode = ShellRunMessageLoop();

    // The flag is cleared before the engine stops. The window is destroyed only after the stop
    // event, because the engine was opened on it.
    shell.engineRunning = 0;
    ShellDispatchEvent(kEventStop, nullptr);
    DestroyWindow(window);
    ShellDispatchEvent(kEventTerminate, nullptr);
    ShellFreeCommandLine(arguments);
    // The class goes with the program's window, so that a program started again in the process can
    // register it anew.
    UnregisterClassA(kWindowClassName, instance);
    return exitCode;
}
