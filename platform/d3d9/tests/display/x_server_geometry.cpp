/*
 * Asks the X server for a window's size and its position on the root window.
 */
#include "platform/d3d9/tests/display/x_server_geometry.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace d3d9 {

SDL_Rect XServerGeometry(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL checks this version before filling the structure.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return SDL_Rect{};
    }
    Display* display = info.info.x11.display;
    // Waits until the server has handled earlier requests, so the answers below include them.
    XSync(display, False);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, info.info.x11.window, &attributes);
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, info.info.x11.window, attributes.root, 0, 0, &x, &y, &child);
    return SDL_Rect{x, y, attributes.width, attributes.height};
}

}  // namespace d3d9
