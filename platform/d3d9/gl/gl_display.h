#pragma once

#include "platform/d3d9/gl/gl_probe.h"
#include "platform/d3d9/null/null_display.h"

namespace d3d9 {

// The one adapter of the gl back end, described in the null back end's terms so that both answer
// the format, mode and capability checks the same way: the display modes SDL lists (each size in
// X8R8G8B8 and R5G6B5, since the back buffer is an off-screen image of either format), a fixed
// capability set (hardware vertex processing, vertex and table fog, no power-of-two restriction,
// no shaders, since draws use the fixed-function states) and the texture formats the back end
// uploads; DXT only when OpenGL decodes it.
NullAdapter GlAdapter(const GlReport& report);

}  // namespace d3d9
