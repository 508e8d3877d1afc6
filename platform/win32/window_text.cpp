/*
 * Keeps the caption in the window's record, which is what reads are answered from, and passes
 * changes on to the SDL window if there is one.
 */
#include "platform/win32/window.h"
#include "platform/win32/window_registry.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

BOOL SetWindowTextA(HWND window, const char* text)
{
    win32::detail::WindowRecord* record = win32::detail::FindWindowRecord(window);
    if (!record) {
        return FALSE;
    }
    record->title = text ? text : "";
    if (record->sdlWindow) {
        SDL_SetWindowTitle(record->sdlWindow, record->title.c_str());
    }
    return TRUE;
}

int GetWindowTextA(HWND window, char* text, int size)
{
    const win32::detail::WindowRecord* record = win32::detail::FindWindowRecord(window);
    if (!record || !text || size <= 0) {
        return 0;
    }
    // One byte is kept for the terminator: a 10-character title with size 5 yields 4 characters
    // and a return value of 4.
    const std::size_t copied = std::min(record->title.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(text, record->title.data(), copied);
    text[copied] = '\0';
    return static_cast<int>(copied);
}
