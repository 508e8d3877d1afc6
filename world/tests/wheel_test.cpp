/*
 * Checks a car's wheels in the physics world: the contacts they set up, their steering and braking
 * limits, their dust, the engine sound, and what the car sends over the network. The fixture
 * leaves one settled car in m_car; a test sets fields by hand, runs frames or calls a single step
 * such as Drive, Sync or SetupContact, then reads the joint, contact or counters. Some results
 * depend on the chassis body being awake or on the frame having made a physics step, so the order
 * of calls matters.
 */
#include "physics/contact.h"
#include "physics/contact_surface.h"
#include "presentation/effects/particle_emitter.h"
#include "presentation/models/wheeled_model.h"
#include "presentation/tests/particle_effect_definitions.h"
#include "script/tests/script_test_folder.h"
#include "world/tests/vehicle_test_fixture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gd {
namespace {

class WheelTest : public VehicleTest {
protected:
    void SetUp() override
    {
        // The scripts are copied before the script layer starts, and the particle effect is
        // defined before the base fixture and the car are set up. A failed ASSERT_TRUE returns at
        // once and leaves m_car null. The last second lets the car come to rest on its wheels.
        m_scripts.CopyGameScripts();
        ASSERT_TRUE(InitScriptLayerHost());
        test::DefinePlainParticleEffect("Effect_particle_wheel");
        VehicleTest::SetUp();
        m_car = &SpawnCar(Vec3(320, 0, 320));
        RunFor(1.0f);
    }

    dContact Contact() const
    {
        // Zeroed with mode 0, so a flag or value found later comes from the call under test.
        dContact contact{};
        contact.surface.mode = 0;
        return contact;
    }

    CRoadWarrior* m_car = nullptr;
    ScriptTestFolder m_scripts;
};

TEST_F(WheelTest, TheContactAWheelSetsUp)
{
    CWheel& wheel = *m_car->wheels[2];
    // (3, 0, 4) has length 5, which gives the slip check below its factor of 5.0.
    dBodySetLinearVel(wheel.GetBody(), 3.0, 0.0, 4.0);
    dContact contact = Contact();
    CContact editor(&contact);
    wheel.SetupContact(editor);
    EXPECT_EQ(contact.surface.mode, dContactApprox1 | dContactBounce | dContactFDir1 | dContactSlip2 | dContactMu2);
    EXPECT_FLOAT_EQ(static_cast<float>(contact.surface.mu), LightCar().fWheelFriction);
    EXPECT_GT(contact.surface.mu2, contact.surface.mu) << "a fixed wheel grips sideways more than along";
    EXPECT_FLOAT_EQ(static_cast<float>(contact.surface.bounce), LightCar().fWheelBounciness);
    EXPECT_EQ(contact.surface.bounce_vel, 0.0);
    EXPECT_NEAR(contact.surface.slip2, 5.0 * LightCar().fForceDependentSlip, 1e-5);
    // mu works along fdir1 and mu2 across it, so fdir1 has to follow the chassis for the higher
    // grip to be sideways.
    const Vec3 along(static_cast<float>(contact.fdir1[0]), static_cast<float>(contact.fdir1[1]),
                     static_cast<float>(contact.fdir1[2]));
    EXPECT_GT(along.Dot(m_car->at), 0.99f) << "rolling friction along the chassis";
    EXPECT_TRUE(wheel.inContact);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    dBodySetLinearVel(wheel.GetBody(), nan, 0.0, 0.0);
    dContact unslipped = Contact();
    CContact unslippedEditor(&unslipped);
    wheel.SetupContact(unslippedEditor);
    EXPECT_EQ(unslipped.surface.mode & dContactSlip2, 0) << "a velocity that is not finite leaves the slip unset";
    // Takes the NaN out of the body again before the rest of the test.
    dBodySetLinearVel(wheel.GetBody(), 0.0, 0.0, 0.0);

    dContact steered = Contact();
    CContact steeredEditor(&steered);
    m_car->wheels[0]->SetupContact(steeredEditor);
    EXPECT_EQ(steered.surface.mode & dContactMu2, 0) << "a steered wheel grips sideways as along";

    // It is the chassis body that is put to sleep, not the wheel's. SetupContact then returns
    // false and touches neither the mode nor inContact, which is cleared first because the earlier
    // calls set it.
    dBodyDisable(m_car->physicsState.body);
    dContact asleep = Contact();
    CContact asleepEditor(&asleep);
    wheel.inContact = false;
    EXPECT_FALSE(wheel.SetupContact(asleepEditor));
    EXPECT_EQ(asleep.surface.mode, 0);
    EXPECT_FALSE(wheel.inContact);
}

// The step reuses one contact buffer for every pair: a wheel asleep leaves its contact to the plain
// surface rather than to the friction the last pair left there.
TEST_F(WheelTest, AnAsleepWheelsContactGetsThePlainSurfaceNotTheLastPairs)
{
    dBodyDisable(m_car->physicsState.body);
    SGeomUserData ground;
    dContact contact = Contact();
    // 123 plays the friction left by an earlier pair; the level's value must overwrite it.
    contact.surface.mu = 123.0;
    CContact editor(&contact);
    SetContactSurface(editor, &ground, &m_car->wheels[1]->geomData, m_world->levelDef);
    EXPECT_FLOAT_EQ(static_cast<float>(contact.surface.mu), m_world->levelDef.fFriction);
    EXPECT_FLOAT_EQ(static_cast<float>(contact.surface.bounce), m_world->levelDef.fBounciness);
}

TEST_F(WheelTest, WheelsOnTheGroundSetUpTheirContactsInTheStep)
{
    SGeomUserData ground;
    dContact contact = Contact();
    CContact editor(&contact);
    SetContactSurface(editor, &ground, &m_car->wheels[1]->geomData, m_world->levelDef);
    EXPECT_TRUE(contact.surface.mode & dContactFDir1) << "the wheel decides, whichever record it is";

    // Driving, so that the bodies are awake and meet the ground.
    m_car->forward = true;
    RunFor(0.2f);
    bool stepped = false;
    // A frame need not make a physics step, so up to three are tried and the loop ends right on
    // one that did.
    for (int frame = 0; frame < 3 && !stepped; ++frame) {
        Frame();
        stepped = m_physics->SteppedThisFrame();
    }
    ASSERT_TRUE(stepped);
    for (const CWheel* wheel : m_car->wheels) {
        EXPECT_TRUE(wheel->inContact);
    }
}

TEST_F(WheelTest, SteeringDrivingAndBraking)
{
    // On its wheels: a steered wheel off the ground is held at its angle instead.
    for (CWheel* wheel : m_car->wheels) {
        wheel->grounded = true;
    }
    m_car->Drive(kDt);
    for (std::size_t i = 0; i < m_car->wheels.size(); ++i) {
        const dJointID joint = m_car->wheels[i]->physicsState.joint;
        // The first two wheels steer within 0.5 radians either way; the others have both stops at
        // 0, which locks their steering axis.
        const dReal limit = i < 2 ? 0.5 : 0.0;
        EXPECT_NEAR(dJointGetHinge2Param(joint, dParamHiStop), limit, 1e-6) << i;
        EXPECT_NEAR(dJointGetHinge2Param(joint, dParamLoStop), -limit, 1e-6) << i;
    }

    // Forward held while rolling straight backwards brakes with 100 on every wheel: the front wheels,
    // which do not drive, hold with their 75 % of it.
    m_car->velocity = m_car->at * -5.0f;
    m_car->forward = true;
    m_car->throttle = 0.5f;
    m_car->Drive(kDt);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(dJointGetHinge2Param(m_car->wheels[i]->physicsState.joint, dParamFMax2), 75.0, 1e-4);
    }
    m_car->reverse = true;
    m_car->Drive(kDt);
    EXPECT_NEAR(dJointGetHinge2Param(m_car->wheels[0]->physicsState.joint, dParamFMax2), 75.0, 1e-4)
        << "forward held with reverse, rolling backwards";
    m_car->reverse = false;
    m_car->velocity = m_car->at * 5.0f;
    m_car->Drive(kDt);
    EXPECT_EQ(dJointGetHinge2Param(m_car->wheels[0]->physicsState.joint, dParamFMax2), 0.0) << "rolling forward";
}

// The two steered wheels of a car in the air turn alike to the last bit: motors meeting their force
// limit together there leave the solver a tie it fails on, so in the air the wheels are held instead.
TEST_F(WheelTest, SteeredWheelsOffTheGroundAreHeldAtTheirAngleAndTurnAgainOnceTheyLand)
{
    const auto angle = [this](std::size_t i) { return dJointGetHinge2Angle1(m_car->wheels[i]->physicsState.joint); };
    m_car->steerLeft = true;
    RunFor(0.5f);
    m_car->steerLeft = false;
    const dReal turned = angle(0);
    ASSERT_GT(std::fabs(turned), 0.1) << "turned on the ground";

    Launch(*m_car, Vec3(0.0f, 12.0f, 0.0f));
    RunFor(0.1f);
    ASSERT_FALSE(m_car->wheels[0]->grounded);
    // The angles are read once the car is off the ground, since the wheels may turn until then.
    // Steering right is then held down through the flight and the landing.
    const dReal held[2] = {angle(0), angle(1)};
    m_car->steerRight = true;
    RunFor(0.5f);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(angle(i), held[i], 0.02) << "wheel " << i << " held in the air";
        // A maximum force of 0 switches the steering motor off.
        EXPECT_EQ(dJointGetHinge2Param(m_car->wheels[i]->physicsState.joint, dParamFMax), 0.0);
    }

    RunFor(3.0f);
    ASSERT_TRUE(m_car->wheels[0]->grounded) << "landed";
    // A negative product means opposite signs: the right turn asked for in the air takes effect
    // after the landing. The stops are back at 0.5 either way rather than at the angle held in
    // flight.
    EXPECT_LT(angle(0) * turned, 0.0) << "turned the other way on the ground";
    EXPECT_NEAR(dJointGetHinge2Param(m_car->wheels[0]->physicsState.joint, dParamHiStop), 0.5, 1e-6);
    EXPECT_NEAR(dJointGetHinge2Param(m_car->wheels[0]->physicsState.joint, dParamLoStop), -0.5, 1e-6);
}

TEST_F(WheelTest, AwayFromFullSimulationWheelsFollowTheModelAndSpinAtThreeTimesTheSpeed)
{
    // At this level of detail Sync takes the wheel's place from the model and its spin from the
    // car's velocity: 3 * -4 = -12, the sign kept for rolling backwards.
    m_car->physicsState.physicsLod = kPhysicsLodKinematic;
    m_car->velocity = m_car->at * -4.0f;
    CWheel& wheel = *m_car->wheels[3];
    wheel.Sync(kDt);
    EXPECT_FLOAT_EQ(wheel.speed, -12.0f);
    EXPECT_NEAR(wheel.position.DistanceSquared(m_car->wheeledModel->GetWheelPosition(3)), 0.0f, 1e-6f);
    EXPECT_EQ(wheel.GetSteerAngle(), 0.0f) << "a fixed wheel";
    m_car->steering = 0.4f;
    EXPECT_EQ(m_car->wheels[0]->GetSteerAngle(), 0.4f) << "a steered wheel shows the vehicle's steering";
}

TEST_F(WheelTest, DustOnTheLastTwoWheelsRecomputedEverySixthSyncAndNeverAboveThree)
{
    for (std::size_t i = 0; i < m_car->wheels.size(); ++i) {
        EXPECT_EQ(m_car->wheels[i]->GetDustEmitter() != nullptr, i >= 2) << i;
    }
    m_car->physicsState.physicsLod = kPhysicsLodKinematic;
    CWheel& wheel = *m_car->wheels[2];
    CParticleEmitter& dust = *wheel.GetDustEmitter();
    wheel.inContact = true;
    wheel.dustCounter = 0;
    struct Sync {
        float vehicleSpeed;
        int emitCount;
    };
    // Speeds of 3 x 20 give 1.5 (2 when rounded); 3 x 100 would give 7.5, capped at 3.
    const Sync syncs[] = {{20.0f, 2}, {100.0f, 2}, {100.0f, 2}, {100.0f, 2}, {100.0f, 2}, {100.0f, 2}, {100.0f, 3}};
    // With the counter at 0 the first sync computes 2 from speed 20. Speed 100 arrives with the
    // second, but the count stays at 2 for five syncs until the seventh computes again and reaches
    // the cap.
    for (const Sync& sync : syncs) {
        m_car->velocity = m_car->at * sync.vehicleSpeed;
        wheel.Sync(kDt);
        EXPECT_EQ(dust.GetEmitCount(), sync.emitCount);
    }
    wheel.UpdateDustRate(false);
    EXPECT_EQ(dust.GetEmitCount(), 0);
    // The wheels go here, so the references wheel and dust must not be used after this call.
    m_car->Reset();
    EXPECT_TRUE(m_car->wheels.empty()) << "dust and wheels go with the reset";
}

TEST_F(WheelTest, EngineSoundFrequencyFollowsTheFrontWheel)
{
    m_car->wheels[0]->angularVelocity = Vec3();
    EXPECT_EQ(m_car->EngineSoundFrequency(), 35000);
    m_car->wheels[0]->angularVelocity = Vec3(0.0f, 0.0f, 10.0f);
    EXPECT_NEAR(m_car->EngineSoundFrequency(), 40511, 10);
    // With the wheels gone the lookups give 0 and null instead of reaching into an empty list.
    m_car->RemoveWheels();
    EXPECT_EQ(m_car->GetFrontWheelSpeed(), 0.0f);
    EXPECT_EQ(m_car->FindNearestWheel(Vec3()), nullptr);
}

TEST_F(WheelTest, KorvathContactDamagesOnlyOnTheAuthority)
{
    SGeomUserData drone;
    drone.collisionClass = kCollisionKorvath;
    const float savedDps = GetWorldDefinitions().korvathDef.fCollideDPS;
    GetWorldDefinitions().korvathDef.fCollideDPS = 50.0f;
    for (const bool authority : {true, false}) {
        SCOPED_TRACE(authority);
        m_network.authority = authority;
        m_car->health = 100.0f;
        m_car->korvathContactTime = 0.0f;
        // One contact is with a wheel and names the drone first, the other is with the chassis and
        // names it second; together they count 0.02 s. At 50 damage a second that costs 1 health,
        // so 100 falls to 99 on the authority. The drive message clears the time, so it has to
        // come after the physics step.
        CountKorvathContact(&drone, &m_car->wheels[0]->geomData);
        CountKorvathContact(&m_car->geomData, &drone);
        EXPECT_FLOAT_EQ(m_car->korvathContactTime, 0.02f);
        Send(*m_car, kMsgPhysicsStep, kDt);
        EXPECT_FLOAT_EQ(m_car->health, authority ? 99.0f : 100.0f);
        Send(*m_car, kMsgDrive, kDt);
        EXPECT_EQ(m_car->korvathContactTime, 0.0f) << "counted afresh for each drive";
    }
    GetWorldDefinitions().korvathDef.fCollideDPS = savedDps;
}

TEST_F(WheelTest, NetworkSendsAtMostEveryTwentiethOfASecondOnSteppingFrames)
{
    m_network.networked = true;
    m_car->healthChanged = true;
    m_car->equipmentChanged = true;
    for (int frame = 0; frame < 30; ++frame) {
        Frame();
        Send(*m_car, kMsgNetworkEffects, kDt);
    }
    // Guards the index below. One pending health change is sent once in 30 frames, while motion
    // repeats, though on far fewer frames than are run.
    ASSERT_GE(m_network.sends.size(), 4u);
    EXPECT_EQ(m_network.sends[1], "flag:0");
    EXPECT_EQ(std::count(m_network.sends.begin(), m_network.sends.end(), "health:0"), 1);
    const auto motions = std::count(m_network.sends.begin(), m_network.sends.end(), "motion:0");
    EXPECT_GE(motions, 6);
    EXPECT_LE(motions, 10);
}

}  // namespace
}  // namespace gd
