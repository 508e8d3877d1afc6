#pragma once

#include "platform/d3d9/shader_program.h"

#include <cstddef>
#include <string>

namespace d3d9 {

// Assembles shader text into a program. The text is line-based: the version first ("vs_1_1",
// "vs_2_0", "vs_2_x", "ps_1_1" to "ps_1_4"), then one instruction per line, with comments after
// "//" or ";" and between "/*" and "*/". An instruction is its name with result modifiers
// ("mad_sat", "mul_x2") or, for declarations, the usage ("dcl_texcoord1"), then a destination with
// an optional write mask and sources with an optional "-" or "1-" in front, a modifier ("_bx2",
// "_bias", "_x2", "_dz", "_dw") and a swizzle. A constant's number may be a sum ("c[1 + 5]"). A "+"
// before a pixel-shader instruction issues it with the one before; "phase" splits a 1.4 shader.
// Case does not matter. False on the first fault, with "line N: reason" in `error`.
bool AssembleShaderText(const char* text, std::size_t length, ShaderProgram* program, std::string* error);

}  // namespace d3d9
