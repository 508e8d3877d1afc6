/*
 * Turns surface properties, a colour and lighting flags into a device material plus the states
 * that say where each lighting term takes its colour. A key of all the inputs, including the
 * current ambient light, lets a repeated call return early. Otherwise one of two fillers runs,
 * depending on whether the colour modulates the result, and the material goes out through
 * D3D9SetMaterial. The material is sent at once while the render states are queued, so both are in
 * force only after the next flush.
 */
#include "engine/d3d9/d3d9_surface_properties.h"

#include <cstring>

#include "engine/d3d9/d3d9_render_state_cache.h"

namespace ox {

D3D9AmbientColour d3d9AmbientColour;

namespace {

// Compared byte by byte with memcmp, so fields must leave no padding between them, and every input
// that affects the material has to be in here.
struct SurfaceKey {
    float diffuse;
    float ambient;
    ColorRGBA colour;
    std::uint32_t flags;
    D3D9AmbientColour ambientLight;
};

SurfaceKey surfaceKey;

// Other flag bits are masked out of the key, so a change in them does not cause the material to be
// rebuilt.
constexpr std::uint32_t kKeyFlags = kD3D9SurfacePrelit | kD3D9SurfaceModulateColour;
constexpr float kByteScale = 1.0f / 255.0f;

// Modulating by opaque white changes nothing, so such a colour can take the plain path.
bool IsOpaqueWhite(ColorRGBA colour)
{
    return colour.red == 255 && colour.green == 255 && colour.blue == 255 && colour.alpha == 255;
}

D3DCOLORVALUE Opaque(float red, float green, float blue)
{
    return D3DCOLORVALUE{red, green, blue, 1.0f};
}

// The colour scaled by a factor and the ambient light, alpha 1.
D3DCOLORVALUE LitColour(ColorRGBA colour, float factor)
{
    const D3D9AmbientColour& light = d3d9AmbientColour;
    return Opaque(factor * colour.red * light.red, factor * colour.green * light.green,
                  factor * colour.blue * light.blue);
}

void SetColourSources(DWORD vertexColour, DWORD ambientSource, DWORD emissiveSource)
{
    D3D9SetRenderState(D3DRS_COLORVERTEX, vertexColour);
    D3D9SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, ambientSource);
    D3D9SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, emissiveSource);
}

void FillModulated(const D3D9SurfaceProperties& properties, ColorRGBA colour, bool prelit, D3DMATERIAL9* material)
{
    // Folds the byte-to-float scale into the factor: diffuse 0.5 and red 128 give 128 * 0.5 / 255,
    // about 0.25. Alpha is scaled from its byte only, without the diffuse factor.
    const float diffuse = properties.diffuse * kByteScale;
    material->Diffuse =
        D3DCOLORVALUE{colour.red * diffuse, colour.green * diffuse, colour.blue * diffuse, colour.alpha * kByteScale};
    const float ambient = properties.ambient * kByteScale;
    if (prelit) {
        // The ambient term multiplies this state by the ambient source, here the vertex colour,
        // which gives prelit colour times material colour. That occupies the ambient term, so the
        // ambient light moves to the emissive one. The bytes are packed as alpha, red, green, blue
        // from the top.
        D3D9SetRenderState(D3DRS_AMBIENT, static_cast<DWORD>(colour.alpha) << 24 |
                                              static_cast<DWORD>(colour.red) << 16 |
                                              static_cast<DWORD>(colour.green) << 8 | colour.blue);
        SetColourSources(1, D3DMCS_COLOR1, D3DMCS_MATERIAL);
        material->Ambient = Opaque(0.0f, 0.0f, 0.0f);
        material->Emissive = LitColour(colour, ambient);
    } else {
        // White leaves the material's ambient colour unchanged when the device multiplies the two,
        // so the ambient light can be carried in the material itself.
        D3D9SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
        SetColourSources(0, D3DMCS_MATERIAL, D3DMCS_MATERIAL);
        material->Ambient = LitColour(colour, ambient);
        material->Emissive = Opaque(0.0f, 0.0f, 0.0f);
    }
}

void FillPlain(const D3D9SurfaceProperties& properties, bool prelit, D3DMATERIAL9* material)
{
    material->Diffuse = Opaque(properties.diffuse, properties.diffuse, properties.diffuse);
    D3D9SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
    if (prelit) {
        // Without modulation the vertex colours can be added unscaled as the emissive term,
        // leaving the ambient term free for the ambient light.
        SetColourSources(1, D3DMCS_MATERIAL, D3DMCS_COLOR1);
    } else {
        SetColourSources(0, D3DMCS_MATERIAL, D3DMCS_MATERIAL);
    }
    material->Emissive = Opaque(0.0f, 0.0f, 0.0f);
    const D3D9AmbientColour& light = d3d9AmbientColour;
    const float scale = properties.ambient == 1.0f ? 1.0f : properties.ambient;
    material->Ambient = Opaque(light.red * scale, light.green * scale, light.blue * scale);
}

}  // namespace

int D3D9SetSurfaceProperties(const D3D9SurfaceProperties* properties, ColorRGBA colour, std::uint32_t flags)
{
    if (properties == nullptr) {
        return 0;
    }
    // d3d9AmbientColour is part of the key, so changing the ambient light alone is enough to have
    // the material rebuilt.
    const SurfaceKey key{properties->diffuse, properties->ambient, colour, flags & kKeyFlags, d3d9AmbientColour};
    if (std::memcmp(&key, &surfaceKey, sizeof(SurfaceKey)) == 0) {
        return 1;
    }
    D3DMATERIAL9 material{};
    const bool prelit = (flags & kD3D9SurfacePrelit) != 0;
    if ((flags & kD3D9SurfaceModulateColour) != 0 && !IsOpaqueWhite(colour)) {
        FillModulated(*properties, colour, prelit, &material);
    } else {
        FillPlain(*properties, prelit, &material);
    }
    // Specular is black whatever properties->specular holds.
    material.Specular = Opaque(0.0f, 0.0f, 0.0f);
    material.Power = 0.0f;
    const int result = D3D9SetMaterial(&material);
    // Setting the material forgets the key; this call's key is the one now on the device.
    surfaceKey = key;
    return result;
}

void D3D9SurfacePropertiesForget()
{
    surfaceKey = SurfaceKey{};
}

}  // namespace ox
