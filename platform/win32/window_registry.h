#pragma once

#include "platform/win32/window.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

// What the message queue and the SDL event translation need to know about the windows.
namespace win32::detail {

struct WindowRecord {
    HWND handle;
    WNDPROC procedure;
    DWORD style;
    DWORD exStyle;  // WS_EX_TOPMOST while the window stays above the others
    int x, y;       // screen position of a window kept in memory; an SDL window asks SDL
    int width, height;
    std::string title;
    int showCommand;
    bool acceptsFiles;
    SDL_Window* sdlWindow;  // null for a window kept in memory only
};

WindowRecord* FindWindowRecord(HWND window);
HWND WindowFromSdlId(std::uint32_t sdlWindowId);
std::vector<HWND> AllWindows();

}  // namespace win32::detail
