#pragma once

#include <string>

namespace d3d9 {

// What the machine's OpenGL offers, learnt once from a hidden window before any device exists.
struct GlReport {
    std::string renderer;
    bool s3tc = false;
    int maxTextureSize = 0;
    float maxAnisotropy = 1.0f;
    float maxPointSize = 1.0f;  // the largest aliased point, which is what sprites draw
};

// False (and the reason on the debugger output) when no OpenGL context can be made.
bool ProbeGl(GlReport* report);

}  // namespace d3d9
