#pragma once

#include "platform/d3d9/d3d9_types.h"

#include <array>
#include <string>

namespace d3d9 {

// The platform's fixed-function vertex processing as a GLSL 1.20 vertex program, which every draw
// without a vertex shader runs: transformation, lighting as the platform computes it (ranges, spot
// cones with their falloff, attenuation, material colours from the vertex colours, global and
// per-light ambient, specular), texture-coordinate generation and texture matrices, the fog
// coordinate, clipping by the user planes and the point size.
//
// It reads the built-in arrays (gl_Vertex, gl_Normal, gl_Color, gl_SecondaryColor and each stage's
// gl_MultiTexCoord<stage>), the modelview, projection, normal and texture matrices, and the uniform
// array "ff" laid out below. Camera space is the platform's (looking down +z); OpenGL's modelview
// holds world x view, and the projection ends with the clip conversion of gl_state_mapping.h.

// What the text depends on; the values it works with are in "ff".
struct GlFixedVertexKey {
    // Screen positions with their reciprocal w: no transformation, lighting, generation or fog.
    bool pretransformed = false;
    bool lit = false;
    BYTE lights = 0;  // enabled lights, each with its rows in "ff"
    bool specular = false;
    bool localViewer = false;
    bool normalizeNormals = false;
    // Where the diffuse, ambient, specular and emissive material colours come from: a D3DMCS value,
    // already material where the vertex lacks the colour or vertex colours are off.
    std::array<BYTE, 4> materialSources{};
    // The stages whose coordinates the draw reads, from stage 0.
    BYTE coordinateStages = 0;
    // Each stage's coordinate generation, its D3DTSS_TCI value shifted down by 16.
    std::array<BYTE, 8> generation{};

    bool operator<(const GlFixedVertexKey& other) const;
    bool operator==(const GlFixedVertexKey& other) const;
};

enum GlMaterialColour : UINT {
    kMaterialDiffuse,
    kMaterialAmbient,
    kMaterialSpecular,
    kMaterialEmissive
};

// The rows of "ff": the material's four colours (in GlMaterialColour order), the global ambient
// light, (specular power, point size, smallest and largest point size), the point scale factors
// (A, B, C, viewport height; 1, 0, 0, 1 without scaling), then kLightRows rows per light.
constexpr UINT kFixedAmbientRow = 4;
constexpr UINT kFixedTermsRow = 5;
constexpr UINT kFixedPointScaleRow = 6;
constexpr UINT kFixedFirstLightRow = 7;
// A light's rows: diffuse, specular and ambient colours; position in camera space with w 1 (w 0 for a
// directional light); the unit direction it shines in with the range as w; the three attenuation
// factors with the falloff as w; the cosines of half the inner and outer cone angles (-2 for lights
// without a cone).
enum GlLightRow : UINT {
    kLightDiffuse,
    kLightSpecular,
    kLightAmbient,
    kLightPosition,
    kLightDirection,
    kLightAttenuation,
    kLightCone,
    kLightRows
};
constexpr UINT kFixedMaxLights = 8;
constexpr UINT kFixedRows = kFixedFirstLightRow + kFixedMaxLights * kLightRows;

std::string FixedVertexProgram(const GlFixedVertexKey& key);
// Rows of "ff" the program of this key reads.
UINT FixedVertexRows(const GlFixedVertexKey& key);

}  // namespace d3d9
