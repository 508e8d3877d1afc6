#pragma once

#include "platform/d3d9/d3d9.h"

namespace d3d9 {

// The back ends of the layer: `gl` draws with OpenGL in the application window; `null` keeps every
// resource, lock and state in memory and draws nothing.
enum class VideoBackEnd { Gl, Null };

// The back end the setting SKARNHOLM_VIDEO names ("gl" or "null"); gl when it is unset or names
// neither (with a warning on the debugger output for an unknown name).
VideoBackEnd RequestedVideoBackEnd();

// The back end Direct3DCreate9 builds for a request. The gl back end is not built yet: it falls back
// to null with a warning on the debugger output.
VideoBackEnd AvailableVideoBackEnd(VideoBackEnd requested);

}  // namespace d3d9
