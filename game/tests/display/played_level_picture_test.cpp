// The played sample level's picture, read from the back buffer while the world draws it, once the
// light car has settled at the player's building with the camera behind it.

#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/vector.h"
#include "engine/world/light.h"
#include "game/tests/display/played_level_fixture.h"
#include "game/tests/display/report_line_back_buffer.h"
#include "platform/d3d9/tests/display/surface_pixels.h"
#include "presentation/cameras/camera_manager.h"
#include "world/surface_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace gd {
namespace {

using d3d9::testing::ColourChannel;

using namespace test;

// What the world's picture clears the frame with, as the back buffer holds it.
constexpr D3DCOLOR kClearColour = 0x404040;
// The light car's texture colour, which no other texture of the sample content has.
constexpr float kCarRed = 250.0f;
constexpr float kCarGreen = 210.0f;
constexpr float kCarBlue = 20.0f;
// Of the car's colour scaled to the pixel's red: the level's lights are grey, so they scale the
// texture's channels alike; a pixel darker than this is too dark to tell its colour.
constexpr int kDarkestCarRed = 60;
constexpr float kCarTolerance = 25.0f;
// Half the side of the box around the car's projected position, in pixels of the 320 x 240 window,
// where the car seen from behind at its settled distance fills most of it.
constexpr int kCarBoxHalf = 20;

struct SPixelPoint {
    float x = 0.0f;
    float y = 0.0f;
};

bool IsCarColour(D3DCOLOR colour)
{
    const int red = ColourChannel(colour, 16);
    if (red < kDarkestCarRed) {
        return false;
    }
    const float scale = kCarRed / static_cast<float>(red);
    return std::fabs(static_cast<float>(ColourChannel(colour, 8)) * scale - kCarGreen) < kCarTolerance &&
           std::fabs(static_cast<float>(ColourChannel(colour, 0)) * scale - kCarBlue) < kCarTolerance;
}

class PlayedLevelPicture : public PlayedLevel {
protected:
    // The back buffer as the next frame's world picture leaves it, with the frame-rate line drawn.
    void ReadNextPicture()
    {
        m_game.pWorld->showFrameRate = true;
        BackBufferAtReportLine capture(m_game.GetCharset());
        Frames(1);
        m_picture = capture.Picture();
        m_width = static_cast<int>(m_picture.width);
        m_height = m_width > 0 ? static_cast<int>(m_picture.pixels.size()) / m_width : 0;
    }

    // Where the camera's view matrix puts the point: x / z and y / z run 0 to 1 across the picture.
    SPixelPoint Projected(const ox::Camera& camera, const ox::Vector3& point) const
    {
        ox::Vector3 out{};
        ox::Vector3TransformPoint(&out, &point, &camera.viewMatrix);
        return SPixelPoint{out.x / out.z * static_cast<float>(m_width), out.y / out.z * static_cast<float>(m_height)};
    }

    // The row of a far point at the eye's height straight ahead of the camera.
    float HorizonRow(const ox::Camera& camera) const
    {
        const ox::Matrix& eye = *ox::FrameGetWorldMatrix(ox::CameraGetFrame(&camera));
        const float flat = std::sqrt(eye.at.x * eye.at.x + eye.at.z * eye.at.z);
        const float distance = 0.5f * camera.farPlane / flat;
        return Projected(camera,
                         ox::Vector3{eye.pos.x + distance * eye.at.x, eye.pos.y, eye.pos.z + distance * eye.at.z})
            .y;
    }

    D3DCOLOR Pixel(int x, int y) const
    {
        return m_picture.pixels[static_cast<std::size_t>(y) * m_picture.width + static_cast<std::size_t>(x)] & 0xFFFFFF;
    }

    d3d9::testing::SurfacePixels m_picture;
    int m_width = 0;
    int m_height = 0;
};

// Loose on purpose: the picture guards against a level that draws nothing (the clear colour
// everywhere), a sky box that is not drawn around the camera, a car that is not drawn, drawn in the wrong
// colour or away from where the camera projects it; not against small detail.
TEST_F(PlayedLevelPicture, TheSkyAndTheLevelCoverTheClearColourAndTheLightCarShowsWhereItIsProjected)
{
    CRoadWarrior* car = StartAndSpawn();
    ASSERT_NE(car, nullptr);
    Frames(120);
    ReadNextPicture();
    ASSERT_GT(m_width, 0) << "the world's picture printed its frame-rate line";
    const ox::Camera* camera = m_game.pCameraManager->GetViewCamera();
    ASSERT_NE(camera, nullptr);

    const int horizon = std::max(0, static_cast<int>(std::ceil(HorizonRow(*camera))));
    ASSERT_LT(horizon, m_height * 3 / 4) << "the camera looks down over the car, so the ground fills the picture";
    int clear = 0;
    for (int y = horizon; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            clear += Pixel(x, y) == kClearColour ? 1 : 0;
        }
    }
    const int below = (m_height - horizon) * m_width;
    EXPECT_LT(clear, below / 10) << clear << " of " << below << " pixels below row " << horizon
                                 << " in the clear colour";
    ASSERT_GT(horizon, 0) << "the camera sees no sky";
    int clearSky = 0;
    for (int y = 0; y < horizon; ++y) {
        for (int x = 0; x < m_width; ++x) {
            clearSky += Pixel(x, y) == kClearColour ? 1 : 0;
        }
    }
    EXPECT_LT(clearSky, horizon * m_width / 10)
        << clearSky << " of " << horizon * m_width << " pixels above row " << horizon << " in the clear colour";

    const SPixelPoint at = Projected(*camera, ox::Vector3{car->position.x, car->position.y, car->position.z});
    const int left = std::max(0, static_cast<int>(at.x) - kCarBoxHalf);
    const int right = std::min(m_width, static_cast<int>(at.x) + kCarBoxHalf);
    const int top = std::max(0, static_cast<int>(at.y) - kCarBoxHalf);
    const int bottom = std::min(m_height, static_cast<int>(at.y) + kCarBoxHalf);
    int carColoured = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            carColoured += IsCarColour(Pixel(x, y)) ? 1 : 0;
        }
    }
    EXPECT_GT(carColoured, (right - left) * (bottom - top) / 4)
        << carColoured << " pixels in the car's colour around (" << at.x << ", " << at.y << ")";
}

// The mean of the three channels over a square of pixels around the point, within the picture.
float MeanBrightness(const d3d9::testing::SurfacePixels& picture, int width, int height, int x, int y)
{
    constexpr int kHalf = 2;
    float sum = 0.0f;
    int count = 0;
    for (int row = std::max(0, y - kHalf); row <= std::min(height - 1, y + kHalf); ++row) {
        for (int column = std::max(0, x - kHalf); column <= std::min(width - 1, x + kHalf); ++column) {
            const D3DCOLOR colour = picture.pixels[static_cast<std::size_t>(row) * picture.width + column];
            sum += static_cast<float>(ColourChannel(colour, 16) + ColourChannel(colour, 8) + ColourChannel(colour, 0)) /
                   3.0f;
            ++count;
        }
    }
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

TEST_F(PlayedLevelPicture, TheGroundOnTheCarsFarSideFromTheSunIsDarkerThanWithShadowsOff)
{
    CRoadWarrior* car = StartAndSpawn();
    ASSERT_NE(car, nullptr);
    Frames(120);
    CWorldEntity& world = *m_game.pWorld;
    ASSERT_TRUE(world.volumeShadows) << "the default configuration has shadows";
    ASSERT_NE(world.mainLight, nullptr);
    const ox::Vector3& light = ox::FrameGetWorldMatrix(ox::LightGetFrame(world.mainLight))->at;
    const float across = std::hypot(light.x, light.z);
    ASSERT_GT(across, 0.0f);
    ReadNextPicture();
    const ox::Camera* camera = m_game.pCameraManager->GetViewCamera();
    ASSERT_NE(camera, nullptr);
    // The ground point furthest past the car along the light's way, up to 3 units, that shows in the
    // picture beside the car: at 25 degrees the car's shadow reaches further than that.
    constexpr int kMargin = 3;
    int x = -1;
    int y = -1;
    for (float past = 3.0f; past >= 1.0f && x < 0; past -= 0.25f) {
        Vec3 ground(car->position.x + past * light.x / across, 0.0f, car->position.z + past * light.z / across);
        ground.y = world.surfaceGrid->GetHeight(ground);
        const SPixelPoint at = Projected(*camera, ox::Vector3{ground.x, ground.y, ground.z});
        const int column = static_cast<int>(at.x);
        const int row = static_cast<int>(at.y);
        if (column >= kMargin && column < m_width - kMargin && row >= kMargin && row < m_height - kMargin &&
            !IsCarColour(Pixel(column, row))) {
            x = column;
            y = row;
        }
    }
    ASSERT_GE(x, 0) << "no ground past the car from the sun shows in the picture";
    const float shadowed = MeanBrightness(m_picture, m_width, m_height, x, y);
    world.volumeShadows = false;
    ReadNextPicture();
    const float unshadowed = MeanBrightness(m_picture, m_width, m_height, x, y);
    EXPECT_LT(shadowed, 0.85f * unshadowed) << "at (" << x << ", " << y << ")";
}

}  // namespace
}  // namespace gd
