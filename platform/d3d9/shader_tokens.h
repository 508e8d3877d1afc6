#pragma once

#include "platform/d3d9/shader_program.h"

#include <cstddef>
#include <string>
#include <vector>

namespace d3d9 {

// The token stream of a program (d3d9_shader_format.h): version token, instructions, end token.
// Instruction lengths are written from version 2.0 on, as the platform does.
std::vector<DWORD> EncodeShaderTokens(const ShaderProgram& program);

// Reads a token stream up to and including its end token, never past `available` tokens. Comments
// are skipped. False, with the reason when asked, for a stream this layer cannot run: a version it
// does not know, an instruction or register the version lacks, a parameter token where an
// instruction token belongs or the reverse, an instruction length that disagrees with the
// instruction, or no end token within the tokens. `used` receives the tokens read.
bool DecodeShaderTokens(const DWORD* tokens, std::size_t available, ShaderProgram* program, std::size_t* used,
                        std::string* reason = nullptr);

}  // namespace d3d9
