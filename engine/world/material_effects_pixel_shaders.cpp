// The six material-effects pixel shaders. t0 the colour (bumped) texture, t1 the same sampled at the
// light-offset coordinates (the environment over a base), t2 the environment texture; v0 the vertex
// colour; c0 the coefficient in all four components. The bump term lets the height in alpha choose
// between the colour at the vertex's own coordinates and at the offset ones.
#include "engine/world/material_effects.h"

namespace ox {

namespace {

constexpr const char* kTexts[kEffectsShaderCount] = {
    // Bump: t0 x (1 - t0.a) x v0 + t1 x t1.a x v0.
    "ps_1_1\n"
    "tex t0\n"
    "tex t1\n"
    "mul r0, t0, 1-t0.a\n"
    "mad r0, t1, t1.a, r0\n"
    "mul r0, r0, v0\n",
    // Environment over a base: t0 x v0, then t1 x t1.a x c0 added to the colour.
    "ps_1_1\n"
    "tex t0\n"
    "tex t1\n"
    "mul r0, t0, v0\n"
    "mul r1.rgb, t1, t1.a\n"
    "mad r0.rgb, r1, c0, r0\n",
    // Environment alone (t0): t0 x t0.a x c0 + v0, alpha v0's.
    "ps_1_1\n"
    "tex t0\n"
    "mul r1.rgb, t0, t0.a\n"
    "mad r0.rgb, r1, c0, v0\n"
    "+mov r0.a, v0.a\n",
    // Bump, then t2 x t2.a x c0 added to the colour.
    "ps_1_1\n"
    "tex t0\n"
    "tex t1\n"
    "tex t2\n"
    "mul r0, t0, 1-t0.a\n"
    "mad r0, t1, t1.a, r0\n"
    "mul r0, r0, v0\n"
    "mul r1.rgb, t2, t2.a\n"
    "mad r0.rgb, r1, c0, r0\n",
    // Bump by frame-buffer alpha, cube environment: the bump colour with the product of the two
    // samples' alphas kept, then t2 x t2.a x that alpha x c0 added.
    "ps_1_1\n"
    "tex t0\n"
    "tex t1\n"
    "tex t2\n"
    "mul r0.rgb, t0, 1-t0.a\n"
    "+mul r0.a, t0.a, t1.a\n"
    "mad r0.rgb, t1, t1.a, r0\n"
    "mul r0.rgb, r0, v0\n"
    "mul r1.rgb, t2, t2.a\n"
    "mul r1.rgb, r1, r0.a\n"
    "mad r0.rgb, r1, c0, r0\n",
    // The same for a sphere environment, whose alpha is not used: t2 x that alpha x c0 added.
    "ps_1_1\n"
    "tex t0\n"
    "tex t1\n"
    "tex t2\n"
    "mul r0.rgb, t0, 1-t0.a\n"
    "+mul r0.a, t0.a, t1.a\n"
    "mad r0.rgb, t1, t1.a, r0\n"
    "mul r0.rgb, r0, v0\n"
    "mul r1.rgb, t2, r0.a\n"
    "mad r0.rgb, r1, c0, r0\n",
};

}  // namespace

const char* MaterialEffectsPixelShaderText(MaterialEffectsPixelShader shader)
{
    return kTexts[shader];
}

}  // namespace ox
