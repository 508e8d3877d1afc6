/*
 * Gives the program Win32-style window classes and windows on top of SDL, or purely in memory when
 * the null back end is chosen. A class must be registered first, because creating a window copies
 * the procedure out of its class. Each window is a record in one shared map, keyed by the number
 * inside its handle, and the calls here look that record up first and answer zero, false or null
 * when it is gone. The SDL pointer in the record then decides whether a call acts on SDL or on the
 * stored fields. Messages go straight to the procedure, except a size change in memory, which is
 * posted.
 */
#include "platform/win32/window.h"

#include "platform/win32/message_box.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/video_setting.h"
#include "platform/win32/window_messages.h"
#include "platform/win32/window_registry.h"
#include "platform/win32/window_timer.h"

#include <SDL.h>

#include <map>
#include <memory>
#include <string>

namespace {

// The name is a copy owned here, and lpszClassName inside windowClass points into it. Copying this
// struct elsewhere would leave that pointer aimed at the old string.
struct RegisteredClass {
    WNDCLASSA windowClass;
    std::string name;
};

std::map<std::string, RegisteredClass> g_classes;
std::map<std::uintptr_t, std::unique_ptr<win32::detail::WindowRecord>> g_windows;
// Starts at 1 so that no window gets the null handle. It just counts up, so a stale handle does
// not come to mean a newer window.
std::uintptr_t g_nextWindowId = 1;
// Its address serves as the module handle; the value is not used.
int g_moduleInstance;

bool WindowsLiveInMemory()
{
    return win32::RequestedVideoBackEnd() == win32::VideoBackEnd::Null;
}

// SDL must not take SIGINT and SIGTERM: the layer turns them into WM_CLOSE itself.
bool StartSdlVideo()
{
    // Has to come before SDL_InitSubSystem, as SDL looks at this hint while it starts.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL counts these calls. Each SDL window holds one count, which DestroyWindow gives back.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        return true;
    }
    const std::string text = std::string("Cannot start the video system: ") + SDL_GetError() + "\n";
    OutputDebugStringA(text.c_str());
    return false;
}

// Returns a hidden window, which ShowWindow reveals later, or null with the reason on the debugger
// output. On success the caller owns the window and one count of the video subsystem.
SDL_Window* MakeSdlWindow(const char* title, int x, int y, int width, int height)
{
    if (!StartSdlVideo()) {
        return nullptr;
    }
    // CW_USEDEFAULT is the lowest int, so passing it on would place the window far off screen;
    // each axis is translated by itself.
    const int sdlX = x == CW_USEDEFAULT ? SDL_WINDOWPOS_UNDEFINED : x;
    const int sdlY = y == CW_USEDEFAULT ? SDL_WINDOWPOS_UNDEFINED : y;
    // The renderer draws with OpenGL into this window; without OpenGL the window still opens.
    SDL_Window* window = SDL_CreateWindow(title, sdlX, sdlY, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!window) {
        window = SDL_CreateWindow(title, sdlX, sdlY, width, height, SDL_WINDOW_HIDDEN);
    }
    if (!window) {
        const std::string text = std::string("Cannot create a window: ") + SDL_GetError() + "\n";
        OutputDebugStringA(text.c_str());
        // No window will hold the count taken by StartSdlVideo, so it is returned here, after
        // SDL_GetError has been read.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return window;
}

std::uintptr_t IdOf(HWND window)
{
    return reinterpret_cast<std::uintptr_t>(window);
}

// An SDL window is asked directly because SetWindowPos does not write its new size to the record.
void ClientSize(const win32::detail::WindowRecord& record, int* width, int* height)
{
    if (record.sdlWindow) {
        SDL_GetWindowSize(record.sdlWindow, width, height);
    } else {
        *width = record.width;
        *height = record.height;
    }
}

// Changes the flag and the SDL window together, so that GetWindowLongA reports the state that was
// requested; the other extended style bits stay as they were.
void SetTopMost(win32::detail::WindowRecord& record, bool topMost)
{
    record.exStyle = topMost ? (record.exStyle | WS_EX_TOPMOST) : (record.exStyle & ~WS_EX_TOPMOST);
    if (record.sdlWindow) {
        SDL_SetWindowAlwaysOnTop(record.sdlWindow, topMost ? SDL_TRUE : SDL_FALSE);
    }
}

}  // namespace

namespace win32::detail {

// The map owns the record: the pointer is good until DestroyWindow erases the entry, so look it up
// again after any call that may run a window procedure. Null is not a key and finds nothing.
WindowRecord* FindWindowRecord(HWND window)
{
    const auto found = g_windows.find(IdOf(window));
    return found == g_windows.end() ? nullptr : found->second.get();
}

HWND WindowFromSdlId(std::uint32_t sdlWindowId)
{
    // SDL numbers its windows separately from the handles here, hence the search. Windows in
    // memory have no SDL number and are passed over.
    for (const auto& [id, record] : g_windows) {
        if (record->sdlWindow && SDL_GetWindowID(record->sdlWindow) == sdlWindowId) {
            return record->handle;
        }
    }
    return nullptr;
}

// Returns a copy of the handles, in order of creation, so a caller can destroy windows while
// walking through it.
std::vector<HWND> AllWindows()
{
    std::vector<HWND> windows;
    for (const auto& [id, record] : g_windows) {
        windows.push_back(record->handle);
    }
    return windows;
}

}  // namespace win32::detail

namespace win32 {

SDL_Window* SdlWindowFromHandle(HWND window)
{
    const detail::WindowRecord* record = detail::FindWindowRecord(window);
    return record ? record->sdlWindow : nullptr;
}

}  // namespace win32

HINSTANCE GetModuleHandleA(const char*)
{
    return reinterpret_cast<HINSTANCE>(&g_moduleInstance);
}

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        return 0;
    }
    const std::string name = windowClass->lpszClassName;
    // A second registration is refused instead of replacing the first, which would change the
    // class behind its owner's back.
    if (name.empty() || g_classes.count(name)) {
        return 0;
    }
    RegisteredClass& registered = g_classes[name];
    registered.windowClass = *windowClass;
    registered.name = name;
    // The caller's name string may be gone after this call, so the pointer is turned to the copy.
    // Map entries do not move, which keeps it valid until the class is erased.
    registered.windowClass.lpszClassName = registered.name.c_str();
    registered.windowClass.lpszMenuName = nullptr;
    return static_cast<ATOM>(g_classes.size());
}

// Windows already made keep working, since each holds its own copy of the procedure pointer.
BOOL UnregisterClassA(const char* className, HINSTANCE)
{
    return className && g_classes.erase(className) ? TRUE : FALSE;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE, void*)
{
    if (!className) {
        return nullptr;
    }
    const auto found = g_classes.find(className);
    if (found == g_classes.end()) {
        return nullptr;
    }

    auto record = std::make_unique<win32::detail::WindowRecord>();
    // The number is used up even if the SDL window then fails to open.
    record->handle = reinterpret_cast<HWND>(g_nextWindowId++);
    record->procedure = found->second.windowClass.lpfnWndProc;
    record->style = style;
    record->exStyle = exStyle;
    // A window in memory has no window manager to choose a place, so the default becomes 0.
    record->x = x == CW_USEDEFAULT ? 0 : x;
    record->y = y == CW_USEDEFAULT ? 0 : y;
    record->title = title ? title : "";
    record->width = width > 0 ? width : 0;
    record->height = height > 0 ? height : 0;
    record->showCommand = SW_HIDE;
    record->acceptsFiles = false;
    record->sdlWindow = nullptr;
    if (!WindowsLiveInMemory()) {
        // Gets the original x and y, not the record's, because MakeSdlWindow has to see
        // CW_USEDEFAULT itself.
        record->sdlWindow = MakeSdlWindow(title ? title : "", x, y, record->width, record->height);
        if (!record->sdlWindow) {
            return nullptr;
        }
    }
    const HWND window = record->handle;
    // The record must be in the map before WM_CREATE is sent: SendMessageA finds the procedure
    // through it, and the procedure may already call other functions with this handle.
    g_windows[IdOf(window)] = std::move(record);
    SendMessageA(window, WM_CREATE, 0, 0);
    return window;
}

BOOL DestroyWindow(HWND window)
{
    if (!win32::detail::FindWindowRecord(window)) {
        return FALSE;
    }
    // Sent while the record still exists, so the procedure can still use the handle.
    SendMessageA(window, WM_DESTROY, 0, 0);
    // The window procedure may have destroyed the window itself meanwhile.
    const auto found = g_windows.find(IdOf(window));
    if (found == g_windows.end()) {
        return TRUE;
    }
    // Taken out of the map first, so the handle is already unknown during the cleanup; the record
    // itself lives on to the end of the function for its SDL pointer.
    std::unique_ptr<win32::detail::WindowRecord> record = std::move(found->second);
    g_windows.erase(found);
    win32::detail::KillWindowTimers(window);
    win32::detail::DiscardWindowMessages(window);
    if (record->sdlWindow) {
        SDL_DestroyWindow(record->sdlWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return win32::detail::FindWindowRecord(window) ? TRUE : FALSE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const win32::detail::WindowRecord* record = win32::detail::FindWindowRecord(window);
    // The record is not touched once the procedure has been called, so the procedure may destroy
    // its own window.
    return record ? record->procedure(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    }
    return 0;
}

BOOL ShowWindow(HWND window, int showCommand)
{
    win32::detail::WindowRecord* record = win32::detail::FindWindowRecord(window);
    if (!record) {
        return FALSE;
    }
    // Read before the new command overwrites it. A minimized window counts as visible.
    const BOOL wasVisible = record->showCommand != SW_HIDE;
    // SW_SHOW (5) and SW_SHOWDEFAULT (10) are stored as SW_SHOWNORMAL (1), so later readers meet
    // fewer cases.
    record->showCommand = showCommand == SW_SHOWDEFAULT || showCommand == SW_SHOW ? SW_SHOWNORMAL : showCommand;
    if (SDL_Window* sdl = record->sdlWindow) {
        switch (record->showCommand) {
        case SW_HIDE:
            SDL_HideWindow(sdl);
            break;
        case SW_SHOWMINIMIZED:
            SDL_ShowWindow(sdl);
            SDL_MinimizeWindow(sdl);
            break;
        case SW_SHOWMAXIMIZED:
            SDL_ShowWindow(sdl);
            SDL_MaximizeWindow(sdl);
            break;
        default:
            SDL_ShowWindow(sdl);
            SDL_RaiseWindow(sdl);
            break;
        }
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND window)
{
    return IsWindow(window);
}

BOOL AdjustWindowRect(RECT* rect, DWORD, BOOL)
{
    // The rectangle stays as it is, because outer and client rectangles are the same here.
    return rect ? TRUE : FALSE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    const win32::detail::WindowRecord* record = win32::detail::FindWindowRecord(window);
    if (!record || !rect) {
        return FALSE;
    }
    int width = 0, height = 0;
    ClientSize(*record, &width, &height);
    *rect = RECT{0, 0, width, height};
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    win32::detail::WindowRecord* record = win32::detail::FindWindowRecord(window);
    if (!record) {
        return FALSE;
    }
    // Other values of insertAfter, null among them, leave the top-most state alone.
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
        SetTopMost(*record, insertAfter == HWND_TOPMOST);
    }
    if (SDL_Window* sdl = record->sdlWindow) {
        if (flags & SWP_FRAMECHANGED) {
            SDL_SetWindowBordered(sdl, (record->style & WS_POPUP) ? SDL_FALSE : SDL_TRUE);
        }
        if (!(flags & SWP_NOMOVE)) {
            SDL_SetWindowPosition(sdl, x, y);
        }
        // SDL reports the new size as an event, which becomes WM_SIZE.
        if (!(flags & SWP_NOSIZE)) {
            SDL_SetWindowSize(sdl, width, height);
        }
        return TRUE;
    }
    if (!(flags & SWP_NOMOVE)) {
        record->x = x;
        record->y = y;
    }
    if (!(flags & SWP_NOSIZE) && (width != record->width || height != record->height)) {
        record->width = width > 0 ? width : 0;
        record->height = height > 0 ? height : 0;
        // Posted, not sent, so the procedure is not entered from inside this call. For 800 by 600
        // lParam is 0x02580320: height in the high half, width in the low.
        PostMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(record->width, record->height));
    }
    return TRUE;
}

LONG SetWindowLongA(HWND window, int index, LONG value)
{
    win32::detail::WindowRecord* record = win32::detail::FindWindowRecord(window);
    if (!record || index != GWL_STYLE) {
        return 0;
    }
    const LONG previous = static_cast<LONG>(record->style);
    // Only stored; the frame changes at the next SetWindowPos with SWP_FRAMECHANGED.
    record->style = static_cast<DWORD>(value);
    return previous;
}

LONG GetWindowLongA(HWND window, int index)
{
    const win32::detail::WindowRecord* record = win32::detail::FindWindowRecord(window);
    if (!record) {
        return 0;
    }
    if (index == GWL_EXSTYLE) {
        return static_cast<LONG>(record->exStyle);
    }
    return index == GWL_STYLE ? static_cast<LONG>(record->style) : 0;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    const win32::detail::WindowRecord* record = win32::detail::FindWindowRecord(window);
    if (!record || !placement) {
        return FALSE;
    }
    *placement = WINDOWPLACEMENT{};
    placement->length = sizeof(WINDOWPLACEMENT);
    // A hidden window is reported as normal. For an SDL window this is replaced below by SDL's own
    // state, which also reflects what the user did to the window.
    placement->showCmd = static_cast<UINT>(record->showCommand == SW_HIDE ? SW_SHOWNORMAL : record->showCommand);
    int x = 0, y = 0, width = 0, height = 0;
    ClientSize(*record, &width, &height);
    if (SDL_Window* sdl = record->sdlWindow) {
        const Uint32 state = SDL_GetWindowFlags(sdl);
        placement->showCmd = (state & SDL_WINDOW_MAXIMIZED)   ? SW_SHOWMAXIMIZED
                             : (state & SDL_WINDOW_MINIMIZED) ? SW_SHOWMINIMIZED
                                                              : SW_SHOWNORMAL;
        SDL_GetWindowPosition(sdl, &x, &y);
    }
    placement->rcNormalPosition = RECT{x, y, x + width, y + height};
    return TRUE;
}
