#pragma once

#include "platform/d3d9/tests/display/gl_picture_fixture.h"

#include <optional>

namespace d3d9 {

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR colour;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

struct UncolouredVertex {
    float x, y, z;
    float nx, ny, nz;
};
constexpr DWORD kUncolouredFvf = D3DFVF_XYZ | D3DFVF_NORMAL;

// The normal of a plane that faces the camera, which looks down +z.
constexpr D3DVECTOR kTowardsCamera{0.0f, 0.0f, -1.0f};

D3DLIGHT9 DirectionalLight(D3DVECTOR direction, D3DCOLORVALUE diffuse);
D3DLIGHT9 PointLight(D3DVECTOR position, float range, D3DCOLORVALUE diffuse, float a0, float a1, float a2);
D3DLIGHT9 SpotLight(D3DVECTOR position, D3DVECTOR direction, float range, float theta, float phi, float falloff);
float Length(D3DVECTOR v);

// Picture tests of lit drawing. The view is orthographic, the camera at the origin looking down +z,
// so that the centre of pixel (x, y) is world (x - 32, 32 - y) at any depth; lighting is on with
// no light enabled, every material colour from the material, a material of white diffuse and
// nothing else, and no ambient light.
class GlLitPictureTest : public GlPictureTest {
protected:
    void SetUp() override;

    static D3DVECTOR WorldOf(UINT x, UINT y, float z);
    void SetMaterial(D3DCOLORVALUE diffuse, D3DCOLORVALUE ambient = {}, D3DCOLORVALUE emissive = {},
                     D3DCOLORVALUE specular = {}, float power = 0.0f);
    void UseLight(const D3DLIGHT9& light);
    // A plane across the view at depth z with one vertex at every pixel centre, so that a pixel shows
    // the colour lit at its own vertex. Without a colour the vertices carry none.
    void DrawPlane(float z, D3DVECTOR normal, std::optional<D3DCOLOR> colour);
    // The plane, cleared to black first, read back.
    std::vector<D3DCOLOR> PlanePicture(float z, D3DVECTOR normal, std::optional<D3DCOLOR> colour = 0xFFFFFFFF);
};

}  // namespace d3d9
