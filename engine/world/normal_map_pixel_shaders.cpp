// The ten normal-map pixel shaders. Inputs: t0 the normal map, t1 the base texture, the environment
// map on stage 3; c0 the diffuse light colour (alpha the material's), c1 the ambient colour (alpha
// the environment coefficient); v0 the prelit colour, or the packed light vector of the environment
// shaders without prelit colour, which then find it in v1. Without an environment map the light
// vector comes as texture coordinate 2. The 1.1 environment shaders look the map up by the two
// tangent-space rows in coordinates 2 and 3 (texm3x2); the 1.4 forms compute the same coordinates
// in a first phase.
#include <string>

#include "engine/world/normal_map.h"

namespace ox {

namespace {

// A to D: no environment map.
constexpr const char* kLitBase = "ps_1_1\n"
                                 "tex t0\n"
                                 "tex t1\n"
                                 "texcoord t2\n"
                                 "dp3_sat r0, t0_bx2, t2_bx2\n"
                                 "mad_sat r0.rgb, r0, c0, c1\n"
                                 "+mul r0.a, c0.a, v0.a\n"
                                 "mul r0.rgb, r0, t1\n"
                                 "+mul r0.a, r0.a, t1.a\n";

constexpr const char* kLitBasePrelit = "ps_1_1\n"
                                       "tex t0\n"
                                       "tex t1\n"
                                       "texcoord t2\n"
                                       "dp3_sat r0, t0_bx2, t2_bx2\n"
                                       "add r1.rgb, c1, v0\n"
                                       "+mul r1.a, c0.a, v0.a\n"
                                       "mad_sat r0.rgb, r0, c0, r1\n"
                                       "+mul r0.a, r1.a, t1.a\n"
                                       "mul r0.rgb, r0, t1\n";

// Stage 1 is not sampled, so alpha is just material times vertex alpha. No multiply follows the
// light sum, so it goes out without _sat.
constexpr const char* kLit = "ps_1_1\n"
                             "tex t0\n"
                             "texcoord t2\n"
                             "dp3_sat r0, t0_bx2, t2_bx2\n"
                             "mad r0.rgb, r0, c0, c1\n"
                             "+mul r0.a, c0.a, v0.a\n";

// The first pair gathers ambient plus prelit colour and the finished alpha in r1, and the second
// pair adds the diffuse term and moves that alpha to r0, the output register.
constexpr const char* kLitPrelit = "ps_1_1\n"
                                   "tex t0\n"
                                   "texcoord t2\n"
                                   "dp3_sat r0, t0_bx2, t2_bx2\n"
                                   "add r1.rgb, c1, v0\n"
                                   "+mul r1.a, c0.a, v0.a\n"
                                   "mad r0.rgb, r0, c0, r1\n"
                                   "+mov r0.a, r1.a\n";

// E to J, version 1.1.
constexpr const char* kEnvironmentBase11 = "ps_1_1\n"
                                           "tex t0\n"
                                           "tex t1\n"
                                           "texm3x2pad t2, t0_bx2\n"
                                           "texm3x2tex t3, t0_bx2\n"
                                           "dp3_sat r0, t0_bx2, v0_bx2\n"
                                           "mad_sat r0.rgb, r0, c0, c1\n"
                                           "+mul r0.a, c0.a, t1.a\n"
                                           "mul r0.rgb, r0, t1\n"
                                           "mad r0.rgb, t3, c1.a, r0\n";

// The prelit colour occupies v0, so the light vector is read from v1. The texm3x2pad and
// texm3x2tex lines work as one lookup: each dots the normal with one row, and the second samples
// stage 3 at the resulting pair, so they must stay adjacent and in this order. The reflection is
// added after the base multiply and is not tinted by it: light 0.6 over base 0.5 gives 0.3, and
// reflection 0.8 at coefficient 0.5 raises it to 0.7.
constexpr const char* kEnvironmentBasePrelit11 = "ps_1_1\n"
                                                 "tex t0\n"
                                                 "tex t1\n"
                                                 "texm3x2pad t2, t0_bx2\n"
                                                 "texm3x2tex t3, t0_bx2\n"
                                                 "dp3_sat r0, t0_bx2, v1_bx2\n"
                                                 "add r1.rgb, c1, v0\n"
                                                 "+mul r1.a, c0.a, v0.a\n"
                                                 "mad_sat r0.rgb, r0, c0, r1\n"
                                                 "+mul r0.a, r1.a, t1.a\n"
                                                 "mul r0.rgb, r0, t1\n"
                                                 "mad r0.rgb, t3, c1.a, r0\n";

// Here v0 holds the light vector, so no vertex alpha is available and the output alpha is the
// material's alone. The last line writes only rgb and leaves that alpha intact.
constexpr const char* kEnvironment11 = "ps_1_1\n"
                                       "tex t0\n"
                                       "texm3x2pad t2, t0_bx2\n"
                                       "texm3x2tex t3, t0_bx2\n"
                                       "dp3 r0, t0_bx2, v0_bx2\n"
                                       "mad r0.rgb, r0, c0, c1\n"
                                       "+mov r0.a, c0.a\n"
                                       "mad r0.rgb, t3, c1.a, r0\n";

// With the light vector in v1, v0 is free to supply vertex colour and alpha, so alpha is again
// material times vertex alpha, carried through r1.a.
constexpr const char* kEnvironmentPrelit11 = "ps_1_1\n"
                                             "tex t0\n"
                                             "texm3x2pad t2, t0_bx2\n"
                                             "texm3x2tex t3, t0_bx2\n"
                                             "dp3 r0, t0_bx2, v1_bx2\n"
                                             "add r1.rgb, c1, v0\n"
                                             "+mul r1.a, c0.a, v0.a\n"
                                             "mad r0.rgb, r0, c0, r1\n"
                                             "+mov r0.a, r1.a\n"
                                             "mad r0.rgb, t3, c1.a, r0\n";

constexpr const char* kEnvironmentTimesBase11 = "ps_1_1\n"
                                                "tex t0\n"
                                                "tex t1\n"
                                                "texm3x2pad t2, t0_bx2\n"
                                                "texm3x2tex t3, t0_bx2\n"
                                                "dp3_sat r0, t0_bx2, v0_bx2\n"
                                                "mad_sat r0.rgb, r0, c0, c1\n"
                                                "+mul r0.a, c0.a, t1.a\n"
                                                "mul r1.rgb, t3, t1\n"
                                                "mul r0.rgb, r0, t1\n"
                                                "mad r0.rgb, r1, c1.a, r0\n";

// Version 1.1 has only the temporaries r0 and r1, so r1 serves twice: first for ambient plus
// prelit colour and alpha, then for the tinted reflection. The mad_sat pair must consume the first
// contents before the multiply by t1 overwrites r1.rgb.
constexpr const char* kEnvironmentTimesBasePrelit11 = "ps_1_1\n"
                                                      "tex t0\n"
                                                      "tex t1\n"
                                                      "texm3x2pad t2, t0_bx2\n"
                                                      "texm3x2tex t3, t0_bx2\n"
                                                      "dp3_sat r0, t0_bx2, v1_bx2\n"
                                                      "add r1.rgb, c1, v0\n"
                                                      "+mul r1.a, c0.a, v0.a\n"
                                                      "mad_sat r0.rgb, r0, c0, r1\n"
                                                      "+mul r0.a, r1.a, t1.a\n"
                                                      "mul r1.rgb, t3, t1\n"
                                                      "mul r0.rgb, r0, t1\n"
                                                      "mad r0.rgb, r1, c1.a, r0\n";

// E to J, version 1.4: the first phase leaves the normal in r0 and the environment coordinates in
// r4; the second samples the base into r1 and the environment into r3.
constexpr const char* kPhaseOne14 = "ps_1_4\n"
                                    "def c2, 0.5, 0.5, 0, 1\n"
                                    "texld r0, t0\n"
                                    "texcrd r2.rgb, t2\n"
                                    "texcrd r3.rgb, t3\n"
                                    "dp3 r4.r, r0_bx2, r2\n"
                                    "dp3 r4.g, r0_bx2, r3\n"
                                    "mad r4.rg, r4, c2, c2\n"
                                    "phase\n";

// The second phases of the 1.4 forms.
constexpr const char* kEnvironmentBase14 = "texld r1, t1\n"
                                           "texld r3, r4\n"
                                           "dp3_sat r2, r0_bx2, v0_bx2\n"
                                           "mad_sat r2.rgb, r2, c0, c1\n"
                                           "+mul r2.a, c0.a, r1.a\n"
                                           "mul r2.rgb, r2, r1\n"
                                           "mad r0.rgb, r3, c1.a, r2\n"
                                           "+mov r0.a, r2.a\n";

// The normal stays in r0 until the light dot product has read it, so the lighting is built in r2
// and r5 and r0 is written last as the output. Its alpha must be written here too, since alpha
// values in temporaries do not survive the phase marker.
constexpr const char* kEnvironmentBasePrelit14 = "texld r1, t1\n"
                                                 "texld r3, r4\n"
                                                 "dp3_sat r2, r0_bx2, v1_bx2\n"
                                                 "add r5.rgb, c1, v0\n"
                                                 "+mul r5.a, c0.a, v0.a\n"
                                                 "mad_sat r2.rgb, r2, c0, r5\n"
                                                 "+mul r2.a, r5.a, r1.a\n"
                                                 "mul r2.rgb, r2, r1\n"
                                                 "mad r0.rgb, r3, c1.a, r2\n"
                                                 "+mov r0.a, r2.a\n";

// There is no base texture, so r1 is never loaded; the reflection is added straight to the
// saturated light and alpha is the material's.
constexpr const char* kEnvironment14 = "texld r3, r4\n"
                                       "dp3_sat r2, r0_bx2, v0_bx2\n"
                                       "mad_sat r2.rgb, r2, c0, c1\n"
                                       "mad r0.rgb, r3, c1.a, r2\n"
                                       "+mov r0.a, c0.a\n";

// Alpha is material times vertex alpha, held in r5.a until the final pair moves it to the output.
constexpr const char* kEnvironmentPrelit14 = "texld r3, r4\n"
                                             "dp3_sat r2, r0_bx2, v1_bx2\n"
                                             "add r5.rgb, c1, v0\n"
                                             "+mul r5.a, c0.a, v0.a\n"
                                             "mad_sat r2.rgb, r2, c0, r5\n"
                                             "mad r0.rgb, r3, c1.a, r2\n"
                                             "+mov r0.a, r5.a\n";

constexpr const char* kEnvironmentTimesBase14 = "texld r1, t1\n"
                                                "texld r3, r4\n"
                                                "dp3_sat r2, r0_bx2, v0_bx2\n"
                                                "mad_sat r2.rgb, r2, c0, c1\n"
                                                "+mov r2.a, c0.a\n"
                                                "mad r2.rgb, r3, c1.a, r2\n"
                                                "mul r0, r2, r1\n";

// The material and vertex alpha wait in r2.a, untouched by the rgb-only mad, until the closing
// four-channel mul brings in the texel alpha.
constexpr const char* kEnvironmentTimesBasePrelit14 = "texld r1, t1\n"
                                                      "texld r3, r4\n"
                                                      "dp3_sat r2, r0_bx2, v1_bx2\n"
                                                      "add r5.rgb, c1, v0\n"
                                                      "+mul r5.a, c0.a, v0.a\n"
                                                      "mad_sat r2.rgb, r2, c0, r5\n"
                                                      "+mov r2.a, r5.a\n"
                                                      "mad r2.rgb, r3, c1.a, r2\n"
                                                      "mul r0, r2, r1\n";

// One shader's text per version. A version14 that differs from version11 is only a second phase
// and cannot be assembled without kPhaseOne14 in front of it.
struct ShaderTexts {
    const char* version11;
    const char* version14;
};

// Indexed by NormalMapPixelShader, so the rows must keep the order of the enumerators. A to D name
// the same constant twice, and that equal pointer marks them as having no 1.4 form. A separate
// literal with the same text might compare unequal and get the first phase put before a complete
// 1.1 shader.
constexpr ShaderTexts kTexts[kNormalMapShaderCount] = {
    {kLitBase, kLitBase},
    {kLitBasePrelit, kLitBasePrelit},
    {kLit, kLit},
    {kLitPrelit, kLitPrelit},
    {kEnvironmentBase11, kEnvironmentBase14},
    {kEnvironmentBasePrelit11, kEnvironmentBasePrelit14},
    {kEnvironment11, kEnvironment14},
    {kEnvironmentPrelit11, kEnvironmentPrelit14},
    {kEnvironmentTimesBase11, kEnvironmentTimesBase14},
    {kEnvironmentTimesBasePrelit11, kEnvironmentTimesBasePrelit14},
};

}  // namespace

// Each case picks the shader without prelit colour, and its prelit partner is the next enumerator,
// so the enum must keep these pairs adjacent.
NormalMapPixelShader NormalMapChoosePixelShader(bool environmentMap, bool baseTexture, bool environmentTimesBase,
                                                bool prelit)
{
    int shader = 0;
    if (!environmentMap) {
        shader = baseTexture ? kNormalMapShaderA : kNormalMapShaderC;
    } else if (!baseTexture) {
        // There is no base to multiply the reflection by, so environmentTimesBase has no effect
        // here, just as it has none without an environment map.
        shader = kNormalMapShaderG;
    } else {
        shader = environmentTimesBase ? kNormalMapShaderI : kNormalMapShaderE;
    }
    // With all four arguments true, the choice is I (8) and the prelit step makes it J (9).
    return static_cast<NormalMapPixelShader>(shader + (prelit ? 1 : 0));
}

// True for the shaders whose texts read v1, in both versions. B and D are prelit as well but take
// the light vector from t2. A text changed to start or stop reading v1 needs a matching change
// here.
bool NormalMapShaderReadsSpecular(NormalMapPixelShader shader)
{
    return shader == kNormalMapShaderF || shader == kNormalMapShaderH || shader == kNormalMapShaderJ;
}

// The shader indexes kTexts unchecked, so it must be one of A to J; kNormalMapShaderCount would
// read past the table.
std::string NormalMapPixelShaderText(NormalMapPixelShader shader, bool version14)
{
    // This compares pointers, not characters. A to D therefore return their complete 1.1 text even
    // when version14 is set.
    if (!version14 || kTexts[shader].version14 == kTexts[shader].version11) {
        return kTexts[shader].version11;
    }
    // The version line, the constant c2 and the phase marker come only from kPhaseOne14, so it has
    // to come first.
    return std::string(kPhaseOne14) + kTexts[shader].version14;
}

}  // namespace ox
