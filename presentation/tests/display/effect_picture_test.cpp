// Effects drawn through the gl back end: a large explosion brightens the place it is spawned at and
// leaves the background as it was once reaped; a laser beam tints the segment between its ends and is
// gone a second after its weapon lets it go; a crater strip laid on flat ground darkens the ground
// where it lies and nowhere else.

#include "base/entity.h"
#include "engine/core/camera.h"
#include "engine/core/vector.h"
#include "presentation/effects/decal_strip.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/effects/effect_neighbours.h"
#include "presentation/effects/laser_beam_renderer.h"
#include "presentation/models/model.h"
#include "presentation/tests/display/model_picture_fixture.h"
#include "presentation/tests/display/solid_dds.h"
#include "presentation/tests/explosion_effect.h"
#include "presentation/tests/model_test_files.h"
#include "presentation/tests/texture_test_images.h"
#include "script/scripting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace gd {
namespace {

constexpr int kSide = 128;
constexpr float kFrameTime = 0.05f;
const ox::ColorRGBA kDarkBackground = {20, 20, 30, 255};

// One weapon firing along +x from its muzzle, and a cull distance that spares everything in view.
class CPictureWorld : public CEffectNeighbours {
public:
    Vec3 GetMuzzlePosition(const CEntity&) const override { return muzzle; }
    Vec3 GetWeaponForward(const CEntity&) const override { return Vec3(1.0f, 0.0f, 0.0f); }
    float GetEffectCullDistance() const override { return 1000.0f; }

    Vec3 muzzle;
};

int Brightness(D3DCOLOR pixel)
{
    return static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF));
}

class EffectPicture : public ModelPictureTest {
protected:
    EffectPicture() : ModelPictureTest("EffectPictureTest", "effect_picture", kSide, kSide) {}

    void SetUp() override
    {
        ModelPictureTest::SetUp();
        delete GetEffectManager();
        if (!GetScripting().m_pLuaState) {
            GetScripting().Init();
        }
        m_served.Write("data/textures/effects/fire.dds", test_images::SolidDDS(255, 255, 255));
        m_served.Write("data/textures/effects/smoke.dds", test_images::SolidDDS(150, 150, 150));
        // A level's start opens all three beam renderers; the beams drawn here are "Laser.dds"'s.
        m_served.Write("data/textures/effects/Laser.dds", test_images::SolidDDS(255, 0, 0));
        m_served.Write("data/textures/effects/Laser02.dds", test_images::SolidDDS(0, 255, 0));
        m_served.Write("data/textures/effects/dronelaser.dds", test_images::SolidDDS(0, 0, 255));
        m_served.Write("data/textures/decals/crater_large.dds", test_images::SolidDDS(40, 30, 20));
        GetTextureManager().AddSearchPath("data/textures/effects/");
        SetEffectNeighbours(&m_world);
    }

    void TearDown() override
    {
        delete GetEffectManager();
        SetEffectNeighbours(nullptr);
        ModelPictureTest::TearDown();
    }

    // The pixel the camera's view puts the point at: its view matrix takes a point to x / z and y / z
    // running 0 to 1 across the picture.
    void Project(const Vec3& point, int& x, int& y)
    {
        ox::CameraBeginUpdate(m_camera);
        ox::CameraEndUpdate(m_camera);
        const ox::Vector3 in{point.x, point.y, point.z};
        ox::Vector3 seen{};
        ox::Vector3TransformPoint(&seen, &in, &m_camera->viewMatrix);
        x = static_cast<int>(std::lround(seen.x / seen.z * kSide));
        y = static_cast<int>(std::lround(seen.y / seen.z * kSide));
    }

    // The mean brightness of the 5 x 5 pixels around the point's pixel.
    int BrightnessAround(const std::vector<D3DCOLOR>& frame, const Vec3& point)
    {
        int x = 0;
        int y = 0;
        Project(point, x, y);
        EXPECT_TRUE(x >= 2 && x < kSide - 2 && y >= 2 && y < kSide - 2) << "(" << x << ", " << y << ") is not in view";
        int sum = 0;
        for (int row = y - 2; row <= y + 2; ++row) {
            for (int column = x - 2; column <= x + 2; ++column) {
                sum += Brightness(Pixel(frame, std::clamp(column, 0, kSide - 1), std::clamp(row, 0, kSide - 1)));
            }
        }
        return sum / 25;
    }

    D3DCOLOR PixelAt(const std::vector<D3DCOLOR>& frame, const Vec3& point)
    {
        int x = 0;
        int y = 0;
        Project(point, x, y);
        EXPECT_TRUE(x >= 0 && x < kSide && y >= 0 && y < kSide) << "(" << x << ", " << y << ") is not in view";
        return Pixel(frame, std::clamp(x, 0, kSide - 1), std::clamp(y, 0, kSide - 1));
    }

    std::vector<D3DCOLOR> DrawEffects()
    {
        return DrawWorldThen(kDarkBackground, [] { GetEffectManager()->Render(); });
    }

    CPictureWorld m_world;
};

TEST_F(EffectPicture, AnExplosionBrightensItsPlaceWithinAFifthOfASecondAndLeavesTheBackgroundOnceReaped)
{
    test::DefineLargeExplosion();
    const std::vector<D3DCOLOR> plain = DrawEffects();
    const Vec3 place(0.0f, 0.0f, 40.0f);
    const Vec3 aside(-14.0f, -14.0f, 40.0f);
    GetEffectManager()->SpawnEffect(test::kLargeExplosion, place, Vec3());
    ASSERT_EQ(GetEffectManager()->GetInstances().size(), 1u);
    for (int frame = 0; frame < 4; ++frame) {
        GetEffectManager()->Update(kFrameTime, m_camera);
    }
    const std::vector<D3DCOLOR> burning = DrawEffects();
    EXPECT_GT(BrightnessAround(burning, place), BrightnessAround(plain, place) + 150);
    EXPECT_EQ(PixelAt(burning, aside), PixelAt(plain, aside)) << "the explosion reaches too far";

    for (int frame = 0; frame < 200 && !GetEffectManager()->GetInstances().empty(); ++frame) {
        GetEffectManager()->Update(kFrameTime, m_camera);
    }
    EXPECT_TRUE(GetEffectManager()->GetInstances().empty());
    EXPECT_EQ(DrawEffects(), plain) << "the reaped explosion is still drawn";
}

TEST_F(EffectPicture, ALaserBeamTintsTheSegmentBetweenItsEndsAndIsGoneASecondAfterRelease)
{
    GetEffectManager()->LoadLaserBeams();
    const std::vector<D3DCOLOR> plain = DrawEffects();
    const CEntity shooter;
    const float length = 16.0f;
    m_world.muzzle = Vec3(-8.0f, 0.0f, 40.0f);
    GetEffectManager()->AddLaserBeam(&shooter, m_world.muzzle, length);
    GetEffectManager()->Update(kFrameTime, m_camera);
    const std::vector<D3DCOLOR> firing = DrawEffects();
    for (const float share : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
        const D3DCOLOR on = PixelAt(firing, m_world.muzzle + Vec3(length * share, 0.0f, 0.0f));
        const D3DCOLOR before = PixelAt(plain, m_world.muzzle + Vec3(length * share, 0.0f, 0.0f));
        EXPECT_GT(static_cast<int>((on >> 16) & 0xFF), static_cast<int>((before >> 16) & 0xFF) + 150)
            << share << " along the beam: " << std::hex << on;
        EXPECT_EQ(on & 0xFFFF, before & 0xFFFF) << "the red texture adds only red";
    }
    for (const Vec3& off : {Vec3(-3.0f, 0.0f, 0.0f), Vec3(length + 3.0f, 0.0f, 0.0f), Vec3(length / 2, 3.0f, 0.0f)}) {
        EXPECT_EQ(PixelAt(firing, m_world.muzzle + off), PixelAt(plain, m_world.muzzle + off))
            << "off the beam at " << off.x << ", " << off.y;
    }

    // Released, the beam fades: dimmer half a second on, gone a second on.
    GetEffectManager()->ReleaseBeamOwner(&shooter);
    const Vec3 middle = m_world.muzzle + Vec3(length / 2, 0.0f, 0.0f);
    const auto red = [this, &middle](const std::vector<D3DCOLOR>& frame) {
        return static_cast<int>((PixelAt(frame, middle) >> 16) & 0xFF);
    };
    for (int frame = 0; frame < 10; ++frame) {
        GetEffectManager()->Update(kFrameTime, m_camera);
    }
    const std::vector<D3DCOLOR> fading = DrawEffects();
    EXPECT_LT(red(fading), red(firing) - 50);
    EXPECT_GT(red(fading), red(plain) + 50);
    for (int frame = 0; frame < 10; ++frame) {
        GetEffectManager()->Update(kFrameTime, m_camera);
    }
    EXPECT_EQ(DrawEffects(), plain) << "a second after release";
}

TEST_F(EffectPicture, ACraterStripOnFlatGroundDarkensTheGroundWhereItLies)
{
    ASSERT_TRUE(
        test_images::WriteTexelsPNG("data/textures/ground.png", 4, 4, test_images::SolidTexels(4, 4, 200, 200, 180)));
    ASSERT_TRUE(test_models::WriteModelFile(m_served.Path() + "ground.dff",
                                            {test_models::SPart(kNoComponentId, Vec3(), 60.0f, 40.0f, "ground")}));
    CModel ground;
    ASSERT_TRUE(ground.Load("ground.dff"));
    ASSERT_TRUE(ground.AddToWorld());
    // The square of the x-y plane turned a quarter about x lies flat.
    const float half = std::sqrt(0.5f);
    ground.SetRotation(ox::Quaternion{half, 0.0f, 0.0f, half});
    LookStraightDownFrom(ox::Vector3{0.0f, 30.0f, 0.0f});

    const std::vector<D3DCOLOR> bare = DrawWorld();
    CDecalStrip crater(CraterDecal());
    // Laid just above the ground while moving along z: the quad lies flat, 4 units across and along.
    Vec3 point(0.0f, 0.05f, -0.06f);
    crater.AddSegment(point, Vec3(0.0f, 0.0f, 4.0f));
    const std::vector<D3DCOLOR> scarred = DrawWorldThen({40, 80, 120, 255}, [&crater] { crater.Render(); });

    const Vec3 centre(0.0f, 0.0f, 0.0f);
    EXPECT_LT(Brightness(PixelAt(scarred, centre)) + 200, Brightness(PixelAt(bare, centre)))
        << std::hex << PixelAt(scarred, centre) << " over " << PixelAt(bare, centre);
    EXPECT_TRUE(Near(PixelAt(scarred, centre), 0x281E14, 8)) << "the crater's own colour";
    for (const Vec3& beside : {Vec3(4.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 4.0f), Vec3(-4.0f, 0.0f, -4.0f)}) {
        EXPECT_EQ(PixelAt(scarred, beside), PixelAt(bare, beside)) << beside.x << ", " << beside.z;
    }
    ground.RemoveFromWorld();
}

}  // namespace
}  // namespace gd
