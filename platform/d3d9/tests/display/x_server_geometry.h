#pragma once

#include <SDL.h>

namespace d3d9 {

// Where the X server itself has the window, which is what the player sees; SDL's own idea of the
// size follows a full-screen request even where nothing carried it out. Empty when the window is not
// an X window.
SDL_Rect XServerGeometry(SDL_Window* window);

}  // namespace d3d9
