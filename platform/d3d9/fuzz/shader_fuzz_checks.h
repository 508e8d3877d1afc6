#pragma once

#include "platform/d3d9/shader_program.h"

namespace d3d9 {

// What must hold for every program the assembler or the decoder accepts: its tokens decode to the
// program again, and it translates for OpenGL under each fog kind and sampler kind. Aborts when not.
void CheckAcceptedProgram(const ShaderProgram& program);

}  // namespace d3d9
