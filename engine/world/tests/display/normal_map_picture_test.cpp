#include <gtest/gtest.h>

#include <cmath>

#include "engine/d3d9/d3d9_device_state.h"
#include "engine/world/tests/display/effects_picture_fixture.h"

namespace ox::testing {
namespace {

constexpr ColorRGBA kFlatNormal{128, 128, 255, 255};  // (0, 0, 1) in tangent space
constexpr ColorRGBA kWhite{255, 255, 255, 255};
constexpr std::int32_t kPointLight = 0x80;

class NormalMapPicture : public EffectsPictureTest {
protected:
    NormalMapPicture() : EffectsPictureTest("NormalMapPictureTest") {}

    // Opens the plug-in's module again as for a device of the pixel-shader version.
    static void UsePixelShaderVersion(DWORD version)
    {
        NormalMapModuleClose(nullptr, 0, 0);
        d3d9Device.caps.PixelShaderVersion = version;
        ASSERT_NE(NormalMapModuleOpen(engineInstance, 0, 0), nullptr);
        ASSERT_TRUE(NormalMapShadersUsable());
    }

    void NormalMapped(Texture* base)
    {
        MaterialSetTexture(m_material, base);
        NormalMapMaterialSetNormalMap(m_material, SolidTexture("flat", kFlatNormal));
    }
};

// The normal faces the light head on and at 60 degrees: N.L is 1, then one half, times the light.
TEST_F(NormalMapPicture, FlatNormalMapLitFromTwoDirectionsShowsTheCosineOfTheAngle)
{
    NormalMapped(SolidTexture("base", kWhite));
    MakeSquare(0, NormalMapGetAtomicPipeline());
    const LightColor colour{1.0f, 0.5f, 0.25f, 1.0f};
    struct Case {
        float yaw;
        float cosine;
    };
    for (const Case& c : {Case{0.0f, 1.0f}, Case{60.0f, 0.5f}}) {
        Light* light = MakeLight(kLightDirectional, c.yaw, Vector3{0.0f, 0.0f, 0.0f}, colour);
        NormalMapSetLights(light, nullptr);
        const D3DCOLOR centre = DrawCentre();
        EXPECT_TRUE(Near(centre, Rgb(c.cosine * 1.0f, c.cosine * 0.5f, c.cosine * 0.25f))) << std::hex << centre;
    }
}

// A point light at the camera, of radius 10, is worked out at the corners, sqrt(24) away: the light
// vector there, of z = 4 / sqrt(24) in tangent space, is scaled by 1 - sqrt(24) / 10, and the middle
// gets the mean of the corners.
TEST_F(NormalMapPicture, PointLightFadesWithDistanceOverItsRadius)
{
    NormalMapped(SolidTexture("base", kWhite));
    MakeSquare(0, NormalMapGetAtomicPipeline());
    Light* light = MakeLight(kPointLight, 0.0f, Vector3{0.0f, 0.0f, 0.0f}, LightColor{1.0f, 1.0f, 1.0f, 1.0f}, 10.0f);
    NormalMapSetLights(light, nullptr);
    const float corner = std::sqrt(24.0f);
    const float lit = 4.0f / corner * (1.0f - corner / 10.0f);
    const D3DCOLOR centre = DrawCentre();
    EXPECT_TRUE(Near(centre, Rgb(lit, lit, lit))) << std::hex << centre;
}

// The environment's colour scaled by the coefficient is added to the lit base, through the texm3x2
// lookup of version 1.1 and the two-phase lookup of version 1.4 alike.
TEST_F(NormalMapPicture, EnvironmentMapAddsItsColourByTheCoefficientInBothShaderVersions)
{
    for (const DWORD version : {D3DPS_VERSION(1, 1), D3DPS_VERSION(1, 4)}) {
        UsePixelShaderVersion(version);
        NormalMapped(SolidTexture(version == D3DPS_VERSION(1, 1) ? "base11" : "base14", kWhite));
        NormalMapMaterialSetEnvironmentMap(
            m_material, SolidTexture(version == D3DPS_VERSION(1, 1) ? "sky11" : "sky14", ColorRGBA{51, 102, 153, 255}));
        NormalMapMaterialSetEnvironmentCoefficient(m_material, 0.5f);
        MakeSquare(0, NormalMapGetAtomicPipeline());
        Light* light =
            MakeLight(kLightDirectional, 0.0f, Vector3{0.0f, 0.0f, 0.0f}, LightColor{0.5f, 0.5f, 0.5f, 1.0f});
        NormalMapSetLights(light, nullptr);
        const D3DCOLOR centre = DrawCentre();
        EXPECT_TRUE(Near(centre, Rgb(0.5f + 0.1f, 0.5f + 0.2f, 0.5f + 0.3f))) << std::hex << version << " " << centre;
        AtomicDestroy(m_atomic);
        m_atomic = nullptr;
    }
}

// Without a light the ambient colour times the ambient coefficient reaches the base through the
// texture factor.
TEST_F(NormalMapPicture, SquareWithoutALightShowsTheAmbientColourOverTheBase)
{
    NormalMapped(SolidTexture("base", ColorRGBA{255, 128, 255, 255}));
    MakeSquare(0, NormalMapGetAtomicPipeline());
    Light* ambient = MakeLight(kLightAmbient, 0.0f, Vector3{0.0f, 0.0f, 0.0f}, LightColor{0.5f, 1.0f, 0.25f, 1.0f});
    NormalMapSetLights(nullptr, ambient);
    const D3DCOLOR centre = DrawCentre();
    EXPECT_TRUE(Near(centre, Rgb(0.5f, 128.0f / 255.0f, 0.25f))) << std::hex << centre;
}

}  // namespace
}  // namespace ox::testing
