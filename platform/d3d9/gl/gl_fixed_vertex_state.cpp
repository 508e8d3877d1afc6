/*
 * Translates the device state into the two inputs of the fixed-function vertex program: the key
 * that selects its text and the rows of "ff" it reads. FixedVertexKey looks at the switches and
 * stage settings, FixedVertexValues at the material, lights, viewport and numeric render states.
 * Both take their lights from EnabledLights, so for the same state the number and order of the
 * light rows match the AddLight calls in the text. FixedVertexValuesRead names the render states
 * whose change alters the values.
 */
#include "platform/d3d9/gl/gl_fixed_vertex_state.h"

#include "platform/d3d9/gl/gl_state_mapping.h"

#include <algorithm>
#include <cmath>

namespace d3d9 {

namespace {

// Also the length of GlFixedVertexKey::generation, which is indexed by stage.
constexpr UINT kStages = 8;
constexpr DWORD kGenerationShift = 16;
// The cosines of a light without a cone: every direction lies inside it.
constexpr float kNoCone = -2.0f;

// The enabled lights in the order of their indices, as many as the device lights at once.
std::vector<const D3DLIGHT9*> EnabledLights(const NullDeviceState& state)
{
    // The pointers refer into state.lights, so the list must not be kept beyond a change to it. An
    // index enabled without a stored light is skipped, as are lights past the limit.
    std::vector<const D3DLIGHT9*> lights;
    for (const auto& [index, enabled] : state.lightEnabled) {
        const auto light = state.lights.find(index);
        if (enabled && light != state.lights.end() && lights.size() < kFixedMaxLights) {
            lights.push_back(&light->second);
        }
    }
    return lights;
}

// A vertex colour is used only if the vertex supplies it: COLOR1 needs the diffuse colour and
// COLOR2 the specular one. Everything else resolves to the material.
BYTE MaterialSource(DWORD source, GlVertexColours colours)
{
    if ((source == D3DMCS_COLOR1 && colours.diffuse) || (source == D3DMCS_COLOR2 && colours.specular)) {
        return static_cast<BYTE>(source);
    }
    return D3DMCS_MATERIAL;
}

Float4 Colour(const D3DCOLORVALUE& colour)
{
    return {colour.r, colour.g, colour.b, colour.a};
}

// Multiplies a row vector by the matrix, so w scales the translation in the fourth row. With a
// translation of (0, 0, 5), the point (1, 2, 3) becomes (1, 2, 8) for w 1 and stays (1, 2, 3) for
// w 0.
Float4 Point(const D3DVECTOR& point, const D3DMATRIX& m, float w)
{
    Float4 moved{};
    for (int column = 0; column < 3; ++column) {
        moved[column] =
            point.x * m.m[0][column] + point.y * m.m[1][column] + point.z * m.m[2][column] + w * m.m[3][column];
    }
    moved[3] = w;
    return moved;
}

// A direction through the view's rotation, made unit length, with w as given.
Float4 Direction(const D3DVECTOR& direction, const D3DMATRIX& view, float w)
{
    Float4 turned = Point(direction, view, 0.0f);
    const float length = std::sqrt(turned[0] * turned[0] + turned[1] * turned[1] + turned[2] * turned[2]);
    // A zero direction stays zero instead of turning into NaNs.
    if (length > 0.0f) {
        for (int i = 0; i < 3; ++i) {
            turned[i] /= length;
        }
    }
    turned[3] = w;
    return turned;
}

// Fills the kLightRows rows starting at "rows", with positions and directions moved into camera
// space because AddLight compares them with the eye position and normal.
void LightRows(const D3DLIGHT9& light, const D3DMATRIX& view, Float4* rows)
{
    rows[kLightDiffuse] = Colour(light.Diffuse);
    rows[kLightSpecular] = Colour(light.Specular);
    rows[kLightAmbient] = Colour(light.Ambient);
    rows[kLightAttenuation] = {light.Attenuation0, light.Attenuation1, light.Attenuation2, light.Falloff};
    // A cosine is at least -1, so with -2 in both places AddLight neither rejects the vertex nor
    // applies the falloff. Spot lights overwrite this row below.
    rows[kLightCone] = {kNoCone, kNoCone, 0.0f, 0.0f};
    switch (light.Type) {
    case D3DLIGHT_DIRECTIONAL:
        // With w 0, AddLight skips the distance, range, attenuation and cone, and uses the
        // direction alone.
        rows[kLightPosition] = {0.0f, 0.0f, 0.0f, 0.0f};
        rows[kLightDirection] = Direction(light.Direction, view, 0.0f);
        break;
    case D3DLIGHT_SPOT:
        rows[kLightPosition] = Point(light.Position, view, 1.0f);
        rows[kLightDirection] = Direction(light.Direction, view, light.Range);
        // Theta and Phi are whole cone angles in radians while AddLight measures from the axis,
        // hence the halves: a Theta of 60 degrees gives cos 30, about 0.866.
        rows[kLightCone] = {std::cos(light.Theta / 2), std::cos(light.Phi / 2), 0.0f, 0.0f};
        break;
    default:
        rows[kLightPosition] = Point(light.Position, view, 1.0f);
        // A point light has no direction, but AddLight still reads its range from this row's w.
        rows[kLightDirection] = {0.0f, 0.0f, 0.0f, light.Range};
        break;
    }
}

}  // namespace

// Fields that cannot affect the text keep their defaults, through the early returns and the
// conditions on lit and specular. States that differ only in such settings then give equal keys
// and can share a program.
GlFixedVertexKey FixedVertexKey(const NullDeviceState& state, GlVertexColours colours, bool pretransformed,
                                bool pixelShader)
{
    const auto& rs = state.renderStates;
    GlFixedVertexKey key;
    key.pretransformed = pretransformed;
    // A pixel shader may read any stage's coordinates; fixed-function stages end at the first disabled one.
    UINT stages = 0;
    // If stages 0 and 1 are active and stage 2 is disabled, this gives 2, even if stage 3 is
    // active. With a pixel shader it gives 8.
    while (stages < kStages && (pixelShader || state.stageStates[stages][D3DTSS_COLOROP] != D3DTOP_DISABLE)) {
        ++stages;
    }
    key.coordinateStages = static_cast<BYTE>(stages);
    if (pretransformed) {
        return key;
    }
    bool generated = false;
    for (UINT stage = 0; stage < stages; ++stage) {
        // The lower 16 bits hold a coordinate set index, which the shift discards.
        const DWORD generation = state.stageStates[stage][D3DTSS_TEXCOORDINDEX] >> kGenerationShift;
        // Capped rather than cut to a byte: 0x100 would otherwise become 0 and read as no
        // generation.
        key.generation[stage] = static_cast<BYTE>(std::min<DWORD>(generation, 0xFF));
        generated = generated || generation != 0;
    }
    key.lit = rs[D3DRS_LIGHTING] != FALSE;
    // Without lighting or generation no normal is used, so the switch is ignored.
    key.normalizeNormals = (key.lit || generated) && rs[D3DRS_NORMALIZENORMALS];
    if (!key.lit) {
        return key;
    }
    key.lights = static_cast<BYTE>(EnabledLights(state).size());
    key.specular = rs[D3DRS_SPECULARENABLE] != FALSE;
    // Only the specular term uses the direction to the viewer.
    key.localViewer = key.specular && rs[D3DRS_LOCALVIEWER];
    // With vertex colours off, the sources keep their initial 0, which is D3DMCS_MATERIAL.
    if (rs[D3DRS_COLORVERTEX]) {
        key.materialSources[kMaterialDiffuse] = MaterialSource(rs[D3DRS_DIFFUSEMATERIALSOURCE], colours);
        key.materialSources[kMaterialAmbient] = MaterialSource(rs[D3DRS_AMBIENTMATERIALSOURCE], colours);
        key.materialSources[kMaterialSpecular] =
            key.specular ? MaterialSource(rs[D3DRS_SPECULARMATERIALSOURCE], colours) : BYTE{D3DMCS_MATERIAL};
        key.materialSources[kMaterialEmissive] = MaterialSource(rs[D3DRS_EMISSIVEMATERIALSOURCE], colours);
    }
    return key;
}

// Must list the same render states that FixedVertexValues reads; one left out would not be
// reported as affecting the rows. The material, lights, viewport and view matrix also feed the
// rows but are not render states, so this function cannot speak for them.
bool FixedVertexValuesRead(D3DRENDERSTATETYPE state)
{
    switch (state) {
    case D3DRS_AMBIENT:
    case D3DRS_POINTSIZE:
    case D3DRS_POINTSIZE_MIN:
    case D3DRS_POINTSIZE_MAX:
    case D3DRS_POINTSCALEENABLE:
    case D3DRS_POINTSCALE_A:
    case D3DRS_POINTSCALE_B:
    case D3DRS_POINTSCALE_C:
        return true;
    default:
        return false;
    }
}

void FixedVertexValues(const NullDeviceState& state, const D3DMATRIX& view, std::vector<Float4>* rows)
{
    const auto& rs = state.renderStates;
    // Sizes the array for the maximum of eight lights, 7 + 8 * 7 = 63 rows, whatever the number
    // enabled, and zeroes rows left from an earlier call.
    rows->assign(kFixedRows, Float4{});
    Float4* row = rows->data();
    const D3DMATERIAL9& material = state.material;
    row[kMaterialDiffuse] = Colour(material.Diffuse);
    row[kMaterialAmbient] = Colour(material.Ambient);
    row[kMaterialSpecular] = Colour(material.Specular);
    row[kMaterialEmissive] = Colour(material.Emissive);
    row[kFixedAmbientRow] = ColourFloats(rs[D3DRS_AMBIENT]);
    // These render states carry floats as DWORD bit patterns, so they are reinterpreted, not
    // converted as integers.
    row[kFixedTermsRow] = {material.Power, StateFloat(rs[D3DRS_POINTSIZE]), StateFloat(rs[D3DRS_POINTSIZE_MIN]),
                           StateFloat(rs[D3DRS_POINTSIZE_MAX])};
    row[kFixedPointScaleRow] = {1.0f, 0.0f, 0.0f, 1.0f};
    if (rs[D3DRS_POINTSCALEENABLE]) {
        row[kFixedPointScaleRow] = {StateFloat(rs[D3DRS_POINTSCALE_A]), StateFloat(rs[D3DRS_POINTSCALE_B]),
                                    StateFloat(rs[D3DRS_POINTSCALE_C]), static_cast<float>(state.viewport.Height)};
    }
    UINT first = kFixedFirstLightRow;
    // The first enabled light lands in row 7 and the next in row 14, where the program's AddLight
    // calls look for them.
    for (const D3DLIGHT9* light : EnabledLights(state)) {
        LightRows(*light, view, row + first);
        first += kLightRows;
    }
}

}  // namespace d3d9
