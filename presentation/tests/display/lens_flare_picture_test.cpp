// The lens flare drawn through the gl back end over an engine world whose only model is a small
// marker in the sun's direction: its four squares lie on the line from the marker's place in the
// picture through the picture's centre, and none shows when the ray towards the sun is blocked.

#include "engine/core/frame.h"
#include "engine/core/matrix.h"
#include "engine/core/vector.h"
#include "engine/world/light.h"
#include "presentation/effects/lens_flare.h"
#include "presentation/models/model.h"
#include "presentation/tests/camera_test_world.h"
#include "presentation/tests/display/model_picture_fixture.h"
#include "presentation/tests/display/solid_dds.h"
#include "presentation/tests/model_test_files.h"
#include "presentation/tests/texture_test_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace gd {

namespace {

// Wide enough that the 128-pixel squares, 0.4 of the sun's offset apart, do not cover each other's
// centres.
constexpr int kWidth = 512;
constexpr int kHeight = 384;
// Where the sun is put in the picture: 170 right of and 100 below the centre.
constexpr float kSunPixelX = 426.0f;
constexpr float kSunPixelY = 292.0f;
constexpr float kMarkerDistance = 500.0f;
constexpr D3DCOLOR kMarkerColour = 0xFF00FF;

// The elements' textures, lens1 to lens4, and the share of the sun's offset from the centre at which
// each is centred.
enum EHue {
    kRedHue,
    kGreenHue,
    kBlueHue,
    kWhiteHue,
    kDarkHue,
    kOtherHue
};
struct SElement {
    std::uint8_t red, green, blue;
    EHue hue;
    float share;
};
const SElement kElements[CLensFlare::kElementCount] = {{255, 0, 0, kRedHue, 1.0f},
                                                       {0, 255, 0, kGreenHue, 0.6f},
                                                       {0, 0, 255, kBlueHue, 0.2f},
                                                       {255, 255, 255, kWhiteHue, -0.2f}};

// Which of the elements' colours a pixel shows, whatever share of it was blended over black or the
// marker.
EHue HueOf(D3DCOLOR pixel)
{
    const int red = static_cast<int>((pixel >> 16) & 0xFF);
    const int green = static_cast<int>((pixel >> 8) & 0xFF);
    const int blue = static_cast<int>(pixel & 0xFF);
    if (red < 40 && green < 40 && blue < 40) {
        return kDarkHue;
    }
    if (red > 60 && std::abs(red - green) < 20 && std::abs(red - blue) < 20) {
        return kWhiteHue;
    }
    if (red > 2 * green && red > 2 * blue) {
        return kRedHue;
    }
    if (green > 2 * red && green > 2 * blue) {
        return kGreenHue;
    }
    if (blue > 2 * red && blue > 2 * green) {
        return kBlueHue;
    }
    return kOtherHue;
}

class LensFlarePicture : public ModelPictureTest {
protected:
    LensFlarePicture() : ModelPictureTest("LensFlarePictureTest", "lens_flare_picture", kWidth, kHeight) {}

    void SetUp() override
    {
        ModelPictureTest::SetUp();
        for (int i = 0; i < CLensFlare::kElementCount; ++i) {
            m_served.Write("data/textures/effects/lens" + std::to_string(i + 1) + ".dds",
                           test_images::SolidDDS(kElements[i].red, kElements[i].green, kElements[i].blue));
        }
        GetTextureManager().AddSearchPath("data/textures/effects/");
        SetCameraWorld(&m_views);
        m_sun = ox::LightCreate(ox::kLightDirectional);
        ASSERT_NE(m_sun, nullptr);
        ox::LightSetFrame(m_sun, ox::FrameCreate());
    }

    void TearDown() override
    {
        if (m_sun) {
            ox::Frame* frame = ox::LightGetFrame(m_sun);
            ox::LightDestroy(m_sun);
            ox::FrameDestroy(frame);
        }
        SetCameraWorld(nullptr);
        ModelPictureTest::TearDown();
    }

    // The world over black, with the flare after it when one is given.
    std::vector<D3DCOLOR> Draw(CLensFlare* flare, bool* drawn = nullptr)
    {
        static constexpr ox::ColorRGBA kBlack = {0, 0, 0, 255};
        return DrawWorldThen(kBlack, [this, flare, drawn] {
            const bool shown = flare && flare->Render(m_camera, m_sun);
            if (drawn) {
                *drawn = shown;
            }
        });
    }

    // The unit direction from the eye that the camera's view puts at the pixel: its view matrix takes
    // a point to x / z and y / z running 0 to 1 across the picture.
    ox::Vector3 DirectionThroughPixel(float x, float y)
    {
        ox::CameraBeginUpdate(m_camera);
        ox::CameraEndUpdate(m_camera);
        ox::Matrix inverse{};
        EXPECT_NE(ox::MatrixInvertGeneral(&inverse, &m_camera->viewMatrix), nullptr);
        const ox::Vector3 seen{x / kWidth, y / kHeight, 1.0f};
        ox::Vector3 point{};
        ox::Vector3TransformPoint(&point, &seen, &inverse);
        const ox::Vector3& eye = ox::FrameGetWorldMatrix(ox::CameraGetFrame(m_camera))->pos;
        const ox::Vector3 d{point.x - eye.x, point.y - eye.y, point.z - eye.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        return ox::Vector3{d.x / length, d.y / length, d.z / length};
    }

    // The sun shines from the direction: its light frame's at axis points the other way.
    void PutSunTowards(const ox::Vector3& d)
    {
        ox::Matrix matrix{};
        const ox::Vector3 helper{0.0f, 1.0f, 0.0f};
        const ox::Vector3 at{-d.x, -d.y, -d.z};
        ox::Vector3 right{helper.y * at.z - helper.z * at.y, helper.z * at.x - helper.x * at.z,
                          helper.x * at.y - helper.y * at.x};
        const float length = std::sqrt(right.x * right.x + right.y * right.y + right.z * right.z);
        right = ox::Vector3{right.x / length, right.y / length, right.z / length};
        matrix.right = right;
        matrix.up = ox::Vector3{at.y * right.z - at.z * right.y, at.z * right.x - at.x * right.z,
                                at.x * right.y - at.y * right.x};
        matrix.at = at;
        ox::FrameTransform(ox::LightGetFrame(m_sun), &matrix, ox::kCombineReplace);
    }

    // The centre of the pixels of the colour; false when there are none.
    bool CentreOf(const std::vector<D3DCOLOR>& frame, D3DCOLOR colour, float& x, float& y) const
    {
        int count = 0;
        x = y = 0.0f;
        for (int row = 0; row < kHeight; ++row) {
            for (int column = 0; column < kWidth; ++column) {
                if (Near(Pixel(frame, column, row), colour, 8)) {
                    ++count;
                    x += static_cast<float>(column);
                    y += static_cast<float>(row);
                }
            }
        }
        if (count == 0) {
            return false;
        }
        x /= static_cast<float>(count);
        y /= static_cast<float>(count);
        return true;
    }

    testing::CTestCameraWorld m_views;
    ox::Light* m_sun = nullptr;
};

TEST_F(LensFlarePicture, FourSquaresLieOnTheLineFromTheSunThroughTheCentreAndNoneBehindAWall)
{
    const ox::Vector3 towardsSun = DirectionThroughPixel(kSunPixelX, kSunPixelY);
    PutSunTowards(towardsSun);
    ASSERT_TRUE(
        test_images::WriteTexelsPNG("data/textures/marker.png", 4, 4, test_images::SolidTexels(4, 4, 255, 0, 255)));
    ASSERT_TRUE(test_models::WriteModelFile(m_served.Path() + "marker.dff",
                                            {test_models::SPart(kNoComponentId, Vec3(), 4.0f, 3.0f, "marker")}));
    CModel marker;
    ASSERT_TRUE(marker.Load("marker.dff"));
    ASSERT_TRUE(marker.AddToWorld());
    marker.SetPosition(Vec3(towardsSun.x, towardsSun.y, towardsSun.z) * kMarkerDistance);

    const std::vector<D3DCOLOR> plain = Draw(nullptr);
    float sunX = 0.0f;
    float sunY = 0.0f;
    ASSERT_TRUE(CentreOf(plain, kMarkerColour, sunX, sunY)) << "the marker in the sun's direction is not drawn";

    CLensFlare flare;
    bool drawn = false;
    const std::vector<D3DCOLOR> flared = Draw(&flare, &drawn);
    ASSERT_TRUE(drawn);
    const float centreX = (kWidth - 1) / 2.0f;
    const float centreY = (kHeight - 1) / 2.0f;
    for (const SElement& element : kElements) {
        const int x = static_cast<int>(std::lround(centreX + (sunX - centreX) * element.share));
        const int y = static_cast<int>(std::lround(centreY + (sunY - centreY) * element.share));
        EXPECT_EQ(HueOf(Pixel(flared, x, y)), element.hue) << "at " << element.share << " of the sun's offset, (" << x
                                                           << ", " << y << "): " << std::hex << Pixel(flared, x, y);
    }
    // The sun's mirror image about the centre lies beyond the last square.
    const int mirrorX = static_cast<int>(std::lround(2.0f * centreX - sunX));
    const int mirrorY = static_cast<int>(std::lround(2.0f * centreY - sunY));
    EXPECT_EQ(HueOf(Pixel(flared, mirrorX, mirrorY)), kDarkHue);

    m_views.bFlareRayBlocked = true;
    const std::vector<D3DCOLOR> blocked = Draw(&flare, &drawn);
    EXPECT_FALSE(drawn);
    EXPECT_EQ(blocked, plain) << "a flare shows behind the wall";
    marker.RemoveFromWorld();
}

}  // namespace

}  // namespace gd
