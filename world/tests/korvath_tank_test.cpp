/*
 * Checks the tank's life in the world and its state from frame to frame: how it is made, refused a
 * second time and deleted, how its weapons, parts, speed and sight depend on health, and what it
 * sends, emits and sounds. The tests set fields directly and then send single messages, or run
 * whole frames through the fixture where the order of messages matters. In such a frame the hull's
 * step comes before the death check, so the loss of a part shows in the tank's values a frame
 * later. Authority and server flags on the fixture's network choose which side of a game is
 * played.
 */
#include "physics/spatial_helpers.h"
#include "presentation/audio/audio_system.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/effects/particle_emitter.h"
#include "presentation/models/tracked_model.h"
#include "world/tests/effect_probe.h"
#include "world/tests/korvath_fixture.h"
#include "world/world_ai.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gd {
namespace {

TEST_F(KorvathTest, TheWorldMakesItsTankTwelveAboveTheTerrainInItsVehicleGroup)
{
    // The three added entries are null pointers; they only push the tank to index 3, so that its
    // slot can't be right by being 0.
    m_world->vehicles.resize(3);
    ASSERT_TRUE(m_world->CreateKorvath(Vec3(300, 500, 200)));
    CKorvathTank* tank = m_world->korvathTank;
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->slot, 3);
    EXPECT_EQ(m_world->vehicles.back(), tank);
    EXPECT_EQ(tank->screenName, "Korvath");
    EXPECT_EQ(tank->position.x, 300.0f);
    // The 500 asked for is ignored: only x and z are taken from the point, and the height comes
    // from the terrain.
    EXPECT_EQ(tank->position.y, kGround + 12.0f);
    EXPECT_EQ(tank->position.z, 200.0f);
    EXPECT_EQ(tank->GetParent(), &m_world->groups[kGroupVehicles]);
    EXPECT_EQ(tank->vehicleType, 4);
    EXPECT_EQ(tank->side, 2);
    EXPECT_EQ(tank->geomData.collisionClass, kCollisionKorvath);
    const std::vector<CCameraEntity*>& views = GetCameraManager()->GetViews();
    EXPECT_TRUE(std::any_of(views.begin(), views.end(), [tank](const CCameraEntity* view) {
        return view->pTarget == tank;
    })) << "the tank gets a view of its own";
}

TEST_F(KorvathTest, TheLevelsClearDeletesTheTankWithItsViews)
{
    SpawnTank(Vec3(320, 0, 320));
    // The fixture owns the grid the clear would delete.
    m_world->surfaceGrid = nullptr;
    // The clear also nulls the world's pointer, so the fixture's teardown finds no tank and
    // doesn't delete it again.
    m_world->Clear();
    EXPECT_EQ(m_world->korvathTank, nullptr);
    EXPECT_TRUE(m_world->vehicles.empty());
    EXPECT_TRUE(GetCameraManager()->GetViews().empty()) << "no view keeps the deleted tank";
}

TEST_F(KorvathTest, ASecondTankIsRefusedAndTheFirstKeepsItsPlace)
{
    ASSERT_TRUE(m_world->CreateKorvath(Vec3(300, 500, 200)));
    CKorvathTank* first = m_world->korvathTank;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_world->CreateKorvath(Vec3(100, 500, 100)));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("already has its Korvath tank"), std::string::npos) << report;
    EXPECT_EQ(m_world->korvathTank, first);
    EXPECT_EQ(m_world->vehicles, std::vector<CVehicle*>{first});
    EXPECT_EQ(first->position.x, 300.0f);
    const std::vector<CCameraEntity*>& views = GetCameraManager()->GetViews();
    // Counting by type and not by address would also find a view left behind for the refused tank.
    // A view without a target isn't counted, as dynamic_cast gives null for null.
    EXPECT_EQ(std::count_if(views.begin(), views.end(),
                            [](const CCameraEntity* view) {
                                return dynamic_cast<const CKorvathTank*>(view->pTarget) != nullptr;
                            }),
              1);
}

// Keeps what the world hands to its AI. The weapons are copied, so the comparison doesn't depend
// on how long the caller's list lives.
class CTankHandOverRecorder : public CWorldAI {
public:
    void AddKorvathTank(CKorvathTank* handed, const std::vector<CWeapon*>& handedWeapons) override
    {
        tank = handed;
        weapons = handedWeapons;
    }
    CKorvathTank* tank = nullptr;
    std::vector<CWeapon*> weapons;
};

TEST_F(KorvathTest, StartingTheAIHandsItTheTankWithItsWeapons)
{
    CTankHandOverRecorder ai;
    SetWorldAI(&ai);
    CKorvathTank& tank = SpawnTank(Vec3(320, 0, 320));
    m_world->CreateRoadWarriors(1);
    // This must stay an EXPECT: an ASSERT that fails would return before the AI is taken out
    // again, and the world would keep a pointer to an object on this test's stack.
    EXPECT_TRUE(m_world->AddVehiclesToAI());
    SetWorldAI(nullptr);
    EXPECT_EQ(ai.tank, &tank);
    EXPECT_EQ(ai.weapons, tank.weapons);
    EXPECT_EQ(ai.weapons.size(), kGoodMounts);
}

TEST_F(KorvathTest, OnlyGoodMountsGetWeaponsNumberedWithoutGapsAndNoneIsEngaged)
{
    CKorvathTank& tank = SpawnTank(Vec3(320, 0, 320));
    ASSERT_EQ(tank.weapons.size(), kGoodMounts);
    // Of the fixture's eight mounts, in the order added, the ones at 0, 2, 4 and 7 are good. Their
    // weapons are numbered 0 to 3, so an index here is a place in the weapon list and not in the
    // definition.
    const std::int32_t kinds[] = {4, 5, 6, 7};
    for (std::size_t i = 0; i < kGoodMounts; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tank.weapons[i]->weaponType, kinds[i]);
        EXPECT_EQ(tank.weapons[i]->listIndex, i);
        EXPECT_FALSE(tank.weapons[i]->engaged);
        EXPECT_EQ(tank.weapons[i]->GetParent(), &tank);
    }
    EXPECT_EQ(tank.GetWeapon(2), tank.weapons[2]);
    // 0x102 is 258, whose low byte is 2. Index 4 is the first past the end and gives null.
    EXPECT_EQ(tank.GetWeapon(0x102), tank.weapons[2]) << "the index's low byte";
    EXPECT_EQ(tank.GetWeapon(4), nullptr);

    tank.SetWeaponTrigger(1, true);
    EXPECT_FALSE(tank.weapons[1]->triggerHeld) << "not while disengaged";
    // Engaging the weapon doesn't pull its trigger, and the pull refused above isn't remembered,
    // so the trigger has to be set again.
    tank.SetWeaponFiring(1, true);
    tank.SetWeaponTrigger(1, true);
    EXPECT_TRUE(tank.weapons[1]->triggerHeld);
    // No weapon has index 9; both calls must simply do nothing.
    tank.SetWeaponFiring(9, true);
    tank.SetWeaponTrigger(9, true);
    // The trigger is still held here, so the last check needs two things: destruction lets go of
    // it, and the two calls after it can't set it again.
    tank.weapons[1]->OnDestroyed();
    tank.SetWeaponFiring(1, true);
    tank.SetWeaponTrigger(1, true);
    EXPECT_FALSE(tank.weapons[1]->triggerHeld) << "not while destroyed";
}

TEST_F(KorvathTest, ASecondTypeKeepsTheFirstWithItsPartsAndWeapons)
{
    CKorvathTank& tank = SpawnTank(Vec3(320, 0, 320));
    CKorvathPart* radar = tank.radar;
    // Weapons and parts are both children of the tank, so a second set of either would raise this
    // count above 4 + 2 = 6.
    const std::size_t children = [&] {
        std::size_t count = 0;
        for (CEntity* child = tank.GetFirstChild(); child; child = child->GetNextSibling()) {
            ++count;
        }
        return count;
    }();
    EXPECT_EQ(children, kGoodMounts + 2);
    // Even its own type 4 is refused once the tank has one, as setting it again would build the
    // parts and weapons anew.
    EXPECT_FALSE(tank.SetVehicleType(4));
    EXPECT_FALSE(tank.SetVehicleType(0));
    tank.Reset();
    // This spawn passes 0 where the fixture passes -1, and the tank must still come out as type 4.
    tank.Spawn(0, Vec3(320, 0, 320), ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(tank.vehicleType, 4);
    EXPECT_EQ(tank.weapons.size(), kGoodMounts);
    EXPECT_EQ(tank.radar, radar);
}

TEST_F(KorvathTest, TopSpeedFallsWithHealthAndHalvesWithDestroyedPipes)
{
    CKorvathTank& tank = SpawnTank(Vec3(320, 0, 320));
    struct Case {
        float health;
        float share;
    };
    // The cases stand in pairs on either side of the limits 50, 25 and 5, and a limit itself
    // belongs to the lower band: 51 still gives 0.75, 50 already 0.6. With the pipes down, health
    // 50 leaves 10 * 0.6 * 0.5 = 3.
    const Case cases[] = {{100.0f, 1.0f}, {51.0f, 0.75f}, {50.0f, 0.6f}, {26.0f, 0.6f},
                          {25.0f, 0.4f},  {6.0f, 0.4f},   {5.0f, 0.0f}};
    // The intact pass has to come first, because the pipes stay destroyed for the rest of the
    // test.
    for (const bool pipesDown : {false, true}) {
        if (pipesDown) {
            tank.pipes->health = 0.0f;
            SendToTank(tank, kMsgDeathCheck, 0.0f);
            ASSERT_FALSE(tank.pipes->alive);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "health " << c.health << (pipesDown ? " without pipes" : ""));
            tank.health = c.health;
            // Zeroed for each case, so that the timer shows this one step of 0.01 s and doesn't
            // add up to a regeneration that would change the health under test.
            tank.regenTimer = 0.0f;
            Send(tank, kMsgPhysicsStep, 0.01f);
            EXPECT_FLOAT_EQ(tank.maxSpeed, kTankSpeed * c.share * (pipesDown ? 0.5f : 1.0f));
            EXPECT_EQ(tank.regenTimer, c.health < 100.0f ? 0.01f : 0.0f) << "only below the maximum";
        }
    }
}

TEST_F(KorvathTest, TheHullRegeneratesOnlyOnTheAuthorityAndNeverLeavesPlay)
{
    CKorvathTank& tank = SpawnTank(Vec3(320, 0, 320));
    tank.health = -5.0f;
    SendToTank(tank, kMsgDeathCheck, 0.0f);
    EXPECT_TRUE(tank.alive) << "no death check";
    // Three frames make 0.9 s, just short of the second; the fourth reaches 1.2 s and brings a
    // tenth of 100 points, so 0 becomes 10.
    for (int frame = 0; frame < 3; ++frame) {
        Send(tank, kMsgPhysicsStep, 0.3f);
    }
    EXPECT_EQ(tank.health, 0.0f) << "a negative health becomes 0; a second has not passed yet";
    Send(tank, kMsgPhysicsStep, 0.3f);
    EXPECT_FLOAT_EQ(tank.health, 10.0f);
    EXPECT_TRUE(tank.healthChanged);
    // From 10 to 100 takes nine more gains. Even if each needs four frames of 0.3 s, the 40 frames
    // hold ten, so the last one tests the limit.
    for (int frame = 0; frame < 4 * 10; ++frame) {
        Send(tank, kMsgPhysicsStep, 0.3f);
    }
    EXPECT_EQ(tank.health, 100.0f) << "held at the maximum";

    m_network.authority = false;
    tank.health = 50.0f;
    tank.healthChanged = false;
    // These 2.4 s would be enough for two gains on the authority.
    for (int frame = 0; frame < 8; ++frame) {
        Send(tank, kMsgPhysicsStep, 0.3f);
    }
    EXPECT_EQ(tank.health, 50.0f);
    EXPECT_FALSE(tank.healthChanged);
}

TEST_F(KorvathTest, ADestroyedRadarHalvesSightUntilItIsRepaired)
{
    CKorvathTank& tank = SpawnTank(Vec3(320, 0, 320));
    CKorvathPart& radar = *tank.radar;
    EXPECT_EQ(radar.screenName, "Radar unit");
    EXPECT_EQ(tank.pipes->screenName, "Reactor coolant lines");
    EXPECT_EQ(radar.geomData.collisionClass, kCollisionWeaponOrPart);
    // The message is checked with a living local vehicle in the world; the fixture's teardown
    // deletes the car and clears the pointer.
    m_world->CreateRoadWarriors(1);
    m_world->localVehicle = m_world->roadWarriors[0];
    m_world->localVehicle->alive = true;
    m_world->hud.ClearMessages();
    radar.health = 0.0f;
    const test::CEffectProbe effects{"Effect_particle_exp01"};
    TankFrame(tank, 0.05f);
    EXPECT_FALSE(radar.alive);
    EXPECT_EQ(test::CEffectProbe::Count(), 1u) << "the radar's blast";
    EXPECT_FALSE(radar.damageable);
    // The part's model points to whichever of its two models is shown, so the swap has to change
    // the pointer and also which of them is in the world.
    EXPECT_EQ(radar.model, radar.damagedModel);
    EXPECT_TRUE(radar.damagedModel->IsInWorld());
    EXPECT_FALSE(radar.intactModel->IsInWorld());
    EXPECT_EQ(m_world->hud.GetMessages(),
              std::vector<std::string>{"Korvath radar damaged, Targeting range decreased!"});
    m_world->hud.ClearMessages();
    // A second call on a radar that is already down must not set off another blast.
    radar.OnDestroyed();
    EXPECT_EQ(test::CEffectProbe::Count(), 1u) << "once";

    // Sight is only checked after one more frame, because the radar fell in the death check that
    // ended the last one, after the hull's step.
    TankFrame(tank, 0.05f);
    EXPECT_EQ(tank.sightRadius, kSight * 0.5f);
    EXPECT_EQ(tank.maxSpeed, kTankSpeed) << "the radar leaves the speed";
    // With the frame above this makes 37 frames or 1.85 s, still short of the 2 s cycle. The four
    // frames that follow bring it to 2.05 s, and the radar is back.
    RunTankFor(tank, kRegenCycle - 0.2f);
    EXPECT_FALSE(radar.alive);
    EXPECT_EQ(tank.sightRadius, kSight * 0.5f);
    RunTankFor(tank, 0.2f);
    EXPECT_TRUE(radar.alive);
    EXPECT_TRUE(radar.damageable);
    EXPECT_EQ(radar.health, 40.0f);
    EXPECT_EQ(radar.model, radar.intactModel);
    EXPECT_TRUE(radar.intactModel->IsInWorld());
    TankFrame(tank, 0.05f);
    EXPECT_EQ(tank.sightRadius, kSight);
}

TEST_F(KorvathTest, PartHealthFromThePeersReachesTheNamedPartOnlyWhenFinite)
{
    CKorvathTank& tank = SpawnTank(Vec3(320, 0, 320));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    for (const float bad : {nan, infinity, -infinity}) {
        // Part 0 is the hull, 1 the radar and 2 the pipes.
        for (const std::int32_t part : {0, 1, 2}) {
            tank.SetPartHealth(part, bad);
        }
    }
    EXPECT_EQ(tank.health, 100.0f);
    EXPECT_EQ(tank.radar->health, 40.0f);
    EXPECT_EQ(tank.pipes->health, 30.0f);
    // Numbers outside 0 to 2 name no part; a health of 1 that landed anywhere would show in the
    // checks below.
    tank.SetPartHealth(3, 1.0f);
    tank.SetPartHealth(-1, 1.0f);
    tank.SetPartHealth(0, 70.0f);
    tank.SetPartHealth(2, 12.0f);
    EXPECT_EQ(tank.health, 70.0f);
    EXPECT_EQ(tank.pipes->health, 12.0f);
    EXPECT_EQ(tank.radar->health, 40.0f);
    // A health of 0 from a peer destroys the part within the call, without waiting for a death
    // check.
    tank.SetPartHealth(1, 0.0f);
    EXPECT_FALSE(tank.radar->alive);
}

TEST_F(KorvathTest, MotionGoesToThePeersOnlyOnFramesWithoutAStepAndOnlyFromAServer)
{
    CKorvathTank& tank = SpawnTank(Vec3(320, 0, 320));
    m_network.networked = true;
    m_network.sends.clear();
    tank.healthChanged = true;
    tank.health = 80.0f;
    GetDynamicsEngine()->RunNonStepPass();
    // 0.06 s is longer than the sending interval of 0.05 s, so only the missing server role can
    // hold the message back.
    Send(tank, kMsgNetworkEffects, 0.06f);
    EXPECT_TRUE(m_network.sends.empty()) << "a client sends nothing";

    m_network.server = true;
    GetDynamicsEngine()->Advance(0.05f, false);
    ASSERT_TRUE(m_physics->SteppedThisFrame());
    Send(tank, kMsgNetworkEffects, 0.06f);
    EXPECT_TRUE(m_network.sends.empty()) << "not on a stepping frame";
    GetDynamicsEngine()->RunNonStepPass();
    // This frame alone is shorter than the interval, so the send that the stepping frame held back
    // must still be due. The motion goes first, then the hull's health as part 0, and sending it
    // clears the changed flag.
    Send(tank, kMsgNetworkEffects, 0.01f);
    const std::string motion = "motion:" + std::to_string(tank.slot);
    EXPECT_EQ(m_network.sends, (std::vector<std::string>{motion, "korvath:0:80"}));
    EXPECT_FALSE(tank.healthChanged);
    Send(tank, kMsgNetworkEffects, 0.04f);
    EXPECT_EQ(m_network.sends.size(), 2u) << "at most every 0.05 s";

    tank.pipes->health = 10.0f;
    tank.pipes->healthChanged = true;
    // A part sends its own health when it gets the message itself, under its part number, here 2
    // for the pipes.
    Send(*tank.pipes, kMsgNetworkEffects, 0.06f);
    EXPECT_EQ(m_network.sends.back(), "korvath:2:10");
}

TEST_F(KorvathTest, EveryRespawnHasFiveGrinderEmittersAndAResetReleasesThem)
{
    CKorvathTank& tank = SpawnTank(Vec3(320, 0, 320));
    for (int life = 0; life < 6; ++life) {
        SCOPED_TRACE(life);
        for (CParticleEmitter* emitter : tank.grinderEmitters) {
            ASSERT_NE(emitter, nullptr);
            EXPECT_TRUE(emitter->IsAlive() && emitter->IsEmitting());
        }
        tank.RenderGrinders();
        tank.Reset();
        // The reset must null the pointers as well as release the emitters, or the next life would
        // start with pointers to emitters that are no longer its own.
        for (CParticleEmitter* emitter : tank.grinderEmitters) {
            EXPECT_EQ(emitter, nullptr);
        }
        EXPECT_FALSE(tank.rumbleSound.bRegistered);
        tank.Spawn(-1, Vec3(320, 0, 320), ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    }
}

TEST_F(KorvathTest, TheTracksGrindWithTheirSpeedAndTheRumbleAlwaysCounts)
{
    CKorvathTank& tank = SpawnTank(Vec3(320, 0, 320));
    EXPECT_EQ(tank.rumbleSound.iVolume, 255);
    EXPECT_EQ(tank.rumbleSound.iPriority, 256);
    EXPECT_EQ(tank.rumbleSound.pEntity, &tank);
    EXPECT_EQ(tank.engineSound.pEntity, nullptr);
    tank.forward = true;
    RunTankFor(tank, 1.0f);
    // A reference, so the speed read below is the one after the drive message, which is also the
    // one the emit count was made from.
    const CTrackUnit& pod = tank.trackedModel->GetTrackUnit(2);
    const float dt = 0.05f;
    SendToTank(tank, kMsgDrive, dt);
    // The count is cut to a whole number: a track speed of 3.3 gives 3.3 * 0.05 * 100 = 16.5 and
    // so 16. Taking the absolute value lets tracks running backwards emit too.
    EXPECT_EQ(tank.grinderEmitters[2]->GetEmitCount(),
              static_cast<std::int32_t>(std::fabs(pod.GetTrackSpeed()) * dt * 100.0f));
    EXPECT_GT(tank.grinderEmitters[2]->GetEmitCount(), 0);
    const Vec3 expected = tank.trackedModel->GetTrackUnitPosition(2) - Vec3(0.0f, 0.5f, 0.0f);
    EXPECT_LT((tank.grinderEmitters[2]->GetPosition() - expected).Length(), 1e-4f);
    // Emitters 0 to 3 belong to the pods and 4 to the spinning part, each set a little below its
    // place.
    const Vec3 spinning = tank.trackedModel->GetSpinningPartPosition() - Vec3(0.0f, 2.0f, 0.0f);
    EXPECT_LT((tank.grinderEmitters[4]->GetPosition() - spinning).Length(), 1e-4f);

    tank.cameraDistanceSquared = 25.0f;
    SendToTank(tank, kMsgSoundPositions, dt);
    // The sound takes the squared distance as it stands: 25 means 5 units away.
    EXPECT_EQ(tank.rumbleSound.fDistance, 25.0f);
    EXPECT_EQ(tank.tracksSound.vVelocity.x, tank.velocity.x);
    // The offset is given in the tank's own axes, so it is turned by the orientation before it is
    // added to the position.
    const Vec3 engine = tank.position + QuaternionRotateVector(tank.orientation, Vec3(-2.089f, 12.951f, -38.356f));
    EXPECT_LT((tank.engineSound.vPosition - engine).Length(), 1e-3f);
}

}  // namespace
}  // namespace gd
