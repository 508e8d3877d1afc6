// A box standing on a flat ground, its shadow volume counted into the stencil buffer by the shadow
// pass and darkened by the screen quad, drawn by the engine world through the gl back end and seen
// from straight above.

#include "base/config_calls.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "presentation/effects/shadow_pass.h"
#include "presentation/effects/shadow_volume.h"
#include "presentation/models/model.h"
#include "presentation/tests/display/model_picture_fixture.h"
#include "presentation/tests/model_test_files.h"
#include "presentation/tests/shadow_light_fixture.h"
#include "presentation/tests/texture_test_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace gd {

namespace {

// The camera hangs this far above the ground, its up axis along +z: +z is up on the screen.
constexpr float kCameraHeight = 12.0f;
// The box's half side; it stands on the ground at the origin.
constexpr float kBoxHalf = 2.0f;
// The light falls two units along +z for each unit down, so the box's shadow reaches 2 x 4 = 8
// units past its +z side.
const ox::Vector3 kLightDirection{0.0f, -1.0f / std::sqrt(5.0f), 2.0f / std::sqrt(5.0f)};
// Ground points on either side of the box, 6 units from its centre: one in its shadow, one lit.
constexpr float kSampleDistance = 6.0f;

constexpr D3DCOLOR kGroundColour = 0xC8C8C8;
constexpr D3DCOLOR kBoxColour = 0xC86432;

bool g_bVolumeShadows = true;

// Answers "volumeShadows" with the test's switch.
bool VolumeShadowsOption(const std::string& name, bool& out)
{
    if (name != "volumeShadows") {
        return false;
    }
    out = g_bVolumeShadows;
    return true;
}

class ShadowPassPicture : public ModelPictureTest {
protected:
    ShadowPassPicture() : ModelPictureTest("ShadowPassPictureTest", "shadow_pass_picture") {}

    void SetUp() override
    {
        ModelPictureTest::SetUp();
        m_configCalls = DefaultConfigCalls();
        m_configCalls.getElementBool = &VolumeShadowsOption;
        SetConfigCalls(&m_configCalls);
        m_light = std::make_unique<test_models::CShadowLight>();
        m_light->ShineAlong(kLightDirection);
        ShadowInitScreenQuad();
        LookStraightDownFrom(ox::Vector3{0.0f, kCameraHeight, 0.0f});
        ASSERT_TRUE(WriteModels());
    }

    void TearDown() override
    {
        m_light.reset();
        SetConfigCalls(nullptr);
        g_bVolumeShadows = true;
        ModelPictureTest::TearDown();
    }

    bool WriteModels()
    {
        const auto writeTexture = [](const char* name, D3DCOLOR colour) {
            return test_images::WriteTexelsPNG(std::string("data/textures/") + name + ".png", 4, 4,
                                               test_images::SolidTexels(4, 4, static_cast<std::uint8_t>(colour >> 16),
                                                                        static_cast<std::uint8_t>(colour >> 8),
                                                                        static_cast<std::uint8_t>(colour)));
        };
        test_models::SPart ground = test_models::BoxPart(Vec3(40.0f, 0.5f, 40.0f));
        ground.position = Vec3(0.0f, -0.5f, 0.0f);
        ground.texture = "ground";
        test_models::SPart box = test_models::BoxPart(Vec3(kBoxHalf, kBoxHalf, kBoxHalf));
        box.texture = "box";
        const std::string folder = m_served.Path();
        return writeTexture("ground", kGroundColour) && writeTexture("box", kBoxColour) &&
               test_models::WriteModelFile(folder + "ground.dff", {ground}) &&
               test_models::WriteModelFile(folder + "box.dff", {box}) &&
               test_models::WriteModelFile(folder + "box_shad.dff",
                                           {test_models::BoxPart(Vec3(kBoxHalf, kBoxHalf, kBoxHalf))});
    }

    // The world, then the shadow pass as the world runs it.
    std::vector<D3DCOLOR> DrawWithShadowPass(CModel& box)
    {
        static constexpr ox::ColorRGBA kClearColour = {40, 80, 120, 255};
        return DrawWorldThen(kClearColour, [this, &box] {
            ox::engineInstance->deviceRecord.setRenderState(ox::kEngineStateTextureRaster, nullptr);
            ShadowBeginStencilPass();
            box.RenderShadow();
            ShadowSecondStencilPass();
            box.RenderShadow();
            ShadowDrawScreenQuad(m_camera);
        });
    }

    // The pixel a ground point on the z axis shows at: the view window is 1 at distance 1.
    static int RowOfGroundZ(float z)
    {
        return static_cast<int>(std::lround(kSide / 2.0f - z / kCameraHeight * (kSide / 2.0f)));
    }

    SConfigCalls m_configCalls{};
    std::unique_ptr<test_models::CShadowLight> m_light;
};

// Each channel of the colour, darkened as black at alpha 96 blended over it darkens it.
D3DCOLOR DarkenedByShadowQuad(D3DCOLOR colour)
{
    const unsigned alpha = kShadowQuadColour >> 24;
    D3DCOLOR darkened = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned channel = (colour >> shift) & 0xFF;
        darkened |= static_cast<D3DCOLOR>((channel * (255 - alpha) + 127) / 255) << shift;
    }
    return darkened;
}

TEST_F(ShadowPassPicture, TheGroundInTheBoxsShadowIsDarkenedByTheQuadAndNothingWithShadowsOff)
{
    const int column = kSide / 2;
    const int shadowed = RowOfGroundZ(kSampleDistance);
    const int lit = RowOfGroundZ(-kSampleDistance);
    for (const bool shadows : {true, false}) {
        SCOPED_TRACE(shadows ? "volumeShadows true" : "volumeShadows false");
        g_bVolumeShadows = shadows;
        CModel ground;
        CModel box;
        ASSERT_TRUE(ground.Load("ground.dff"));
        ASSERT_TRUE(box.Load("box.dff"));
        ASSERT_EQ(box.GetShadowVolume() != nullptr, shadows);
        ASSERT_TRUE(ground.AddToWorld());
        ASSERT_TRUE(box.AddToWorld());
        box.SetPosition(Vec3(0.0f, kBoxHalf, 0.0f));

        const std::vector<D3DCOLOR> frame = DrawWithShadowPass(box);
        EXPECT_TRUE(Near(Pixel(frame, column, lit), kGroundColour)) << std::hex << Pixel(frame, column, lit);
        const D3DCOLOR expected = shadows ? DarkenedByShadowQuad(kGroundColour) : kGroundColour;
        EXPECT_TRUE(Near(Pixel(frame, column, shadowed), expected))
            << std::hex << Pixel(frame, column, shadowed) << " against " << expected;
        // The lit top of the box lies inside its own volume's caps: not darkened.
        EXPECT_TRUE(Near(Pixel(frame, column, kSide / 2), kBoxColour)) << std::hex << Pixel(frame, column, kSide / 2);

        box.RemoveFromWorld();
        ground.RemoveFromWorld();
        GetModelManager().ReleaseAll();
    }
}

}  // namespace

}  // namespace gd
