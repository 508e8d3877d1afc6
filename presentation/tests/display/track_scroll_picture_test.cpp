// A Korvath track textured half black, half white through the texture manager, drawn by the engine
// world through the gl back end before and after its pod scrolls the texture by half its width.

#include "presentation/models/tracked_model.h"
#include "presentation/tests/display/model_picture_fixture.h"
#include "presentation/tests/model_test_files.h"
#include "presentation/tests/texture_test_images.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gd {

namespace {

constexpr D3DCOLOR kBlack = 0x000000;
constexpr D3DCOLOR kWhite = 0xFFFFFF;
// Sub-part 2 of pod 1: the first track of pod index 0.
constexpr std::int32_t kFirstTrackOfFirstPod = 12;
constexpr float kTrackDistance = 10.0f;

// Four texels square: the left two columns black, the right two white.
std::vector<std::uint8_t> HalfBlackHalfWhiteTexels()
{
    std::vector<std::uint8_t> texels;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t level = x < 2 ? 0 : 255;
            texels.insert(texels.end(), {level, level, level, 255});
        }
    }
    return texels;
}

class TrackScrollPicture : public ModelPictureTest {
protected:
    TrackScrollPicture() : ModelPictureTest("TrackScrollPictureTest", "track_scroll_picture") {}
};

TEST_F(TrackScrollPicture, HalfAScrollSwapsTheTrackTexturesBlackAndWhiteHalves)
{
    ASSERT_TRUE(test_images::WriteTexelsPNG("data/textures/track.png", 4, 4, HalfBlackHalfWhiteTexels()));
    // The track square spans the view exactly, so a quarter of the way across the window is a quarter
    // of the way across the texture, in the middle of one half.
    const float half = kTrackDistance * m_camera->viewWindow.x;
    ASSERT_TRUE(
        test_models::WriteModelFile(m_served.Path() + "korvath.dff",
                                    {test_models::SPart(kFirstTrackOfFirstPod, Vec3(), 2.0f * half, half, "track")}));
    CTrackedModel korvath({0.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(korvath.Load("korvath.dff"));
    ASSERT_NE(korvath.GetTrackUnit(0).GetTrack(0), nullptr);
    korvath.SetPosition(Vec3(0.0f, 0.0f, kTrackDistance));
    ASSERT_TRUE(korvath.AddToWorld());

    const int row = kSide / 2;
    const int left = kSide / 4;
    const int right = kSide - 1 - kSide / 4;
    // The screen's left is the square's +x, where the texture's right half shows.
    const std::vector<D3DCOLOR> before = DrawWorld();
    EXPECT_TRUE(Near(Pixel(before, left, row), kWhite)) << std::hex << Pixel(before, left, row);
    EXPECT_TRUE(Near(Pixel(before, right, row), kBlack)) << std::hex << Pixel(before, right, row);

    // Pod 0 runs at 0.6 of the speed input and scrolls 0.45 of its speed each second.
    korvath.Update(1.0f, 0.0f, 0.5f / (0.45f * 0.6f));
    ASSERT_NEAR(korvath.GetTrackUnit(0).GetTextureOffset(), 0.5f, 1e-5f);
    // Half a texture further on each pixel shows the other half; past the texture's edge it wraps
    // round to its start.
    const std::vector<D3DCOLOR> after = DrawWorld();
    EXPECT_TRUE(Near(Pixel(after, left, row), kBlack)) << std::hex << Pixel(after, left, row);
    EXPECT_TRUE(Near(Pixel(after, right, row), kWhite)) << std::hex << Pixel(after, right, row);
}

}  // namespace

}  // namespace gd
