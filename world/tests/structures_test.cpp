/*
 * Takes buildings, obstacles and their triggers through creation, capture, repair, destruction and
 * network updates, and checks state, script events and collision. Some tests run frames, so that a
 * car's presence fires the near trigger, whose Lua handler calls the capture check; others call
 * the world, send a message or set the clock directly to hit one exact moment. Many of them meet
 * in SetIsActivated, which swaps model and mesh, sets the side and the available vehicles, and
 * raises script events for local changes. Definitions are changed before the building that is to
 * use them is made.
 */
#include "physics/physics.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/models/model.h"
#include "presentation/ui/ui_entity.h"
#include "world/obstacle.h"
#include "world/tests/effect_probe.h"
#include "world/tests/structure_fixture.h"
#include "world/weapon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace gd {

namespace {

using Structures = StructureTest;

// The depot starts released and the plain building activated, so the pair also shows what creation
// does with either state: the released one has side 1 and offers no vehicle, the activated one
// sets the first vehicle flag.
TEST_F(Structures, CreateSpawnMakesTheNearTriggerAlwaysAndTheDroneTriggerForAllButPlainBuildings)
{
    world->availableVehicles = {false, false, false};
    CSpawnPoint& depot = Building(kSpawnFuelDepot, false, kSite, "depot");
    EXPECT_EQ(world->availableVehicles, (std::array<bool, 3>{false, false, false}));
    ASSERT_NE(depot.nearTrigger, nullptr);
    ASSERT_NE(depot.droneTrigger, nullptr);
    EXPECT_EQ(depot.nearTrigger->functionName, "OnRWNearBuilding");
    EXPECT_EQ(depot.nearTrigger->radius, kActiveRadius);
    EXPECT_EQ(depot.nearTrigger->kind, kTriggerRoadWarriors);
    EXPECT_EQ(depot.nearTrigger->spawnPoint, &depot);
    EXPECT_EQ(depot.droneTrigger->functionName, "OnDroneDiscoverBuilding");
    EXPECT_EQ(depot.droneTrigger->radius, kDroneRadius);
    EXPECT_EQ(depot.droneTrigger->kind, kTriggerDrones);
    EXPECT_EQ(depot.side, 1);

    CSpawnPoint& plain = Building(kSpawnPlain, true, kSite + Vec3(200, 0, 0), "plain");
    EXPECT_TRUE(world->availableVehicles[0]);
    EXPECT_NE(plain.nearTrigger, nullptr);
    EXPECT_EQ(plain.droneTrigger, nullptr);
    EXPECT_EQ(plain.listIndex, 1);
    EXPECT_EQ(plain.GetParent(), &world->groups[kGroupSpawnPoints]);
    EXPECT_EQ(GetTriggerManager().proximityTriggers.size(), 3u);
    EXPECT_EQ(Events(), "") << "the initial state raises no event";
}

TEST_F(Structures, TypesOutsideTheDefinitionTablesMakeNothing)
{
    for (const int type : {-1, CWorldDefinitions::kSpawnSlots}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(world->CreateSpawn(type, true, kSite, Vec3(), "nowhere"), nullptr);
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("Warning"), std::string::npos);
    }
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(world->CreateObstacle(CWorldDefinitions::kObstacleSlots, kSite, Vec3()));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Warning"), std::string::npos);
    // For an obstacle, -1 counts as success with nothing made: the call returns true, yet the list
    // stays empty.
    EXPECT_TRUE(world->CreateObstacle(-1, kSite, Vec3()));
    EXPECT_TRUE(world->spawnPoints.empty());
    EXPECT_TRUE(world->obstacles.empty());
    EXPECT_TRUE(GetTriggerManager().proximityTriggers.empty());
}

TEST_F(Structures, AnObstacleStandsWithAStaticMeshAndTakesNoDamage)
{
    ASSERT_TRUE(world->CreateObstacle(0, kSite, Vec3(0, 90, 0)));
    ASSERT_EQ(world->obstacles.size(), 1u);
    CObstacle& rock = *world->obstacles[0];
    EXPECT_EQ(rock.GetParent(), &world->groups[kGroupObstacles]);
    EXPECT_EQ(rock.screenName, "Rock");
    EXPECT_EQ(rock.geomData.material, 2);
    EXPECT_EQ(rock.geomData.collisionClass, kCollisionStructure);
    EXPECT_EQ(rock.armourType, 0) << "the definition's armour is not the obstacle's";
    EXPECT_EQ(rock.health, 1.0f);
    EXPECT_FALSE(rock.damageable);
    ASSERT_NE(rock.physicsState.meshGeom, nullptr);
    EXPECT_EQ(dGeomGetData(rock.physicsState.meshGeom), &rock.geomData);
    SRayResult hit;
    // The ray runs from 20 above down to the height the box is centred on, so it enters through
    // the top face, 3 up.
    EXPECT_TRUE(m_physics->CastRayBetween(kSite + Vec3(0, 20, 0), kSite, &hit, 0));
    EXPECT_NEAR(hit.position.y, kGround + 3.0f, 0.01f) << "the ray stops on the box's top";
}

TEST_F(Structures, ABuildingWithoutModelsStandsWithoutModelOrCollision)
{
    GetWorldDefinitions().spawnDefs[kSpawnMediumVehicles].strModelPath.clear();
    GetWorldDefinitions().spawnDefs[kSpawnMediumVehicles].strDamagePath.clear();
    CSpawnPoint& bare = Building(kSpawnMediumVehicles, true, kSite, "bare");
    EXPECT_EQ(bare.model, nullptr);
    EXPECT_EQ(bare.physicsState.meshGeom, nullptr);
    // Releasing and activating again runs the model swap both ways with neither model there to
    // swap.
    bare.SetIsActivated(false, false, false);
    bare.SetIsActivated(true, false, false);
    EXPECT_EQ(bare.model, nullptr);
    EXPECT_TRUE(bare.activated);
}

TEST_F(Structures, ActivationSwapsTheModelAndItsCollisionMesh)
{
    CSpawnPoint& factory = Building(kSpawnHeavyVehicles, false, kSite, "factory");
    ASSERT_NE(factory.damagedModel, factory.normalModel);
    EXPECT_EQ(factory.model, factory.damagedModel);
    SRayResult hit;
    // A released building collides as the ruin, whose top is 1 above the ground. The same ray
    // stops at 3 after activation, so the collision changes together with the visible model.
    ASSERT_TRUE(m_physics->CastRayBetween(kSite + Vec3(0, 20, 0), kSite, &hit, 0));
    EXPECT_NEAR(hit.position.y, kGround + 1.0f, 0.01f);

    factory.SetIsActivated(true, false, false);
    EXPECT_EQ(factory.model, factory.normalModel);
    EXPECT_TRUE(factory.normalModel->IsInWorld());
    EXPECT_FALSE(factory.damagedModel->IsInWorld());
    ASSERT_TRUE(m_physics->CastRayBetween(kSite + Vec3(0, 20, 0), kSite, &hit, 0));
    EXPECT_NEAR(hit.position.y, kGround + 3.0f, 0.01f);
    EXPECT_EQ(Events(), "captureHeavy:factory");
    EXPECT_TRUE(world->availableVehicles[2]);
    EXPECT_EQ(factory.side, 0);
    EXPECT_TRUE(factory.damageable);
}

TEST_F(Structures, ScriptEventsComeOnlyFromChangesMadeHere)
{
    struct Case {
        bool initial;
        bool fromNetwork;
        const char* events;
    };
    const Case cases[] = {
        {false, false, "captureMedium:b lose:b"},
        {true, false, ""},
        {false, true, ""},
        {true, true, ""},
    };
    CSpawnPoint& building = Building(kSpawnMediumVehicles, false, kSite, "b");
    // Each case ends with the building released, so the next starts from the same state. The
    // vehicle flag follows the activation in all four, while events come just where both flags are
    // false.
    for (const Case& c : cases) {
        ClearEvents();
        building.SetIsActivated(true, c.initial, c.fromNetwork);
        EXPECT_TRUE(world->availableVehicles[1]);
        building.SetIsActivated(false, c.initial, c.fromNetwork);
        EXPECT_FALSE(world->availableVehicles[1]);
        EXPECT_EQ(Events(), c.events) << c.initial << c.fromNetwork;
    }
}

// Progress grows at the level's 20 a second, so a full 100 takes 100 / 20 = 5 s, and 4.9 s leaves
// it at about 98. The car stands 15 from the building, within its active radius of 30, so the near
// trigger runs the check that adds the progress.
TEST_F(Structures, HoldingTheEquipmentKeyCapturesAfterJustOverFiveSecondsAndLettingGoResets)
{
    CSpawnPoint& factory = Building(kSpawnMediumVehicles, false, kSite, "factory");
    CRoadWarrior& car = SpawnCar(kSite + Vec3(0, 1.0f, 15.0f));
    car.equipment = true;
    RunFor(4.9f);
    EXPECT_FALSE(factory.activated);
    EXPECT_GT(factory.repairProgress, 90.0f);
    EXPECT_TRUE(factory.repairing);
    car.equipment = false;
    RunFor(0.1f);
    EXPECT_EQ(factory.repairProgress, 0.0f) << "letting go resets the progress";

    car.equipment = true;
    RunFor(5.0f);
    EXPECT_FALSE(factory.activated) << "not before five full seconds";
    RunFor(0.1f);
    EXPECT_TRUE(factory.activated);
    // The key stays down for another second, which would raise a second event if an activated
    // building could be captured again.
    RunFor(1.0f);
    EXPECT_EQ(Events(), "captureMedium:factory") << "the capture event comes once";
    EXPECT_TRUE(world->availableVehicles[1]);
}

// The rate is read from the level's definition at each call and not kept by the building: 1 s at
// 20 gives 20, and a further 1 s at 35 brings it to 55.
TEST_F(Structures, EachLevelRepairsAtItsOwnRate)
{
    CSpawnPoint& factory = Building(kSpawnMediumVehicles, false, kSite, "factory");
    factory.AddRepairProgress(1.0f);
    EXPECT_FLOAT_EQ(factory.repairProgress, 20.0f);
    // The next level's definition sets a faster rate.
    world->levelDef.fRepairRate = 35.0f;
    factory.AddRepairProgress(1.0f);
    EXPECT_FLOAT_EQ(factory.repairProgress, 55.0f);
}

TEST_F(Structures, ABuildingIsHeardAfterASecondActivatedAndFallsSilentWhenReleased)
{
    // Set before the building is made, since it has its sound from creation on.
    GetWorldDefinitions().spawnDefs[kSpawnPlain].strSoundEmit = "hum.wav";
    CSpawnPoint& plain = Building(kSpawnPlain, true, kSite, "plain");
    ASSERT_NE(plain.sound, nullptr);
    EXPECT_FALSE(plain.sound->bEnabled);
    // The messages' times add up: 0.6 s is within the first second, 0.6 + 0.6 = 1.2 s is past it.
    Send(plain, kMsgSoundPositions, 0.6f);
    EXPECT_FALSE(plain.sound->bEnabled) << "not within the first second";
    Send(plain, kMsgSoundPositions, 0.6f);
    EXPECT_TRUE(plain.sound->bEnabled);

    plain.SetIsActivated(false, false, false);
    EXPECT_FALSE(plain.sound->bEnabled);
    EXPECT_FALSE(plain.sound->bRegistered);
    Send(plain, kMsgSoundPositions, 2.0f);
    EXPECT_FALSE(plain.sound->bEnabled) << "a released building's time does not run";
}

TEST_F(Structures, AnActivatedBuildingRefillsAmmunitionAndOpensTheSpawnMenuOnlyAfterASecond)
{
    Write("gun.dff",
          {SPart{0, Vec3(0, 0.2f, 0), 0.3f}, SPart{1, Vec3(0, 0.6f, 0), 0.4f}, SPart{2, Vec3(0, 0.6f, 1.3f), 0.3f}});
    Write("flash.dff", {SPart{0, Vec3(), 0.5f}});
    CWorldDefinitions& definitions = GetWorldDefinitions();
    const SWeaponDefinition savedGun = definitions.weaponDefs[0];
    definitions.weaponDefs[0] = SWeaponDefinition();
    definitions.weaponDefs[0].strModelPath = "gun.dff";
    definitions.weaponDefs[0].strMuzzleFlash = "flash.dff";
    definitions.weaponDefs[0].iAmmo = 50;
    // The car gets its weapon when it is spawned, so the default is set just round SpawnCar and
    // then put to -1.
    definitions.vehicleDefs[0].defaultWeapon = 0;
    CSpawnPoint& plain = Building(kSpawnPlain, true, kSite, "plain");
    CRoadWarrior& car = SpawnCar(kSite + Vec3(0, 1.0f, 15.0f));
    definitions.vehicleDefs[0].defaultWeapon = -1;
    ASSERT_NE(car.GetWeapon(0), nullptr);
    car.GetWeapon(0)->ammo = 3;
    GetUIEntity().bMenusOpen = false;
    car.equipment = true;
    // One second after activation the ammunition is already refilled, from 3 to the definition's
    // 50, but the menu stays shut. The wait must be more than 1 on this clock of whole seconds, so
    // the menu opens at 2.
    s_now = plain.activationTime + 1;
    world->CheckSpawnsForVehicles(&plain);
    EXPECT_TRUE(car.atActiveSpawnPoint);
    EXPECT_EQ(car.GetWeapon(0)->ammo, 50);
    EXPECT_TRUE(car.inPlay);
    EXPECT_FALSE(GetUIEntity().bMenusOpen);

    s_now = plain.activationTime + 2;
    world->CheckSpawnsForVehicles(&plain);
    EXPECT_FALSE(car.inPlay) << "the car is taken out of play";
    EXPECT_TRUE(GetUIEntity().bMenusOpen);
    EXPECT_EQ(GetUIEntity().iMenuState, kMenuSpawnSelection);
    EXPECT_FALSE(car.equipment);
    EXPECT_TRUE(car.equipmentChanged);
    GetUIEntity().bMenusOpen = false;
    // The car's weapon points into weaponDefs, so the car goes before the definition is put back.
    // The world's list is emptied by hand because TearDown takes out the cars it finds in m_cars,
    // which is empty by then.
    m_cars.clear();
    world->roadWarriors.clear();
    definitions.weaponDefs[0] = savedGun;
}

TEST_F(Structures, ABuildingActivatedAfter2038StillWaitsItsSecondBeforeTheSpawnMenu)
{
    // Cut to 32 bits this value would be 0, so the equality below holds just when the activation
    // time keeps its full width.
    s_now = std::int64_t{1} << 32;  // in 2106, past every 32-bit count of seconds
    CSpawnPoint& plain = Building(kSpawnPlain, true, kSite, "plain");
    EXPECT_EQ(plain.activationTime, s_now);
    CRoadWarrior& car = SpawnCar(kSite + Vec3(0, 1.0f, 15.0f));
    GetUIEntity().bMenusOpen = false;
    car.equipment = true;
    s_now += 1;
    world->CheckSpawnsForVehicles(&plain);
    EXPECT_FALSE(GetUIEntity().bMenusOpen) << "within the first second";
    s_now += 1;
    world->CheckSpawnsForVehicles(&plain);
    EXPECT_TRUE(GetUIEntity().bMenusOpen);
    GetUIEntity().bMenusOpen = false;
    m_cars.clear();
    world->roadWarriors.clear();
}

// Unlike a factory, a depot is a target while not activated, and shows its intact model then. Its
// destruction is final: alive goes false and the near trigger is switched off, so a car coming
// near no longer starts the capture check.
TEST_F(Structures, AFuelDepotStandsAsATargetAndOnceDestroyedStaysDead)
{
    CSpawnPoint& depot = Building(kSpawnFuelDepot, false, kSite, "depot");
    EXPECT_TRUE(depot.damageable);
    EXPECT_TRUE(depot.alive);
    EXPECT_EQ(depot.model, depot.normalModel) << "intact at the start of the level";

    depot.health = 0.0f;
    const test::CEffectProbe effects{"Effect_particle_expfueldepot"};
    DeathCheck(depot);
    ASSERT_EQ(test::CEffectProbe::Count(), 1u);
    EXPECT_EQ(test::CEffectProbe::Newest().GetKey(), "Effect_particle_expfueldepot");
    EXPECT_FALSE(depot.alive);
    EXPECT_FALSE(depot.damageable);
    EXPECT_FALSE(depot.nearTrigger->active);
    EXPECT_EQ(depot.model, depot.damagedModel);
    EXPECT_EQ(Events(), "lose:depot");

    DeathCheck(depot);
    EXPECT_EQ(test::CEffectProbe::Count(), 1u) << "a dead depot never explodes again";
    EXPECT_EQ(Events(), "lose:depot");
}

// Both buildings get health 0 and the same check, yet one is destroyed: capture made the factory
// damageable, while the plain building is not, even when activated.
TEST_F(Structures, ACapturedFactoryIsDestroyedWhileAnActivatedPlainBuildingNeverIs)
{
    CSpawnPoint& factory = Building(kSpawnMediumVehicles, false, kSite, "factory");
    CSpawnPoint& plain = Building(kSpawnPlain, true, kSite + Vec3(200, 0, 0), "plain");
    factory.SetIsActivated(true, false, false);
    ClearEvents();
    EXPECT_FALSE(plain.damageable);

    factory.health = 0.0f;
    plain.health = 0.0f;
    const test::CEffectProbe effects{"Effect_particle_exp04"};
    DeathCheck(factory);
    DeathCheck(plain);
    ASSERT_EQ(test::CEffectProbe::Count(), 1u) << "the factory's blast alone";
    EXPECT_EQ(test::CEffectProbe::Newest().GetKey(), "Effect_particle_exp04");
    EXPECT_FALSE(factory.activated);
    EXPECT_FALSE(world->availableVehicles[1]);
    EXPECT_TRUE(factory.alive) << "a released factory can be repaired again";
    EXPECT_TRUE(plain.activated);
    EXPECT_TRUE(plain.alive);
    EXPECT_EQ(Events(), "lose:factory");
}

TEST_F(Structures, ANewPeersStateAppliesWithoutEventsAndRefusesValuesThatAreNotNumbers)
{
    CSpawnPoint& factory = Building(kSpawnMediumVehicles, false, kSite, "factory");
    // The whole update is refused and not the number alone: the activation that came with it is
    // not applied either.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        factory.ApplyNetworkState(true, true, bad);
        EXPECT_FALSE(factory.activated);
        EXPECT_TRUE(std::isfinite(factory.health));
    }
    // What the number means follows the first flag: repair progress for a released building,
    // health for an activated one.
    factory.ApplyNetworkState(false, true, 40.0f);
    EXPECT_EQ(factory.repairProgress, 40.0f);
    factory.ApplyNetworkState(true, true, 300.0f);
    EXPECT_TRUE(factory.activated);
    EXPECT_EQ(factory.health, 300.0f);
    EXPECT_EQ(Events(), "");
}

TEST_F(Structures, AServerSendsChangedCaptureStatesAtMostTwentyTimesASecondAndTheFullStateToNewPeers)
{
    Building(kSpawnPlain, true, kSite, "plain");
    // Made second, the factory has list index 1, the first number in the sends below.
    CSpawnPoint& factory = Building(kSpawnMediumVehicles, true, kSite + Vec3(200, 0, 0), "factory");
    m_network.server = true;
    factory.healthChanged = true;
    // Twenty a second is one per 0.05 s: after 0.03 s nothing goes out, after 0.06 s the change
    // does. The third message is again past the interval, but the health has not been marked
    // changed since.
    Send(factory, kMsgNetworkEffects, 0.03f);
    EXPECT_TRUE(m_network.sends.empty());
    Send(factory, kMsgNetworkEffects, 0.03f);
    Send(factory, kMsgNetworkEffects, 0.06f);
    EXPECT_EQ(m_network.sends, (std::vector<std::string>{"capture:1:0"})) << "only changed health is sent";

    factory.health = 0.0f;
    factory.healthChanged = true;
    DeathCheck(factory);
    netlib::SPeerId peer = netlib::UNASSIGNED_PLAYER_ID;
    SMessageArg argument = SMessageArg::InitPeerId(&peer);
    SMessage newPeer;
    newPeer.iId = kMsgFullStateToPeer;
    newPeer.pArg1 = &argument;
    factory.HandleMessage(newPeer);
    EXPECT_EQ(m_network.sends, (std::vector<std::string>{"capture:1:0", "capture:1:1", "buildingState:1"}));
}

TEST_F(Structures, TriggersOnABuildingCallTheirFunctionWithTheBuilding)
{
    CSpawnPoint& factory = Building(kSpawnHeavyVehicles, false, kSite, "factory");
    // With a delay of 0 the trigger is due at the next Update. It takes its position from the
    // building.
    GetTriggerManager().AddTrigger(&factory, 0, "OnDroneDiscoverBuilding");
    EXPECT_EQ(GetTriggerManager().timedTriggers.back()->position.x, kSite.x);
    GetTriggerManager().Update();
    EXPECT_EQ(Events(), "drone:factory");
}

// A building's walls hold a car coming at top speed, whatever the frame rate: the car never gets into
// the building's box and stays pressed against its wall.
TEST_F(Structures, ACarDrivenAtABuildingAtTopSpeedStopsAtItsWallAtAnyFrameRate)
{
    constexpr float kHalfWidth = 3.0f;  // the building's box reaches this far from its centre
    constexpr float kTopSpeed = 18.0f;  // the fixture's light car on its wheels
    const Vec3 site(300.0f, kGround, 300.0f);
    Building(kSpawnPlain, true, site, "spawnpoint_light0");
    for (const float hertz : {60.0f, 30.0f, 20.0f}) {
        for (const auto& [side, towards] :
             {std::pair{"south", Vec3(0.0f, 0.0f, 1.0f)}, {"east", Vec3(-1.0f, 0.0f, 0.0f)}}) {
            SCOPED_TRACE(std::to_string(hertz) + " Hz, from the " + side);
            // Far enough that putting the car down wakes nothing round the building.
            const Vec3 start = site - towards * 70.0f;
            CRoadWarrior& car = SpawnCar(start);
            // The car is reset and spawned again because SpawnCar was given a place but no
            // heading, and it has to face the wall.
            car.Reset();
            car.Spawn(0, start, Facing(towards));
            Launch(car, towards * kTopSpeed);
            car.forward = true;
            car.turbo = true;
            // Distances run along the way of travel with the building's centre at 0, so the near
            // wall is at -3 and a car short of it lies below that. The start value is far below
            // any position here, so the first frame replaces it.
            float deepest = -1e9f;
            // Eight seconds leave time to push: the 67 units to the wall take about 3.7 s at 18 a
            // second. At 60 frames a second that is 0.3 units a frame, at 20 it is 0.9, the harder
            // case for a thin contact.
            for (int frame = 0; frame < static_cast<int>(8.0f * hertz); ++frame) {
                Frame(1.0f / hertz);
                deepest = std::max(deepest, (car.position - site).Dot(towards));
            }
            // The deepest point shows that the wall held at every frame; the last one shows that
            // the car arrived and did not bounce away, as it must lie less than 6 units from the
            // wall.
            const float reached = (car.position - site).Dot(towards);
            EXPECT_LT(deepest, -kHalfWidth) << "inside the building";
            EXPECT_GT(reached, -kHalfWidth - 6.0f) << "short of the building";
            car.Reset();
        }
    }
}

}  // namespace

}  // namespace gd
