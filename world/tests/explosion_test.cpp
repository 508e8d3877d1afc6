/*
 * Checks ApplyExplosion on real ODE bodies: which entities it pushes, which it damages, and by how
 * much. The push is the strength scaled down linearly to nothing at the radius, and the damage is
 * worked out from that same magnitude. The tests read the force accumulators around a blast and
 * compare health before and after. The car's state of sleep, who has authority and the collision
 * class decide whether push, damage or both are left out.
 */
#include "world/tests/combat_targets.h"

namespace gd {
namespace {

constexpr float kRadius = 10.0f;
constexpr float kStrength = 300.0f;
constexpr std::uint8_t kBlastPercent = 60;

// ODE returns a pointer into the body, and its dReal may be float or double, so the three
// components are copied out and converted.
Vec3 Force(dBodyID body)
{
    const dReal* f = dBodyGetForce(body);
    return Vec3(static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]));
}

// Blasts (weapon effect 5) of damage type 1 do 60 % on armour 0, every target's armour.
class Explosion : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        CWorldDefinitions& definitions = GetWorldDefinitions();
        // The definitions are global, so both tables are kept for TearDown before the blast's
        // damage type and percentage are set.
        m_savedEffects = definitions.weaponEffects;
        m_savedTable = definitions.damageTable;
        definitions.weaponEffects[CWorldDefinitions::kBlastEffect].damageType = 1;
        definitions.damageTable = SDamageTable();
        definitions.SetWeaponArmourRules(1, 0, kBlastPercent);
    }

    void TearDown() override
    {
        GetWorldDefinitions().weaponEffects = m_savedEffects;
        GetWorldDefinitions().damageTable = m_savedTable;
        CombatTest::TearDown();
    }

    // The damage expected from a push of the given magnitude. At 60 %, a magnitude of 270 does 60
    // * 270 / 600 = 27.
    static float BlastDamage(float amount) { return kBlastPercent * amount / 600.0f; }

    // The forces a blast added to the car's body and to its wheel nearest the centre.
    struct SPush {
        Vec3 body;
        Vec3 wheel;
    };
    SPush Blast(CRoadWarrior& car, const Vec3& centre)
    {
        const CWheel* wheel = car.FindNearestWheel(centre);
        // ODE adds forces up until the next step clears them. No step runs between the two
        // readings, so the difference is the blast's share alone, whatever was there before.
        const Vec3 bodyBefore = Force(car.physicsState.body);
        const Vec3 wheelBefore = Force(wheel->GetBody());
        EXPECT_TRUE(m_physics->ApplyExplosion(centre, kRadius, kStrength));
        return {Force(car.physicsState.body) - bodyBefore, Force(wheel->GetBody()) - wheelBefore};
    }

private:
    decltype(CWorldDefinitions::weaponEffects) m_savedEffects;
    SDamageTable m_savedTable;
};

TEST_F(Explosion, CentredOnAVehicleItPushesStraightUpAsFromDistanceOne)
{
    CRoadWarrior& car = SettledCar(Vec3(320, 0, 100));
    const float health = car.health;
    const SPush push = Blast(car, car.position);
    // A distance of 0 counts as 1, so the magnitude is (1 - 1/10) * 300 = 270 rather than the full
    // 300, and the car loses 27.
    const float magnitude = (1.0f - 1.0f / kRadius) * kStrength;
    EXPECT_NEAR(push.body.x, 0.0f, 1e-3f);
    EXPECT_NEAR(push.body.y, magnitude, 1e-2f);
    EXPECT_NEAR(push.body.z, 0.0f, 1e-3f);
    EXPECT_NEAR(push.wheel.y, magnitude, 1e-2f) << "the nearest wheel is pushed the same";
    EXPECT_NEAR(car.health, health - BlastDamage(magnitude), 1e-3f);
}

TEST_F(Explosion, ASideBlastRisesTwiceAsSteeplyAndFallsOffWithDistance)
{
    CRoadWarrior& car = SettledCar(Vec3(320, 0, 100));
    const float health = car.health;
    // The centre lies 4 to the side and 1 below, so the offset to the car is (4, 1, 0).
    const Vec3 centre = car.position - Vec3(4.0f, 1.0f, 0.0f);
    const SPush push = Blast(car, centre);
    const float magnitude = (1.0f - (car.position - centre).Length() / kRadius) * kStrength;
    // Only the direction has its rise doubled, to (4, 2, 0); the fall-off uses the true distance.
    // That is about 4.12, giving a magnitude near 176 and a push of about 158 sideways and 79 up.
    const Vec3 expected = Vec3(4.0f, 2.0f, 0.0f).Normalised() * magnitude;
    EXPECT_NEAR(push.body.x, expected.x, 1e-2f);
    EXPECT_NEAR(push.body.y, expected.y, 1e-2f);
    EXPECT_NEAR(car.health, health - BlastDamage(magnitude), 1e-3f);
}

TEST_F(Explosion, NothingHappensAtTheRadiusOrBeyond)
{
    CRoadWarrior& car = SettledCar(Vec3(320, 0, 100));
    const float health = car.health;
    // At 10 the scale 1 - 10/10 is 0. At 11.5 it would be -0.15, a pull towards the centre, so the
    // blast has to leave such a car out. The distance is the car's own, and its nearest wheel is
    // spared with it.
    for (const float distance : {kRadius, kRadius + 1.5f}) {
        SCOPED_TRACE(distance);
        const SPush push = Blast(car, car.position + Vec3(distance, 0.0f, 0.0f));
        EXPECT_TRUE(push.body.IsZero());
        EXPECT_TRUE(push.wheel.IsZero());
        EXPECT_EQ(car.health, health);
    }
}

// A car ODE found at rest wakes, wheels and all, and flies; one the level of detail holds asleep is
// moved kinematically and only takes the damage.
TEST_F(Explosion, ACarAsleepAtRestIsThrownButOneHeldAsleepIsNot)
{
    CRoadWarrior& car = SettledCar(Vec3(320, 0, 100));
    // ODE does not integrate a disabled body, so the blast must enable the body and each wheel for
    // the force to move anything.
    ASSERT_TRUE(RunUntilResting(car));
    const Vec3 start = car.position;
    // Strong enough to throw a car in the one step a blast's force lasts.
    ASSERT_TRUE(m_physics->ApplyExplosion(car.position - Vec3(4.0f, 1.0f, 0.0f), kRadius, 200.0f * kStrength));
    EXPECT_TRUE(dBodyIsEnabled(car.physicsState.body));
    for (const CWheel* wheel : car.wheels) {
        EXPECT_TRUE(dBodyIsEnabled(wheel->GetBody())) << wheel->wheelIndex;
    }
    RunFor(0.5f);
    // The centre was on the -x side, so the car must have moved towards +x.
    EXPECT_GT(car.position.x - start.x, 0.1f) << "thrown away from the centre";

    CRoadWarrior& held = SettledCar(Vec3(200, 0, 100));
    // Disabled through the dynamics engine and not by ODE's own rest detection; this is the
    // difference the blast has to respect.
    ASSERT_TRUE(GetDynamicsEngine()->DisableEntity(held));
    const float health = held.health;
    const SPush none = Blast(held, held.position - Vec3(4.0f, 1.0f, 0.0f));
    EXPECT_TRUE(none.body.IsZero());
    EXPECT_FALSE(dBodyIsEnabled(held.physicsState.body));
    EXPECT_LT(held.health, health) << "damaged all the same";
}

TEST_F(Explosion, AClientPushesOnlyItsOwnVehicleAndDamagesNone)
{
    CRoadWarrior& car = SettledCar(Vec3(320, 0, 100));
    const float health = car.health;
    // Two flags count here: the network's says whether this machine decides damage, the car's
    // whether this machine drives it.
    m_network.authority = false;

    car.authority = false;
    SPush push = Blast(car, car.position);
    EXPECT_TRUE(push.body.IsZero()) << "another machine's vehicle";
    EXPECT_EQ(car.health, health);

    car.authority = true;
    push = Blast(car, car.position);
    EXPECT_GT(push.body.y, 0.0f) << "the client drives its own vehicle";
    EXPECT_EQ(car.health, health);
}

TEST_F(Explosion, ADroneTakesTheBlastButAWeaponFirstInItsSpaceIsNeverReadAsAVehicle)
{
    // Built by hand instead of being spawned. The collision class tells the blast what it has
    // found, and the owner pointer leads from the geom back to the entity, so both are set before
    // the sphere is added.
    CTestDrone drone;
    drone.alive = true;
    drone.damageable = true;
    drone.health = 100.0f;
    drone.position = Vec3(200, 10, 200);
    drone.geomData.collisionClass = kCollisionKorvath;
    drone.geomData.owner = &drone;
    AddOwnSpaceSphere(drone.geomData, drone.position, 1.0f);

    // A tank part's space whose first geom is a weapon: a plain entity, not a vehicle.
    CStaticEntity weapon;
    weapon.alive = true;
    weapon.damageable = true;
    weapon.health = 100.0f;
    weapon.position = Vec3(200, 10, 204);
    weapon.geomData.collisionClass = kCollisionWeaponOrPart;
    weapon.geomData.owner = &weapon;
    AddOwnSpaceSphere(weapon.geomData, weapon.position, 1.0f);

    // Midway between the two, 2 from each, so distance cannot explain why only the drone is hurt.
    const Vec3 centre(200, 10, 202);
    ASSERT_TRUE(m_physics->ApplyExplosion(centre, kRadius, kStrength));
    // The scale is 1 - 2/10 = 0.8, the magnitude 240 and the damage 24, which leaves 76.
    EXPECT_NEAR(drone.health, 100.0f - BlastDamage(0.8f * kStrength), 1e-3f);
    EXPECT_EQ(weapon.health, 100.0f);

    m_network.authority = false;
    const float health = drone.health;
    ASSERT_TRUE(m_physics->ApplyExplosion(centre, kRadius, kStrength));
    EXPECT_EQ(drone.health, health) << "only the authority damages drones";
}

TEST_F(Explosion, StructuresAndTheTerrainFeelNothing)
{
    CStaticEntity structure;
    structure.alive = true;
    structure.damageable = true;
    structure.health = 100.0f;
    structure.position = Vec3(200, 3, 200);
    structure.geomData.collisionClass = kCollisionStructure;
    structure.geomData.owner = &structure;
    AddStatic(dCreateSphere(nullptr, 2.0f), structure.geomData, structure.position);
    // True although nothing was affected: the result does not tell whether the blast reached
    // anything.
    ASSERT_TRUE(m_physics->ApplyExplosion(Vec3(200, kGround, 201), kRadius, kStrength));
    EXPECT_EQ(structure.health, 100.0f);
    EXPECT_FALSE(m_physics->ApplyExplosion(Vec3(200, kGround, 201), -1.0f, kStrength)) << "no probe of that size";
}

}  // namespace
}  // namespace gd
