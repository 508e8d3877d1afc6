/*
 * Builds the lights and the plane that the lighting tests draw. SetUp makes one world unit equal
 * one pixel, and WorldOf relies on that to turn pixels into positions. DrawPlane then puts a
 * vertex at every pixel, so lighting computed per vertex can be checked pixel by pixel. Materials,
 * lights and render states stay on the device between calls to PlanePicture.
 */
#include "platform/d3d9/tests/display/gl_lit_fixture.h"

#include <cmath>

namespace d3d9 {

D3DLIGHT9 DirectionalLight(D3DVECTOR direction, D3DCOLORVALUE diffuse)
{
    // Zeroed first, so ambient and specular light stay off unless a caller sets them afterwards.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = diffuse;
    light.Direction = direction;
    return light;
}

D3DLIGHT9 PointLight(D3DVECTOR position, float range, D3DCOLORVALUE diffuse, float a0, float a1, float a2)
{
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = diffuse;
    light.Position = position;
    light.Range = range;
    light.Attenuation0 = a0;
    light.Attenuation1 = a1;
    light.Attenuation2 = a2;
    return light;
}

D3DLIGHT9 SpotLight(D3DVECTOR position, D3DVECTOR direction, float range, float theta, float phi, float falloff)
{
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_SPOT;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    light.Position = position;
    light.Direction = direction;
    light.Range = range;
    // The other two factors stay zero, so the divisor is 1 and distance does not dim the light
    // inside its range.
    light.Attenuation0 = 1.0f;
    light.Theta = theta;
    light.Phi = phi;
    light.Falloff = falloff;
    return light;
}

float Length(D3DVECTOR v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

void GlLitPictureTest::SetUp()
{
    GlPictureTest::SetUp();
    // An orthographic projection: x from -kSide / 2 to kSide / 2 maps to -1 to 1, and depth z = 10
    // to 0.1. With w kept at 1, distance does not change the size of anything.
    D3DMATRIX projection{};
    projection.m[0][0] = 2.0f / kSide;
    projection.m[1][1] = 2.0f / kSide;
    projection.m[2][2] = 0.01f;
    projection.m[3][3] = 1.0f;
    m_device->SetTransform(D3DTS_PROJECTION, &projection);
    UseDiffuseOnly();
    m_device->SetRenderState(D3DRS_LIGHTING, TRUE);
    m_device->SetRenderState(D3DRS_AMBIENT, 0);
    // By default Direct3D 9 takes diffuse and specular from the vertex colours, which would
    // replace the material under test.
    m_device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    m_device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
    SetMaterial(D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f});
}

// Undoes the projection for a pixel; y is flipped because rows count downwards. Direct3D 9 has
// pixel centres at whole coordinates, so the vertex falls on the centre.
D3DVECTOR GlLitPictureTest::WorldOf(UINT x, UINT y, float z)
{
    const float half = kSide / 2.0f;
    return D3DVECTOR{static_cast<float>(x) - half, half - static_cast<float>(y), z};
}

void GlLitPictureTest::SetMaterial(D3DCOLORVALUE diffuse, D3DCOLORVALUE ambient, D3DCOLORVALUE emissive,
                                   D3DCOLORVALUE specular, float power)
{
    // The structure has specular before emissive, the reverse of this function's parameters.
    const D3DMATERIAL9 material{diffuse, ambient, specular, emissive, power};
    ASSERT_EQ(m_device->SetMaterial(&material), D3D_OK);
}

void GlLitPictureTest::UseLight(const D3DLIGHT9& light)
{
    ASSERT_EQ(m_device->SetLight(0, &light), D3D_OK);
    ASSERT_EQ(m_device->LightEnable(0, TRUE), D3D_OK);
}

void GlLitPictureTest::DrawPlane(float z, D3DVECTOR normal, std::optional<D3DCOLOR> colour)
{
    // Both layouts are filled, but one is drawn. The 0 put in for a missing colour therefore does
    // not reach the device.
    std::vector<LitVertex> coloured;
    std::vector<UncolouredVertex> uncoloured;
    for (UINT y = 0; y < kSide; ++y) {
        for (UINT x = 0; x < kSide; ++x) {
            const D3DVECTOR at = WorldOf(x, y, z);
            coloured.push_back(LitVertex{at.x, at.y, at.z, normal.x, normal.y, normal.z, colour.value_or(0)});
            uncoloured.push_back(UncolouredVertex{at.x, at.y, at.z, normal.x, normal.y, normal.z});
        }
    }
    std::vector<WORD> indices;
    for (UINT y = 0; y + 1 < kSide; ++y) {
        for (UINT x = 0; x + 1 < kSide; ++x) {
            // Indices are 16 bits wide, so kSide * kSide must not exceed 65536.
            const auto corner = static_cast<WORD>(y * kSide + x);
            const auto below = static_cast<WORD>(corner + kSide);
            // Both triangles run clockwise on the screen, which keeps them visible under the
            // default culling.
            indices.insert(indices.end(), {corner, static_cast<WORD>(corner + 1), below, static_cast<WORD>(corner + 1),
                                           static_cast<WORD>(below + 1), below});
        }
    }
    const UINT triangles = static_cast<UINT>(indices.size() / 3);
    if (colour) {
        m_device->SetFVF(kLitFvf);
        ASSERT_EQ(m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, kSide * kSide, triangles, indices.data(),
                                                   D3DFMT_INDEX16, coloured.data(), sizeof(LitVertex)),
                  D3D_OK);
    } else {
        m_device->SetFVF(kUncolouredFvf);
        ASSERT_EQ(m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, kSide * kSide, triangles, indices.data(),
                                                   D3DFMT_INDEX16, uncoloured.data(), sizeof(UncolouredVertex)),
                  D3D_OK);
    }
}

std::vector<D3DCOLOR> GlLitPictureTest::PlanePicture(float z, D3DVECTOR normal, std::optional<D3DCOLOR> colour)
{
    // Clears colour and depth, so nothing from an earlier picture remains.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    DrawPlane(z, normal, colour);
    return ReadBackBuffer();
}

}  // namespace d3d9
