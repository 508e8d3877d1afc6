// The Korvath in the physics: its geoms, its kinematic drive over the terrain on its pods, blasts on
// its weapons and rays past it, whatever geom stands first in its space.

#include "physics/spatial_helpers.h"
#include "presentation/models/model.h"
#include "presentation/models/tracked_model.h"
#include "world/tests/korvath_fixture.h"

#include <ode/ode.h>

#include <cmath>
#include <string>

namespace gd {
namespace {

// The result is a copy, so a position taken here stays put while later frames move the geom; the
// drive test counts on that when it keeps the gun's place from before the stop.
Vec3 GeomPosition(dGeomID geom)
{
    return FromOdeVector(dGeomGetPosition(geom));
}

float DistanceToGeom(dGeomID geom, const Vec3& point)
{
    return (GeomPosition(geom) - point).Length();
}

class KorvathPhysics : public KorvathTest {
protected:
    // Which geom has index 0 isn't fixed: ODE puts a geom that has moved at the head of its
    // space's list. Tests use this to make sure that a weapon or part, not the hull, stands first
    // before they try blasts and rays.
    static const SGeomUserData* FirstRecordOf(const CKorvathTank& tank)
    {
        return GeomRecord(dSpaceGetGeom(tank.physicsState.space, 0));
    }
};

TEST_F(KorvathPhysics, TheTankSpaceHoldsItsMeshTheWeaponsByKindAndOnlyThePartsWithAMesh)
{
    CKorvathTank& tank = SpawnTank(Vec3(320, 0, 320));
    const SPhysicsState& state = tank.physicsState;
    ASSERT_NE(state.space, nullptr);
    EXPECT_EQ(state.body, nullptr);
    ASSERT_NE(state.meshTransform, nullptr);
    EXPECT_EQ(dGeomGetSpace(state.meshTransform), state.space);
    EXPECT_EQ(GeomRecord(state.meshTransform), &tank.geomData);

    // Kinds 4 and 7 a small sphere, the laser turret its mesh, the launcher without a mesh a big sphere.
    const dReal radii[] = {1.6, 0.0, 6.0, 1.6};
    for (std::size_t i = 0; i < kGoodMounts; ++i) {
        SCOPED_TRACE(i);
        const SPhysicsState& weapon = tank.weapons[i]->physicsState;
        // A radius of 0 in the table marks the mount whose shape is a mesh, so there is no sphere
        // to measure.
        if (radii[i] == 0.0) {
            ASSERT_NE(weapon.meshGeom, nullptr);
            EXPECT_EQ(dGeomGetClass(weapon.meshGeom), dTriMeshClass);
            EXPECT_EQ(dGeomGetSpace(weapon.meshGeom), state.space);
            EXPECT_EQ(GeomRecord(weapon.meshGeom), &tank.weapons[i]->geomData);
            continue;
        }
        ASSERT_NE(weapon.primitiveGeom, nullptr);
        EXPECT_EQ(dGeomSphereGetRadius(weapon.primitiveGeom), radii[i]);
        EXPECT_EQ(dGeomGetSpace(weapon.primitiveGeom), state.space);
        EXPECT_EQ(GeomRecord(weapon.primitiveGeom), &tank.weapons[i]->geomData);
    }
    ASSERT_NE(tank.radar->physicsState.meshGeom, nullptr);
    EXPECT_EQ(dGeomGetSpace(tank.radar->physicsState.meshGeom), state.space);
    EXPECT_EQ(tank.pipes->physicsState.meshGeom, nullptr);
    const int geoms = dSpaceGetNumGeoms(state.space);
    // One hull mesh, four weapons and the radar make 6; the pipes add none.
    EXPECT_EQ(geoms, 1 + static_cast<int>(kGoodMounts) + 1);

    // Several lives in a row let geoms left over from a spawn add up, so the count below would
    // show even one extra per life.
    for (int life = 0; life < 3; ++life) {
        tank.Reset();
        tank.Spawn(-1, Vec3(320, 0, 320), ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    }
    EXPECT_EQ(tank.physicsState.space, state.space);
    EXPECT_EQ(dSpaceGetNumGeoms(state.space), geoms) << "a spawn after a reset adds no second set";
}

TEST_F(KorvathPhysics, TheTankDrivesOnItsPodsOverTheTerrainWithItsGeomsAlong)
{
    CKorvathTank& tank = SpawnTank(Vec3(320, 0, 320));
    tank.forward = true;
    RunTankFor(tank, 2.0f);
    // Two seconds at the top speed of 10 would cover 20 units; asking for 5 leaves room for a slow
    // start.
    EXPECT_GT(tank.position.z, 320.0f + 5.0f);
    EXPECT_NEAR(tank.position.x, 320.0f, 1e-3f);
    EXPECT_NEAR(tank.velocity.Length(), kTankSpeed * tank.throttle, 1e-3f);
    EXPECT_NEAR(tank.position.y, kGround + kHalfHeight, 1e-4f) << "on the pods' mean height, no 1.05 factor";

    // The physics places the geoms where the weapons and parts last stood: at rest, exactly there.
    const CWeapon& gun = *tank.weapons[0];
    const Vec3 gunOnTheMove = GeomPosition(gun.physicsState.primitiveGeom);
    // The speed follows the throttle, as checked above, so releasing the key alone could leave the
    // tank rolling. With the throttle at 0 too, the two frames of 0.05 s let the geoms catch up
    // with the weapons.
    tank.forward = false;
    tank.throttle = 0.0f;
    RunTankFor(tank, 0.1f);
    EXPECT_LT(DistanceToGeom(tank.physicsState.meshTransform, tank.position), 1e-4f);
    EXPECT_LT(DistanceToGeom(gun.physicsState.primitiveGeom, gun.position), 1e-4f);
    // A frame at top speed covers 10 * 0.05 = 0.5 units, so a bound of 1 allows about two frames
    // of lag.
    EXPECT_LT((gunOnTheMove - gun.position).Length(), 1.0f) << "within a frame's travel while moving";
    CWeapon& turret = *tank.weapons[1];
    EXPECT_LT(DistanceToGeom(turret.physicsState.meshGeom, turret.GetMuzzlePosition()), 1e-4f) << "at its barrel";
    EXPECT_LT(DistanceToGeom(tank.radar->physicsState.meshGeom, tank.radar->position), 1e-4f);
    EXPECT_LT((tank.radar->position - tank.radar->model->GetPosition()).Length(), 1e-4f);

    // Steering without throttle turns the tank on the spot.
    tank.steerLeft = true;
    const Vec3 at = tank.at;
    const Vec3 place = tank.position;
    RunTankFor(tank, 0.5f);
    // Between unit vectors a dot product of 0.999 is a turn of about 2.6 degrees, so the tank has
    // to turn further than that in half a second.
    EXPECT_LT(tank.at.Dot(at), 0.999f);
    EXPECT_LT((tank.position - place).Length(), 0.5f);
}

TEST_F(KorvathPhysics, TheTankDrivenIntoEachWallForwardsAndBackwardsStopsAtIt)
{
    constexpr float kWall = 2.0f;    // the fixture level's
    constexpr float kReach = 10.0f;  // the collision box's half extents 6 by 8, in any heading
    // The level is square, so the middle lies equally far from all four walls and one face
    // distance, half a side less the wall's thickness, serves every direction.
    const Vec3 middle(kSide / 2.0f, 0.0f, kSide / 2.0f);
    const float face = kSide / 2.0f - kWall;
    CKorvathTank& tank = SpawnTank(middle);
    for (const Vec3& outwards : {Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(0, 0, -1)}) {
        for (const bool backwards : {false, true}) {
            SCOPED_TRACE(std::to_string(outwards.x) + ", " + std::to_string(outwards.z) +
                         (backwards ? ", backwards" : ", forwards"));
            const Vec3 facing = backwards ? outwards * -1.0f : outwards;
            // A turn about y by an angle has the quaternion (0, sin(angle / 2), 0, cos(angle /
            // 2)). Facing +x, atan2(1, 0) is 90 degrees, half is 45, and both terms are about
            // 0.707. Facing +z the angle is 0, and the small addition keeps the quaternion just
            // off the identity.
            const float half = std::atan2(facing.x, facing.z) / 2.0f;
            tank.Reset();
            tank.Spawn(-1, middle + outwards * (face - 40.0f),
                       ox::Quaternion{0.0f, std::sin(half) + 0.00001f, 0.0f, std::cos(half)});
            // Backwards it creeps at a quarter of its speed: the fixture's tank has no brake power to ramp by.
            (backwards ? tank.reverse : tank.forward) = true;
            // The tank starts 40 units from the wall's face and should stop at 10, a way of 30.
            // That takes at least 3 s at speed 10 and 12 s at a quarter of it, so 20 s is enough
            // both ways.
            RunTankFor(tank, 20.0f);
            const float gap = face - (tank.position - middle).Dot(outwards);
            // The expected gap is the box's corner distance, sqrt(6 * 6 + 8 * 8) = 10, and not the
            // 8 of its flat front, even though the tank meets the wall head-on.
            EXPECT_NEAR(gap, kReach, 0.01f);
            EXPECT_LT(DistanceToGeom(tank.physicsState.meshTransform, tank.position), 1e-4f) << "its geoms along";
        }
    }
}

TEST_F(KorvathPhysics, OnASlopeTheTankTiltsAQuarterDegreeAtATimeTowardsTheGroundUnderItsPods)
{
    constexpr float kRise = 0.1f;  // per unit of z
    // The cells of a row run from rowStart[row] up to rowStart[row + 1], so the last entry only
    // closes the last row. Writing the test as row + 1 < size also keeps an empty table from
    // wrapping around. Every cell of a row gets one height, so the ground rises along z only.
    for (std::size_t row = 0; row + 1 < m_grid->rowStart.size(); ++row) {
        for (auto i = static_cast<std::size_t>(m_grid->rowStart[row]);
             i < static_cast<std::size_t>(m_grid->rowStart[row + 1]); ++i) {
            m_grid->heights[i] = kGround + kRise * static_cast<float>(row) * kCellSize;
        }
    }
    CKorvathTank& tank = SpawnTank(Vec3(320, 0, 320));
    // The tilt is the angle between the tank's own up and the world's. Rounding can push the y
    // just over 1, where acos gives NaN, hence the fmin.
    const auto tilt = [&tank] {
        return std::acos(std::fmin(1.0f, QuaternionRotateVector(tank.orientation, Vec3(0, 1, 0)).y)) *
               kDegreesPerRadian;
    };
    TankFrame(tank, 0.05f);
    EXPECT_GT(tilt(), 0.2f);
    EXPECT_LT(tilt(), 0.25f + 1e-3f);
    // Sixty frames of a quarter degree allow up to 15 degrees, far more than the slope needs, so
    // the tank has settled by the end.
    RunTankFor(tank, 3.0f);
    // The turn stops within the alignment's tolerance (a cosine 0.001 short of 1, about 2.6 degrees).
    EXPECT_GT(tilt(), 3.0f);
    // The slope is atan(0.1), about 5.7 degrees. Less the tolerance of 2.6 that leaves 3.1, just
    // over the lower bound of 3; the upper bound catches a tank that tilts past the ground.
    EXPECT_LE(tilt(), std::atan(kRise) * kDegreesPerRadian);
    float mean = 0.0f;
    for (std::int32_t pod = 0; pod < CTrackedModel::kPodCount; ++pod) {
        mean += m_grid->GetHeight(tank.trackedModel->GetTrackUnitPosition(pod)) * 0.25f;
    }
    EXPECT_NEAR(tank.position.y, mean + kHalfHeight, 0.05f);
}

TEST_F(KorvathPhysics, ABlastDamagesEachTankWeaponByItsOwnDistanceAndNeverTheHull)
{
    CKorvathTank& tank = SpawnTank(Vec3(320, 0, 320));
    TankFrame(tank, 0.05f);
    // The geoms were moved last; what stands first in the space is a weapon or part.
    ASSERT_EQ(FirstRecordOf(tank)->collisionClass, kCollisionWeaponOrPart);

    constexpr float kRadius = 20.0f;
    constexpr float kStrength = 300.0f;
    const Vec3 centre = tank.weapons[0]->position + Vec3(0.0f, 3.0f, 0.0f);
    std::vector<float> expected;
    // The damage falls off linearly to 0 at the radius, and fmax keeps weapons beyond it from
    // gaining health. The first gun, 3 units from the centre, gets (1 - 3 / 20) * 300 = 255, a
    // sixth of which is 42.5, and keeps 7.5 of its 50. A weapon with a mesh is measured from its
    // geom, which stands at the barrel and not at the weapon's position.
    for (const CWeapon* weapon : tank.weapons) {
        const dGeomID mesh = weapon->physicsState.meshGeom;
        const Vec3 point = mesh ? GeomPosition(mesh) : weapon->position;
        const float amount = std::fmax(0.0f, (1.0f - (point - centre).Length() / kRadius) * kStrength);
        expected.push_back(weapon->health - amount / 6.0f);
    }
    ASSERT_GT(expected[0], 0.0f);
    ASSERT_LT(expected[0], 50.0f);
    ASSERT_NE(expected[0], expected[2]) << "each by its own distance";

    // The client's blast has to come first: the expected values count from full health, which only
    // holds if this one changed nothing.
    m_network.authority = false;
    ASSERT_TRUE(m_physics->ApplyExplosion(centre, kRadius, kStrength));
    for (const CWeapon* weapon : tank.weapons) {
        EXPECT_EQ(weapon->health, 50.0f) << "a client damages nothing";
    }
    m_network.authority = true;
    ASSERT_TRUE(m_physics->ApplyExplosion(centre, kRadius, kStrength));
    for (std::size_t i = 0; i < kGoodMounts; ++i) {
        EXPECT_NEAR(tank.weapons[i]->health, expected[i], 1e-3f) << i;
    }
    EXPECT_EQ(tank.health, 100.0f);
    EXPECT_EQ(tank.radar->health, 40.0f) << "parts are not weapons";
}

TEST_F(KorvathPhysics, RaysThatLeaveOutTheKorvathSidePassTheWholeTank)
{
    CKorvathTank& tank = SpawnTank(Vec3(320, 0, 320));
    TankFrame(tank, 0.05f);
    ASSERT_EQ(FirstRecordOf(tank)->collisionClass, kCollisionWeaponOrPart);
    const Vec3 from = tank.position + Vec3(-40.0f, 0.0f, 0.0f);
    const Vec3 to = tank.position + Vec3(40.0f, 0.0f, 0.0f);
    SRayResult result;
    // The same ray must hit with no flags set; otherwise passing the tank below would prove
    // nothing.
    ASSERT_TRUE(m_physics->CastRayBetween(from, to, &result, 0));
    ASSERT_NE(result.hit, nullptr);
    EXPECT_EQ(result.hit->owner, &tank);
    EXPECT_FALSE(m_physics->CastRayBetween(from, to, &result, kRayIgnoreKorvath));
    EXPECT_TRUE(CPhysics::IsLineOfSightClear(from, to, kRayIgnoreKorvath));
}

TEST_F(KorvathPhysics, ATankMissileFliesOutThroughTheTankThatLaunchedIt)
{
    CKorvathTank& tank = SpawnTank(Vec3(320, 0, 320));
    TankFrame(tank, 0.05f);
    SWeaponEffect& missileEffect = GetWorldDefinitions().weaponEffects[6];
    missileEffect = SWeaponEffect();
    missileEffect.effectType = 6;
    missileEffect.fSpeed = 100.0f;
    missileEffect.iHealth = 10;
    // The missile starts at the tank's own position, inside its collision box, and names the
    // tank's slot as its launcher.
    const Vec3 start = tank.position;
    m_world->SpawnProjectile(netlib::UNASSIGNED_PLAYER_ID, 1, tank.slot, 6, start, start + Vec3(0, 0, 50),
                             start + Vec3(0, 0, 300), 0.0f);
    CProjectile& missile = *m_world->projectiles.back();
    GetDynamicsEngine()->RunNonStepPass();
    // Thirty steps of 1/30 s at speed 100 carry it about 100 units, so the 50 asked for below lies
    // well past the hull's half length of 8.
    for (int frame = 0; frame < 30; ++frame) {
        Send(missile, kMsgPhysicsStep, 1.0f / 30.0f);
    }
    EXPECT_TRUE(missile.alive);
    EXPECT_GT(missile.position.z, tank.position.z + 50.0f);
    delete m_world->projectiles.back();
    m_world->projectiles.clear();
}

}  // namespace
}  // namespace gd
