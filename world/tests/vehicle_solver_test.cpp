#include "physics/ode_session.h"
#include "physics/spatial_helpers.h"
#include "world/tests/structure_fixture.h"

#include <cmath>
#include <string>

// ODE reports every system of contacts and joints that its world step's solver fails on as a message
// ("LCP internal error"); the forces of that step are lost. None comes of ordinary driving.
namespace gd {
namespace {

ox::Quaternion Heading(float degrees)
{
    ox::Quaternion turned{0.0f, 0.00001f, 0.0f, 1.0f};
    RotateOrientation(turned, Vec3(0.0f, 1.0f, 0.0f), degrees);
    return turned;
}

TEST_F(VehicleTest, ACarPutDownWithItsEngineRunningLandsWithoutASolverFailure)
{
    for (const float heading : {0.0f, 45.0f, 90.0f, 180.0f, -90.0f}) {
        SCOPED_TRACE(heading);
        const long before = OdeMessageCount();
        const Vec3 place(320.0f + heading, kGround, 320.0f);
        CRoadWarrior& car = SpawnCar(place);
        car.Reset();
        car.Spawn(kVehicleClassLight, place, Heading(heading));
        car.forward = true;
        const Vec3 start = car.position;
        RunFor(3.0f);
        EXPECT_EQ(OdeMessageCount(), before);
        EXPECT_GT(std::sqrt(car.position.DistanceSquaredXZ(start)), 5.0f) << "it drives away once it has landed";
        car.Reset();
    }
}

using VehicleAgainstAWall = StructureTest;

TEST_F(VehicleAgainstAWall, ACarStandingWithItsWheelsAgainstABuildingsWallMeetsItWithoutASolverFailure)
{
    // The building's box reaches 3 from its centre: its east wall stands at x = 103. The car is moved
    // from open ground to stand north to south beside it, its left wheels touching it.
    Building(kSpawnPlain, true, kSite, "spawnpoint_light0");
    for (const float gap : {1.0f, 1.2f}) {
        for (const float heading : {0.0f, 5.0f, -10.0f}) {
            for (const bool throttle : {false, true}) {
                SCOPED_TRACE(std::to_string(gap) + " from the wall, turned " + std::to_string(heading) +
                             (throttle ? ", driving" : ", standing"));
                const long before = OdeMessageCount();
                CRoadWarrior& car = SpawnCar(kSite + Vec3(40.0f, 0.0f, 40.0f));
                car.PutDownAtRest(Vec3(kSite.x + 3.0f + gap, kGround + 1.2f, kSite.z - 4.0f), Heading(heading));
                car.forward = throttle;
                RunFor(5.0f);
                EXPECT_EQ(OdeMessageCount(), before);
                EXPECT_GT(car.position.x, kSite.x + 3.0f) << "kept out of the building";
                car.Reset();
            }
        }
    }
}

}  // namespace
}  // namespace gd
