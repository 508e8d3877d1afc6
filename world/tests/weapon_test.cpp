/*
 * Drives a mounted weapon through aiming, firing, destruction and network updates, and checks the
 * fields those leave behind. A typical test settles a car, points its weapon with SetAimTarget or
 * by writing aimVector, advances it by frames or a direct message, then reads yaw, ammunition,
 * health or effects. Definition records are changed before the car or weapon is built. Where a
 * test has a target, aiming comes before the fire button, since the barrel needs frames to swing
 * round.
 */
#include "physics/debug_lines.h"
#include "physics/spatial_helpers.h"
#include "platform/crt/random.h"
#include "presentation/models/weapon_model.h"
#include "world/tests/effect_probe.h"
#include "world/tests/weapon_fixture.h"
#include "world/weapon_turn.h"
#include "world/world_effects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace gd {
namespace {

// Exactly, not by the engine's quick normalisation.
float ExactDegreesBetween(const Vec3& a, const Vec3& b)
{
    // Dividing by the square root of both squared lengths lets the arguments be of any non-zero
    // length: (2, 0, 0) and (0, 3, 0) give 0 / sqrt(4 * 9) = 0, so 90 degrees. Rounding can push
    // the quotient of parallel vectors just past 1, where acos returns NaN; the clamp prevents
    // that.
    const double cosine = static_cast<double>(a.Dot(b)) / std::sqrt(static_cast<double>(a.Dot(a)) * b.Dot(b));
    return static_cast<float>(std::acos(std::clamp(cosine, -1.0, 1.0))) * kDegreesPerRadian;
}

Vec3 TurnedAboutUp(const Vec3& v, float degrees)
{
    ox::Quaternion turn{0.0f, 0.0f, 0.0f, 1.0f};
    RotateOrientation(turn, Vec3(0.0f, 1.0f, 0.0f), degrees);
    return QuaternionRotateVector(turn, v);
}

TEST_F(WeaponTest, TheTurretTurnsTheBarrelOntoTheAimAndItsShotsHitWhatTheyMeet)
{
    CRoadWarrior& car = SettledCar(Vec3(320, 0, 100));
    ASSERT_NE(car.weapon, nullptr);
    CWeapon& gun = *car.weapon;
    EXPECT_EQ(car.GetWeapon(0), &gun);
    EXPECT_EQ(car.GetWeapon(256), &gun) << "the index's low 8 bits";
    EXPECT_EQ(car.GetWeapon(1), nullptr);
    CTestDrone& drone = AddDrone(car.position + Vec3(30.0f, 2.0f, 0.0f));
    const float carHealth = car.health;

    for (int frame = 0; frame < 30; ++frame) {
        gun.SetAimTarget(drone.position);
        WeaponFrame();
    }
    // The error is measured from the muzzle and not from the car's position: at a range of 30, an
    // offset of 0.11 between the two would already be more than 0.2 degrees.
    EXPECT_LT(ExactDegreesBetween(gun.GetMuzzleDirection(), drone.position - gun.muzzlePoint), 0.2f);
    EXPECT_NEAR(std::fabs(gun.yaw), 90.0f, 3.0f) << "the drone is off to the side";

    car.SetFireButton(true);
    ASSERT_TRUE(gun.triggerHeld);
    for (int frame = 0; frame < 60; ++frame) {
        gun.SetAimTarget(drone.position);
        WeaponFrame();
    }
    // Shots are counted by the ammunition missing from the definition's full load. The range
    // leaves room for frame timing, while the health check below ties the drone's loss to the
    // exact count: no shot missed and none hit twice.
    const int shots = MachineGun().iAmmo - gun.ammo;
    EXPECT_GE(shots, 8);
    EXPECT_LE(shots, 11);
    EXPECT_FLOAT_EQ(drone.health, 100.0f - kDamage * static_cast<float>(shots));
    EXPECT_EQ(car.health, carHealth) << "the shooter is never hit by its own shots";

    // Aimed down at the ground ahead: the surface's impact effect.
    car.SetFireButton(false);
    for (int frame = 0; frame < 30; ++frame) {
        gun.SetAimTarget(car.position + Vec3(0.0f, -2.0f, 15.0f));
        WeaponFrame();
    }
    const test::CEffectProbe effects{};
    car.SetFireButton(true);
    RunWeaponsFor(0.3f);
    ASSERT_GT(test::CEffectProbe::Count(), 0u);
    EXPECT_GE(test::CEffectProbe::NewestHitKind(), 0) << "a hit effect";
    EXPECT_NEAR(test::CEffectProbe::Newest().GetPosition().y, kGround, 0.6f);
}

TEST_F(WeaponTest, TheEffectsSeeAWeaponsMuzzleAndWhereItsModelPoints)
{
    CRoadWarrior& car = SettledCar(Vec3(320, 0, 100));
    ASSERT_NE(car.weapon, nullptr);
    CWeapon& gun = *car.weapon;
    ASSERT_NE(gun.weaponModel, nullptr);
    for (int frame = 0; frame < 30; ++frame) {
        gun.SetAimTarget(car.position + Vec3(30.0f, 2.0f, 0.0f));
        WeaponFrame();
    }
    const CWorldEffects effects;
    const Vec3 muzzle = effects.GetMuzzlePosition(gun);
    EXPECT_EQ(muzzle.DistanceSquared(gun.GetMuzzlePosition()), 0.0f);
    const ox::Vector3& at = ox::FrameGetWorldMatrix(gun.weaponModel->GetFrame())->at;
    const Vec3 forward = effects.GetWeaponForward(gun);
    EXPECT_EQ(forward.DistanceSquared(Vec3(at.x, at.y, at.z)), 0.0f);
    EXPECT_EQ(effects.GetMuzzlePosition(car).DistanceSquared(car.position), 0.0f) << "no weapon: its place";
    EXPECT_EQ(effects.GetWeaponForward(car).DistanceSquared(car.at), 0.0f);
}

TEST_F(WeaponTest, ATurnStepsAtTheTurretsSpeedUnlessTheErrorIsWithinOneAndAHalfSteps)
{
    GetWorldDefinitions().weaponDefs[0].fYawSpeed = 100.0f;
    CRoadWarrior& car = SettledCar(Vec3(320, 0, 100));
    CWeapon& gun = *car.weapon;
    // The message's full second at 100 degrees per second makes a step of 100, and one and a half
    // steps are 150. An error of 179 exceeds that and gets a single step of 100; 120 is below it
    // and is closed in one go.
    for (const float error : {179.0f, 120.0f}) {
        SCOPED_TRACE(error);
        const float before = gun.yaw;
        gun.aimVector = TurnedAboutUp(gun.GetMuzzleDirection(), error);
        Send(gun, kMsgWeaponUpdate, 1.0f);
        // Yaw may cross 180 on the way: 120 degrees on from 100 ends at -140, a raw difference of
        // -240, which wraps back to 120.
        EXPECT_NEAR(std::fabs(WrapError(gun.yaw - before)), error > 150.0f ? 100.0f : error, 0.5f);
    }
}

TEST_F(WeaponTest, ATiltedOwnerHoldsItsTurretStillButADisengagedOneReturnsToRest)
{
    CRoadWarrior& car = SettledCar(Vec3(320, 0, 100));
    CWeapon& gun = *car.weapon;
    gun.aimVector = TurnedAboutUp(gun.GetMuzzleDirection(), 60.0f);
    Send(gun, kMsgWeaponUpdate, 0.5f);
    const float aimed = gun.yaw;
    ASSERT_GT(std::fabs(aimed), 30.0f);

    // This up vector has unit length (0.16 + 0.84 = 1) and leans acos(0.4), about 66 degrees, from
    // vertical. The new aim lies 60 degrees the other way, so a turret that still turned would
    // change the yaw.
    car.up = Vec3(0.0f, 0.4f, 0.9165f);
    gun.aimVector = TurnedAboutUp(gun.GetMuzzleDirection(), -60.0f);
    Send(gun, kMsgWeaponUpdate, 0.5f);
    EXPECT_EQ(gun.yaw, aimed);

    // The flag is set by hand so that disengaging has a held trigger to clear. The car's up vector
    // is still tilted, so the return to yaw 0 shows that the tilt does not block it.
    gun.triggerHeld = true;
    gun.SetFiring(false);
    EXPECT_FALSE(gun.triggerHeld) << "disengaging lets go of the trigger";
    car.SetFireButton(true);
    EXPECT_FALSE(gun.triggerHeld) << "a disengaged weapon takes no trigger";
    Send(gun, kMsgWeaponUpdate, 0.5f);
    EXPECT_EQ(gun.yaw, 0.0f);
}

TEST_F(WeaponTest, TheAIScattersFourTimesAsWidelyAsAPlayer)
{
    // Scatter 2 bounds a player's shots at 2 degrees and the AI's at 4 * 2 = 8. The large
    // ammunition load keeps both runs supplied, and the fixed seed makes the widest angles
    // repeatable.
    GetWorldDefinitions().weaponDefs[0].fScatter = 2.0f;
    GetWorldDefinitions().weaponDefs[0].iAmmo = 1000;
    CRoadWarrior& car = SettledCar(Vec3(320, 0, 100));
    CWeapon& gun = *car.weapon;
    crt::SeedRandom(11);
    float widest[2] = {0.0f, 0.0f};
    for (const bool player : {true, false}) {
        car.playerDriven = player;
        car.SetFireButton(true);
        for (int frame = 0; frame < 600; ++frame) {
            const int ammo = gun.ammo;
            WeaponFrame();
            // A drop in ammunition marks a frame with a shot; on other frames shotDirection may be
            // left from an earlier one.
            if (gun.ammo != ammo) {
                widest[player ? 0 : 1] =
                    std::max(widest[player ? 0 : 1], ExactDegreesBetween(gun.shotDirection, gun.GetMuzzleDirection()));
            }
        }
    }
    EXPECT_LE(widest[0], 2.0f + 1e-3f);
    EXPECT_GT(widest[0], 1.0f);
    EXPECT_LE(widest[1], 8.0f + 1e-3f);
    EXPECT_GT(widest[1], 4.0f);
}

TEST_F(WeaponTest, WithoutAmmunitionNoShotAndOnlyTheSenderCountsItsShots)
{
    CRoadWarrior& car = SettledCar(Vec3(320, 0, 100));
    CWeapon& gun = *car.weapon;
    CTestDrone& drone = AddDrone(car.position + Vec3(0.0f, 1.0f, 25.0f));
    for (int frame = 0; frame < 30; ++frame) {
        gun.SetAimTarget(drone.position);
        WeaponFrame();
    }
    gun.ammo = 0;
    car.SetFireButton(true);
    RunWeaponsFor(0.5f);
    EXPECT_EQ(drone.health, 100.0f);
    EXPECT_FALSE(gun.flashShown);

    gun.ammo = 5;
    // The button is still held from before, so firing starts once there is ammunition. Clearing
    // localSender leaves the shots and their damage in place and stops just the count.
    m_network.localSender = false;
    RunWeaponsFor(0.5f);
    EXPECT_LT(drone.health, 100.0f) << "the shots fly";
    EXPECT_EQ(gun.ammo, 5) << "but count only where this machine sends for the vehicle";
}

TEST_F(WeaponTest, TheFriendlyFireFlagIsTheCurrentLevels)
{
    CRoadWarrior& car = SettledCar(Vec3(320, 0, 100));
    CRoadWarrior& other = SettledCar(Vec3(320, 0, 130));
    CWeapon& gun = *car.weapon;
    const float full = other.health;
    for (int frame = 0; frame < 30; ++frame) {
        gun.SetAimTarget(other.position);
        WeaponFrame();
    }
    car.SetFireButton(true);
    RunWeaponsFor(0.5f);
    const float afterFirst = other.health;
    EXPECT_LT(afterFirst, full) << "friendly fire hits the hull";

    // The next level is played without friendly fire.
    m_world->levelDef.bFriendlyFire = false;
    // The same weapon goes on firing with the button held across the change, so a flag stored when
    // the weapon was built would still damage the other car here.
    RunWeaponsFor(0.5f);
    EXPECT_EQ(other.health, afterFirst) << "the shots pass the hull";
}

TEST_F(WeaponTest, AKorvathWeaponIsDestroyedAtTheDeathCheckAndRestoredAfterTheRegenerationTime)
{
    SWeaponDefinition& definition = GetWorldDefinitions().weaponDefs[0];
    definition.iHealth = 50;
    definition.strDamagePath = "broken.dff";
    Write("broken.dff", {test_models::SPart{0, Vec3(), 0.5f}});
    const float savedRegen = GetWorldDefinitions().korvathDef.fWeapRegenCycleTime;
    GetWorldDefinitions().korvathDef.fWeapRegenCycleTime = 2.0f;

    // The weapon is given this owner's address, so the owner has to outlive it; the inner scope
    // destroys the weapon first.
    CKorvathOwner tank;
    {
        CWeapon gun(&tank, 0, 3, 0, Vec3(), Vec3(), 0.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_TRUE(gun.damageable);
        EXPECT_EQ(gun.health, 50.0f);
        EXPECT_EQ(gun.listIndex, 3);
        gun.SetFiring(false);
        gun.ammo = 7;

        Send(gun, kMsgDeathCheck, 0.0f);
        EXPECT_TRUE(gun.alive) << "health left";
        gun.health = 0.0f;
        Send(gun, kMsgDeathCheck, 0.0f);
        EXPECT_FALSE(gun.alive);
        EXPECT_EQ(gun.model, gun.damagedModel);

        // 110 frames are 1.83 s, short of the 2 s set above, and the 20 that follow bring it to
        // 2.17 s. A destroyed weapon must still be sent its updates, as they carry the time.
        for (int frame = 0; frame < 110; ++frame) {
            Send(gun, kMsgWeaponUpdate, 1.0f / 60.0f);
        }
        EXPECT_FALSE(gun.alive) << "not before the regeneration time";
        for (int frame = 0; frame < 20; ++frame) {
            Send(gun, kMsgWeaponUpdate, 1.0f / 60.0f);
        }
        EXPECT_TRUE(gun.alive);
        EXPECT_EQ(gun.health, 50.0f);
        EXPECT_EQ(gun.model, static_cast<CModel*>(gun.weaponModel));
        EXPECT_EQ(gun.ammo, 7) << "ammunition kept";
        EXPECT_FALSE(gun.engaged) << "engagement kept";
    }
    GetWorldDefinitions().korvathDef.fWeapRegenCycleTime = savedRegen;
}

TEST_F(WeaponTest, AReceivedStateIsRefusedWhenNotFiniteAndKeptWithinTheLimits)
{
    CKorvathOwner tank;
    // Yaw is limited from -30 with 0 as maximum, pitch from -10 to 12. A limit of 0 means no
    // limit, which is why the yaw of 20 below is taken as it is.
    CWeapon gun(&tank, 0, 0, 0, Vec3(), Vec3(), -30.0f, 0.0f, -10.0f, 12.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    gun.ApplyNetworkState(true, 20.0f, 5.0f, Vec3(0, 0, 1), true, true, 10, 1.0f);
    EXPECT_EQ(gun.yaw, 20.0f);
    EXPECT_EQ(gun.pitch, 5.0f);
    EXPECT_TRUE(gun.triggerHeld);
    EXPECT_EQ(gun.ammo, 10);

    // Each row has one value that is not finite: yaw, pitch, a component of the aim, then the age.
    // The call also brings ammunition 3 and a released trigger, so a state applied in part would
    // show.
    const struct {
        float yaw, pitch;
        Vec3 aim;
        float age;
    } refused[] = {
        {nan, 0, Vec3(0, 0, 1), 0}, {0, inf, Vec3(0, 0, 1), 0}, {0, 0, Vec3(nan, 0, 1), 0}, {0, 0, Vec3(0, 0, 1), nan}};
    for (const auto& state : refused) {
        gun.ApplyNetworkState(true, state.yaw, state.pitch, state.aim, false, true, 3, state.age);
        EXPECT_EQ(gun.yaw, 20.0f);
        EXPECT_EQ(gun.pitch, 5.0f);
        EXPECT_EQ(gun.ammo, 10);
        EXPECT_TRUE(gun.triggerHeld);
    }

    // Finite values outside the range are pulled in, not refused: yaw -100 to -30, pitch 40 to 12,
    // 999 rounds to the definition's load. A negative age does not refuse the state either.
    gun.ApplyNetworkState(true, -100.0f, 40.0f, Vec3(0, 0, 1), false, true, 999, -3.0f);
    EXPECT_EQ(gun.yaw, -30.0f);
    EXPECT_EQ(gun.pitch, 12.0f);
    EXPECT_EQ(gun.ammo, MachineGun().iAmmo);
    gun.ApplyNetworkState(true, 0.0f, 0.0f, Vec3(0, 0, 1), false, true, -5, 0.0f);
    EXPECT_EQ(gun.ammo, 0);

    // The trigger is set again because the states before released it. The call asks for a held
    // trigger and 9 rounds, yet ends with neither.
    gun.triggerHeld = true;
    gun.ApplyNetworkState(false, 0.0f, 0.0f, Vec3(0, 0, 1), true, true, 9, 0.0f);
    EXPECT_FALSE(gun.engaged);
    EXPECT_FALSE(gun.triggerHeld);
    EXPECT_EQ(gun.ammo, 0) << "a disengaged state carries nothing else";
}

}  // namespace
}  // namespace gd

namespace gd {
namespace {

struct STracerLine {
    Vec3 from, to;
    std::uint32_t argb;
};

std::vector<STracerLine>& TracerLines()
{
    static std::vector<STracerLine> lines;
    return lines;
}

TEST_F(WeaponTest, AFiringMachineGunDrawsTracerPiecesAlongItsShotWhileItsFlashShows)
{
    CRoadWarrior& car = SettledCar(Vec3(320, 0, 100));
    CWeapon& gun = *car.weapon;
    const DebugLineSink previous = SetDebugLineSink([](const Vec3& from, const Vec3& to, std::uint32_t argb) {
        TracerLines().push_back({from, to, argb});
    });
    TracerLines().clear();
    Send(gun, kMsgLaserBeam, 0.0f);
    EXPECT_TRUE(TracerLines().empty()) << "no flash, no tracer";

    car.SetFireButton(true);
    int drawn = 0;
    for (int frame = 0; frame < 60; ++frame) {
        WeaponFrame();
        // Cleared after the frame and before the message, so that just this message's lines are
        // counted.
        TracerLines().clear();
        Send(gun, kMsgLaserBeam, 0.0f);
        if (!gun.flashShown) {
            EXPECT_TRUE(TracerLines().empty());
            continue;
        }
        EXPECT_EQ(TracerLines().size(), 1u);
        // EXPECT_EQ does not stop the test, so this skips the frame before front() could be called
        // on an empty list.
        if (TracerLines().size() != 1u) {
            continue;
        }
        const STracerLine& line = TracerLines().front();
        EXPECT_EQ(line.argb, 0xC0FFFFFFu) << "white at alpha 192";
        // With a unit shot direction, the dot product is the distance along the shot and the cross
        // product's length the distance off it: an offset of (0.03, 0, 10) along (0, 0, 1) gives
        // 10 and 0.03.
        const float start = (line.from - gun.muzzlePoint).Dot(gun.shotDirection);
        EXPECT_GE(start, -0.01f);
        EXPECT_LE(start, 200.01f);
        Vec3 off;
        (line.from - gun.muzzlePoint).Cross(gun.shotDirection, off);
        EXPECT_LT(off.Length(), 0.05f) << "on the shot's line";
        ++drawn;
    }
    // Without this, a weapon whose flash never showed would pass.
    EXPECT_GT(drawn, 3);
    SetDebugLineSink(previous);
}

}  // namespace
}  // namespace gd
