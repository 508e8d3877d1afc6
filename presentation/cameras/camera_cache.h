#pragma once

#include "skel/shell_events.h"

namespace ox {
struct Camera;
struct World;
}  // namespace ox

// The process-wide camera cache: every view of one engine world moves the same engine camera, so
// switching views only changes who moves it. An entry counts the views that hold its camera and
// lives while at least one does.
namespace gd {

// The world's camera with one more holder. A world without one gets a new camera, sized to the
// configured screen, clipped to the configured planes and tied to the world. Null, with nothing kept,
// when the camera cannot be made, and for no world at all: a camera tied to none would show nothing.
ox::Camera* AcquireWorldCamera(ox::World* world);
// One holder less; the last one unties the camera from the world and destroys it. Nothing for a
// world without an entry.
void ReleaseWorldCamera(ox::World* world);

// Sizes the camera's rasters to the rectangle, with the view window of the 4:3 screens the game was
// made for.
void SizeViewCamera(ox::Camera* camera, const SShellRect& rectangle);

}  // namespace gd
