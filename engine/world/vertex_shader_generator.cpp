// The vertex-shader generator: the profile chosen from the device, the registers a key needs and
// the text that moves positions to clip space, writes fog and, for the normal-map modes, brings the
// light vector and the environment rows into tangent space.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_shaders.h"
#include "engine/world/vertex_shader_cache.h"
#include "platform/d3d9/d3dx9.h"

namespace ox {

namespace {

// Declaration types a 1.x shader device cannot read: UBYTE4N, SHORT2N, SHORT4N, USHORT2N, USHORT4N.
constexpr DWORD kDeclTypesAbove11 = 0x3E;
constexpr std::uint32_t kMostConstants = 256;
constexpr std::uint32_t kFirstLightRegister = 5;
constexpr std::uint32_t kLightsPerGroup = 4;
// Texture-coordinate set i is read from v(5 + i). Eight sets fit in v5 to v12 before the tangent
// at v13.
constexpr std::uint32_t kFirstSetInput = 5;

// Set by VertexShaderChooseProfile and read by the text generator and the two getters. A profile
// of none goes with a constant count of 0.
struct GeneratorState {
    VertexShaderProfile profile;
    std::uint32_t constantCount;
};

GeneratorState generator{kVertexShaderProfileNone, 0};

// The default covers 2.x; the none profile does not get this far, because VertexShaderGenerateText
// returns before asking for a name.
const char* ProfileName(VertexShaderProfile profile)
{
    switch (profile) {
    case kVertexShaderProfile11:
        return "vs_1_1";
    case kVertexShaderProfile20:
        return "vs_2_0";
    default:
        return "vs_2_x";
    }
}

// Constant registers an effect mode reads beyond the lights.
std::uint32_t ExtraRegisters(std::uint32_t mode)
{
    switch (mode) {
    case 1:
    case 2:
    case 6:
    case 7:
    case 9:
        return 2;
    case 3:
    case 10:
        return 4;
    case 11:
        return 6;
    default:
        return 0;
    }
}

// With this capability the shader hands over the distance itself and needs no fog constants.
// AllocateRegisters and Fog must both ask this same question, or the text would name a register
// that was left unassigned.
bool HasWFog()
{
    return (d3d9Device.caps.RasterCaps & D3DPRASTERCAPS_WFOG) != 0;
}

struct KeyParts {
    std::uint32_t directional;
    std::uint32_t point;
    std::uint32_t spot;
    std::uint32_t sets;
    std::uint32_t fog;
    std::uint32_t mode;
    bool morph;
    bool prelit;
    bool renormalise;
    bool modulate;
    bool normal;   // the text reads the normal
    bool tangent;  // the text reads the tangent
};

KeyParts PartsOf(VertexShaderKey key)
{
    KeyParts parts{};
    parts.directional = key.k0 & 0xF;
    parts.point = key.k0 >> 4;
    parts.spot = key.k1 & 0xF;
    parts.sets = key.k1 >> 4;
    parts.fog = key.k3 & kKeyFogMask;
    parts.mode = VertexShaderKeyMode(key);
    parts.morph = (key.k2 & kKeyMorph) != 0;
    parts.prelit = (key.k2 & kKeyPrelit) != 0;
    parts.renormalise = (key.k2 & kKeyRenormalise) != 0;
    parts.modulate = (key.k2 & kKeyModulate) != 0;
    const bool lit = parts.directional + parts.point + parts.spot > 0;
    const bool normalMode =
        parts.mode == 1 || parts.mode == 2 || parts.mode == 3 || (parts.mode >= 8 && parts.mode <= 11);
    // Normals in the key count only when a light or the effect mode uses them. Otherwise the text
    // neither declares nor reads them, and the colour comes from ColourWithoutNormal.
    parts.normal = (key.k2 & kKeyNormals) != 0 && (lit || normalMode);
    // A tangent implies a normal, which TangentSpace relies on when it builds the binormal.
    parts.tangent =
        parts.normal && (parts.mode == kEffectModeNormalMap || parts.mode == kEffectModeNormalMapEnvironment);
    return parts;
}

// Hands out registers in a fixed order after the lights, and only to features the key has. One
// directional and five point lights use c5 to c18: 2 registers, then 2 shared and 10 for the
// points. Material colour, fog, morph and effect, if all are present, then take c19, c20, c21 and
// c22.
VertexShaderRegisterMap AllocateRegisters(const KeyParts& parts)
{
    VertexShaderRegisterMap map;
    // Fills the whole struct, reserved bytes included, so that whatever is not assigned below
    // reads as unassigned.
    std::fill(reinterpret_cast<std::uint8_t*>(&map), reinterpret_cast<std::uint8_t*>(&map + 1), kRegisterUnassigned);
    std::uint32_t next = kFirstLightRegister + 2 * parts.directional;
    if (parts.point > 0) {
        // The division rounds up, so a partly filled group still gets its shared register: five
        // lights make two groups.
        next += (parts.point + kLightsPerGroup - 1) / kLightsPerGroup + 2 * parts.point;
    }
    if (parts.spot > 0) {
        next += (parts.spot + kLightsPerGroup - 1) / kLightsPerGroup + 4 * parts.spot;
    }
    if (parts.modulate) {
        map.materialColour = static_cast<std::uint8_t>(next++);
    }
    if (parts.fog > 0 && !HasWFog()) {
        map.fog = static_cast<std::uint8_t>(next++);
    }
    if (parts.morph) {
        map.morph = static_cast<std::uint8_t>(next++);
    }
    // Only the first register is recorded, and next is not advanced because nothing is placed
    // after it. Anything added to the map later must go before this block or advance next by
    // ExtraRegisters.
    if (ExtraRegisters(parts.mode) > 0) {
        map.effect = static_cast<std::uint8_t>(next);
    }
    return map;
}

// The text, one line per call.
class ShaderText {
public:
    explicit ShaderText(std::string* text) : m_text(text) {}

    // The format argument is number 2 because the implicit this pointer counts as the first.
    __attribute__((format(printf, 2, 3))) void Line(const char* format, ...)
    {
        // A line holds at most 95 characters; vsnprintf cuts off anything longer, so a long
        // instruction must be split or the buffer enlarged.
        char line[96];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(line, sizeof line, format, arguments);
        va_end(arguments);
        *m_text += line;
        *m_text += '\n';
    }

private:
    std::string* m_text;
};

void Declarations(ShaderText& out, const KeyParts& parts)
{
    out.Line("dcl_position0 v0");
    if (parts.prelit) {
        out.Line("dcl_color0 v4");
    }
    if (parts.normal) {
        out.Line("dcl_normal0 v3");
    }
    if (parts.tangent) {
        out.Line("dcl_tangent0 v13");
    }
    // Only TangentSpace copies texture coordinates, so the other modes declare none.
    if (parts.mode == kEffectModeNormalMap || parts.mode == kEffectModeNormalMapEnvironment) {
        for (std::uint32_t i = 0; i < parts.sets; ++i) {
            out.Line("dcl_texcoord%u v%u", i, i + kFirstSetInput);
        }
    }
    if (parts.morph) {
        out.Line("dcl_position1 v14");
        if (parts.normal) {
            out.Line("dcl_normal1 v15");
        }
    }
}

void Fog(ShaderText& out, const KeyParts& parts, const VertexShaderRegisterMap& map, const char* position)
{
    if (parts.fog == 0) {
        return;
    }
    if (HasWFog()) {
        // Row c3 of the transposed matrix yields clip-space w, which serves as the distance. It
        // needs the position in object space, before the transform.
        out.Line("dp4 oFog, %s, c[3]", position);
        return;
    }
    const int f = map.fog;
    out.Line("dp4 r0.w, %s, c[3]", position);
    switch (parts.fog) {
    case 1:
        // The factor is distance × x + y: with x = -0.01 and y = 1.1, a distance of 60 gives 0.5.
        out.Line("mad oFog, r0.w, c[%d].x, c[%d].y", f, f);
        break;
    case 2:
        out.Line("mul r0.w, r0.w, c[%d].x", f);
        out.Line("expp r0.w, r0.w");
        out.Line("rcp oFog, r0.w");
        break;
    default:
        out.Line("mul r0.w, r0.w, c[%d].x", f);
        out.Line("mul r0.w, r0.w, r0.w");
        out.Line("expp r0.w, r0.w");
        out.Line("rcp oFog, r0.w");
        break;
    }
}

// The distance and direction to a local light in r7 (w the attenuation), shared by point and spot
// lights.
void LocalLightVector(ShaderText& out, const char* position)
{
    // c6 is the first light's position, right after the shared register c5 of its group. This
    // holds only when no other light kind comes earlier in the registers, which the order of tests
    // in LightVector ensures.
    out.Line("add r7.xyz, c[1 + 5].xyz, -%s.xyz", position);
    out.Line("dp3 r7.w, r7, r7");
    // Leaves one over the distance in r7.w, which normalises the vector on the next line and is
    // what Attenuation expects to find there.
    out.Line("rsq r7.w, r7.w");
    out.Line("mul r7.xyz, r7, r7.w");
}

// Must follow LocalLightVector: it turns the reciprocal in r7.w back into the distance, applies
// the linear falloff distance × c5.x + c5.y and keeps the result from dropping below c5.w. The
// direction in r7.xyz is untouched.
void Attenuation(ShaderText& out)
{
    out.Line("rcp r7.w, r7.w");
    out.Line("mad r7.w, r7.w, c[5].x, c[5].y");
    out.Line("max r7.w, r7.w, c[5].w");
}

// r1 = the vector in tangent space (tangent r4, binormal r2, normal), normalised.
void IntoTangentSpace(ShaderText& out, const char* vector, const char* normal)
{
    // Each dot product projects the vector on one axis, so r4 and r2 must already hold the tangent
    // and binormal. The normalising that follows discards the vector's length, so callers apply
    // attenuation afterwards.
    out.Line("dp3 r1.x, %s, r4", vector);
    out.Line("dp3 r1.y, %s, r2", vector);
    out.Line("dp3 r1.z, %s, %s", vector, normal);
    out.Line("dp3 r1.w, r1, r1");
    out.Line("rsq r1.w, r1.w");
    out.Line("mul r1.xyz, r1, r1.w");
}

// The light vector of the first light kind present; false without a light.
bool LightVector(ShaderText& out, const KeyParts& parts, const char* position, const char* normal, bool* directional)
{
    *directional = parts.directional > 0;
    // Only the first light of one kind is used, directional before point before spot, however many
    // the key counts.
    if (parts.directional > 0) {
        IntoTangentSpace(out, "c[5]", normal);
        return true;
    }
    if (parts.point > 0) {
        LocalLightVector(out, position);
        Attenuation(out);
        IntoTangentSpace(out, "r7", normal);
        // Attenuation travels as the length of the vector, so it has to be multiplied in after the
        // normalising.
        out.Line("mul r1.xyz, r1, r7.w");
        return true;
    }
    if (parts.spot > 0) {
        LocalLightVector(out, position);
        // The cone term: the cosine between the light vector and c7, scaled by c8.x and offset by
        // c8.y. It stays in r9.w because r7.w still carries the reciprocal distance for
        // Attenuation, and is limited by c5.w further down.
        out.Line("dp3 r9.w, r7, c[2 + 5]");
        out.Line("mad r9.w, r9.w, c[3 + 5].x, c[3 + 5].y");
        Attenuation(out);
        out.Line("max r9.w, r9.w, c[5].w");
        IntoTangentSpace(out, "r7", normal);
        out.Line("mul r1.xyz, r1, r7.w");
        out.Line("mul r1.xyz, r1, r9.w");
        return true;
    }
    return false;
}

void TangentSpace(ShaderText& out, const KeyParts& parts, const VertexShaderRegisterMap& map, const char* position,
                  const char* normal)
{
    out.Line("mov r4, v13");
    if (parts.morph) {
        out.Line("mov %s.w, v3.w", normal);
    }
    // These two lines form the cross product tangent × normal by swizzles: tangent (1, 0, 0) and
    // normal (0, 0, 1) give (0, -1, 0). The w products cancel to 0.
    out.Line("mul r2, r4.zxyw, %s.yzxw", normal);
    out.Line("mad r2, r4.yzxw, %s.zxyw, -r2", normal);
    if (parts.renormalise) {
        out.Line("dp3 r2.w, r2, r2");
        out.Line("rsq r2.w, r2.w");
        out.Line("mul r2.xyz, r2, r2.w");
    }
    if (parts.prelit) {
        out.Line("mov oD0, v4");
    }
    bool directional = false;
    if (LightVector(out, parts, position, normal, &directional)) {
        // Packed into [0, 1] as 0.5 × v + 0.5: c5.w holds 0.5 for a directional light, c5.z for the others.
        const char* bias = directional ? "w" : "z";
        // The plain normal-map mode sends the light vector through oT2. The environment mode needs
        // oT2 and oT3 for its two rows, so the vector moves to a colour output, and to the second
        // one when the prelit colour already occupies oD0.
        const char* target = "oT2";
        if (parts.mode == kEffectModeNormalMapEnvironment) {
            target = parts.prelit ? "oD1" : "oD0";
        }
        out.Line("mad %s.xyz, r1, c[5].%s, c[5].%s", target, bias, bias);
    }
    // Reads two consecutive registers from map.effect, matching the 2 that ExtraRegisters reports
    // for this mode. Dotting a row with tangent, binormal and normal expresses it in tangent
    // space.
    if (parts.mode == kEffectModeNormalMapEnvironment) {
        const int t = map.effect;
        out.Line("dp3 oT2.x, c[%d], r4", t);
        out.Line("dp3 oT2.y, c[%d], r2", t);
        out.Line("dp3 oT2.z, c[%d], %s", t, normal);
        out.Line("dp3 oT3.x, c[%d], r4", t + 1);
        out.Line("dp3 oT3.y, c[%d], r2", t + 1);
        out.Line("dp3 oT3.z, c[%d], %s", t + 1, normal);
    }
    // The last set goes to oT0 and the first to oT1: two sets give v6 and v5, and a single set
    // feeds both from v5. The key must hold at least one set.
    out.Line("mov oT0.xy, v%u", parts.sets + kFirstSetInput - 1);
    out.Line("mov oT1.xy, v%u", kFirstSetInput);
}

void ColourWithoutNormal(ShaderText& out, const KeyParts& parts, const VertexShaderRegisterMap& map)
{
    if (parts.modulate) {
        // The sum goes through r11 because an output register cannot be read back for the
        // multiplication.
        out.Line(parts.prelit ? "add r11, v4, c[4]" : "mov r11, c[4]");
        out.Line("mul oD0, r11, c[%d]", map.materialColour);
    } else {
        out.Line(parts.prelit ? "add oD0, v4, c[4]" : "mov oD0, c[4]");
    }
}

}  // namespace

void VertexShaderChooseProfile()
{
    // Clears the earlier choice first, so a device without vertex shaders ends with no profile and
    // no constants.
    generator = GeneratorState{kVertexShaderProfileNone, 0};
    D3DCAPS9& caps = d3d9Device.caps;
    // The low word holds the major version in its high byte and the minor in its low byte, so 2.0
    // reads as 0x200.
    const DWORD version = caps.VertexShaderVersion & 0xFFFF;
    // Devices of version 3 also get a 2.x profile: the text writes oPos, oFog, oD and oT
    // registers, which vs_3_0 replaces with declared outputs.
    if (version >= 0x300) {
        generator.profile = kVertexShaderProfile2x;
    } else if (version >= 0x200) {
        generator.profile = caps.VS20Caps.DynamicFlowControlDepth < 1 ? kVertexShaderProfile20 : kVertexShaderProfile2x;
    } else if (version >= 0x100) {
        generator.profile = kVertexShaderProfile11;
        // caps is a reference, so this alters the shared device state, and later readers of
        // DeclTypes there see the reduced set.
        caps.DeclTypes &= ~kDeclTypesAbove11;
    } else {
        return;
    }
    generator.constantCount = std::min<std::uint32_t>(caps.MaxVertexShaderConst, kMostConstants);
}

VertexShaderProfile VertexShaderGetProfile()
{
    return generator.profile;
}

std::uint32_t VertexShaderConstantCount()
{
    return generator.constantCount;
}

// The map is filled even when there is no profile and the result is false; text is left untouched
// in that case.
bool VertexShaderGenerateText(VertexShaderKey key, std::string* text, VertexShaderRegisterMap* map)
{
    const KeyParts parts = PartsOf(key);
    *map = AllocateRegisters(parts);
    if (generator.profile == kVertexShaderProfileNone) {
        return false;
    }
    text->clear();
    ShaderText out(text);
    out.Line("%s", ProfileName(generator.profile));
    Declarations(out, parts);
    const char* position = "v0";
    const char* normal = "v3";
    if (parts.morph) {
        const int m = map->morph;
        out.Line("mul r3, v0, c[%d].x", m);
        // Blends both positions by weight: with 0.75 and 0.25, x values of 0 and 8 give 2.
        out.Line("mad r3, v14, c[%d].y, r3", m);
        if (parts.normal) {
            out.Line("mul r5, v3, c[%d].x", m);
            out.Line("mad r5, v15, c[%d].y, r5", m);
        }
        // Restores w after the blend and before the transform; weights that do not add up to 1
        // would otherwise scale the matrix's translation.
        out.Line("mov r3.w, v0.w");
        out.Line("m4x4 oPos.xyzw, r3, c[0]");
        position = "r3";
        normal = "r5";
    } else {
        out.Line("m4x4 oPos.xyzw, v0, c[0]");
    }
    Fog(out, parts, *map, position);
    // Works for a plain and a morphed normal alike: the first two lines touch only r5.w, so r5.xyz
    // is still intact when it is itself the source. The result needs a temporary because v3 cannot
    // be written.
    if (parts.normal && parts.renormalise) {
        out.Line("dp3 r5.w, %s, %s", normal, normal);
        out.Line("rsq r5.w, r5.w");
        out.Line("mul r5.xyz, %s, r5.w", normal);
        normal = "r5";
    }
    if (parts.tangent) {
        TangentSpace(out, parts, *map, position, normal);
    } else if (!parts.normal) {
        ColourWithoutNormal(out, parts, *map);
    }
    return true;
}

// Returns null without a profile, when assembly fails or when the device refuses the shader. The
// map is filled in each of these cases, so the cache can store the entry regardless.
IDirect3DVertexShader9* VertexShaderGenerate(VertexShaderKey key, VertexShaderRegisterMap* map)
{
    std::string text;
    if (!VertexShaderGenerateText(key, &text, map)) {
        return nullptr;
    }
    LPD3DXBUFFER tokens = nullptr;
    if (FAILED(D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), nullptr, nullptr,
                                  D3DXSHADER_SKIPOPTIMIZATION, &tokens, nullptr))) {
        return nullptr;
    }
    IDirect3DVertexShader9* shader = nullptr;
    if (!D3D9VertexShaderCreate(static_cast<const DWORD*>(tokens->GetBufferPointer()), &shader)) {
        shader = nullptr;
    }
    // The buffer owns the tokens, so it is released only after the creation call has read them,
    // whether or not that succeeded.
    tokens->Release();
    return shader;
}

}  // namespace ox
