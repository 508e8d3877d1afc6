#include "world/tests/vehicle_test_fixture.h"

namespace gd {
namespace {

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

}  // namespace
}  // namespace gd
