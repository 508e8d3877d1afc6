/*
 * Checks what the cameras read from the world and what they write to its HUD. A vehicle's fields
 * are set, ReadTarget or SetCrosshairTarget is called, and the resulting record is compared field
 * by field.
 */
#include "world/world_cameras.h"

#include "world/definition_records.h"
#include "world/road_warrior.h"
#include "world/surface_grid.h"
#include "world/tests/vehicle_test_fixture.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

namespace gd {
namespace {

using WorldCameras = VehicleTest;

TEST_F(WorldCameras, AVehicleIsReadAsTheViewsTargetWithItsDefinitionsFollowOffset)
{
    // Set before the car is spawned, as the reading has to carry this definition's offset.
    GetWorldDefinitions().vehicleDefs[0].vCameraFollow = Vec3(12.0f, 6.0f, 1.5f);
    CRoadWarrior& car = SpawnCar(Vec3(10.0f, 0.0f, 20.0f));
    car.lookInput = Vec2(1.0f, -2.0f);
    car.angularVelocity = Vec3(0.0f, 3.0f, 0.0f);
    CWorldCameras cameras;
    SCameraTarget reading;
    ASSERT_TRUE(cameras.ReadTarget(car, &reading));
    EXPECT_TRUE(reading.bAlive);
    EXPECT_EQ(reading.vPosition.x, car.position.x);
    EXPECT_EQ(reading.vPosition.y, car.position.y);
    EXPECT_EQ(reading.vForward.z, car.at.z);
    EXPECT_EQ(reading.vAngularVelocity.y, 3.0f);
    EXPECT_EQ(reading.vCameraFollow.x, 12.0f);
    EXPECT_EQ(reading.vCameraFollow.z, 1.5f);
    EXPECT_EQ(reading.vMouseMotion.y, -2.0f);
    EXPECT_TRUE(reading.bRoadWarrior);
    EXPECT_EQ(reading.vWeaponPosition.z, car.position.z) << "without a weapon, the vehicle's own place";

    // A plain entity is refused through the return value, so a caller must test that before using
    // the record.
    CEntity notAVehicle;
    EXPECT_FALSE(cameras.ReadTarget(notAVehicle, &reading));

    m_world->localVehicle = &car;
    EXPECT_EQ(cameras.GetLocalVehicle(), &car);
    EXPECT_EQ(cameras.GetEngineWorld(), m_world->engineWorld);
    float ground = 0.0f;
    // The call succeeds exactly when the level has a surface grid, so the height is compared in
    // that case alone.
    ASSERT_EQ(cameras.GetGroundHeight(car.position, &ground), m_world->surfaceGrid != nullptr);
    if (m_world->surfaceGrid) {
        EXPECT_EQ(ground, m_world->surfaceGrid->GetHeight(car.position));
    }
    SCameraShaker shaker;
    EXPECT_FALSE(cameras.GetShaker(&shaker)) << "no Korvath tank in the level";
    // Takes back the pointer set by hand above, so the world is not left holding it.
    m_world->localVehicle = nullptr;
}

TEST_F(WorldCameras, TheCrosshairTargetsFactsGoToTheWorldsHudAndNoneClearsOnlyItsPresence)
{
    CRoadWarrior& car = SpawnCar(Vec3(10.0f, 0.0f, 20.0f));
    car.screenName = "Rusty";
    car.side = 2;
    car.health = 40.0f;
    car.maxHealth = 80.0f;
    car.damageable = true;
    CWorldCameras cameras;
    EXPECT_EQ(m_world->hud.GetCrosshairTarget().iSide, 3) << "no side before a first target";

    cameras.SetCrosshairTarget(&car);
    // This refers to the HUD's own record, so the later checks see its changes without fetching it
    // again.
    const SCrosshairTarget& shown = m_world->hud.GetCrosshairTarget();
    EXPECT_TRUE(shown.bPresent);
    EXPECT_EQ(shown.iSide, 2);
    EXPECT_EQ(shown.strName, "Rusty");
    EXPECT_EQ(shown.fHealth, 40.0f);
    EXPECT_EQ(shown.fMaxHealth, 80.0f);
    EXPECT_TRUE(shown.bDamageable);

    cameras.SetCrosshairTarget(nullptr);
    EXPECT_FALSE(shown.bPresent);
    EXPECT_EQ(shown.strName, "Rusty");
    // The car is shown again first; otherwise bPresent would be false already and the last check
    // would prove nothing.
    cameras.SetCrosshairTarget(&car);
    CEntity notShown;
    cameras.SetCrosshairTarget(&notShown);
    EXPECT_FALSE(shown.bPresent) << "an entity that is no static entity shows nothing";
}

}  // namespace
}  // namespace gd
