// Two cars, red and blue, far apart in an engine world, each followed by a view of the camera
// manager, drawn through the views' shared camera on the gl back end.

#include "base/config_calls.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/models/model.h"
#include "presentation/tests/camera_test_world.h"
#include "presentation/tests/display/model_picture_fixture.h"
#include "presentation/tests/model_test_files.h"
#include "presentation/tests/texture_test_images.h"

#include <gtest/gtest.h>

#include <string>

namespace gd {

namespace {

// Colours are written 0xRRGGBB and match the texel colours in kCars, in the same order.
constexpr D3DCOLOR kRed = 0xFF0000;
constexpr D3DCOLOR kBlue = 0x0000FF;

struct SCar {
    // Also names the car's texture and model files, so it must be unique.
    const char* name;
    std::uint8_t red, green, blue;
    Vec3 position;
};
// The fixture's window side, which the views' camera takes as its screen.
constexpr int kScreenSide = 64;

// The cars stand 300 apart along x, far enough that neither should appear in the other's view.
const SCar kCars[] = {{"red", 255, 0, 0, Vec3(0.0f, 0.0f, 0.0f)}, {"blue", 0, 0, 255, Vec3(300.0f, 0.0f, 0.0f)}};

// The camera's screen is the window's.
bool ScreenSize(const std::string& name, int& out)
{
    // Other options answer as absent and leave out unchanged.
    if (name != "screenWidth" && name != "screenHeight") {
        return false;
    }
    out = kScreenSide;
    return true;
}

// Where the pixels of one colour lie in a frame.
struct SSpread {
    // With a count of 0 the centre stays at (0, 0) and means nothing, so check the count first.
    int count = 0;
    float centreX = 0.0f;
    float centreY = 0.0f;
};

// Joins the picture fixture's world and window to a camera manager. The scripted neighbour tells
// the views where their cars are, and the manager's own camera draws the picture.
class ChaseViewPicture : public ModelPictureTest {
protected:
    ChaseViewPicture() : ModelPictureTest("ChaseViewPictureTest", "chase_view_picture") {}

    void SetUp() override
    {
        ModelPictureTest::SetUp();
        // Spread walks the frame by kSide while the camera takes its size from kScreenSide; if
        // they differed, the measured centres would be wrong.
        ASSERT_EQ(kSide, kScreenSide);
        m_configCalls = DefaultConfigCalls();
        m_configCalls.getElementInt = &ScreenSize;
        SetConfigCalls(&m_configCalls);
        // The fixture's world must exist by now, and must be set before a test adds views, which
        // share a camera in it.
        m_neighbours.pEngineWorld = m_world;
        SetCameraWorld(&m_neighbours);
    }

    void TearDown() override
    {
        // Views go first, while the neighbour, the options and the engine world they were made
        // with are still in place.
        m_cameras.Clear();
        SetCameraWorld(nullptr);
        SetConfigCalls(nullptr);
        ModelPictureTest::TearDown();
    }

    std::vector<D3DCOLOR> DrawCurrentView()
    {
        static constexpr ox::ColorRGBA kClearColour = {40, 80, 120, 255};
        static constexpr std::int32_t kClearFrameAndDepth = 0x3;
        ox::Camera* camera = m_cameras.GetViewCamera();
        EXPECT_NE(ox::CameraBeginUpdate(camera), nullptr);
        ox::CameraClear(camera, &kClearColour, kClearFrameAndDepth);
        ox::WorldRender(m_world);
        // Read while the camera update is still open, before ending it can hand the back buffer
        // on.
        std::vector<D3DCOLOR> frame = ReadBackBuffer();
        ox::CameraEndUpdate(camera);
        return frame;
    }

    // Counts the pixels close to the colour and averages their positions. The clear colour (40,
    // 80, 120) is far from both red and blue, so background is not counted.
    SSpread Spread(const std::vector<D3DCOLOR>& frame, D3DCOLOR colour) const
    {
        SSpread spread;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                if (Near(Pixel(frame, x, y), colour, 8)) {
                    ++spread.count;
                    spread.centreX += static_cast<float>(x);
                    spread.centreY += static_cast<float>(y);
                }
            }
        }
        // Avoids dividing by zero when the colour is absent.
        if (spread.count > 0) {
            spread.centreX /= static_cast<float>(spread.count);
            spread.centreY /= static_cast<float>(spread.count);
        }
        return spread;
    }

    SConfigCalls m_configCalls{};
    testing::CTestCameraWorld m_neighbours;
    CCameraManager m_cameras;
};

TEST_F(ChaseViewPicture, AChaseViewShowsItsCarCentredLowAndTheNextViewTheNextCar)
{
    CModel models[2];
    CEntity cars[2];
    for (int i = 0; i < 2; ++i) {
        const SCar& car = kCars[i];
        // The texture is written before the model that names it is loaded.
        ASSERT_TRUE(test_images::WriteTexelsPNG(std::string("data/textures/") + car.name + ".png", 4, 4,
                                                test_images::SolidTexels(4, 4, car.red, car.green, car.blue)));
        test_models::SPart body(kNoComponentId, Vec3(), 4.0f, 1.0f, car.name);
        body.boxHalf = Vec3(2.0f, 1.0f, 3.0f);
        ASSERT_TRUE(test_models::WriteModelFile(m_served.Path() + car.name + ".dff", {body}));
        ASSERT_TRUE(models[i].Load(std::string(car.name) + ".dff"));
        ASSERT_TRUE(models[i].AddToWorld());
        models[i].SetPosition(car.position);

        // Keyed by the entity's address, which holds for the whole test because the cars sit in a
        // fixed array.
        SCameraTarget& reading = m_neighbours.targets[&cars[i]];
        reading.bAlive = true;
        reading.vPosition = car.position;
        // 10 is the distance behind the car, 5 the height above it, and 2 the height over its
        // middle that the view looks at.
        reading.vCameraFollow = Vec3(10.0f, 5.0f, 2.0f);
        m_cameras.AddVehicleView(&cars[i]);
    }

    const D3DCOLOR colours[] = {kRed, kBlue};
    for (int shown = 0; shown < 2; ++shown) {
        // Adding the second view has not moved the selection: the walk starts at the first car and
        // follows the order of adding.
        ASSERT_EQ(m_cameras.GetCurrentView()->pTarget, &cars[shown]);
        // A single short update has to be enough to bring the shared camera to this view's car,
        // since the picture is taken right after it.
        m_cameras.UpdateCurrentView(0.016f);
        const std::vector<D3DCOLOR> frame = DrawCurrentView();
        const SSpread car = Spread(frame, colours[shown]);
        // 1 - shown picks the other car's colour: 1 for the first pass, 0 for the second.
        const SSpread other = Spread(frame, colours[1 - shown]);
        // Asserted before the centre is used; more than 40 of the 64 x 64 = 4096 pixels must show
        // the car.
        ASSERT_GT(car.count, 40) << kCars[shown].name << " car not in view";
        EXPECT_EQ(other.count, 0) << kCars[1 - shown].name << " car in view";
        // The middle column is (64 - 1) / 2 = 31.5, so the mean may lie between 30 and 33.
        EXPECT_NEAR(car.centreX, (kSide - 1) / 2.0f, 1.5f) << kCars[shown].name;
        // Looked at from 5 above and 10 behind, 2 over its middle: its lit top shows below the
        // frame's middle.
        EXPECT_GT(car.centreY, kSide / 2.0f + 2.0f) << kCars[shown].name;
        // Together with the check above, the mean row must lie between 34 and 63.
        EXPECT_LT(car.centreY, kSide - 1.0f) << kCars[shown].name;
        m_cameras.SelectNextView();
    }
    EXPECT_EQ(m_cameras.GetCurrentView()->pTarget, &cars[0]) << "the walk wraps to the first car";
    // The models are locals, so they leave the world before they are destroyed and before the
    // fixture takes the world down.
    for (CModel& model : models) {
        model.RemoveFromWorld();
    }
}

}  // namespace

}  // namespace gd
