/*
 * Tests a missile's whole life: how a launch becomes a path of start, control and end points, how
 * a peer's launch is rebuilt from those points, and what ends the flight. The fixture fills the
 * world's shared definition tables first, since both ways of launching depend on them: firing
 * through a weapon, which works out the points, and SpawnProjectile, which is handed them. A
 * spawned missile is then driven by physics messages the tests send, so they choose the frame
 * times and whether the physics has stepped. Endings are read back from the missile's state, the
 * effect probe, the targets' health and the recorded network sends.
 */
#include "physics/spatial_helpers.h"
#include "world/projectile.h"
#include "world/spline_path.h"
#include "world/tests/effect_probe.h"
#include "world/tests/weapon_fixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace gd {
namespace {

// A flight lasts the straight distances from start to control and from control to end, added up
// and divided by this speed: 20 + 60 units take 0.8 seconds.
constexpr float kMissileSpeed = 100.0f;

// The road warriors' launcher (kind 3, effect 5) on the fixture's car and the giant tank's (kind 6,
// effect 6); both missiles fly at 100 units a second and blast 5 units round.
class ProjectileTest : public WeaponTest {
protected:
    void SetUp() override
    {
        WeaponTest::SetUp();
        CWorldDefinitions& definitions = GetWorldDefinitions();
        for (const int kind : {3, 6}) {
            // Both launchers begin as the machine gun's definition and differ from it in effect
            // and range.
            SWeaponDefinition& launcher = definitions.weaponDefs[static_cast<std::size_t>(kind)];
            launcher = MachineGun();
            launcher.weaponEffect = kind == 3 ? 5 : 6;
            // The range sets two results in the aiming test: 400 units into open air, and a
            // nearest aim of 5 per cent, 20 units.
            launcher.iMaxRange = 400;
        }
        for (const int slot : {5, 6}) {
            SWeaponEffect& missile = definitions.weaponEffects[static_cast<std::size_t>(slot)];
            // Start from a blank effect, so that nothing an earlier entry held in this slot shows
            // through in the fields not set here.
            missile = SWeaponEffect();
            missile.effectType = slot;
            missile.fSpeed = kMissileSpeed;
            missile.iHealth = 10;
            missile.fBlastRadius = 5.0f;
            missile.fMagnitude = 100.0f;
            missile.fCruiseHeight = 20.0f;
            missile.fDamage = 30.0f;
            missile.damageType = 1;
        }
        // Must be set before a car is made: the tests take launcher 3 from the car as its weapon.
        GetWorldDefinitions().vehicleDefs[0].defaultWeapon = 3;
    }

    void TearDown() override
    {
        // The list holds plain addresses of cars it does not own, so it is emptied before the base
        // fixture takes its objects down.
        m_world->vehicles.clear();
        WeaponTest::TearDown();
    }

    // The car, settled, in the world's vehicle list so that its slot names it.
    CRoadWarrior& Launcher(const Vec3& at)
    {
        CRoadWarrior& car = SettledCar(at);
        // Grows the list but never shrinks it, so cars entered earlier keep their places; a car in
        // slot 3 needs a size of at least 4.
        m_world->vehicles.resize(std::max<std::size_t>(m_world->vehicles.size(), car.slot + 1u));
        m_world->vehicles[car.slot] = &car;
        return car;
    }

    // Needs at least one projectile, as back() of an empty list is undefined. The list holds
    // pointers, so a reference taken here stays good when a later spawn makes the list grow.
    CProjectile& Last() { return *m_world->projectiles.back(); }

    // Flights on frames without a physics step, as the world sends the physics message.
    void Fly(CProjectile& missile, float seconds, float dt = 1.0f / 30.0f)
    {
        // A missile looks at the way ahead on frames without a step. One pass puts the physics in
        // that state, and nothing in the loop steps it again.
        GetDynamicsEngine()->RunNonStepPass();
        // Ends early once the missile has exploded. At the default frame time each message carries
        // it about 3.3 units.
        for (float t = 0.0f; t < seconds && missile.alive; t += dt) {
            Send(missile, kMsgPhysicsStep, dt);
        }
    }
};

TEST_F(ProjectileTest, ARoadWarriorMissileAims150AheadAndEnds1000BeyondTheTarget)
{
    CRoadWarrior& car = Launcher(Vec3(320, 0, 100));
    CWeapon& launcher = *car.weapon;
    const Vec3 forward = launcher.GetMuzzleDirection();
    // The 10 units sideways to the barrel put a bend in the path; with a target on the barrel's
    // own line, start, control, target and end would all be in line and the direction check below
    // would prove little.
    const Vec3 target = launcher.muzzlePoint + forward * 300.0f + Vec3(0.0f, 10.0f, 0.0f);
    m_world->FireMissile(launcher, target);
    ASSERT_EQ(m_world->projectiles.size(), 1u);
    const CProjectile& missile = Last();
    EXPECT_TRUE(missile.alive);
    EXPECT_EQ(missile.screenName, "Missile");
    EXPECT_EQ(missile.launcherSlot, car.slot);
    const float distance = (target - missile.start).Length();
    EXPECT_LT(((missile.start + forward * (distance * 0.5f)) - missile.control).Length(), 0.05f);
    const Vec3 beyond = missile.end - target;
    EXPECT_NEAR(beyond.Length(), 1000.0f, 0.5f);
    const Vec3 onward = target - missile.control;
    Vec3 across;
    // The cross product divided by both lengths is the sine of the angle between them, near 0 when
    // the two directions are parallel.
    beyond.Cross(onward, across);
    EXPECT_LT(across.Length() / (beyond.Length() * onward.Length()), 1e-4f) << "on the line from the control point";
    // Opposite directions have a sine of 0 as well; the positive dot product shows that the end
    // lies past the target and not back towards the start.
    EXPECT_GT(beyond.Dot(onward), 0.0f);
    // About 150 + 150 + 1000 units at 100 a second, so some 13 seconds.
    EXPECT_NEAR(missile.flightDuration,
                ((missile.control - missile.start).Length() + (missile.end - missile.control).Length()) / kMissileSpeed,
                1e-3f);
}

TEST_F(ProjectileTest, ALauncherAimsAtWhatItsRayMeetsButNeverNearerThanFivePerCentOfItsRange)
{
    CRoadWarrior& car = Launcher(Vec3(320, 0, 100));
    CWeapon& launcher = *car.weapon;
    // Half the distance to the target is how far the control point lies from the start.
    const auto aimedDistance = [&](const Vec3& aim) {
        // The aim is set again on each of 30 frames, so that the barrel has time to come round
        // before the button is pressed.
        for (int frame = 0; frame < 30; ++frame) {
            launcher.SetAimTarget(aim);
            WeaponFrame();
        }
        const std::size_t before = m_world->projectiles.size();
        car.SetFireButton(true);
        // The shot may take several frames to leave. The wait also ends when the launcher has run
        // out of ammunition.
        while (m_world->projectiles.size() == before && launcher.ammo > 0) {
            WeaponFrame();
        }
        car.SetFireButton(false);
        const CProjectile& missile = Last();
        // Turns the control point back into the aimed distance: a control point 200 units out
        // means an aim at 400.
        return 2.0f * (missile.control - missile.start).Length();
    };
    // Up into the open air: the full range along the barrel.
    EXPECT_NEAR(aimedDistance(car.position + Vec3(0, 200, 60)), 400.0f, 1.0f);
    // A drone 30 units ahead: short of its centre, where the ray met it.
    CTestDrone& drone = AddDrone(car.position + Vec3(0, 2, 30));
    // Measured from the muzzle, as the ray is. The hit has to fall short of the centre by 0.5 to 3
    // units, the room allowed for the drone's own size.
    const float toDrone = (drone.position - launcher.muzzlePoint).Length();
    const float hitDistance = aimedDistance(drone.position);
    EXPECT_LT(hitDistance, toDrone - 0.5f);
    EXPECT_GT(hitDistance, toDrone - 3.0f);
    // A drone within 5 per cent of the range: 20 units out along the barrel.
    CTestDrone& close = AddDrone(car.position + Vec3(8, 1.6f, 0));
    // 5 per cent of 400 is 20, although the drone is only about 8 units from the car's centre.
    EXPECT_NEAR(aimedDistance(close.position), 20.0f, 0.5f);
}

TEST_F(ProjectileTest, ATankMissileArcsAtMostItsCruiseHeightAndEndsLowerOnceOnEveryPeer)
{
    // The car does not fire here. It gives the world's vehicle list an entry, so that slot 0 in
    // the peer's launch below lies within the list.
    Launcher(Vec3(320, 0, 100));
    CKorvathOwner tank;
    tank.position = Vec3(100, 20, 100);
    CWeapon launcher(&tank, 6, 0, 0, Vec3(), Vec3(), 0.0f, 0.0f, 0.0f, 0.0f);
    launcher.position = tank.position;
    const Vec3 forward = launcher.GetMuzzleDirection();
    const Vec3 up = launcher.GetMuzzleUp();
    const Vec3 target = launcher.muzzlePoint + forward * 3000.0f;
    m_world->FireMissile(launcher, target);
    ASSERT_EQ(m_world->projectiles.size(), 1u);
    const CProjectile& missile = Last();
    EXPECT_EQ(missile.screenName, "Korvath Missile");
    // Half of the 3000 units forward, then raised along the muzzle's up by the arc, which the
    // missile's cruise height of 20 holds down.
    const Vec3 expectedControl = missile.start + up * 20.0f + forward * 1500.0f;
    EXPECT_LT((missile.control - expectedControl).Length(), 0.1f) << "an arc of 20, not 30";
    // Adding 30 takes back the lowering of the end point; what is left lies 100 units from the
    // target, against 1000 for a road warrior's missile.
    const Vec3 unlowered = missile.end + Vec3(0.0f, 30.0f, 0.0f);
    EXPECT_NEAR((unlowered - target).Length(), 100.0f, 0.1f);
    EXPECT_NE(missile.physicsState.primitiveGeom, nullptr) << "rays can hit it";

    // A peer builds the same path from the sent points.
    m_world->SpawnProjectile(missile.ownerPeer, missile.shotNumber, 0, 6, missile.start, missile.control, missile.end,
                             0.0f);
    ASSERT_EQ(m_world->projectiles.size(), 2u);
    // Compared exactly: a peer that lowered the end point again would have it 30 units further
    // down.
    EXPECT_EQ(Last().end.y, missile.end.y) << "lowered once, on the launcher";
    EXPECT_EQ(Last().path->GetPointAt(0.7f).y, missile.path->GetPointAt(0.7f).y);
}

TEST_F(ProjectileTest, APeersLaunchStartsAsFarAlongAsItsAgeAndIsRefusedWhenItCannotBeAMissile)
{
    CRoadWarrior& car = Launcher(Vec3(320, 0, 100));
    const Vec3 start = car.position + Vec3(0, 30, 0);
    const Vec3 control = start + Vec3(0, 0, 150);
    const Vec3 end = start + Vec3(0, 0, 1300);
    m_world->SpawnProjectile(netlib::UNASSIGNED_PLAYER_ID, 7, car.slot, 5, start, control, end, 0.5f);
    ASSERT_EQ(m_world->projectiles.size(), 1u);
    CProjectile& late = Last();
    EXPECT_FLOAT_EQ(late.age, 0.5f);
    // GetPointAt takes a share of the flight and not seconds. The path of 150 + 1150 units lasts
    // 13 seconds, so an age of 0.5 is a share of about 0.038.
    const Vec3 along = late.path->GetPointAt(0.5f / late.flightDuration);
    EXPECT_LT((late.position - along).Length(), 1e-3f);

    m_world->SpawnProjectile(netlib::UNASSIGNED_PLAYER_ID, 8, car.slot, 5, start, control, end, -4.0f);
    EXPECT_EQ(Last().age, 0.0f) << "no negative age";
    // An age far past the flight is cut to its duration. Spawning does not explode the missile
    // even there, at the very end of its path.
    m_world->SpawnProjectile(netlib::UNASSIGNED_PLAYER_ID, 9, car.slot, 5, start, control, end, 1e9f);
    EXPECT_TRUE(Last().alive) << "held within the flight";
    EXPECT_EQ(Last().age, Last().flightDuration);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::size_t kept = m_world->projectiles.size();
    // Each of these launches spoils one value and keeps the others good: an effect that is not one
    // of the two missiles, a start and an age that are not numbers, and a slot without a vehicle.
    // The shot numbers all differ, so a refusal cannot come from a repeated number.
    m_world->SpawnProjectile(netlib::UNASSIGNED_PLAYER_ID, 10, car.slot, 4, start, control, end, 0.0f);
    m_world->SpawnProjectile(netlib::UNASSIGNED_PLAYER_ID, 11, car.slot, 5, Vec3(nan, 0, 0), control, end, 0.0f);
    m_world->SpawnProjectile(netlib::UNASSIGNED_PLAYER_ID, 12, car.slot, 5, start, control, end, nan);
    m_world->SpawnProjectile(netlib::UNASSIGNED_PLAYER_ID, 13, 200, 5, start, control, end, 0.0f);
    // The duration is a length divided by this speed, so a speed of 0 would give a flight without
    // end. The speed is put back straight after the launch.
    GetWorldDefinitions().weaponEffects[5].fSpeed = 0.0f;
    m_world->SpawnProjectile(netlib::UNASSIGNED_PLAYER_ID, 14, car.slot, 5, start, control, end, 0.0f);
    GetWorldDefinitions().weaponEffects[5].fSpeed = kMissileSpeed;
    EXPECT_EQ(m_world->projectiles.size(), kept);
}

TEST_F(ProjectileTest, ThePathsEndExplodesTheMissileOnceAndTheLaunchersOwnHullIsFlownThrough)
{
    CRoadWarrior& car = Launcher(Vec3(320, 0, 100));
    // A tank missile, whose checks see wheeled hulls, from behind the car straight through it.
    const Vec3 start = car.position + Vec3(0.0f, 0.1f, -10.0f);
    // 80 units in a straight line, 0.8 seconds in all. The first 0.5 seconds take the missile
    // through the car, which stands 10 units from the start, and leave it flying.
    m_world->SpawnProjectile(netlib::UNASSIGNED_PLAYER_ID, 1, car.slot, 6, start, start + Vec3(0, 0, 20),
                             start + Vec3(0, 0, 80), 0.0f);
    CProjectile& missile = Last();
    Fly(missile, 0.5f);
    EXPECT_TRUE(missile.alive) << "its own launcher is no obstacle";
    EXPECT_GT(missile.position.z, car.position.z + 5.0f);
    const float health = car.health;
    const test::CEffectProbe effects{"Effect_particle_exp01"};
    Fly(missile, missile.flightDuration);
    EXPECT_FALSE(missile.alive);
    ASSERT_GT(test::CEffectProbe::Count(), 0u);
    EXPECT_EQ(test::CEffectProbe::Newest().GetKey(), "Effect_particle_exp01");
    const std::size_t spawned = test::CEffectProbe::Count();
    Fly(missile, 1.0f);
    // Fly sends nothing to a missile that is no longer alive, so this direct message is the one
    // that shows a finished missile ignoring the physics.
    Send(missile, kMsgPhysicsStep, 0.1f);
    EXPECT_EQ(test::CEffectProbe::Count(), spawned) << "once";
    // The path ends 70 units beyond the car, far outside the blast radius of 5.
    EXPECT_EQ(car.health, health);
}

TEST_F(ProjectileTest, WhatTheMissileMeetsDecidesHowItExplodes)
{
    CRoadWarrior& car = Launcher(Vec3(320, 0, 100));
    CTestDrone& drone = AddDrone(Vec3(200, 10, 160));
    const test::CEffectProbe effects{"Effect_particle_exp02"};

    // Into the ground ahead: the surface's impact effect.
    const Vec3 high = car.position + Vec3(-60, 20, 0);
    // Control and end lie on one line falling at 45 degrees, so the missile comes down to the
    // ground well before the end point, 60 units below its start.
    m_world->SpawnProjectile(netlib::UNASSIGNED_PLAYER_ID, 1, car.slot, 5, high, high + Vec3(0, -10, 10),
                             high + Vec3(0, -60, 60), 0.0f);
    Fly(Last(), 2.0f);
    EXPECT_FALSE(Last().alive);
    ASSERT_GT(test::CEffectProbe::Count(), 0u);
    EXPECT_EQ(test::CEffectProbe::Newest().GetKey(), "Effect_particle_exp02") << "the ground's effect of a missile";

    // Into a drone: its hit damage, then the blast.
    const Vec3 west = drone.position - Vec3(30, 0, 0);
    m_world->SpawnProjectile(netlib::UNASSIGNED_PLAYER_ID, 2, car.slot, 5, west, west + Vec3(15, 0, 0),
                             west + Vec3(100, 0, 0), 0.0f);
    Fly(Last(), 1.0f);
    EXPECT_FALSE(Last().alive);
    // The missile's damage of 30 takes the drone from 100 to 70, just under the bound of 71; the
    // blast comes on top.
    EXPECT_LT(drone.health, 100.0f - 29.0f) << "the hit and the blast";
}

TEST_F(ProjectileTest, ATankMissileBlastsWithItsEffectAtAnotherRoadWarrior)
{
    CRoadWarrior& launcher = Launcher(Vec3(320, 0, 100));
    CRoadWarrior& other = SpawnCar(Vec3(320, 0, 200), false);
    // Lets the car come to rest first, as the missile's path is laid out from its position.
    RunFor(1.0f);
    ASSERT_TRUE(other.alive);
    const float health = other.health;
    const Vec3 start = other.position + Vec3(0.0f, 0.0f, -40.0f);
    const test::CEffectProbe effects{"Effect_particle_exp01"};
    m_world->SpawnProjectile(netlib::UNASSIGNED_PLAYER_ID, 1, launcher.slot, 6, start, start + Vec3(0, 0, 40),
                             start + Vec3(0, 0, 200), 0.0f);
    CProjectile& missile = Last();
    // The path of 40 + 160 units lasts two seconds and one is flown, so a missile that is gone by
    // then cannot have reached its end.
    Fly(missile, 1.0f);
    EXPECT_FALSE(missile.alive);
    EXPECT_LT(missile.position.z, other.position.z + 2.0f) << "it met the car, it did not fly through";
    ASSERT_GT(test::CEffectProbe::Count(), 0u);
    EXPECT_EQ(test::CEffectProbe::Newest().GetKey(), "Effect_particle_exp01");
    EXPECT_LT(other.health, health) << "the blast";
}

TEST_F(ProjectileTest, ATankMissileFliesPastWhatOnlyItsLineOfSightMeets)
{
    CRoadWarrior& launcher = Launcher(Vec3(320, 0, 100));
    CRoadWarrior& other = SpawnCar(Vec3(320, 0, 200), false);
    RunFor(1.0f);
    ASSERT_TRUE(other.alive);
    // A line along the other car that its capsule or a wheel blocks for the tank's line of sight,
    // while the tank's ray, which sees the hull's mesh instead, meets nothing.
    const auto along = [&](const Vec3& offset, float z) { return other.position + offset + Vec3(0.0f, 0.0f, z); };
    // The two masks differ in the shape of the car they leave out: the line of sight skips the
    // mesh and meets the capsule, the ray skips the capsule and meets the mesh.
    constexpr int kLineOfSight = kRayIgnoreKorvath | kRayIgnoreHullMeshes | kRayIgnoreProjectiles;
    constexpr int kRay = kRayIgnoreKorvath | kRayIgnoreHullCapsules | kRayIgnoreProjectiles;
    std::optional<Vec3> past;
    // Tries lines parallel to z in steps of 0.05, about 60 heights by 120 sideways places. Both
    // loops test for a find, so the first one ends the search.
    for (float y = 0.0f; y < 3.0f && !past; y += 0.05f) {
        for (float x = -3.0f; x < 3.0f && !past; x += 0.05f) {
            const Vec3 offset(x, y, 0.0f);
            SRayResult ray;
            if (!CPhysics::IsLineOfSightClear(along(offset, -40.0f), along(offset, 40.0f), kLineOfSight) &&
                !m_physics->CastRayBetween(along(offset, -40.0f), along(offset, 40.0f), &ray, kRay)) {
                past = offset;
            }
        }
    }
    ASSERT_TRUE(past.has_value()) << "the car's capsule or wheels reach past its mesh";
    const Vec3 start = along(*past, -40.0f);
    m_world->SpawnProjectile(netlib::UNASSIGNED_PLAYER_ID, 1, launcher.slot, 6, start, along(*past, 0.0f),
                             along(*past, 160.0f), 0.0f);
    CProjectile& missile = Last();
    const test::CEffectProbe effects{"Effect_particle_exp01", "Effect_particle_exp02"};
    // 0.6 seconds is about 60 units, from 40 before the car to some 20 past it, so the missile has
    // had the car's whole length to be stopped by.
    Fly(missile, 0.6f);
    EXPECT_TRUE(missile.alive) << "a ray that meets nothing leaves the way clear";
    EXPECT_GT(missile.position.z, other.position.z + 10.0f);
    EXPECT_EQ(test::CEffectProbe::Count(), 0u) << "no impact effect where nothing was hit";
}

TEST_F(ProjectileTest, TheWayAheadIsCheckedAfterMoreThanATenthOfASecondOnlyOnFramesWithoutAStep)
{
    CRoadWarrior& car = Launcher(Vec3(320, 0, 100));
    const Vec3 start = car.position + Vec3(0, 40, 0);
    m_world->SpawnProjectile(netlib::UNASSIGNED_PLAYER_ID, 1, car.slot, 5, start, start + Vec3(0, 0, 50),
                             start + Vec3(0, 0, 500), 0.0f);
    CProjectile& missile = Last();
    std::vector<int> checks;
    for (int frame = 1; frame <= 13; ++frame) {
        // Frame 12 steps; the others do not.
        GetDynamicsEngine()->RunNonStepPass();
        if (frame == 12) {
            GetDynamicsEngine()->Advance(0.05f, false);
            ASSERT_TRUE(m_physics->SteppedThisFrame());
        }
        const Vec3 before = missile.lastCheckPoint;
        Send(missile, kMsgPhysicsStep, 0.03f);
        // The point moves when the way ahead is checked. The path runs along z, so a changed z
        // marks a frame with a check.
        if (missile.lastCheckPoint.z != before.z) {
            checks.push_back(frame);
        }
    }
    // Three frames make 0.09 seconds and four make 0.12, so checks fall due on frames 4, 8 and 12.
    // Frame 12 has a step, and the check waits for frame 13.
    EXPECT_EQ(checks, (std::vector<int>{4, 8, 13}));
}

TEST_F(ProjectileTest, ShotDownTheMissileExplodesOnceAndTheServerTellsThePeers)
{
    CRoadWarrior& car = Launcher(Vec3(320, 0, 100));
    m_network.server = true;
    const Vec3 start = car.position + Vec3(0, 40, 0);
    m_world->SpawnProjectile(netlib::UNASSIGNED_PLAYER_ID, 21, car.slot, 6, start, start + Vec3(0, 0, 50),
                             start + Vec3(0, 0, 500), 0.0f);
    CProjectile& missile = Last();
    ASSERT_NE(missile.physicsState.primitiveGeom, nullptr);
    // With its starting health of 10 the missile passes the death check; the same message explodes
    // it once the health is 0.
    Send(missile, kMsgDeathCheck, 0.0f);
    EXPECT_TRUE(missile.alive);
    missile.health = 0.0f;
    Send(missile, kMsgDeathCheck, 0.0f);
    EXPECT_FALSE(missile.alive);
    EXPECT_EQ(missile.path, nullptr);
    EXPECT_EQ(missile.physicsState.primitiveGeom, nullptr);
    // Both other ways into the explosion are tried on the finished missile. Neither may send
    // again, so the count of sends for shot 21 stays at one.
    missile.OnDestroyed();
    missile.Explode(true);
    EXPECT_EQ(std::count(m_network.sends.begin(), m_network.sends.end(), "explode:21"), 1);
}

TEST_F(ProjectileTest, AMissileHeadingStraightBackAlongMinusZTurnsHalfRoundAboutUp)
{
    CRoadWarrior& car = Launcher(Vec3(320, 0, 100));
    const Vec3 start = car.position + Vec3(0, 40, 0);
    m_world->SpawnProjectile(netlib::UNASSIGNED_PLAYER_ID, 1, car.slot, 5, start, start - Vec3(0, 0, 50),
                             start - Vec3(0, 0, 200), 0.0f);
    CProjectile& missile = Last();
    Fly(missile, 0.3f);
    ASSERT_TRUE(missile.alive);
    // The nose is the missile's own +z. Turning +z to -z has no axis of its own, since their cross
    // product is zero, and normalising that would give values that are not numbers.
    const Vec3 nose = QuaternionRotateVector(missile.orientation, Vec3(0, 0, 1));
    EXPECT_TRUE(std::isfinite(nose.x) && std::isfinite(nose.y) && std::isfinite(nose.z));
    EXPECT_NEAR(nose.z, -1.0f, 1e-3f);
    // Half a turn about x would also bring the nose to -z but leave the missile upside down; an
    // unchanged up axis shows that the turn was about y.
    EXPECT_NEAR(QuaternionRotateVector(missile.orientation, Vec3(0, 1, 0)).y, 1.0f, 1e-3f) << "upright";
}

}  // namespace
}  // namespace gd
