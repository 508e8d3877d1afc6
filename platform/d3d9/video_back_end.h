#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/win32/video_setting.h"

namespace d3d9 {

// The back ends of the layer: `gl` draws with OpenGL in the application window; `null` keeps every
// resource, lock and state in memory and draws nothing. The setting SKARNHOLM_VIDEO names the one
// requested (win32::RequestedVideoBackEnd, which the windows read too).
using win32::RequestedVideoBackEnd;
using win32::VideoBackEnd;

// The back end Direct3DCreate9 builds for a request: gl falls back to null, with a warning on the
// debugger output, when no OpenGL context can be made on this machine. Choosing gl installs the
// OpenGL adapter as the display the layer answers from.
VideoBackEnd AvailableVideoBackEnd(VideoBackEnd requested);

}  // namespace d3d9
