// The terrain clutter drawn through the gl back end, seen from straight above over a wide view: items
// show around the camera, and none whose squared distance from it is beyond 25000 (about 158 units),
// though the nine filled cells reach further and are in view.

#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/world/atomic.h"
#include "platform/crt/random.h"
#include "presentation/effects/terrain_clutter.h"
#include "presentation/tests/camera_test_world.h"
#include "presentation/tests/display/model_picture_fixture.h"
#include "presentation/tests/model_test_files.h"
#include "presentation/tests/texture_test_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace gd {

namespace {

constexpr int kSidePixels = 256;
// The camera hangs over the middle of cell (1, 1) of a terrain of five cells a side, looking down
// with a view window of 3: it sees 3 x 60 = 180 units to each side.
constexpr float kClutterCameraHeight = 60.0f;
constexpr float kViewWindow = 3.0f;
constexpr float kCameraX = 1.5f * CTerrainClutter::kCellSize;
constexpr float kCameraZ = 1.5f * CTerrainClutter::kCellSize;
constexpr float kTerrainSize = 5.0f * CTerrainClutter::kCellSize;
// Items stand on the ground at height 0, so the faded-out distance, seen across the ground, is
// sqrt(25000 - 60 x 60) ~ 146 units.
const float kDrawnRadius =
    std::sqrt(CTerrainClutter::kFadeOutDistanceSquared - kClutterCameraHeight * kClutterCameraHeight);
// An item is a box of half side 2 about its place, scaled by at most 1.5: its top corners stand 3 above
// the ground and 3 x sqrt(2) across from its place, and being nearer the camera they show further out.
constexpr float kItemHalf = 2.0f;
constexpr float kItemTop = 1.5f * kItemHalf;
const float kItemCorner = kItemTop * std::sqrt(2.0f);
// How far across the ground from below the camera a drawn item's pixels may show, a pixel to spare.
const float kMostDrawnReach = (kDrawnRadius + kItemCorner) * kClutterCameraHeight / (kClutterCameraHeight - kItemTop) +
                              2.0f * kViewWindow * kClutterCameraHeight / kSidePixels;

class TerrainClutterPicture : public ModelPictureTest {
protected:
    TerrainClutterPicture()
        : ModelPictureTest("TerrainClutterPictureTest", "terrain_clutter_picture", kSidePixels, kSidePixels)
    {
    }

    void SetUp() override
    {
        ModelPictureTest::SetUp();
        crt::SeedRandom(11);
        std::filesystem::create_directories(m_served.Path() + "data/textures/clutter");
        ASSERT_TRUE(test_images::WriteTexelsPNG("data/textures/clutter/tuft.png", 4, 4,
                                                test_images::SolidTexels(4, 4, 255, 0, 0)));
        test_models::SPart item = test_models::BoxPart(Vec3(kItemHalf, kItemHalf, kItemHalf));
        item.texture = "tuft";
        std::filesystem::create_directories(m_served.Path() + "data/models/clutter");
        for (const char* stem : {"clutter_terrain", "clutter_terrainrandom"}) {
            for (int index = 0; index < CTerrainClutter::kRandomSetCount; ++index) {
                const std::string file =
                    m_served.Path() + "data/models/clutter/" + stem + std::to_string(index) + ".oxs";
                ASSERT_TRUE(test_models::WriteModelFile(file, {item}));
            }
        }
        m_views.bHasGround = true;
        SetCameraWorld(&m_views);

        const ox::Vector2 window{kViewWindow, kViewWindow};
        ox::CameraSetViewWindow(m_camera, &window);
        LookStraightDownFrom(ox::Vector3{kCameraX, kClutterCameraHeight, kCameraZ});
    }

    void TearDown() override
    {
        SetCameraWorld(nullptr);
        ModelPictureTest::TearDown();
    }

    // The clutter over black, after the fixture's empty world.
    std::vector<D3DCOLOR> DrawClutter(CTerrainClutter& clutter)
    {
        static constexpr ox::ColorRGBA kBlack = {0, 0, 0, 255};
        return DrawWorldThen(kBlack, [&clutter] { clutter.Render(); });
    }

    // How far across the ground from below the camera the pixel's ground point lies.
    static float GroundDistanceOfPixel(int x, int y)
    {
        const float half = kSidePixels / 2.0f;
        const float unitsPerPixel = kViewWindow * kClutterCameraHeight / half;
        const float dx = (static_cast<float>(x) + 0.5f - half) * unitsPerPixel;
        const float dz = (static_cast<float>(y) + 0.5f - half) * unitsPerPixel;
        return std::sqrt(dx * dx + dz * dz);
    }

    testing::CTestCameraWorld m_views;
};

// Items are red, drawn at an alpha as low as 40 over black.
bool IsClutter(D3DCOLOR pixel)
{
    return ((pixel >> 16) & 0xFF) > 16 && ((pixel >> 8) & 0xFF) < 8 && (pixel & 0xFF) < 8;
}

TEST_F(TerrainClutterPicture, ItemsShowAroundTheCameraAndNoneBeyondTheFadeOutDistance)
{
    CTerrainClutter clutter(Vec3(kTerrainSize, 100.0f, kTerrainSize));
    clutter.LoadAtomicGroups();
    const SClutterCell cameraCell{1.0f, 1.0f};
    clutter.ResetAt(cameraCell);
    clutter.Update(m_camera);
    ASSERT_EQ(clutter.GetItems().size(), 9u * CTerrainClutter::kItemsPerCell);

    // Filled items that the view holds but that lie beyond the faded-out distance.
    int hiddenInView = 0;
    for (const SClutterItem& item : clutter.GetItems()) {
        const ox::Vector3& at = ox::FrameGetWorldMatrix(ox::AtomicGetFrame(item.pCurrent))->pos;
        const float dx = std::fabs(at.x - kCameraX);
        const float dz = std::fabs(at.z - kCameraZ);
        const float seen = kViewWindow * kClutterCameraHeight - kItemCorner * 2.0f;
        hiddenInView += std::sqrt(dx * dx + dz * dz) > kMostDrawnReach && dx < seen && dz < seen ? 1 : 0;
    }
    ASSERT_GT(hiddenInView, 50) << "the test's view must hold items beyond the faded-out distance";

    const std::vector<D3DCOLOR> frame = DrawClutter(clutter);
    int near = 0;
    int beyond = 0;
    for (int y = 0; y < kSidePixels; ++y) {
        for (int x = 0; x < kSidePixels; ++x) {
            if (!IsClutter(Pixel(frame, x, y))) {
                continue;
            }
            const float distance = GroundDistanceOfPixel(x, y);
            near += distance < kDrawnRadius / 2.0f ? 1 : 0;
            beyond += distance > kMostDrawnReach ? 1 : 0;
        }
    }
    EXPECT_GT(near, 100) << "no clutter drawn near the camera";
    EXPECT_EQ(beyond, 0) << "clutter drawn beyond the faded-out distance";
    clutter.Release();
}

}  // namespace

}  // namespace gd
