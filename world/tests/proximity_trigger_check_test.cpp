#include "physics/collision_engine.h"
#include "script/tests/script_test_folder.h"
#include "world/tests/vehicle_test_fixture.h"
#include "world/trigger_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace gd {

namespace {

constexpr int kTriggerRoadWarriors = 0;
constexpr int kTriggerDrones = 3;

// The physics checks the proximity triggers on its frames without a step: a trigger fires while a
// vehicle of its kind is in range, once per check however many are.
class ProximityTriggerCheck : public VehicleTest {
protected:
    void SetUp() override
    {
        m_scripts.CopyGameScripts();
        ASSERT_TRUE(InitScriptLayerHost());
        RunLua("fired = {} function Fired(v) table.insert(fired, v.x) end");
        VehicleTest::SetUp();
    }
    void TearDown() override
    {
        GetTriggerManager().Clear();
        VehicleTest::TearDown();
    }

    static std::string Fired() { return EvaluateLua("", "table.concat(fired, ' ')"); }

    ScriptTestFolder m_scripts;
};

TEST_F(ProximityTriggerCheck, TriggersOfTheVehiclesKindFireOncePerCheckWhileItIsInRange)
{
    SpawnCar(Vec3(100, kGround + 1.0f, 100));
    SpawnCar(Vec3(104, kGround + 1.0f, 100), false);
    GetTriggerManager().AddTrigger(Vec3(1, 0, 0) + Vec3(100, 0, 100), 20.0f, "Fired", kTriggerRoadWarriors);
    GetTriggerManager().AddTrigger(Vec3(2, 0, 0) + Vec3(100, 0, 100), 20.0f, "Fired", kTriggerDrones);
    GetTriggerManager().AddTrigger(Vec3(3, 0, 0) + Vec3(400, 0, 400), 20.0f, "Fired", kTriggerRoadWarriors);

    GetDynamicsEngine()->RunNonStepPass();
    EXPECT_EQ(Fired(), "101");
    GetDynamicsEngine()->RunNonStepPass();
    EXPECT_EQ(Fired(), "101 101");

    GetTriggerManager().proximityTriggers.front()->active = false;
    GetDynamicsEngine()->RunNonStepPass();
    EXPECT_EQ(Fired(), "101 101");
}

}  // namespace

}  // namespace gd
