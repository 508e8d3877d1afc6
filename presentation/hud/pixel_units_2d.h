#pragma once

// Text placed in window pixels through the 2D toolkit, by the HUD and the menus alike: one 2D unit is
// one pixel of the toolkit's camera across and up from its lower-left corner, whatever shape the
// camera's view window gives the screen (a 4:3 window on a 5:4 screen stretches the units across).
namespace gd {

// Pushes the 2D transformation and makes it so until the caller pops it; false, with nothing pushed,
// when the toolkit has no camera or the stack is full.
bool PushPixelUnits2D();

}  // namespace gd
