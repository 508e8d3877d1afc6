#pragma once

// Places the cursor at a point of the main window's client area (pixels), only while the window is
// active. The mouse-position-set flag is cleared, so that the next move starts afresh instead of
// reporting the jump as a movement. 1 when the cursor was moved; 0 while the window is inactive (nothing
// moves) or when the platform refuses.
int ShellSetMousePosition(float x, float y);
