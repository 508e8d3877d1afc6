#include "world/tests/vehicle_test_fixture.h"

namespace gd {
namespace {

std::vector<dBodyID> BodiesOf(const CWheeledVehicle& car)
{
    std::vector<dBodyID> bodies{car.physicsState.body};
    for (const CWheel* wheel : car.wheels) {
        bodies.push_back(wheel->physicsState.body);
    }
    return bodies;
}

// A car driven into a car ODE put to sleep at rest shoves it along instead of passing through it.
TEST_F(VehicleTest, ACarDrivenIntoAParkedCarPushesIt)
{
    CRoadWarrior& driver = SpawnCar(Vec3(320, 0, 100));
    CRoadWarrior& parked = SpawnCar(Vec3(320, 0, 130), false);
    ASSERT_TRUE(RunUntilResting(parked));
    ASSERT_FALSE(parked.physicsState.putToSleep) << "asleep by ODE's own rule";
    const Vec3 start = parked.position;

    driver.forward = true;
    for (int frame = 0; frame < 600 && driver.position.z < start.z; ++frame) {
        Frame();
    }
    driver.forward = false;
    RunFor(1.0f);
    EXPECT_GT(parked.position.z - start.z, 1.0f) << "pushed along";
    EXPECT_LT(driver.position.z, parked.position.z) << "the driver stays behind it";
}

// A car left on another, on its top or leaning on its side as one driven up onto it ends, is not
// carried off when the one below drives away: the one below slips out from under it and it comes down
// onto its wheels. Held by its tyres' and its hull's grip on the other's hull, it rode along on it. One
// leaning on the other's side with its wheels over the other's top is pushed off to its own side at once.
TEST_F(VehicleTest, ACarOnAnotherIsNotCarriedOffByIt)
{
    struct SCase {
        const char* name;
        float x;     // each pair at a place of its own
        Vec3 onto;   // from its place beside the other car
        bool stays;  // it comes to lie on the other car
    };
    const SCase cases[] = {
        {"on its top", 200.0f, Vec3(-10.0f, 1.3f, 0.0f), true},
        {"leaning on its side", 400.0f, Vec3(-9.4f, 1.2f, 0.0f), false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRoadWarrior& below = SpawnCar(Vec3(c.x, 0, 100), false);
        ASSERT_TRUE(RunUntilResting(below));
        const float ground = below.position.y;
        // Put down beside it, then lifted onto it: a place in the spawn is put on the ground.
        CRoadWarrior& above = SpawnCar(Vec3(c.x + 10.0f, 0, 100));
        for (const dBodyID body : BodiesOf(above)) {
            const dReal* at = dBodyGetPosition(body);
            dBodySetPosition(body, at[0] + c.onto.x, at[1] + c.onto.y, at[2] + c.onto.z);
        }
        RunFor(1.0f);
        if (c.stays) {
            EXPECT_GT(above.position.y, ground + 0.3f) << "it came to lie on the other car";
        } else {
            EXPECT_LT(above.position.y, ground + 0.2f) << "pushed off onto the ground";
            EXPECT_GT(above.position.x - below.position.x, 1.2f) << "pushed off to its own side";
        }
        const float start = above.position.z;
        const float belowStart = below.position.z;
        below.forward = true;
        RunFor(4.0f);
        below.forward = false;
        RunFor(2.0f);
        EXPECT_LT(above.position.y, ground + 0.2f) << "on the ground again";
        EXPECT_GT(above.up.y, 0.9f) << "on its wheels";
        EXPECT_LT(above.position.z - start, (below.position.z - belowStart) / 2.0f) << "carried along";
    }
}

// Two cars that came side by side closer than their bodies' width, one with its near wheels on the
// other's rounded top as two bots pressed together on a road ended, part and drive apart: standing on
// the other's hull, a car's wheels held it astride, and the two drove and backed in one spot for a minute.
TEST_F(VehicleTest, TwoCarsPressedSideBySideComeApartAndDriveOn)
{
    struct SCase {
        float aside;  // of the one astride from the other's middle
        float x;      // each pair at a place of its own
    };
    for (const SCase& c : {SCase{0.9f, 150.0f}, SCase{1.1f, 300.0f}, SCase{1.3f, 450.0f}}) {
        SCOPED_TRACE(testing::Message() << c.aside << " units aside");
        const float x = c.x;
        CRoadWarrior& below = SpawnCar(Vec3(x, 0, 100));
        ASSERT_TRUE(RunUntilResting(below));
        // Put down beside it, then moved in until its near wheels stand over the other's hull.
        CRoadWarrior& astride = SpawnCar(Vec3(x + 10.0f, 0, 100), false);
        for (const dBodyID body : BodiesOf(astride)) {
            const dReal* at = dBodyGetPosition(body);
            dBodySetPosition(body, at[0] - 10.0f + c.aside, at[1] + 0.8f, at[2]);
        }
        RunFor(2.0f);
        EXPECT_GT(astride.position.x - below.position.x, 1.85f) << "pushed off to its own side, the bodies clear";
        EXPECT_GT(astride.up.y, 0.9f) << "on its wheels, not leaning on the other";
        const float startBelow = below.position.z;
        const float startAstride = astride.position.z;
        below.forward = true;
        astride.forward = true;
        RunFor(4.0f);
        EXPECT_GT(astride.position.x - below.position.x, 0.0f) << "climbed over the other";
        EXPECT_GT(below.position.z - startBelow, 9.0f) << "the one below drove on";
        EXPECT_GT(astride.position.z - startAstride, 9.0f) << "the other drove on";
        below.forward = false;
        astride.forward = false;
    }
}

}  // namespace
}  // namespace gd
