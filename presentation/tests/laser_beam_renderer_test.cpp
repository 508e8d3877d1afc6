/*
 * Runs the laser beam renderer and the animated billboard against a real particle batch and reads
 * back what they wrote into it. Each shot calls AddBeam with its shooter, and Update then ages the
 * beams, asks the neighbours for the shooter's muzzle and forward axis, and fills the batch.
 * Repeating AddBeam for the same shooter renews its beam, while ReleaseOwner cuts that link, so a
 * later shot starts another. The tests count beams and batch entries separately, because a beam
 * can exist without being drawn.
 */
#include "presentation/effects/laser_beam_renderer.h"

#include "base/entity.h"
#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/world/particle_batch.h"
#include "engine/world/world_membership.h"
#include "presentation/effects/effect_neighbours.h"
#include "presentation/tests/model_test_fixture.h"

#include <array>
#include <cstring>
#include <map>

namespace gd {
namespace {

// Weapons as the world answers for them: a muzzle and a forward axis each.
class CTestShooters : public CEffectNeighbours {
public:
    struct SWeapon {
        Vec3 muzzle;
        Vec3 forward{1.0f, 0.0f, 0.0f};
    };
    // The lookup with at() throws for a shooter that was not registered, so SetUp enters all of
    // m_shooters before a renderer can ask.
    Vec3 GetMuzzlePosition(const CEntity& shooter) const override { return weapons.at(&shooter).muzzle; }
    Vec3 GetWeaponForward(const CEntity& shooter) const override { return weapons.at(&shooter).forward; }

    std::map<const CEntity*, SWeapon> weapons;
};

// Renderers without a texture, a camera looking along z and shooters firing along x.
class LaserBeamTest : public ModelTest {
protected:
    static constexpr float kDt = 0.1f;

    void SetUp() override
    {
        ModelTest::SetUp();
        m_camera = ox::CameraCreate();
        ASSERT_NE(m_camera, nullptr);
        m_cameraFrame = ox::FrameCreate();
        ox::FramedObjectSetFrame(&m_camera->object, m_cameraFrame);
        for (CEntity& shooter : m_shooters) {
            m_neighbours.weapons[&shooter] = {};
        }
        SetEffectNeighbours(&m_neighbours);
    }

    // Undoes SetUp in reverse. The camera is detached from its frame before either is destroyed,
    // and the base fixture goes last because it was set up first.
    void TearDown() override
    {
        SetEffectNeighbours(nullptr);
        ox::FramedObjectSetFrame(&m_camera->object, nullptr);
        ox::CameraDestroy(m_camera);
        ox::FrameDestroy(m_cameraFrame);
        ModelTest::TearDown();
    }

    // Locks one channel of the batch and copies the entry at index * stride. The bytes are copied
    // with memcpy, so T must be trivially copyable and match the channel's layout. The index is
    // not checked and has to lie below BatchCount.
    template <class T> static T Drawn(const CLaserBeamRenderer& renderer, std::uint32_t channel, int index)
    {
        ox::ParticleChannel out{};
        EXPECT_EQ(ox::ParticleBatchLock(renderer.GetAtomic(), &out, channel, 0), 1);
        T value;
        std::memcpy(&value, static_cast<std::uint8_t*>(out.data) + index * out.stride, sizeof value);
        ox::ParticleBatchUnlock(renderer.GetAtomic());
        return value;
    }

    static int BatchCount(const CLaserBeamRenderer& renderer)
    {
        return ox::ParticleBatchOf(renderer.GetAtomic())->count;
    }

    static float Length(const ox::Vector3& v) { return Vec3(v.x, v.y, v.z).Length(); }

    ox::Camera* m_camera = nullptr;
    ox::Frame* m_cameraFrame = nullptr;
    // More shooters than the 20 beams a renderer draws, so the limit can be exceeded with one beam
    // for each owner.
    std::array<CEntity, 25> m_shooters;
    CTestShooters m_neighbours;
};

TEST_F(LaserBeamTest, ARefreshedBeamFollowsItsWeaponOpaqueScrollingAndAsWideAsItsRenderer)
{
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        CLaserBeamRenderer renderer("", wide);
        CTestShooters::SWeapon& weapon = m_neighbours.weapons[&m_shooters[0]];
        for (int frame = 0; frame < 3; ++frame) {
            weapon.muzzle = Vec3(0.0f, 0.0f, static_cast<float>(frame));
            // The same owner each time, so three calls leave one beam. Each call restores its full
            // life, which is why alpha below has lost a single step: 0.9 * 255 = 229.5, cut to
            // 229.
            renderer.AddBeam(weapon.muzzle, 10.0f, &m_shooters[0]);
            renderer.Update(kDt, m_camera);
        }
        ASSERT_EQ(renderer.GetBeams().size(), 1u);
        ASSERT_EQ(BatchCount(renderer), 1);
        EXPECT_EQ(Drawn<ox::ParticleColour>(renderer, ox::kParticleColour, 0).alpha,
                  static_cast<int>((1.0f - kDt) * 255.0f));
        const auto rectangle = Drawn<std::array<float, 4>>(renderer, ox::kParticleTexCoords, 0);
        // The texture scrolls 5 units a second and is not reset by a refresh: three steps of 0.1
        // give 1.5. The right edge adds half the beam's length, 5, for 6.5.
        EXPECT_NEAR(rectangle[0], 3 * 5.0f * kDt, 1e-5f);
        EXPECT_NEAR(rectangle[2], 10.0f * 0.5f + 3 * 5.0f * kDt, 1e-3f);
        EXPECT_EQ(rectangle[3], 1.0f);
        const auto matrix = Drawn<ox::Matrix>(renderer, ox::kParticleMatrix, 0);
        EXPECT_NEAR(Length(matrix.up), wide ? 1.0f : 0.5f, 1e-3f);
        EXPECT_NEAR(matrix.right.x, 10.0f, 1e-4f);
        // The matrix sits at the beam's middle, half of 10 along x, and its right axis spans the
        // full length.
        EXPECT_NEAR(matrix.pos.x, 5.0f, 1e-4f);
        EXPECT_NEAR(matrix.pos.z, 2.0f, 1e-4f) << "the beam follows the muzzle";
    }
}

TEST_F(LaserBeamTest, ASilentOrReleasedBeamFadesInPlaceAndItsWeaponsNextShotStartsAnother)
{
    CLaserBeamRenderer renderer("", false);
    renderer.AddBeam(Vec3(), 10.0f, &m_shooters[0]);
    renderer.AddBeam(Vec3(), 10.0f, &m_shooters[1]);
    // The released beam stays in the list without an owner. The next shot of this shooter finds no
    // beam to renew, which makes three in total.
    renderer.ReleaseOwner(&m_shooters[1]);
    m_neighbours.weapons[&m_shooters[1]].muzzle = Vec3(0.0f, 50.0f, 0.0f);
    renderer.AddBeam(Vec3(0.0f, 50.0f, 0.0f), 10.0f, &m_shooters[1]);
    EXPECT_EQ(renderer.GetBeams().size(), 3u) << "a released beam is not its weapon's any more";
    for (int frame = 0; frame < 9; ++frame) {
        renderer.Update(kDt, m_camera);
    }
    EXPECT_EQ(renderer.GetBeams().size(), 3u);
    EXPECT_EQ(renderer.GetBeams().front().life > 0.0f, true);
    // Nine steps leave about 0.1 of the one second. The last step is slightly longer because sums
    // of 0.1f do not land exactly on zero.
    renderer.Update(0.11f, m_camera);
    EXPECT_TRUE(renderer.GetBeams().empty()) << "gone within a second";
    EXPECT_EQ(BatchCount(renderer), 0);
    renderer.AddBeam(Vec3(), 10.0f, &m_shooters[0]);
    ASSERT_EQ(renderer.GetBeams().size(), 1u);
    EXPECT_EQ(renderer.GetBeams().front().u0, 0.0f) << "fresh texture coordinates";
}

TEST_F(LaserBeamTest, TheFirstTwentyBeamsAreDrawnAndTheRestWait)
{
    CLaserBeamRenderer renderer("", false);
    for (int i = 0; i < 25; ++i) {
        m_neighbours.weapons[&m_shooters[static_cast<std::size_t>(i)]].muzzle = Vec3(0.0f, static_cast<float>(i), 0.0f);
        renderer.AddBeam(Vec3(0.0f, static_cast<float>(i), 0.0f), 5.0f, &m_shooters[static_cast<std::size_t>(i)]);
    }
    renderer.Update(kDt, m_camera);
    EXPECT_EQ(renderer.GetBeams().size(), 25u);
    EXPECT_EQ(BatchCount(renderer), CLaserBeamRenderer::kMostBeams);
    // Entries follow the order of adding, so the twentieth entry belongs to the shooter at y = 19.
    EXPECT_NEAR(Drawn<ox::Matrix>(renderer, ox::kParticleMatrix, 19).pos.y, 19.0f, 1e-4f);
    for (int i = 0; i < 10; ++i) {
        renderer.ReleaseOwner(&m_shooters[static_cast<std::size_t>(i)]);
    }
    for (int i = 10; i < 25; ++i) {
        renderer.AddBeam(Vec3(0.0f, static_cast<float>(i), 0.0f), 5.0f, &m_shooters[static_cast<std::size_t>(i)]);
    }
    // The released ten have 0.9 left and end here, while the renewed fifteen started from 1 and
    // keep 0.05. Those that waited move up, so entry 14 is shooter 24.
    renderer.Update(0.95f, m_camera);
    EXPECT_EQ(BatchCount(renderer), 15) << "the released ten faded out";
    EXPECT_NEAR(Drawn<ox::Matrix>(renderer, ox::kParticleMatrix, 14).pos.y, 24.0f, 1e-4f);
}

TEST_F(LaserBeamTest, ABeamWithoutLengthOrAlongTheCameraKeepsItsLastQuadAndANewOneWaitsForOne)
{
    CLaserBeamRenderer renderer("", false);
    CTestShooters::SWeapon& weapon = m_neighbours.weapons[&m_shooters[0]];
    renderer.AddBeam(Vec3(), 0.0f, &m_shooters[0]);
    renderer.Update(kDt, m_camera);
    EXPECT_EQ(BatchCount(renderer), 0) << "a new beam without a quad waits";
    renderer.AddBeam(Vec3(), 10.0f, &m_shooters[0]);
    renderer.Update(kDt, m_camera);
    ASSERT_EQ(BatchCount(renderer), 1);
    // A beam parallel to the view direction has no sideways axis to span a quad with, as their
    // cross product is zero. The previous quad is kept, and the finite check below makes sure no
    // normalised zero vector gets in.
    weapon.forward = Vec3(0.0f, 0.0f, 1.0f);  // along the camera's at axis
    renderer.AddBeam(Vec3(), 10.0f, &m_shooters[0]);
    renderer.Update(kDt, m_camera);
    ASSERT_EQ(BatchCount(renderer), 1);
    const auto matrix = Drawn<ox::Matrix>(renderer, ox::kParticleMatrix, 0);
    EXPECT_NEAR(matrix.right.x, 10.0f, 1e-4f) << "the last quad";
    EXPECT_TRUE(Vec3(matrix.up.x, matrix.up.y, matrix.up.z).IsFinite());
}

TEST_F(LaserBeamTest, AnAnimatedBillboardStepsThroughItsStrip)
{
    SBillboardInfo info;
    info.vSize = Vec2(2.0f, 2.0f);
    info.iFrames = 4;
    info.fTime = 1.0f;
    struct Step {
        float dt;
        float u0;
        float u1;
    };
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        info.bLoop = loop;
        CAnimatedBillboard billboard(info, Vec3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(billboard.GetTextureRectangle()[2], 0.25f);
        // Four frames in one second last 0.25 each. The times reached are 0.1, 0.3, 0.8 and 1.1,
        // giving frames 0, 1 and 3. At 1.1 a looping strip wraps to frame 0, while the other holds
        // frame 3 and reports itself finished.
        const Step steps[] = {{0.1f, 0.0f, 0.25f},
                              {0.2f, 0.25f, 0.5f},
                              {0.5f, 0.75f, 1.0f},
                              {0.3f, loop ? 0.0f : 0.75f, loop ? 0.25f : 1.0f}};
        for (const Step& step : steps) {
            billboard.Update(step.dt);
            EXPECT_FLOAT_EQ(billboard.GetTextureRectangle()[0], step.u0);
            EXPECT_FLOAT_EQ(billboard.GetTextureRectangle()[2], step.u1);
        }
        EXPECT_EQ(billboard.IsFinished(), !loop);
        EXPECT_EQ(ox::ParticleBatchOf(billboard.GetAtomic())->count, 1);
        EXPECT_EQ(ox::AtomicGetWorld(billboard.GetAtomic()), m_world) << "in the level's world";
    }
}

}  // namespace
}  // namespace gd
