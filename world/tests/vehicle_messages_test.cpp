/*
 * Drives vehicles and plain static entities by hand and checks what each message or call leaves
 * behind in sounds, sent records, models, list walks and flags. SpawnCar puts a car in the world's
 * list, RunFor plays whole frames, and Send or HandleMessage delivers one message outside a frame.
 * Network traffic shows up as strings in the fixture's m_network. The world, physics and audio are
 * shared by the process, so the tests lean on the fixture's set-up and tear-down to start from a
 * known state.
 */
#include "presentation/audio/audio_system.h"
#include "presentation/models/model.h"
#include "world/tests/vehicle_test_fixture.h"
#include "world/world_hud.h"

#include <string>
#include <vector>

namespace gd {
namespace {

TEST_F(VehicleTest, TheEngineSoundComesWithEachLifeIsHeardAfterASecondInPlayAndGoesWithItsReset)
{
    CRoadWarrior& car = SpawnCar(Vec3(320, 0, 320));
    EXPECT_EQ(car.engineSound.pEntity, &car);
    EXPECT_EQ(car.engineSound.iVolume, CWheeledVehicle::kEngineVolume);
    EXPECT_EQ(car.engineSound.iPriority, CWheeledVehicle::kEngineSoundMode);
    EXPECT_FALSE(car.engineSound.bEnabled);
    RunFor(0.9f);
    EXPECT_FALSE(car.engineSound.bEnabled) << "not within the first second";
    // About 1.1 s in total with the run above, just past the one second the sound waits for.
    RunFor(0.2f);
    EXPECT_TRUE(car.engineSound.bEnabled);
    GetAudioSystem()->SetListener(car.position, Vec3(), Vec3(0, 0, 1), Vec3(0, 1, 0));
    // The sound takes this value as it is: fDistance is the squared distance, 25, not 5.
    car.cameraDistanceSquared = 25.0f;
    Send(car, kMsgSoundPositions, kDt);
    EXPECT_TRUE(car.engineSound.bRegistered);
    EXPECT_EQ(car.engineSound.fDistance, 25.0f);
    car.Reset();
    EXPECT_FALSE(car.engineSound.bRegistered);
}

TEST_F(VehicleTest, MessagesOfTheEntityBasesAndTheVehicle)
{
    CRoadWarrior& car = SpawnCar(Vec3(320, 0, 320));
    // The camera is at the car's own height and 20 behind it in z, so the squared distance is 20 *
    // 20 = 400.
    SViewPoint camera{Vec3(320, car.position.y, 300), Vec3(0, 0, 1)};
    const SMessageArg cameraArgument = SMessageArg::InitObject(&camera);
    SMessage lod;
    lod.iId = kMsgLevelOfDetail;
    lod.pArg1 = &cameraArgument;
    EXPECT_TRUE(car.HandleMessage(lod));
    EXPECT_FLOAT_EQ(car.cameraDistanceSquared, 400.0f);

    netlib::SPeerId peer{0x0100007f, 6005, 0};
    const SMessageArg peerArgument = SMessageArg::InitPeerId(&peer);
    SMessage fullState;
    fullState.iId = kMsgFullStateToPeer;
    fullState.pArg1 = &peerArgument;
    // Drops whatever spawning recorded, since the whole list is compared below.
    m_network.sends.clear();
    EXPECT_TRUE(car.HandleMessage(fullState));
    car.Reset();
    EXPECT_TRUE(car.HandleMessage(fullState)) << "answered out of play too";
    // The first request leaves the state; Reset and the second request together leave exactly one
    // reset.
    EXPECT_EQ(m_network.sends, (std::vector<std::string>{"state:0", "reset:0"}));

    // With no model, the shadow and model pass messages still count as handled; false is kept for
    // a message the entity does not know.
    CStaticEntity bare;
    SMessage shadows;
    shadows.iId = kMsgShadows;
    shadows.pArg1 = &cameraArgument;
    EXPECT_TRUE(bare.HandleMessage(shadows)) << "without a model";
    SMessage shadowPass;
    shadowPass.iId = kMsgModelPass;
    EXPECT_TRUE(bare.HandleMessage(shadowPass));
    SMessage other;
    other.iId = kMsgWeaponUpdate;
    EXPECT_FALSE(bare.HandleMessage(other));
}

TEST_F(VehicleTest, CreateModelReplacesTheModelUnlessTheNameIsEmpty)
{
    CStaticEntity entity;
    EXPECT_FALSE(entity.CreateModel(""));
    EXPECT_EQ(entity.model, nullptr);
    EXPECT_FALSE(entity.HasActiveModel());
    EXPECT_TRUE(entity.CreateModel("car.dff"));
    CModel* first = entity.model;
    EXPECT_TRUE(first->IsInWorld());
    EXPECT_TRUE(entity.HasActiveModel());
    EXPECT_FALSE(entity.CreateModel(""));
    EXPECT_EQ(entity.model, first) << "an empty name keeps the old model";
    // Unlike car.dff, which the fixture writes together with car_col.dff, this model gets no
    // collision file.
    Write("hut.dff", {SPart{}});
    EXPECT_TRUE(entity.CreateModel("hut.dff"));
    EXPECT_FALSE(entity.HasActiveModel()) << "the new model has no collision mesh";
    // One group left means the replaced car model has gone out of the world.
    EXPECT_EQ(GroupsInWorld(), 1);
    delete entity.model;
}

TEST_F(VehicleTest, OwnerAndRadiusWalksOverTheWorldsLists)
{
    // Spawned as not local, so playerDriven starts false and its change below comes from the
    // owner's id.
    CRoadWarrior& near = SpawnCar(Vec3(100, 0, 100), false);
    CRoadWarrior& far = SpawnCar(Vec3(113, 0, 100), false);
    near.SetOwnerPeerId(netlib::SPeerId{0x0100007f, 6005, 0});
    EXPECT_FALSE(near.unowned);
    EXPECT_TRUE(near.playerDriven);
    near.SetOwnerPeerId(netlib::UNASSIGNED_PLAYER_ID);
    EXPECT_TRUE(near.unowned);
    EXPECT_FALSE(near.playerDriven);

    // Within sqrt(10^2 + 9) of the centre: the car 13 away does not count, a car 10.4 away does.
    far.position.x = 110.4f;
    std::vector<std::pair<CStaticEntity*, float>> found;
    auto collect = [](CStaticEntity* entity, float margin, void* data) {
        static_cast<std::vector<std::pair<CStaticEntity*, float>>*>(data)->emplace_back(entity, margin);
        return true;
    };
    // False means the walk ran to its end; true, as below, that the callback stopped it.
    EXPECT_FALSE(
        GetCollisionEngine()->ForEachEntityInRadius(Vec3(100, near.position.y, 100), 10.0f, 0, collect, &found));
    ASSERT_EQ(found.size(), 2u);
    // The margin is what is left of the squared reach: 109 - 108.16 = 0.84. At 13 away it would be
    // 109 - 169, below zero.
    EXPECT_NEAR(found[1].second, 109.0f - 10.4f * 10.4f, 1e-3f);
    EXPECT_TRUE(GetCollisionEngine()->ForEachEntityInRadius(
        Vec3(100, near.position.y, 100), 10.0f, 4, [](CStaticEntity*, float, void*) { return false; }, nullptr));
    found.clear();
    far.position.x = 113.0f;
    // The near car still stands at the centre, so an empty result comes from the list chosen, not
    // from distance.
    GetCollisionEngine()->ForEachEntityInRadius(Vec3(100, near.position.y, 100), 10.0f, 3, collect, &found);
    EXPECT_TRUE(found.empty()) << "the drones' list";

    // The road warriors' list skips null entries; a callback answering false stops the walk.
    m_world->roadWarriors.insert(m_world->roadWarriors.begin(), nullptr);
    int visited = 0;
    m_physics->ForEachVehicle(
        0,
        [](CVehicle*, void* data) {
            ++*static_cast<int*>(data);
            return false;
        },
        &visited);
    // Two live cars follow the null entry; without the stop the count would be 2.
    EXPECT_EQ(visited, 1);
}

TEST_F(VehicleTest, FramesWithoutAStepClearTheRoadWarriorsBuildingFlags)
{
    CRoadWarrior& car = SpawnCar(Vec3(320, 0, 320));
    car.atBuildingToRepair = true;
    car.atActiveSpawnPoint = true;
    car.buildingRepairProgress = 0.4f;
    // Called directly, with no drive or physics message around it, so the clearing can come from
    // this pass alone.
    GetDynamicsEngine()->RunNonStepPass();
    EXPECT_FALSE(car.atBuildingToRepair || car.atActiveSpawnPoint);
    EXPECT_EQ(car.buildingRepairProgress, 0.0f);
}

TEST_F(VehicleTest, ADestroyedCarShowsNoPromptToEnterOrRepairTheBuildingItDiedAt)
{
    CRoadWarrior& car = SpawnCar(Vec3(320, 0, 320));
    car.atActiveSpawnPoint = true;
    car.atBuildingToRepair = true;
    const CWorldHud hud;
    SHudVehicle reading;
    ASSERT_TRUE(hud.ReadVehicle(car, &reading));
    EXPECT_TRUE(reading.bAtSpawnToEnter);
    EXPECT_TRUE(reading.bAtBuildingToRepair);
    // Destroyed there: the frames without a step clear the flags of live cars only.
    car.alive = false;
    GetDynamicsEngine()->RunNonStepPass();
    // The flag must still be set here, or the false readings below would not show that the HUD
    // itself checks for a live car.
    ASSERT_TRUE(car.atActiveSpawnPoint);
    // The same reading is reused and still holds true from the first call, so this call has to
    // overwrite both prompts.
    ASSERT_TRUE(hud.ReadVehicle(car, &reading));
    EXPECT_FALSE(reading.bAtSpawnToEnter) << "a dead car cannot enter";
    EXPECT_FALSE(reading.bAtBuildingToRepair) << "nor repair";
}

}  // namespace
}  // namespace gd
