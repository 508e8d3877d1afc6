/*
 * Draws small scenes through the null device and checks the render states, stage states and device
 * lights that result. The fixture supplies a world of three sectors and a camera; each test adds
 * lights and usually a grid atomic, then draws a frame. States that matter at the end of drawing
 * are read in the callback while the frame is open, and passing changes are found in the recorded
 * device calls. Lights added through the fixture are taken down by it.
 */
#include <cmath>

#include "engine/core/frame.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_surface_properties.h"
#include "engine/world/all_in_one.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/light.h"
#include "engine/world/material.h"
#include "engine/world/world.h"
#include "engine/world/world_membership.h"
#include "world_scene_fixture.h"

namespace ox::test {

namespace {

class AllInOneTest : public ThreeSectorSceneTest {
protected:
    AllInOneTest() : ThreeSectorSceneTest(kGeometryTextured | kGeometryNormals | kGeometryLight) {}
    void SetUp() override
    {
        // A fatal failure in the base returns from the base function alone, so the macro is needed
        // to stop here before the camera is added to a world that may be missing.
        ASSERT_NO_FATAL_FAILURE(ThreeSectorSceneTest::SetUp());
        m_camera = AddCamera(m_world, Vector3{0, 40, 0}, true);
    }
    void TearDown() override
    {
        // The lights leave the world and are destroyed before the base tears the scene down. The
        // frame is fetched before it is detached, since the light no longer leads to it
        // afterwards.
        for (Light* light : m_lights) {
            WorldRemoveLight(m_world, light);
            Frame* frame = LightGetFrame(light);
            LightSetFrame(light, nullptr);
            if (frame) {
                FrameDestroy(frame);
            }
            LightDestroy(light);
        }
        ThreeSectorSceneTest::TearDown();
    }

    Light* AddLight(std::int32_t type, const Vector3& position, float radius = 0.0f)
    {
        Light* light = LightCreate(type);
        Frame* frame = FrameCreate();
        // The light is placed and given its radius before it joins the world, so it enters with
        // its final position and reach.
        FrameTranslate(frame, &position, kCombineReplace);
        LightSetFrame(light, frame);
        LightSetRadius(light, radius);
        WorldAddLight(m_world, light);
        m_lights.push_back(light);
        return light;
    }

    // The states as the engine last set them, read while the frame is open.
    static DWORD RenderState(D3DRENDERSTATETYPE state)
    {
        DWORD value = 0;
        D3D9GetRenderState(state, &value);
        return value;
    }
    static DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type)
    {
        DWORD value = 0;
        D3D9GetTextureStageState(stage, type, &value);
        return value;
    }
    std::size_t EnabledLights() const
    {
        std::size_t count = 0;
        // A light that was switched off can remain in the map with the value false, so the size of
        // the map would count too many.
        for (const auto& entry : Null().State().lightEnabled) {
            count += entry.second ? 1 : 0;
        }
        return count;
    }

    std::vector<Light*> m_lights;
    Camera* m_camera = nullptr;
};

TEST_F(AllInOneTest, AnUnlitAtomicWithoutPrelitColoursDrawsAsABlackSilhouette)
{
    Atomic* atomic = AddGridAtomic(m_world, Vector3{-8, 0, -8});
    // Clearing the flag on the geometry makes this one atomic unlit, although the fixture asks for
    // lit geometry.
    atomic->geometry->format &= ~kGeometryLight;
    AddLight(kLightAmbient, Vector3{0, 0, 0});
    // The sectors were lit; the atomic, drawn last, was not.
    ASSERT_TRUE(DrawFrame(m_camera, m_world, [] {
        EXPECT_EQ(RenderState(D3DRS_LIGHTING), 0u);
        EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0xFF000000u);
        EXPECT_EQ(StageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SELECTARG2));
        EXPECT_EQ(StageState(0, D3DTSS_COLORARG2), D3DTA_TFACTOR);
        EXPECT_EQ(StageState(0, D3DTSS_ALPHAARG2), D3DTA_TFACTOR);
        EXPECT_EQ(RenderState(D3DRS_SHADEMODE), static_cast<DWORD>(D3DSHADE_GOURAUD)) << "shading restored";
    }));
    // The silhouette was drawn flat.
    std::vector<DWORD> shading;
    // The callback sees the shading already restored, so the flat setting can be found just in the
    // recorded calls, where it must be the first change of shade mode.
    for (const d3d9::RecordedCall& call : Null().Calls().Named("SetRenderState")) {
        if (call.arguments.at(0) == D3DRS_SHADEMODE) {
            shading.push_back(static_cast<DWORD>(call.arguments.at(1)));
        }
    }
    ASSERT_FALSE(shading.empty());
    EXPECT_EQ(shading.front(), static_cast<DWORD>(D3DSHADE_FLAT));
}

TEST_F(AllInOneTest, AWorldWithoutAmbientOrDirectionalLightsSetsTheAmbientStateToZero)
{
    AddGridAtomic(m_world, Vector3{-8, 0, -8});
    ASSERT_TRUE(DrawFrame(m_camera, m_world, [] {
        EXPECT_EQ(RenderState(D3DRS_AMBIENT), 0u);
        EXPECT_EQ(RenderState(D3DRS_LIGHTING), 0u);
    }));
}

TEST_F(AllInOneTest, AmbientLightsSumAndDirectionalLightsBecomeDeviceLights)
{
    Light* ambient = AddLight(kLightAmbient, Vector3{0, 0, 0});
    const LightColor grey{0.25f, 0.25f, 0.5f, 1.0f};
    LightSetColor(ambient, &grey);
    // This light keeps its default colour, which adds 1 to each channel: red 0.25 + 1 = 1.25 and
    // blue 0.5 + 1 = 1.5.
    AddLight(kLightAmbient, Vector3{0, 0, 0});
    Light* sun = AddLight(kLightDirectional, Vector3{0, 0, 0});
    AddGridAtomic(m_world, Vector3{-8, 0, -8});
    ASSERT_TRUE(DrawFrame(m_camera, m_world, [] { EXPECT_EQ(RenderState(D3DRS_LIGHTING), 1u); }));
    EXPECT_FLOAT_EQ(d3d9AmbientColour.red, 1.25f);
    EXPECT_FLOAT_EQ(d3d9AmbientColour.blue, 1.5f);
    ASSERT_GE(LightGetDeviceIndex(sun), 0);
    const D3DLIGHT9& device = Null().State().lights.at(static_cast<DWORD>(LightGetDeviceIndex(sun)));
    EXPECT_EQ(device.Type, D3DLIGHT_DIRECTIONAL);
    // The frame was moved but not turned, so its at axis still points along z.
    EXPECT_EQ(device.Direction.z, 1.0f) << "the frame's at axis";
    EXPECT_TRUE(Null().State().lightEnabled.at(static_cast<DWORD>(LightGetDeviceIndex(sun))));
}

TEST_F(AllInOneTest, LocalLightsLightAtomicsWithinReachAndSpotConesOfARightAngleKeepAnEdge)
{
    Light* near = AddLight(0x81, Vector3{-7, 1, -7}, 3.0f);
    // This is half the cone, a right angle, and the device takes the full one: 2 * 1.5707964 =
    // 3.1415928. The inner angle is expected 0.001 smaller, so that the cone keeps an edge.
    LightSetConeAngle(near, 1.5707964f);
    // The device factors are expected relative to the radius of 3: the linear one divided by 3
    // gives 2/3, the quadratic one divided by 9 gives 4/9.
    float attenuation[3] = {1.0f, 2.0f, 4.0f};
    LightSetAttenuation(near, attenuation);
    Light* far = AddLight(0x80, Vector3{-2, 1, -2}, 1.0f);
    AddGridAtomic(m_world, Vector3{-8, 0, -8});
    ASSERT_TRUE(DrawFrame(m_camera, m_world));
    ASSERT_GE(LightGetDeviceIndex(near), 0);
    const D3DLIGHT9& spot = Null().State().lights.at(static_cast<DWORD>(LightGetDeviceIndex(near)));
    EXPECT_EQ(spot.Type, D3DLIGHT_SPOT);
    EXPECT_FLOAT_EQ(spot.Phi, 3.1415928f);
    EXPECT_FLOAT_EQ(spot.Theta, spot.Phi - 0.001f);
    EXPECT_EQ(spot.Range, 3.0f);
    EXPECT_FLOAT_EQ(spot.Attenuation1, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(spot.Attenuation2, 4.0f / 9.0f);
    // The point light is tied to the west sector too but does not reach the atomic; the sectors
    // were lit by it, so it has an index, but it is not enabled for the atomic drawn last.
    ASSERT_GE(LightGetDeviceIndex(far), 0);
    EXPECT_FALSE(Null().State().lightEnabled.at(static_cast<DWORD>(LightGetDeviceIndex(far))));
    EXPECT_TRUE(Null().State().lightEnabled.at(static_cast<DWORD>(LightGetDeviceIndex(near))));
}

TEST_F(AllInOneTest, OnlyAsManyLightsAsTheDeviceAllowsAreEnabled)
{
    d3d9Device.caps.MaxActiveLights = 2;
    // The light state is initialised again so that the lowered limit takes effect.
    AllInOneLightStateInitialise();
    for (int i = 0; i < 3; ++i) {
        AddLight(kLightDirectional, Vector3{0, 0, 0});
    }
    AddGridAtomic(m_world, Vector3{-8, 0, -8});
    ASSERT_TRUE(DrawFrame(m_camera, m_world));
    // The third light is still described to the device; the limit applies to enabling, so three
    // are stored and two are on.
    EXPECT_EQ(Null().State().lights.size(), 3u);
    EXPECT_EQ(EnabledLights(), 2u);
}

TEST_F(AllInOneTest, ATextureWithAFactorFollowedByAPlainMeshDisablesStageOne)
{
    Material* tinted = MaterialCreate();
    MaterialSetTexture(tinted, MakeNamedTexture("tinted"));
    tinted->color = ColorRGBA{255, 128, 0, 255};
    Material* plain = MaterialCreate();
    Geometry* grid = MakeGrid(2, 1, kGeometryPrelit | kGeometryModulateMaterialColor | kGeometryTextured, tinted);
    GeometryLock(grid, kGeometryLockTriangles);
    // The grid of 2 by 1 cells has four triangles; the last two, which form the second cell, take
    // the plain material, so the geometry splits into two meshes.
    GeometryTriangleSetMaterial(grid, &grid->triangles[2], plain);
    GeometryTriangleSetMaterial(grid, &grid->triangles[3], plain);
    GeometryUnlock(grid);
    // The test gives up its own references once the grid uses the materials, and later the grid
    // itself once the atomic holds it.
    MaterialDestroy(tinted);
    MaterialDestroy(plain);
    Atomic* atomic = AddGridAtomic(m_world, Vector3{-8, 0, -8});
    AtomicSetGeometry(atomic, grid, 0);
    GeometryDestroy(grid);
    // The colour 255, 128, 0 with alpha 255 is packed as alpha, red, green, blue: FF FF 80 00.
    ASSERT_TRUE(
        DrawFrame(m_camera, m_world, [] { EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0xFFFF8000u) << "the tint"; }));
    std::vector<DWORD> stageOne;
    for (const d3d9::RecordedCall& call : Null().Calls().Named("SetTextureStageState")) {
        if (call.arguments.at(0) == 1 && call.arguments.at(1) == D3DTSS_COLOROP) {
            stageOne.push_back(static_cast<DWORD>(call.arguments.at(2)));
        }
    }
    // The tinted mesh needs stage one to multiply in the factor, and the plain mesh must switch it
    // off again; a missing second entry would mean the tint leaks into the plain mesh.
    EXPECT_EQ(stageOne, (std::vector<DWORD>{D3DTOP_MODULATE, D3DTOP_DISABLE}));
}

TEST_F(AllInOneTest, LitSectorsTakeTheLightsTiedToThem)
{
    // The box of this light runs from 6 to 10 in x and z, so it stays clear of the sectors on the
    // negative sides.
    Light* lamp = AddLight(0x80, Vector3{8, 1, 8}, 2.0f);
    ASSERT_TRUE(DrawFrame(m_camera, m_world));
    ASSERT_GE(LightGetDeviceIndex(lamp), 0);
    EXPECT_EQ(Null().State().lights.at(static_cast<DWORD>(LightGetDeviceIndex(lamp))).Type, D3DLIGHT_POINT);
    // The north-east sector, which holds the lamp, was drawn lit; the others, without lights, not.
    std::vector<DWORD> lighting;
    for (const d3d9::RecordedCall& call : Null().Calls().Named("SetRenderState")) {
        if (call.arguments.at(0) == D3DRS_LIGHTING) {
            lighting.push_back(static_cast<DWORD>(call.arguments.at(1)));
        }
    }
    // Three sectors leave two entries, because a sector that wants the value already set adds no
    // device call.
    EXPECT_EQ(lighting, (std::vector<DWORD>{1, 0}));
}

}  // namespace

}  // namespace ox::test
