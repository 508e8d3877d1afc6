#pragma once

// The setting SKARNHOLM_VIDEO, read here only, so that the windows and the graphics layer always
// agree on where the picture goes: `gl` draws with OpenGL in SDL windows; `null` keeps windows and
// every graphics resource in memory, draws nothing and needs no display.

namespace win32 {

enum class VideoBackEnd {
    Gl,
    Null
};

// Gl when the setting is unset or names neither back end; an unknown name is reported on the
// debugger output.
VideoBackEnd RequestedVideoBackEnd();

}  // namespace win32
