#pragma once

#include "platform/d3d9/shader_program.h"

#include <string>
#include <vector>

namespace d3d9 {

// Shader programs as GLSL 1.20 for the compatibility profile. A vertex shader without a pixel shader
// leaves fragments to OpenGL's fixed function; a pixel shader without a vertex shader runs after the
// fixed-function vertex program (gl_fixed_vertex_program.h).
//
// Vertex shaders read their inputs as generic attributes named after their registers ("v3"), the
// constants as the uniform array "vc" and write the built-in outputs: oPos through the uniform
// "clipConversion" (the matrix of gl_state_mapping.h), oD0 and oD1 clamped to [0, 1] as colours
// (unwritten: opaque white and black, the colours a vertex without them has), oT0-oT7 as texture
// coordinates, unclamped, since coordinates beyond 1 repeat a texture. Pixel shaders read the
// constants as "pc", the stage samplers as "s0" to "s7" and write the clamped r0 as the colour,
// every register kept within the device's range; fog is blended in their code, as OpenGL applies
// none after a fragment shader.

// How a draw's fog reaches a fragment: a fog formula on the eye depth (the w of oPos for shader
// vertices, the fixed function's eye distance otherwise), or the vertex shader's oFog as the fog
// factor itself.
enum class GlFogKind {
    None,
    Linear,
    Exp,
    Exp2,
    Factor
};

struct GlShaderInput {
    UINT reg;
    DWORD usage;
    DWORD usageIndex;
};

struct GlVertexTranslation {
    std::string source;
    std::vector<GlShaderInput> inputs;  // the declared registers
    UINT constantCount = 0;             // elements of "vc"
};

GlVertexTranslation TranslateVertexShader(const ShaderProgram& program, GlFogKind fog);

struct GlPixelTranslation {
    std::string source;
    UINT constantCount = 0;  // elements of "pc"
};

// cubeStages: the stages whose bound texture is a cube texture; a stage read by texm3x2tex always
// samples a 2D texture. maxValue: the caps' PixelShader1xMaxValue.
GlPixelTranslation TranslatePixelShader(const ShaderProgram& program, DWORD cubeStages, GlFogKind fog, float maxValue);

// The stages a pixel shader samples, one bit each.
DWORD SampledStages(const ShaderProgram& program);
// Of those, the stages that follow the kind of their bound texture (all but texm3x2tex's).
DWORD StagesFollowingTheirTexture(const ShaderProgram& program);

}  // namespace d3d9
