// The normal-map render callback. With a light, the object's generated vertex shader (effect mode
// 8, or 9 with an environment map) gets the combined matrix and the light in object space, each
// mesh its pixel shader and the material's colours as pixel constants; without one, every mesh is
// drawn in the ambient colour through the texture factor.
#include <cmath>

#include "engine/core/frame.h"
#include "engine/core/matrix.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_shaders.h"
#include "engine/d3d9/d3d9_texture_binding.h"
#include "engine/world/all_in_one.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/light.h"
#include "engine/world/material.h"
#include "engine/world/matrix4.h"
#include "engine/world/normal_map.h"
#include "engine/world/vertex_shader_cache.h"
#include "engine/world/vertex_shader_object_space.h"

namespace ox {

namespace {

constexpr DWORD kWrap = D3DTADDRESS_WRAP;
// This is the slope of a hard cone edge, matching the steepest soft one: at the kNarrowCone limit
// of 0.999, 1 / (1 - k) is about 1000.
constexpr float kHardCone = 999.99994f;
constexpr float kNarrowCone = 0.999f;
constexpr float kBias = 0.5f;
constexpr UINT kLightRegister = 5;
constexpr UINT kRowFloats = 4;
constexpr ColorRGBA kWhite{255, 255, 255, 255};

// Row n goes to register cn. Each light kind fills a prefix of the rows and uploads just that: six
// for directional, seven for point, nine for spot.
struct Constants {
    float rows[9][kRowFloats];  // c0 to c8
};

Vector3 Negated(const Vector3& v)
{
    return Vector3{-v.x, -v.y, -v.z};
}

Vector3 Normalised(const Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector comes back unchanged, which avoids dividing by zero.
    return length > 0.0f ? Vector3{v.x / length, v.y / length, v.z / length} : v;
}

// The direction lights of this kind shine along, towards the light, in the object's space.
Vector3 TowardsLight(const Matrix& light, bool atomic)
{
    if (!atomic) {
        // Sectors need no object transform, so the world axis is used as it stands.
        return Negated(light.at);
    }
    Vector3 direction;
    // The change into object space can alter the length when the object is scaled, so the result
    // is normalised afterwards.
    VertexShaderObjectDirection(&light.at, &direction);
    return Negated(Normalised(direction));
}

void SetRow(float row[kRowFloats], float x, float y, float z, float w)
{
    row[0] = x;
    row[1] = y;
    row[2] = z;
    row[3] = w;
}

// Uploads c0 to the light's last register and puts its count into the key.
void UploadLight(const Light* light, bool atomic, VertexShaderKey* key)
{
    Constants constants{};
    VertexShaderGetCombinedMatrix(&constants.rows[0][0]);
    // A light without a frame stands at the origin and shines along z.
    static const Matrix unframed = [] {
        Matrix m{};
        m.right.x = m.up.y = m.at.z = 1.0f;
        return m;
    }();
    Frame* frame = LightGetFrame(const_cast<Light*>(light));
    const Matrix& matrix = frame ? *FrameGetWorldMatrix(frame) : unframed;
    const std::uint8_t type = light->object.header.subtype;
    if (type == kLightDirectional) {
        const Vector3 towards = TowardsLight(matrix, atomic);
        SetRow(constants.rows[kLightRegister], towards.x, towards.y, towards.z, kBias);
        D3D9SetVertexShaderConstant(0, &constants.rows[0][0], 6);
        // One directional light is counted in the low bits of k0; the point branch below counts
        // its light from bit 4 upwards.
        key->k0 = 1;
        return;
    }
    float radius = light->radius;
    Vector3 position = matrix.pos;
    if (atomic) {
        // The radius goes into object space along with the position, so that distances measured
        // there compare with it correctly.
        VertexShaderObjectRadius(light->radius, &radius);
        VertexShaderObjectPoint(&matrix.pos, &position);
    }
    // The first two values are a slope and an offset for fading with distance. With radius 20 they
    // are -0.05 and 1, so a distance of 5 gives 0.75 and a distance of 20 gives 0.
    SetRow(constants.rows[kLightRegister], -1.0f / radius, 1.0f, kBias, 0.0f);
    SetRow(constants.rows[6], position.x, position.y, position.z, kBias);
    if (type != kLightSpot && type != kLightSoftSpot) {
        D3D9SetVertexShaderConstant(0, &constants.rows[0][0], 7);
        key->k0 = 1 << 4;
        return;
    }
    const Vector3 towards = TowardsLight(matrix, atomic);
    SetRow(constants.rows[7], towards.x, towards.y, towards.z, 0.0f);
    const float k = -light->cone;
    // A plain spot always gets the hard edge. A very narrow soft cone takes it too, because 1 - k
    // would come too close to zero for the division below.
    if (type == kLightSpot || k >= kNarrowCone) {
        SetRow(constants.rows[8], kHardCone, -k * kHardCone, kBias, 0.0f);
    } else {
        // Slope and offset that take k to 0 and 1 to 1. For a stored cone of -0.5, k is 0.5, the
        // slope 2 and the offset -1, so 0.75 lands halfway at 0.5.
        SetRow(constants.rows[8], 1.0f / (1.0f - k), -k / (1.0f - k), kBias, 0.0f);
    }
    D3D9SetVertexShaderConstant(0, &constants.rows[0][0], 9);
    // One spot light; the texture-set count in the high bits stays.
    key->k1 = static_cast<std::uint8_t>((key->k1 & 0xF0) | 1);
}

// The two environment rows: from the view without a frame, else from the frame's inverse.
void UploadEnvironmentRows(Frame* frame, UINT reg)
{
    // The mirror negates y, turning the upward axis into texture coordinates that run downwards.
    D3DMATRIX mirror = Matrix4Identity();
    mirror.m[1][1] = -1.0f;
    float rows[16];
    if (!frame) {
        VertexShaderGetViewTextureMatrix(&mirror, rows);
    } else {
        Matrix world = *FrameGetWorldMatrix(frame);
        // This works on a copy, so the frame's own matrix is untouched. Removing scale before
        // inverting keeps the frame's size from stretching the reflection.
        if ((world.flags & kMatrixFlagOrthonormal) == 0) {
            MatrixOrthoNormalize(&world, FrameGetWorldMatrix(frame));
        }
        Matrix inverse;
        MatrixInvert(&inverse, &world);
        const D3DMATRIX product = Matrix4Multiply(Matrix4FromMatrix(inverse), mirror);
        VertexShaderGetTextureMatrix(&product, rows);
    }
    // Only the first two rows are sent, one for each texture coordinate.
    D3D9SetVertexShaderConstant(reg, rows, 2);
}

// What the last upload contained, so that neighbouring meshes with equal colours skip it. Clearing
// sent forces the next upload whatever the other fields hold.
struct SentColours {
    bool sent;
    SurfaceProperties surface;
    ColorRGBA colour;
    float environmentCoefficient;
};

// Only the ambient and diffuse coefficients are compared, as no upload here uses the specular one.
// The environment coefficient is left to ShaderPass, since the texture-factor pass has no use for
// it.
bool SameColours(const SentColours& sent, const SurfaceProperties& surface, ColorRGBA colour)
{
    return sent.sent && sent.surface.ambient == surface.ambient && sent.surface.diffuse == surface.diffuse &&
           sent.colour.red == colour.red && sent.colour.green == colour.green && sent.colour.blue == colour.blue &&
           sent.colour.alpha == colour.alpha;
}

// Pixel constant c0 carries the light's colour scaled by the diffuse coefficient, and c1 the
// ambient colour scaled by its own. Their fourth components are the opacity and the environment
// coefficient.
void UploadPixelColours(const Light* light, const SurfaceProperties& surface, ColorRGBA colour,
                        float environmentCoefficient, bool modulate)
{
    const D3DCOLORVALUE ambient = NormalMapCurrentAmbient();
    float c[2][kRowFloats] = {
        {surface.diffuse * light->color.red, surface.diffuse * light->color.green, surface.diffuse * light->color.blue,
         1.0f},
        {surface.ambient * ambient.r, surface.ambient * ambient.g, surface.ambient * ambient.b, environmentCoefficient},
    };
    // Opaque white would multiply everything by 1, so it is skipped. Otherwise both colours are
    // scaled, but c1's fourth component is not, as it is no colour. Without modulation the opacity
    // stays 1.
    if (modulate && !AllInOneOpaqueWhite(colour)) {
        const float channels[3] = {colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f};
        for (int i = 0; i < 3; ++i) {
            c[0][i] *= channels[i];
            c[1][i] *= channels[i];
        }
        c[0][3] = colour.alpha / 255.0f;
    }
    D3D9SetPixelShaderConstant(0, &c[0][0], 2);
}

void SetVertexAlpha(const MeshDraw& mesh, ColorRGBA colour)
{
    // Either source of transparency is enough: alpha in the mesh's vertices or a material colour
    // that is not fully opaque. The state is set only when it changes.
    const bool alpha = mesh.vertexAlpha != 0 || colour.alpha != 255;
    if (D3D9GetVertexAlpha() != alpha) {
        D3D9SetVertexAlpha(alpha);
    }
}

ColorRGBA ColourOf(const Material* material)
{
    return material ? material->color : kWhite;
}

SurfaceProperties SurfaceOf(const Material* material)
{
    // A mesh without a material is treated as opaque white with full coefficients.
    return material ? material->surfaceProperties : SurfaceProperties{1.0f, 1.0f, 1.0f};
}

std::uint8_t Channel(float value)
{
    // Clamping comes before the narrowing cast, which would otherwise wrap: 300 becomes 255 rather
    // than 44.
    return static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(value, 0.0f), 255.0f)));
}

// No light: each mesh in its ambient colour, through the texture factor.
void TextureFactorPass(const InstancedGeometry* record, std::uint32_t flags)
{
    const D3DCOLORVALUE ambient = NormalMapCurrentAmbient();
    const bool modulate = (flags & kGeometryModulateMaterialColor) != 0;
    // Starts as not sent, so the first mesh always computes the factor and sets the render state.
    SentColours sent{};
    ColorRGBA factor{0, 0, 0, 255};
    const MeshDraw* meshes = InstancedGeometryMeshes(record);
    for (std::uint32_t m = 0; m < record->meshCount; ++m) {
        const MeshDraw& mesh = meshes[m];
        const Material* material = mesh.material;
        const ColorRGBA colour = ColourOf(material);
        const SurfaceProperties surface = SurfaceOf(material);
        SetVertexAlpha(mesh, colour);
        if (!SameColours(sent, surface, colour)) {
            const float a = surface.ambient;
            // With an ambient coefficient of 0.5, ambient red 0.4 and material red 200, the
            // modulated channel is 40. Without modulation 255 takes the place of 200 and the
            // result is 51.
            if (modulate && !AllInOneOpaqueWhite(colour)) {
                factor = ColorRGBA{Channel(a * colour.red * ambient.r), Channel(a * colour.green * ambient.g),
                                   Channel(a * colour.blue * ambient.b), colour.alpha};
            } else {
                factor = ColorRGBA{Channel(a * 255.0f * ambient.r), Channel(a * 255.0f * ambient.g),
                                   Channel(a * 255.0f * ambient.b), 255};
            }
            D3D9SetRenderState(D3DRS_TEXTUREFACTOR, AllInOneColourWord(factor));
            sent = SentColours{true, surface, colour, 0.0f};
        }
        // A black factor turns any texel black, so the texture is bound only if its alpha still
        // matters. Otherwise SELECTARG2 draws the factor alone.
        const bool black = factor.red == 0 && factor.green == 0 && factor.blue == 0;
        if (material && material->texture && (AllInOneTextureHasAlpha(material) || !black)) {
            D3D9SetTexture(material->texture, 0);
            AllInOneStageOps(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
        } else {
            D3D9SetRaster(nullptr, 0);
            AllInOneStageOps(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR);
        }
        AllInOneDrawMesh(record, mesh);
    }
}

void ShaderPass(const InstancedGeometry* record, void* object, std::int32_t objectType, std::uint32_t flags,
                const Light* light)
{
    const bool atomic = objectType == kInstanceOwnerAtomic;
    VertexShaderKey key{};
    // The key starts from the object, and then this pass overrides parts of it: the morph bit
    // here, the light counts in UploadLight and the effect mode for each run of meshes.
    VertexShaderKeyFromObject(object, objectType, &key);
    // The record holds one interpolated stream: the shader must not read a second.
    key.k2 &= static_cast<std::uint8_t>(~kKeyMorph);
    Frame* frame = atomic ? AtomicGetFrame(static_cast<Atomic*>(object)) : nullptr;
    // This must come before UploadLight, whose object-space conversions and combined matrix take
    // no matrix argument and depend on the one set here. Sectors, and atomics without a frame,
    // pass null.
    VertexShaderSetObjectMatrix(frame ? FrameGetWorldMatrix(frame) : nullptr);
    UploadLight(light, atomic, &key);
    // Only the fog bits of k3 are kept, because the mesh loop rebuilds the byte from them and the
    // mode each time.
    const std::uint8_t fog = key.k3 & kKeyFogMask;
    const bool modulate = (flags & kGeometryModulateMaterialColor) != 0;
    const bool prelit = (flags & kGeometryPrelit) != 0;

    IDirect3DPixelShader9* boundPixel = nullptr;
    SentColours sent{};
    bool firstMesh = true;
    bool firstEnvironment = true;
    const Texture* previousEnvironment = nullptr;
    const Frame* previousFrame = nullptr;
    VertexShaderRegisterMap map{};
    const MeshDraw* meshes = InstancedGeometryMeshes(record);
    for (std::uint32_t m = 0; m < record->meshCount; ++m) {
        const MeshDraw& mesh = meshes[m];
        Material* material = mesh.material;
        const NormalMapMaterial* extension = material ? NormalMapMaterialData(material) : nullptr;
        Texture* environment = extension ? extension->environmentMap : nullptr;
        const ColorRGBA colour = ColourOf(material);
        SetVertexAlpha(mesh, colour);
        const NormalMapPixelShader choice =
            NormalMapChoosePixelShader(environment != nullptr, material && material->texture,
                                       extension && extension->environmentTimesBase != 0, prelit);
        // Set for each mesh, since the chosen pixel shader decides whether the specular colour is
        // read.
        D3D9SetRenderState(D3DRS_SPECULARENABLE, NormalMapShaderReadsSpecular(choice) ? 1 : 0);
        IDirect3DPixelShader9* pixel = NormalMapGetPixelShader(choice);
        if (pixel != boundPixel) {
            D3D9SetPixelShader(pixel);
            boundPixel = pixel;
            // After a change of pixel shader the colour constants are sent again, even if the
            // material's colours match the last ones.
            sent.sent = false;
        }
        // The key depends only on whether there is an environment map, but the test compares the
        // textures themselves. Moving between two maps therefore repeats the lookup with the same
        // key, and the check on the bound shader spares setting it again.
        if (firstMesh || environment != previousEnvironment) {
            const std::uint8_t mode = environment ? kEffectModeNormalMapEnvironment : kEffectModeNormalMap;
            key.k3 = static_cast<std::uint8_t>(fog | mode << kKeyModeShift);
            IDirect3DVertexShader9* shader = VertexShaderCacheLookup(key, &map);
            if (d3d9Bindings.vertexShader != shader) {
                D3D9SetVertexShader(shader);
            }
            // Registers are assigned by the generated shader, so constants are uploaded through
            // the map and skipped where it has no register for them.
            if (map.fog != kRegisterUnassigned) {
                VertexShaderSetFogConstants(map.fog);
            }
            firstEnvironment = true;
        }
        if (map.materialColour != kRegisterUnassigned) {
            const float channels[4] = {colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f,
                                       colour.alpha / 255.0f};
            D3D9SetVertexShaderConstant(map.materialColour, channels, 1);
        }
        // The flag is needed besides the frame comparison because null is a real frame value: a
        // first mesh with no frame would otherwise equal the initial previousFrame and never get
        // its rows. A non-null environment implies a non-null extension.
        if (environment && map.effect != kRegisterUnassigned &&
            (firstEnvironment || extension->environmentFrame != previousFrame)) {
            UploadEnvironmentRows(extension->environmentFrame, map.effect);
            previousFrame = extension->environmentFrame;
            firstEnvironment = false;
        }
        const SurfaceProperties surface = SurfaceOf(material);
        const float coefficient = extension ? extension->environmentCoefficient : 0.0f;
        if (!SameColours(sent, surface, colour) || sent.environmentCoefficient != coefficient) {
            UploadPixelColours(light, surface, colour, coefficient, modulate);
            sent = SentColours{true, surface, colour, coefficient};
        }
        // Stage 0 takes the normal map, stage 1 the base texture and stage 3 the environment map.
        // Stage 2 was emptied by NormalMapRender and gets no texture here.
        D3D9SetTexture(extension ? extension->normalMap : nullptr, 0);
        D3D9SetTexture(material ? material->texture : nullptr, 1);
        D3D9SetTexture(environment, 3);
        AllInOneDrawPrimitives(record, mesh);
        previousEnvironment = environment;
        firstMesh = false;
    }
    // Later draws may use the fixed pipeline, so the pixel shader, the extra stages and the
    // specular state are put back.
    D3D9SetPixelShader(nullptr);
    D3D9SetRaster(nullptr, 1);
    D3D9SetRaster(nullptr, 2);
    D3D9SetRaster(nullptr, 3);
    D3D9SetRenderState(D3DRS_SPECULARENABLE, 0);
}

}  // namespace

void NormalMapRender(InstancedGeometry* record, void* object, std::int32_t objectType, std::uint32_t flags)
{
    AllInOneSetClipping(object, objectType);
    AllInOneBindRecord(record);
    D3D9SetRaster(nullptr, 2);
    D3D9SetSamplerState(2, D3DSAMP_ADDRESSU, kWrap);
    D3D9SetSamplerState(2, D3DSAMP_ADDRESSV, kWrap);
    // A null light selects the pass without pixel shaders. The record is already bound by now, as
    // both passes draw from it.
    const Light* light = NormalMapCurrentLight();
    if (light) {
        ShaderPass(record, object, objectType, flags, light);
    } else {
        TextureFactorPass(record, flags);
    }
}

}  // namespace ox
