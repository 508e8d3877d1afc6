/*
 * Writes the GLSL text of a vertex program that reproduces fixed-function vertex processing for
 * one key. FixedVertexProgram assembles it in the order GLSL needs: the "ff" array, the helper
 * functions, then main. In main the position comes first, then the normal and the lighting or
 * plain vertex colours, and last the texture coordinates, because later pieces use the locals
 * "eye" and "normal" declared by earlier ones. The key decides which text is written, while
 * colours, lights and point sizes are read from "ff" at run time, so changing them needs no new
 * program. The key's comparisons cover every field the text depends on.
 */
#include "platform/d3d9/gl/gl_fixed_vertex_program.h"

#include "platform/d3d9/d3d9_states.h"

#include <tuple>

namespace d3d9 {

namespace {

// Shifted down to match the bytes in GlFixedVertexKey::generation: 0x00010000 for the camera-space
// normal becomes 1.
constexpr BYTE kNormalGeneration = D3DTSS_TCI_CAMERASPACENORMAL >> 16;
constexpr BYTE kPositionGeneration = D3DTSS_TCI_CAMERASPACEPOSITION >> 16;
constexpr BYTE kReflectionGeneration = D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR >> 16;
constexpr BYTE kSphereGeneration = D3DTSS_TCI_SPHEREMAP >> 16;

// One light's share at a vertex, added to the sums of its ambient, diffuse and specular light. A
// point or spot light gives nothing beyond its range; within it its strength is the reciprocal of
// the attenuation polynomial in the distance. A spot light gives its full strength inside the inner
// cone, nothing outside the outer one, and between them the strength scaled by the falloff power of
// where the angle lies between the two cosines.
constexpr const char kAddLight[] = R"(float SpecularPower(float nDotH)
{
    float power = ff[termsRow].x;
    return power > 0.0 ? pow(max(nDotH, 0.0), power) : 1.0;
}
void AddLight(int l, vec3 position, vec3 normal, vec3 toViewer, inout vec3 ambient, inout vec3 diffuse,
              inout vec3 specular)
{
    vec4 place = ff[l + lightPosition];
    vec4 direction = ff[l + lightDirection];
    vec4 attenuation = ff[l + lightAttenuation];
    vec4 cone = ff[l + lightCone];
    vec3 toLight = -direction.xyz;
    float strength = 1.0;
    if (place.w != 0.0) {
        vec3 offset = place.xyz - position;
        float distance = length(offset);
        if (distance > direction.w) {
            return;
        }
        toLight = distance > 0.0 ? offset / distance : vec3(0.0);
        strength = 1.0 / (attenuation.x + attenuation.y * distance + attenuation.z * distance * distance);
        float rho = dot(direction.xyz, -toLight);
        if (rho <= cone.y) {
            return;
        }
        if (rho <= cone.x) {
            strength *= pow((rho - cone.y) / (cone.x - cone.y), attenuation.w);
        }
    }
    ambient += strength * ff[l + lightAmbient].rgb;
    float nDotL = dot(normal, toLight);
    if (nDotL > 0.0) {
        diffuse += strength * nDotL * ff[l + lightDiffuse].rgb;
        specular += strength * SpecularPower(dot(normal, normalize(toViewer + toLight))) * ff[l + lightSpecular].rgb;
    }
}
)";

// The sphere map's coordinates of a reflection vector.
constexpr const char kSphereMap[] = R"(vec4 SphereMap(vec3 r)
{
    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
    return vec4(r.x / m + 0.5, r.y / m + 0.5, 0.0, 1.0);
}
)";

// Both comparisons go through this tuple, so a field added to the key must be added here too.
// Otherwise two keys that need different programs would compare equal. The tuple holds references
// and must not outlive the key.
auto Fields(const GlFixedVertexKey& key)
{
    return std::tie(key.pretransformed, key.lit, key.lights, key.specular, key.localViewer, key.normalizeNormals,
                    key.materialSources, key.coordinateStages, key.generation);
}

std::string Constant(const char* name, UINT value)
{
    return std::string("const int ") + name + " = " + std::to_string(value) + ";\n";
}

// The row numbers AddLight reads.
std::string LightRowConstants()
{
    // The values come from the header's enum, so AddLight's text follows the layout that the C++
    // side fills in when a row is moved.
    return Constant("termsRow", kFixedTermsRow) + Constant("lightDiffuse", kLightDiffuse) +
           Constant("lightSpecular", kLightSpecular) + Constant("lightAmbient", kLightAmbient) +
           Constant("lightPosition", kLightPosition) + Constant("lightDirection", kLightDirection) +
           Constant("lightAttenuation", kLightAttenuation) + Constant("lightCone", kLightCone);
}

std::string Row(UINT row)
{
    return "ff[" + std::to_string(row) + "]";
}

// The GLSL expression for a material colour. The enum value doubles as the row number, since the
// four material colours occupy rows 0 to 3 of "ff"; every source other than the two vertex colours
// falls back to that row.
std::string MaterialColour(const GlFixedVertexKey& key, GlMaterialColour colour)
{
    switch (key.materialSources[colour]) {
    case D3DMCS_COLOR1:
        return "gl_Color";
    case D3DMCS_COLOR2:
        return "gl_SecondaryColor";
    default:
        return Row(colour);
    }
}

// Tells whether main must declare "normal". Any generation mode counts, including camera-space
// position, whose text reads only "eye".
bool NeedsNormal(const GlFixedVertexKey& key)
{
    if (key.lit) {
        return true;
    }
    for (UINT stage = 0; stage < key.coordinateStages; ++stage) {
        if (key.generation[stage] != 0) {
            return true;
        }
    }
    return false;
}

// One stage's output line. Stages without generation, or with an unknown mode, pass the vertex's
// own coordinates through the texture matrix.
std::string Coordinates(const GlFixedVertexKey& key, UINT stage)
{
    const std::string index = std::to_string(stage);
    std::string coordinates = "gl_MultiTexCoord" + index;
    // The pretransformed branch of main declares neither "eye" nor "normal", so generated
    // coordinates would not compile there.
    if (!key.pretransformed) {
        switch (key.generation[stage]) {
        case kNormalGeneration:
            coordinates = "vec4(normal, 1.0)";
            break;
        case kPositionGeneration:
            coordinates = "vec4(eye.xyz, 1.0)";
            break;
        // UnitNormal is applied again because "normal" has unit length only when the key asks for
        // normalizing, and reflect needs a unit vector.
        case kReflectionGeneration:
            coordinates = "vec4(reflect(normalize(eye.xyz), UnitNormal(normal)), 1.0)";
            break;
        case kSphereGeneration:
            coordinates = "SphereMap(reflect(normalize(eye.xyz), UnitNormal(normal)))";
            break;
        default:
            break;
        }
    }
    return "    gl_TexCoord[" + index + "] = gl_TextureMatrix[" + index + "] * " + coordinates + ";\n";
}

// Declares the three sums, adds one AddLight call per light, then combines them: emissive, plus
// ambient colour times global and summed ambient light, plus diffuse colour times summed diffuse
// light. The text reads "eye" and "normal", so it must follow their declarations.
std::string Lighting(const GlFixedVertexKey& key)
{
    std::string text = "    vec3 ambient = vec3(0.0);\n    vec3 diffuse = vec3(0.0);\n    vec3 specular = vec3(0.0);\n";
    // Without a local viewer, one direction serves all vertices: towards -z, as the camera looks
    // down +z.
    text +=
        key.localViewer ? "    vec3 toViewer = normalize(-eye.xyz);\n" : "    vec3 toViewer = vec3(0.0, 0.0, -1.0);\n";
    for (UINT light = 0; light < key.lights; ++light) {
        // The argument is the light's first row: light 2 starts at 7 + 2 * 7 = 21.
        text += "    AddLight(" + std::to_string(kFixedFirstLightRow + light * kLightRows) +
                ", eye.xyz, normal, toViewer, ambient, diffuse, specular);\n";
    }
    const std::string diffuseColour = MaterialColour(key, kMaterialDiffuse);
    text += "    vec3 lit = " + MaterialColour(key, kMaterialEmissive) + ".rgb + " +
            MaterialColour(key, kMaterialAmbient) + ".rgb * (" + Row(kFixedAmbientRow) + ".rgb + ambient) + " +
            diffuseColour + ".rgb * diffuse;\n";
    // Alpha is taken from the diffuse colour alone; lights do not change it.
    text += "    gl_FrontColor = clamp(vec4(lit, " + diffuseColour + ".a), 0.0, 1.0);\n";
    if (key.specular) {
        text += "    gl_FrontSecondaryColor = vec4(clamp(" + MaterialColour(key, kMaterialSpecular) +
                ".rgb * specular, 0.0, 1.0), 0.0);\n";
    } else {
        text += "    gl_FrontSecondaryColor = vec4(0.0);\n";
    }
    return text;
}

}  // namespace

bool GlFixedVertexKey::operator<(const GlFixedVertexKey& other) const
{
    return Fields(*this) < Fields(other);
}

bool GlFixedVertexKey::operator==(const GlFixedVertexKey& other) const
{
    return Fields(*this) == Fields(other);
}

UINT FixedVertexRows(const GlFixedVertexKey& key)
{
    // With two lights this is 7 + 2 * 7 = 21, rows 0 to 20. Without lights the seven shared rows
    // remain, as the point size needs them even when unlit.
    return kFixedFirstLightRow + key.lights * kLightRows;
}

std::string FixedVertexProgram(const GlFixedVertexKey& key)
{
    std::string text = "#version 120\nuniform vec4 ff[" + std::to_string(FixedVertexRows(key)) + "];\n";
    // The row constants must precede AddLight, which reads them.
    if (key.lit) {
        text += LightRowConstants() + kAddLight;
    }
    text += kSphereMap;
    text += "vec3 UnitNormal(vec3 n)\n{\n    return dot(n, n) > 0.0 ? normalize(n) : n;\n}\n";
    text += "void main()\n{\n";
    const std::string terms = Row(kFixedTermsRow);
    if (key.pretransformed) {
        // (x, y, z, 1) / rhw, which the pixel projection maps back to the screen while keeping the
        // interpolation perspective-correct.
        text += "    float w = gl_Vertex.w != 0.0 ? 1.0 / gl_Vertex.w : 1.0;\n";
        // With a reciprocal w of 0.5, w is 2 and x = 100 becomes 200; the later division by w
        // gives 100 again. A reciprocal of 0 counts as w = 1, avoiding a division by zero.
        text += "    gl_Position = gl_ProjectionMatrix * vec4(gl_Vertex.xyz * w, w);\n";
        text += "    gl_FrontColor = gl_Color;\n    gl_FrontSecondaryColor = gl_SecondaryColor;\n";
        // Pretransformed points are only clamped; the distance scaling below has no camera-space
        // position to work from here.
        text += "    gl_PointSize = clamp(" + terms + ".y, " + terms + ".z, " + terms + ".w);\n";
    } else {
        const std::string scale = Row(kFixedPointScaleRow);
        text += "    vec4 eye = gl_ModelViewMatrix * gl_Vertex;\n";
        text += "    gl_Position = gl_ProjectionMatrix * eye;\n";
        // OpenGL tests the user clip planes against this value, so it has to be in the same camera
        // space as the planes.
        text += "    gl_ClipVertex = eye;\n";
        text += "    gl_FogFragCoord = abs(eye.z);\n";
        text += "    float eyeDistance = length(eye.xyz);\n";
        // The unscaled row (1, 0, 0, 1) makes the factor 1 and leaves the size as it is. With
        // factors (0, 0, 1), height 600, size 1 and distance 10, the result is 600 / 10 = 60
        // before clamping.
        text += "    gl_PointSize = clamp(" + terms + ".y * " + scale + ".w * inversesqrt(" + scale + ".x + " + scale +
                ".y * eyeDistance + " + scale + ".z * eyeDistance * eyeDistance), " + terms + ".z, " + terms + ".w);\n";
        if (NeedsNormal(key)) {
            // UnitNormal leaves a zero normal at zero, where normalize would divide by zero.
            text += key.normalizeNormals ? "    vec3 normal = UnitNormal(gl_NormalMatrix * gl_Normal);\n"
                                         : "    vec3 normal = gl_NormalMatrix * gl_Normal;\n";
        }
        if (key.lit) {
            text += Lighting(key);
        } else {
            text += "    gl_FrontColor = gl_Color;\n    gl_FrontSecondaryColor = gl_SecondaryColor;\n";
        }
    }
    for (UINT stage = 0; stage < key.coordinateStages; ++stage) {
        text += Coordinates(key, stage);
    }
    text += "}\n";
    return text;
}

}  // namespace d3d9
