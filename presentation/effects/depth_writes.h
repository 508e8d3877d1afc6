#pragma once

namespace gd {

// Turns the device's depth writes on or off; effects drawn over the scene turn them off around
// themselves.
void SetDepthWrites(bool on);

}  // namespace gd
