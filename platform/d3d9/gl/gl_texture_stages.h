#pragma once

#include "platform/d3d9/d3d9_interfaces.h"
#include "platform/d3d9/gl/gl_api.h"

#include <array>

namespace d3d9 {

using StageStates = std::array<DWORD, D3DTSS_LAST + 1>;
using SamplerStates = std::array<DWORD, D3DSAMP_LAST + 1>;

// The texture environment of the active unit for one stage's colour and alpha operations, as
// combine functions. The texture factor is the combiners' constant colour.
void ApplyStageCombine(const StageStates& stage, D3DCOLOR textureFactor);
// The texture matrix of the active unit, which the fixed-function vertex program applies to the
// stage's coordinates (identity when the stage does not transform them).
void ApplyTextureMatrix(const StageStates& stage, const D3DMATRIX& textureMatrix);
// Filters, addressing, border colour, level-of-detail bias and the most detailed level of a sampler.
void ApplySampler(GLuint sampler, const SamplerStates& states);

}  // namespace d3d9
