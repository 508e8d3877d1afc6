/*
 * Shows a message as an SDL box when a display variable is set, and otherwise, or when the box is
 * switched off or fails, prints it to standard error. The caller gets IDOK on every path.
 */
#include "platform/win32/message_box.h"

#include "platform/win32/cursor.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool DisplayAvailable()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

}  // namespace

int MessageBoxA(HWND, const char* text, const char* caption, UINT type)
{
    text = text ? text : "";
    caption = caption ? caption : "";
    if (DisplayAvailable() && !std::getenv("SKARNHOLM_NO_MESSAGE_BOX")) {
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        // The icon is compared as a whole value: 0x30 (warning) also contains the bit of 0x10
        // (stop), so a plain bit test would mix them up.
        if ((type & 0xF0) == MB_ICONSTOP) {
            flags = SDL_MESSAGEBOX_ERROR;
        } else if ((type & 0xF0) == MB_ICONWARNING) {
            flags = SDL_MESSAGEBOX_WARNING;
        }
        // The box needs the pointer that play may hold captured.
        win32::ReleaseMouseCapture();
        const bool shown = SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) == 0;
        // Runs before the result is looked at, so a failed box restores the capture too.
        win32::UpdateMouseCapture();
        if (shown) {
            return IDOK;
        }
    }
    std::fprintf(stderr, "[%s] %s\n", caption, text);
    return IDOK;
}

void OutputDebugStringA(const char* text)
{
    if (!text) {
        return;
    }
    std::fputs(text, stderr);
    std::fflush(stderr);
}
