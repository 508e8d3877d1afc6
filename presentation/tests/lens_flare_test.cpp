// The lens flare on the null device: when the sun shows, where the four squares go on screens of two
// sizes, the ray towards the sun and what a frame with a physics step keeps. The draws are recorded
// at the device record with the texture raster in force at each.

#include "presentation/effects/lens_flare.h"

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/frame.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/d3d9/tests/d3d9_texture_fixture.h"
#include "engine/world/light.h"
#include "presentation/tests/camera_test_world.h"
#include "presentation/tests/model_test_fixture.h"
#include "presentation/textures/texture_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace gd {

namespace {

// Holds one call of the device's 2D draw as it stood when the call was made. The vertices are
// copied, so a test can check them after Render has returned.
struct SDraw {
    std::int32_t type;
    std::vector<ox::Immediate2DVertex> vertices;
    void* raster;
};
// Global because RecordDraw is installed as a plain function and has no object to write to. It is
// cleared in SetUp and again before every rendered frame.
std::vector<SDraw> g_draws;

// Takes the place of the device's 2D draw function. The texture raster is read back during the
// call, because the render state holds one raster at a time and the next square puts its own
// there.
int RecordDraw(std::int32_t type, ox::Immediate2DVertex* vertices, std::int32_t count)
{
    void* raster = nullptr;
    ox::engineInstance->deviceRecord.getRenderState(ox::kEngineStateTextureRaster, &raster);
    g_draws.push_back(SDraw{type, std::vector<ox::Immediate2DVertex>(vertices, vertices + count), raster});
    return 1;
}

class LensFlareTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ox::testing::DDSFile dds;
        dds.fourCC = D3DFMT_DXT1;
        // DXT1 packs each 4 x 4 block into 8 bytes, so 8 x 8 texels are 2 x 2 blocks and 32 bytes.
        dds.data.assign(32, 0x5a);  // 8 x 8 texels
        for (int element = 1; element <= CLensFlare::kElementCount; ++element) {
            // The pictures are numbered from 1, so the four files are lens1.dds to lens4.dds.
            m_served.Write("data/textures/effects/lens" + std::to_string(element) + ".dds", dds.Bytes());
        }
        GetTextureManager().Startup();
        GetTextureManager().AddSearchPath("data/textures/effects/");
        // Made once the files, the texture manager and its search path are in place, and released
        // in TearDown before the manager shuts down.
        m_flare = std::make_unique<CLensFlare>();
        SetCameraWorld(&m_views);
        ox::DeviceRecord& device = ox::engineInstance->deviceRecord;
        // Kept so that TearDown can put it back; the device record is shared by the whole process,
        // and a later test would otherwise still draw into g_draws.
        m_previousDraw = device.immediate2DRenderPrimitive;
        device.immediate2DRenderPrimitive = &RecordDraw;
        g_draws.clear();
        m_camera = ox::CameraCreate();
        ASSERT_NE(m_camera, nullptr);
        ox::FramedObjectSetFrame(&m_camera->object, ox::FrameCreate());
        m_sun = ox::LightCreate(ox::kLightDirectional);
        ASSERT_NE(m_sun, nullptr);
        ox::LightSetFrame(m_sun, ox::FrameCreate());
        SetScreen(1024, 768);
    }

    void TearDown() override
    {
        ox::engineInstance->deviceRecord.immediate2DRenderPrimitive = m_previousDraw;
        SetCameraWorld(nullptr);
        // The frame buffer is a member of the fixture and not a raster the engine made, so the
        // camera lets go of it before it is destroyed.
        m_camera->frameBuffer = nullptr;
        // Fetched before the camera goes, since the camera is the only one here that knows its
        // frame, and the frame is destroyed separately. The sun's frame is handled the same way.
        ox::Frame* cameraFrame = ox::CameraGetFrame(m_camera);
        ox::CameraDestroy(m_camera);
        ox::FrameDestroy(cameraFrame);
        ox::Frame* sunFrame = ox::LightGetFrame(m_sun);
        ox::LightDestroy(m_sun);
        ox::FrameDestroy(sunFrame);
        m_flare.reset();
        GetTextureManager().Shutdown();
        ModelTest::TearDown();
    }

    // Gives the camera a raster with nothing but a size filled in. The draws are recorded and not
    // carried out, so no pixels are needed.
    void SetScreen(std::int32_t width, std::int32_t height)
    {
        m_screen.width = width;
        m_screen.height = height;
        m_camera->frameBuffer = &m_screen;
    }

    // The camera looks along z from the origin with the identity view; the sun is put where the view
    // sees it at (x, y, z), which the flare takes to the screen at (x / z, y / z) of its size.
    void PlaceSun(float x, float y, float z)
    {
        const float length = std::sqrt(x * x + y * y + z * z);
        ox::Matrix matrix{};
        matrix.right = ox::Vector3{1.0f, 0.0f, 0.0f};
        matrix.up = ox::Vector3{0.0f, 1.0f, 0.0f};
        // The light shines along its at axis, away from the sun, so the direction towards the sun
        // is negated and brought to unit length. For (0.6, 0.4, 1) the length is about 1.233 and
        // at becomes about (-0.487, -0.324, -0.811).
        matrix.at = ox::Vector3{-x / length, -y / length, -z / length};
        ox::FrameTransform(ox::LightGetFrame(m_sun), &matrix, ox::kCombineReplace);
        // The view matrix is written directly and not derived from the camera's frame. Moving that
        // frame therefore changes where the ray starts but not where the sun appears on the
        // screen.
        m_camera->viewMatrix = ox::Matrix{};
        m_camera->viewMatrix.right = ox::Vector3{1.0f, 0.0f, 0.0f};
        m_camera->viewMatrix.up = ox::Vector3{0.0f, 1.0f, 0.0f};
        m_camera->viewMatrix.at = ox::Vector3{0.0f, 0.0f, 1.0f};
    }

    // The sun at the screen point given as fractions of the screen.
    void PlaceSunOnScreen(float fractionX, float fractionY) { PlaceSun(fractionX, fractionY, 1.0f); }

    // Renders one frame with an empty record, so g_draws holds the squares of the latest call
    // alone.
    bool Render()
    {
        g_draws.clear();
        return m_flare->Render(m_camera, m_sun);
    }

    std::unique_ptr<CLensFlare> m_flare;
    // Answers the flare's questions about the world: it keeps the rays asked for, and a test can
    // make it report a blocked ray or a physics step.
    testing::CTestCameraWorld m_views;
    ox::Camera* m_camera = nullptr;
    ox::Light* m_sun = nullptr;
    ox::Raster m_screen{};
    decltype(ox::DeviceRecord::immediate2DRenderPrimitive) m_previousDraw = nullptr;
};

TEST_F(LensFlareTest, TheSunShowsOnlyInFrontOfTheCameraAndOnTheScreenEdgesIncluded)
{
    struct SCase {
        const char* name;
        float x, y, z;
        bool drawn;
    };
    // Both ends of the screen, 0 and 1, count as on it. At 1024 pixels wide, 1.001 lies at about
    // 1025 and is already hidden. A depth of zero must give hidden as well, as x / z has no value
    // there.
    const SCase cases[] = {
        {"in front", 0.75f, 0.25f, 1.0f, true},
        {"behind", 0.5f, 0.5f, -1.0f, false},
        {"level with the eye", 1.0f, 0.0f, 0.0f, false},
        {"on the right edge", 1.0f, 0.5f, 1.0f, true},
        {"just beyond the right edge", 1.001f, 0.5f, 1.0f, false},
        {"on the bottom edge", 0.5f, 1.0f, 1.0f, true},
        {"just beyond the bottom edge", 0.5f, 1.001f, 1.0f, false},
        {"on the left edge", 0.0f, 0.5f, 1.0f, true},
        {"left of the screen", -0.001f, 0.5f, 1.0f, false},
    };
    // Two sizes show that the edges follow the camera's frame buffer and not a fixed resolution.
    for (const auto& [width, height] :
         {std::array<std::int32_t, 2>{1024, 768}, std::array<std::int32_t, 2>{1280, 1024}}) {
        SetScreen(width, height);
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width));
            PlaceSun(c.x, c.y, c.z);
            EXPECT_EQ(Render(), c.drawn);
            EXPECT_EQ(m_flare->IsVisible(), c.drawn);
            EXPECT_EQ(g_draws.size(), c.drawn ? 4u : 0u);
        }
    }
}

TEST_F(LensFlareTest, FourSquaresLieOnTheLineThroughTheCentreOfEachScreenSize)
{
    struct SCase {
        std::int32_t width, height;
        float fractionX, fractionY;
    };
    // On 1024 x 768 the first case has its centre at (512, 384) and the sun at (768, 192), so the
    // squares centre on (768, 192), (665.6, 268.8), (563.2, 345.6) and (460.8, 422.4). With the
    // sun in the middle, as in the last case, all four lie on top of each other.
    const SCase cases[] = {{1024, 768, 0.75f, 0.25f}, {1280, 1024, 0.75f, 0.25f}, {1024, 768, 0.5f, 0.5f}};
    // Each share scales the way from the screen centre to the sun: 1 is the sun itself, and the
    // negative one falls on the far side of the centre.
    const float shares[CLensFlare::kElementCount] = {1.0f, 0.6f, 0.2f, -0.2f};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " at " + std::to_string(c.fractionX));
        SetScreen(c.width, c.height);
        PlaceSunOnScreen(c.fractionX, c.fractionY);
        ASSERT_TRUE(Render());
        ASSERT_EQ(g_draws.size(), 4u);
        const float centreX = 0.5f * c.width;
        const float centreY = 0.5f * c.height;
        for (int element = 0; element < CLensFlare::kElementCount; ++element) {
            SCOPED_TRACE(element);
            const SDraw& draw = g_draws[element];
            EXPECT_EQ(draw.type, ox::kPrimitiveTriangleStrip);
            // Comparing rasters in draw order also checks that the squares are drawn from lens1 to
            // lens4.
            const ox::Texture* texture = GetTextureManager().GetTexture("lens" + std::to_string(element + 1) + ".dds");
            EXPECT_EQ(draw.raster, texture->raster);
            ASSERT_EQ(draw.vertices.size(), 4u);
            const float x = centreX + (c.fractionX * c.width - centreX) * shares[element];
            const float y = centreY + (c.fractionY * c.height - centreY) * shares[element];
            // Each row is an x and y offset from the square's centre, then u and v. The squares
            // are 128 pixels wide on either screen size. Here u follows y and v follows x, so the
            // picture lies transposed, and the corner order is the one a two-triangle strip needs.
            const float corners[4][4] = {{-64.0f, -64.0f, 0.0f, 0.0f},
                                         {-64.0f, 64.0f, 1.0f, 0.0f},
                                         {64.0f, -64.0f, 0.0f, 1.0f},
                                         {64.0f, 64.0f, 1.0f, 1.0f}};
            for (int corner = 0; corner < 4; ++corner) {
                const ox::Immediate2DVertex& vertex = draw.vertices[corner];
                EXPECT_NEAR(vertex.x, x + corners[corner][0], 0.01f) << corner;
                EXPECT_NEAR(vertex.y, y + corners[corner][1], 0.01f) << corner;
                EXPECT_EQ(vertex.u, corners[corner][2]);
                EXPECT_EQ(vertex.v, corners[corner][3]);
                EXPECT_EQ(vertex.colour, 0x9fffffffu);
                EXPECT_FLOAT_EQ(vertex.z, 0.1f);
                // One over the depth of 0.1.
                EXPECT_FLOAT_EQ(vertex.reciprocalW, 10.0f);
            }
        }
    }
}

TEST_F(LensFlareTest, TheRayRunsFromTheCameraTowardsTheSunAndABlockedOneHidesTheFlare)
{
    const ox::Vector3 eye{3.0f, 4.0f, 5.0f};
    // Moves the eye away from the origin, so a ray that wrongly began at the origin would show.
    ox::FrameTranslate(ox::CameraGetFrame(m_camera), &eye, ox::kCombineReplace);
    PlaceSunOnScreen(0.6f, 0.4f);
    ASSERT_TRUE(Render());
    ASSERT_EQ(m_views.flareRays.size(), 1u);
    const testing::CTestCameraWorld::SRay& ray = m_views.flareRays.front();
    EXPECT_NEAR(ray.vFrom.x, 3.0f, 1e-5f);
    EXPECT_NEAR(ray.vFrom.y, 4.0f, 1e-5f);
    EXPECT_NEAR(ray.vFrom.z, 5.0f, 1e-5f);
    // The ray's second vector is a unit direction and not an end point: the eye position is not
    // added to it, and the length is given separately.
    const ox::Vector3& towardsSun = ox::FrameGetWorldMatrix(ox::LightGetFrame(m_sun))->at;
    EXPECT_NEAR(ray.vTo.x, -towardsSun.x, 1e-5f);
    EXPECT_NEAR(ray.vTo.y, -towardsSun.y, 1e-5f);
    EXPECT_NEAR(ray.vTo.z, -towardsSun.z, 1e-5f);
    EXPECT_EQ(ray.fLength, 500.0f);
    // The sun has not moved and is still on the screen, so the blocked ray alone hides the flare
    // here.
    m_views.bFlareRayBlocked = true;
    EXPECT_FALSE(Render());
    EXPECT_TRUE(g_draws.empty());
    EXPECT_FALSE(m_flare->IsVisible());
}

// Visibility is carried from frame to frame. A frame with a physics step may turn a visible flare
// hidden, by the screen check, but cannot turn a hidden one visible, because that takes a ray.
TEST_F(LensFlareTest, AFrameWithAPhysicsStepKeepsTheLastAnswerWithoutARayButHidesOffScreen)
{
    PlaceSunOnScreen(0.6f, 0.4f);
    ASSERT_TRUE(Render());
    m_views.bStepped = true;
    // Counted after the first frame's ray, so the comparison near the end covers all the frames in
    // between.
    const std::size_t rays = m_views.flareRays.size();
    EXPECT_TRUE(Render()) << "visible stays visible";
    EXPECT_EQ(g_draws.size(), 4u);
    PlaceSunOnScreen(1.5f, 0.4f);
    EXPECT_FALSE(Render()) << "but not off the screen";
    // Back on the screen, yet the answer remembered from the previous frame is now hidden, and
    // without a ray nothing can change it.
    PlaceSunOnScreen(0.6f, 0.4f);
    EXPECT_FALSE(Render()) << "hidden stays hidden";
    PlaceSun(0.6f, 0.4f, -1.0f);
    // This frame has no physics step, but the sun is behind the camera, so the flare is hidden
    // before a ray is cast and the count stays the same.
    m_views.bStepped = false;
    EXPECT_FALSE(Render());
    m_views.bStepped = true;
    PlaceSunOnScreen(0.6f, 0.4f);
    EXPECT_FALSE(Render()) << "hidden behind the camera stays hidden";
    EXPECT_TRUE(g_draws.empty());
    EXPECT_EQ(m_views.flareRays.size(), rays);
    // The first frame without a step and with the sun on the screen casts a ray again, which
    // brings the flare back.
    m_views.bStepped = false;
    EXPECT_TRUE(Render());
}

}  // namespace

}  // namespace gd
