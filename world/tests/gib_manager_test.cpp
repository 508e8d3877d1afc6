/*
 * Checks the life of debris pieces: thrown by SpawnGib, moved by the physics, and removed by
 * Update when their time is up or by Clear at once. Frame steps the world and Update counts down
 * the time, so the tests call both where a piece has to fall and Update alone where only its age
 * matters. The rest covers the limits of a definition: values that are refused, the largest
 * allowed, and geoms left behind.
 */
#include "world/gib_manager.h"

#include "physics/collision_engine.h"
#include "physics/physics_limits.h"
#include "presentation/effects/effect_records.h"
#include "world/tests/vehicle_test_fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace gd {
namespace {

// Debris on the real physics over the fixture's flat ground, with a manager of the test's own.
class Gibs : public VehicleTest {
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        m_manager.emplace();
        // The world gets a plain pointer while the fixture keeps ownership, so TearDown has to
        // clear it again.
        m_world->gibs = &*m_manager;
    }

    void TearDown() override
    {
        // The gibs hold bodies and geoms of the physics, so the manager is destroyed before the
        // base fixture takes the world down.
        m_manager.reset();
        m_world->gibs = nullptr;
        VehicleTest::TearDown();
    }

    // The defaults are values the physics accepts, so a test names only the one it is about.
    static SGibInfo Piece(float time, float mass = 1.0f, float radius = 0.5f)
    {
        SGibInfo info;
        info.time = time;
        info.mass = mass;
        info.radius = radius;
        return info;
    }

    CGibManager& Manager() { return *m_manager; }

    // Made once the engine runs: it adds the gibs' texture folder.
    std::optional<CGibManager> m_manager;
};

TEST_F(Gibs, ADroppedGibRestsOnTheGroundAndLeavesWithItsBodyAtItsTime)
{
    const SGibInfo piece = Piece(10.0f);
    Manager().SpawnGib(piece, Vec3(320.0f, kGround + 5.0f, 320.0f), nullptr);
    ASSERT_EQ(Manager().GetGibs().size(), 1u);
    const CGibEntity& gib = *Manager().GetGibs().front();
    ASSERT_NE(gib.physicsState.body, nullptr);
    ASSERT_NE(gib.physicsState.primitiveGeom, nullptr);
    EXPECT_EQ(gib.geomData.collisionClass, kCollisionDebris);
    // It bounces a few times before it comes to rest.
    for (float t = 0.0f; t < 8.0f; t += kDt) {
        Frame();
        Manager().Update(kDt);
    }
    ASSERT_EQ(Manager().GetGibs().size(), 1u);
    // A sphere at rest has its centre one radius, 0.5, above the ground.
    EXPECT_NEAR(gib.position.y, kGround + 0.5f, 0.1f) << "resting on the ground";
    // 8 + 1.5 = 9.5 seconds is still short of the 10 given; the next loop brings it to about 10.5.
    // The margins absorb the rounding of the summed steps.
    for (float t = 0.0f; t < 1.5f; t += kDt) {
        Manager().Update(kDt);
    }
    ASSERT_EQ(Manager().GetGibs().size(), 1u) << "before its time";
    for (float t = 0.0f; t < 1.0f; t += kDt) {
        Manager().Update(kDt);
    }
    EXPECT_TRUE(Manager().GetGibs().empty());
}

TEST_F(Gibs, PiecesThePhysicsCannotCarryAreNotThrown)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A mass of zero, below zero and not a number, then a radius of zero and an infinite one. Each
    // piece is otherwise valid, so only that value can be the cause.
    const SGibInfo refused[] = {Piece(1.0f, 0.0f), Piece(1.0f, -1.0f), Piece(1.0f, nan), Piece(1.0f, 1.0f, 0.0f),
                                Piece(1.0f, 1.0f, std::numeric_limits<float>::infinity())};
    for (const SGibInfo& piece : refused) {
        Manager().SpawnGib(piece, Vec3(320.0f, kGround + 5.0f, 320.0f), nullptr);
    }
    Manager().SpawnGib(Piece(1.0f), Vec3(nan, 0.0f, 0.0f), nullptr);
    EXPECT_TRUE(Manager().GetGibs().empty());

    // A time that is no number counts as 0: gone at the next update.
    Manager().SpawnGib(Piece(nan), Vec3(320.0f, kGround + 5.0f, 320.0f), nullptr);
    // Unlike a bad mass or radius, a bad time does not stop the piece from being thrown.
    ASSERT_EQ(Manager().GetGibs().size(), 1u);
    Manager().Update(0.0f);
    EXPECT_TRUE(Manager().GetGibs().empty());
}

TEST_F(Gibs, PiecesAsHeavyAndAsLargeAsADefinitionMayMakeThemFallAmongCarsAndStayFinite)
{
    const CRoadWarrior& car = SpawnCar(Vec3(320.0f, kGround + 1.0f, 320.0f));
    // A life of 4 seconds outlasts the 3 simulated, so both pieces stay in play throughout. This
    // one starts straight above the car.
    Manager().SpawnGib(Piece(4.0f, kLargestPhysicsMass, 0.5f), Vec3(320.0f, kGround + 4.0f, 320.0f), nullptr);
    Manager().SpawnGib(Piece(4.0f, 1.0f, kLargestPhysicsLength), Vec3(300.0f, kGround + 5.0f, 300.0f), nullptr);
    ASSERT_EQ(Manager().GetGibs().size(), 2u);
    for (float t = 0.0f; t < 3.0f; t += kDt) {
        Frame();
        Manager().Update(kDt);
        // Checked after every step, so the test stops at the first bad one and prints its time.
        ASSERT_TRUE(car.position.IsFinite()) << t;
        for (const auto& gib : Manager().GetGibs()) {
            ASSERT_TRUE(gib->position.IsFinite()) << t;
        }
    }
}

TEST_F(Gibs, ClearRemovesEveryPieceWithItsBodyWhateverItsTime)
{
    const dSpaceID awake = m_physics->GetCollisionEngine()->GetAwakeSpace();
    // Counted before any piece exists. As the count is compared in each cycle, a single geom left
    // behind by Clear fails the next one.
    const int geoms = dSpaceGetNumGeoms(awake);
    for (int cycle = 0; cycle < 100; ++cycle) {
        // One piece would last practically for ever and one half a second; no update runs, so
        // Clear alone removes them.
        Manager().SpawnGib(Piece(1.0e9f), Vec3(320.0f, kGround + 5.0f, 320.0f), nullptr);
        Manager().SpawnGib(Piece(0.5f), Vec3(322.0f, kGround + 5.0f, 320.0f), nullptr);
        ASSERT_EQ(Manager().GetGibs().size(), 2u);
        ASSERT_EQ(dSpaceGetNumGeoms(awake), geoms + 2);
        Manager().Clear();
        ASSERT_TRUE(Manager().GetGibs().empty());
    }
    EXPECT_EQ(dSpaceGetNumGeoms(awake), geoms) << "bodies and geoms destroyed; LeakSanitizer sees the rest";
}

}  // namespace
}  // namespace gd
