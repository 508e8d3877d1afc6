#pragma once

#include "platform/win32/sdl_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

// What the X server shows in a window: the picture the player sees, after any swap of buffers.
namespace win32::testing {

inline int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The window's pixels as 0xRRGGBB values, row by row, and its size; empty when the window is no X
// window or cannot be read (an unmapped window, for one).
inline std::vector<std::uint32_t> XWindowPixels(HWND window, int* width, int* height)
{
    SDL_Window* sdl = win32::SdlWindowFromHandle(window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) {
        return {};
    }
    Display* display = info.info.x11.display;
    XSync(display, False);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) {
        return {};
    }
    // A window that cannot be read is an answer here, not a reason to end the process.
    const auto previous = XSetErrorHandler(&IgnoreXError);
    XImage* image =
        XGetImage(display, info.info.x11.window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!image) {
        return {};
    }
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    *width = attributes.width;
    *height = attributes.height;
    return pixels;
}

}  // namespace win32::testing

// Xlib's short macro names (None, Bool, True ...) would clash with the code that includes this header.
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Always
#undef Success
