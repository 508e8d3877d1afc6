/*
 * Checks how the physics picks a vehicle's level of detail, how the vehicle moves at each level
 * and what happens when the level changes. CarAt sets an AI car at a distance from one player's
 * car; ComputePhysicsLOD then chooses the level, and the next update acts on it, so tests that
 * wake a car call the two in that order. At full detail the ODE bodies carry the motion, while a
 * far car has its body disabled and is moved from its throttle. The last tests call the
 * integration and rotation helpers directly.
 */
#include "physics/spatial_helpers.h"
#include "presentation/audio/audio_system.h"
#include "presentation/models/model.h"
#include "world/drone.h"
#include "world/objective_vehicle.h"
#include "world/tests/vehicle_test_fixture.h"

#include <algorithm>
#include <cmath>

namespace gd {
namespace {

// The angle in degrees between two unit vectors.
float DegreesBetween(const Vec3& a, const Vec3& b)
{
    // Rounding can bring the dot product of two unit vectors slightly above 1, where the arc
    // cosine has no value; cutting it to 1 gives 0 degrees.
    return SafeAcos(std::fmin(1.0f, a.Dot(b))) * kDegreesPerRadian;
}

class PhysicsLod : public VehicleTest {
protected:
    // A player's car at x 100 and an AI car at the distance along x from it.
    CRoadWarrior& CarAt(float distance)
    {
        // The player's car is made once, so later calls measure from the same one and a test can
        // hold several AI cars at different distances.
        if (!m_player) {
            m_player = &SpawnCar(Vec3(100, 0, 320), false);
            m_player->playerDriven = true;
        }
        return SpawnCar(Vec3(100 + distance, 0, 320), false);
    }

    // How deep the car's deepest wheel sphere reaches into the ground, where the sphere stands at rest:
    // under its anchor while the car is far, its body once it is simulated; 0 when none does.
    float DeepestWheel(const CWheeledVehicle& car) const
    {
        float deepest = 0.0f;
        for (const CWheel* wheel : car.wheels) {
            const Vec3 centre = car.physicsState.physicsLod == kPhysicsLodFull
                                    ? FromOdeVector(dBodyGetPosition(wheel->physicsState.body))
                                    : car.position + QuaternionRotateVector(car.orientation, wheel->anchor);
            // Ground height minus the lowest point of the wheel: with the ground at 10, the centre
            // at 10.4 and a radius of 0.5, the bottom is at 9.9 and the depth 0.1. A wheel clear
            // of the ground gives a negative value, which the starting 0 outweighs.
            deepest = std::max(deepest, m_grid->GetHeight(centre) - (centre.y - wheel->radius));
        }
        return deepest;
    }

    // Null until the first CarAt, so a test must call that before it moves the player.
    CRoadWarrior* m_player = nullptr;
};

TEST_F(PhysicsLod, ByDistanceToThePlayersVehicles)
{
    struct Case {
        float distance;
        int lod;
    };
    // The level changes somewhere between 150 and 300 and again between 420 and 520; the exact
    // limits are not tested here.
    for (const Case& c : {Case{150.0f, 0}, Case{300.0f, 1}, Case{420.0f, 1}, Case{520.0f, 2}, Case{600.0f, 2}}) {
        CRoadWarrior& car = CarAt(c.distance);
        m_physics->ComputePhysicsLOD(&car);
        EXPECT_EQ(car.physicsState.physicsLod, c.lod) << c.distance;
    }
    // Now no vehicle is player-driven, so even a car 150 units from the former player's gets the
    // terrain-following level, unless it is the local player's own.
    m_player->playerDriven = false;
    CRoadWarrior& alone = CarAt(150.0f);
    m_physics->ComputePhysicsLOD(&alone);
    EXPECT_EQ(alone.physicsState.physicsLod, kPhysicsLodTerrainFollow) << "no player vehicle";
    alone.isLocalPlayer = true;
    m_physics->ComputePhysicsLOD(&alone);
    EXPECT_EQ(alone.physicsState.physicsLod, kPhysicsLodFull) << "the local vehicle";

    // A client measures from its local vehicle only.
    m_network.authority = false;
    CRoadWarrior& seen = CarAt(300.0f);
    // playerDriven is still false on this car, yet the distance of 300 counts: on a client the
    // local vehicle is what matters, and without one the car drops to terrain following.
    m_world->localVehicle = m_player;
    m_physics->ComputePhysicsLOD(&seen);
    EXPECT_EQ(seen.physicsState.physicsLod, kPhysicsLodKinematic);
    m_world->localVehicle = nullptr;
    m_physics->ComputePhysicsLOD(&seen);
    EXPECT_EQ(seen.physicsState.physicsLod, kPhysicsLodTerrainFollow);
}

TEST_F(PhysicsLod, OneRoadWarriorAndOneObjectiveVehicleArRefreshedPerFrameWithoutAStep)
{
    SVehicleDefinition tanker = LightCar();
    tanker.vehicleClass = 3;
    GetWorldDefinitions().vehicleDefs[3] = tanker;
    std::vector<std::unique_ptr<CObjectiveVehicle>> tankers;
    // The world's list lets go of the tankers before they go, whatever the test's outcome.
    struct SListRelease {
        std::vector<CObjectiveVehicle*>& list;
        // release is declared after tankers and so destroyed before them, which empties the list
        // while its pointers are still valid.
        ~SListRelease() { list.clear(); }
    } release{m_world->objectiveVehicles};
    for (std::uint8_t i = 0; i < 2; ++i) {
        tankers.push_back(std::make_unique<CObjectiveVehicle>(static_cast<std::uint8_t>(10 + i), i));
        tankers.back()->Spawn(-1, Vec3(200.0f + 50.0f * i, 0, 500), ox::Quaternion{0, 0.00001f, 0, 1});
        m_world->objectiveVehicles.push_back(tankers.back().get());
    }
    for (float x : {300.0f, 350.0f, 400.0f}) {
        SpawnCar(Vec3(x, 0, 100), false);
    }
    auto farOnes = [](const auto& list) {
        int count = 0;
        for (const auto& vehicle : list) {
            // Counts the vehicles that have left full detail. No player is near, so a vehicle
            // counts from its first refresh on, and the count tells how many have been refreshed.
            count += vehicle->physicsState.physicsLod != kPhysicsLodFull ? 1 : 0;
        }
        return count;
    };
    // Runs up to a frame with a physics step; as two frames without a step follow each one, four
    // tries are enough.
    for (int frame = 0; frame < 4 && !m_physics->SteppedThisFrame(); ++frame) {
        m_physics->Update(kDt);
    }
    ASSERT_TRUE(m_physics->SteppedThisFrame());
    // Some vehicles may have been refreshed while waiting for the step, so the counts below start
    // from here.
    const int cars = farOnes(m_cars);
    const int objectives = farOnes(tankers);
    for (int frame = 1; frame <= 2; ++frame) {
        m_physics->Update(kDt);
        ASSERT_FALSE(m_physics->SteppedThisFrame()) << "two frames without a step follow a step at 60 Hz";
        // One more car per frame up to the three there are: from 1 the count goes to 2 and then 3.
        // The tankers take their own turn in the same frame, up to two.
        EXPECT_EQ(farOnes(m_cars), std::min(cars + frame, 3));
        EXPECT_EQ(farOnes(tankers), std::min(objectives + frame, 2));
    }
    // The definitions are shared with other tests, so the borrowed class is emptied again.
    GetWorldDefinitions().vehicleDefs[3] = SVehicleDefinition();
}

TEST_F(PhysicsLod, AFarCarDrivesKinematicallyOnTheGroundAndWakesWithoutAJump)
{
    // A hill along z under the far car: the ground rises 1 in 5.
    for (int iz = 0; iz < kPoints; ++iz) {
        // The height depends on ix alone: flat up to x 300, and 20 above kGround at x 400, where
        // CarAt(300) puts the car.
        for (int ix = 0; ix < kPoints; ++ix) {
            m_grid->heights[static_cast<std::size_t>(iz * kPoints + ix)] =
                kGround + (ix * kCellSize > 300.0f ? 0.2f * (ix * kCellSize - 300.0f) : 0.0f);
        }
    }
    CRoadWarrior& car = CarAt(300.0f);
    car.physicsState.physicsLod = kPhysicsLodKinematic;
    RunFor(0.5f);
    ASSERT_FALSE(dBodyIsEnabled(car.physicsState.body));

    car.steerRight = true;
    const ox::Quaternion still = car.orientation;
    for (int frame = 0; frame < 30; ++frame) {
        Send(car, kMsgDrive, kDt);
        // Zeroed after the drive message and before the update, so that the update sees the
        // steering without any throttle the message may have set.
        car.throttle = 0.0f;
        m_physics->Update(kDt);
    }
    EXPECT_NEAR(car.orientation.y, still.y, 1e-4f) << "no turn without throttle";
    car.steerRight = false;

    car.forward = true;
    Vec3 up = car.up;
    float previousY = car.position.y;
    for (int frame = 0; frame < 120; ++frame) {
        Frame();
        // The slope's normal leans about 11.3 degrees (the arc tangent of 0.2). At no more than
        // 0.75 degrees a frame the car needs some 15 frames to reach it, so the tilt must show
        // over several frames, never as a snap.
        EXPECT_LE(DegreesBetween(up, car.up), 0.75f + 1e-3f);
        up = car.up;
        const CCollisionMesh* mesh = car.model->GetCollisionMesh();
        const float ground = m_grid->GetHeight(car.position);
        // The car's centre rides at its box's half height, plus 5 percent, above the ground below
        // it; the tolerance leaves room for the slope.
        EXPECT_NEAR(car.position.y, ground + mesh->halfExtents.y * 1.05f, 0.6f) << "on the ground";
        EXPECT_LT(std::fabs(car.position.y - previousY), 0.5f);
        previousY = car.position.y;
    }
    EXPECT_GT(DegreesBetween(Vec3(0, 1, 0), car.up), 3.0f) << "tilting onto the slope";
    // No forces act at this level: the speed is the throttle's share of the top speed.
    EXPECT_NEAR(Speed(car), car.throttle * car.maxSpeed, 1e-3f);

    // Back within 200 units: awake at its throttle's speed, the wheels under their anchors.
    m_player->position.x = car.position.x - 100.0f;
    m_physics->ComputePhysicsLOD(&car);
    ASSERT_EQ(car.physicsState.physicsLod, kPhysicsLodFull);
    const Vec3 before = car.position;
    // Noted before the next drive message, which comes without forward and may change the
    // throttle; the waking speed is compared with this value.
    const float throttle = car.throttle;
    car.forward = false;
    Send(car, kMsgDrive, kDt);
    m_physics->Update(kDt);
    ASSERT_TRUE(dBodyIsEnabled(car.physicsState.body));
    const dReal* v = dBodyGetLinearVel(car.physicsState.body);
    EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), throttle * car.maxSpeed, 0.5);
    // The wheel bodies were not simulated while the car was far, so waking must bring them to
    // their anchors; left behind, they would pull the car out of place.
    for (const CWheel* wheel : car.wheels) {
        const dReal* p = dBodyGetPosition(wheel->physicsState.body);
        const Vec3 anchor = car.position + QuaternionRotateVector(car.orientation, wheel->anchor);
        EXPECT_NEAR(p[1], anchor.y, 0.3);
        EXPECT_TRUE(dBodyIsEnabled(wheel->physicsState.body));
    }
    EXPECT_LT((car.position - before).Length(), 1.0f) << "no jump";
    for (int frame = 0; frame < 30; ++frame) {
        // Watches half a second of frames, since a wheel or body placed badly at waking may throw
        // the car a few frames later.
        const Vec3 last = car.position;
        Frame();
        EXPECT_LT((car.position - last).Length(), 1.0f) << "no jump";
    }
}

// A far car on turbo drives at the boosted speed but wakes at its engine's top speed: woken at the
// boosted speed, half as fast again as its engine holds without a run-up, a bot on the hill below a
// building slid out and rolled onto its roof.
TEST_F(PhysicsLod, AFarCarOnTurboWakesAtItsEnginesTopSpeed)
{
    CRoadWarrior& car = CarAt(300.0f);
    car.forward = true;
    car.turbo = true;
    RunFor(1.0f);
    ASSERT_EQ(car.physicsState.physicsLod, kPhysicsLodKinematic);
    // Without a throttle above 1 the test would prove nothing, as driven and waking speed would be
    // the same.
    ASSERT_GT(car.throttle, 1.0f) << "boosted by the turbo";
    EXPECT_NEAR(Speed(car), car.throttle * car.maxSpeed, 1e-3f);

    m_player->PutDownAtRest(Vec3(car.position.x - 100.0f, kGround + 2.0f, 320.0f), m_player->orientation);
    m_physics->ComputePhysicsLOD(&car);
    ASSERT_EQ(car.physicsState.physicsLod, kPhysicsLodFull);
    Frame();
    ASSERT_TRUE(dBodyIsEnabled(car.physicsState.body));
    // For example, at a top speed of 20 and a throttle of 1.5 the far car drives at 30 but must
    // wake at about 20. The lower limit below keeps a car that wakes almost at rest from passing.
    EXPECT_LE(Speed(car), car.maxSpeed + 0.5f) << "woken";
    EXPECT_GT(Speed(car), 0.9f * car.maxSpeed) << "woken at speed";
}

// A far car rides on its wheels, as high as stands them on the ground, at either level of detail, and
// woken at speed it starts with none of them in the ground. It rode on its box: a car whose wheels hang
// below its box had them in the ground, and woke with them thrown out of it.
TEST_F(PhysicsLod, AFarCarRidesOnItsWheelsAndWakesAtSpeedWithNoneInTheGround)
{
    CRoadWarrior& car = CarAt(500.0f);
    car.forward = true;
    for (const float distance : {300.0f, 500.0f}) {
        // The player is moved instead of the car, so the car keeps its speed and the distance
        // holds however far it has driven.
        m_player->PutDownAtRest(Vec3(car.position.x - distance, kGround + 2.0f, 320.0f), m_player->orientation);
        m_physics->ComputePhysicsLOD(&car);
        for (int frame = 0; frame < 30; ++frame) {
            Frame();
            // DeepestWheel reads the wheel bodies at full detail and the anchors otherwise, so the
            // level must be certain before its value means anything.
            ASSERT_NE(car.physicsState.physicsLod, kPhysicsLodFull);
            EXPECT_LT(DeepestWheel(car), 0.05f) << distance << " units from the player";
        }
    }
    m_player->PutDownAtRest(Vec3(car.position.x - 100.0f, kGround + 2.0f, 320.0f), m_player->orientation);
    m_physics->ComputePhysicsLOD(&car);
    ASSERT_EQ(car.physicsState.physicsLod, kPhysicsLodFull);
    Frame();
    ASSERT_TRUE(dBodyIsEnabled(car.physicsState.body));
    EXPECT_GT(Speed(car), 0.5f * car.maxSpeed) << "woken at speed";
    EXPECT_LT(DeepestWheel(car), 0.05f) << "woken";
    float fastestUp = 0.0f;
    for (int frame = 0; frame < 60; ++frame) {
        Frame();
        // Wheels that start inside the ground are pushed out by the contacts, and that shows as
        // upward speed; the highest value over a second is kept because the kick may last just a
        // few frames.
        fastestUp = std::max(fastestUp, car.velocity.y);
    }
    EXPECT_LT(fastestUp, 1.0f) << "thrown up by its wheels";
}

// A car that leaves full simulation lying on its roof is turned onto its wheels at once, and stands on
// them: turned a little at a time, it rode into the ground on its roof and sprang out when it woke.
TEST_F(PhysicsLod, ACarThatLeavesFullSimulationOnItsRoofStandsOnItsWheelsAtOnce)
{
    CRoadWarrior& car = CarAt(400.0f);
    m_player->PutDownAtRest(Vec3(car.position.x - 100.0f, kGround + 2.0f, 320.0f), m_player->orientation);
    // The quaternion has w last, so this is a half turn about z, which puts the roof down. The car
    // starts 2 units higher and has the next second to fall and settle.
    car.PutDownAtRest(car.position + Vec3(0.0f, 2.0f, 0.0f), ox::Quaternion{0.0f, 0.0f, 1.0f, 0.00001f});
    RunFor(1.0f);
    ASSERT_EQ(car.physicsState.physicsLod, kPhysicsLodFull);
    ASSERT_LT(car.up.y, -0.9f) << "lies on its roof";
    m_player->PutDownAtRest(Vec3(car.position.x - 300.0f, kGround + 2.0f, 320.0f), m_player->orientation);
    m_physics->ComputePhysicsLOD(&car);
    ASSERT_EQ(car.physicsState.physicsLod, kPhysicsLodKinematic);
    // One frame has to be enough. At the 0.75 degrees a frame allowed on the slope, a turn of 180
    // degrees would take 240 frames.
    Frame();
    EXPECT_GT(car.up.y, 0.99f) << "on its wheels";
    EXPECT_LT(DeepestWheel(car), 0.05f);
    // The position is the box's centre, so more than the half height above the ground means that
    // the box does not reach into it.
    EXPECT_GT(car.position.y - m_grid->GetHeight(car.position), car.model->GetCollisionMesh()->halfExtents.y)
        << "its box above the ground";
}

TEST_F(PhysicsLod, ADroneHoversAndKeepsItsTurn)
{
    SVehicleDefinition drone = LightCar();
    drone.vehicleClass = 5;
    drone.uiNumWheels = 0;
    GetWorldDefinitions().vehicleDefs[5] = drone;
    CDrone flyer(20, 0);
    m_world->drones.push_back(&flyer);
    struct SListRelease {
        std::vector<CDrone*>& list;
        // Empties the world's list before flyer, declared earlier and so destroyed later, goes out
        // of scope.
        ~SListRelease() { list.clear(); }
    } release{m_world->drones};
    // A unit quaternion (0.04 + 0.96 = 1) tilted about 23 degrees around x, so that a drone
    // levelled to the ground would be noticed.
    const ox::Quaternion tilted{0.2f, 0.0f, 0.0f, 0.9797959f};
    flyer.Spawn(-1, Vec3(200, 40, 200), tilted);
    ASSERT_TRUE(flyer.inPlay);
    // A drone has no ODE body; the update moves its position and its collision geom directly.
    EXPECT_EQ(flyer.physicsState.body, nullptr);
    m_physics->Update(kDt);
    // The hover height is 5 above the ground plus 0.525, a half height of 0.5 with 5 percent
    // added.
    EXPECT_FLOAT_EQ(flyer.position.y, kGround + 5.0f + 0.5f * 1.05f);
    EXPECT_EQ(flyer.orientation.x, tilted.x);
    const dReal* geom = dGeomGetPosition(flyer.physicsState.meshTransform);
    EXPECT_NEAR(geom[1], flyer.position.y - flyer.physicsState.geomOffset.y, 1e-4);
    flyer.Reset();
    GetWorldDefinitions().vehicleDefs[5] = SVehicleDefinition();
}

TEST_F(PhysicsLod, ReadBackCapsAndCrashSounds)
{
    CRoadWarrior& car = SpawnCar(Vec3(320, 0, 320));
    m_world->localVehicle = &car;
    const dBodyID body = car.physicsState.body;
    dBodySetLinearVel(body, 150.0, 0.0, 0.0);
    dBodySetAngularVel(body, 0.0, 20.0, 0.0);
    // Reading back caps 150 to 100 and a spin of 20 to one turn a second (2 pi), and writes the
    // caps to the body as well; otherwise the next step would go on from the uncapped speed.
    m_physics->PullEntityStateFromBody(car);
    EXPECT_NEAR(car.velocity.x, 100.0f, 0.05f);
    EXPECT_NEAR(dBodyGetLinearVel(body)[0], 100.0, 0.05);
    EXPECT_NEAR(car.angularVelocity.y, 6.2831855f, 0.01f);
    EXPECT_NEAR(dBodyGetAngularVel(body)[1], 6.2831855, 0.01);

    struct Case {
        float before;
        float after;
        bool crash;
    };
    // Falling from 10 to 1.5 is a crash, while 10 to 2.5 keeps too much speed. Going from 2.4 to a
    // standstill is none either, so a full stop alone does not make the sound.
    for (const Case& c : {Case{10.0f, 1.5f, true}, Case{10.0f, 2.5f, false}, Case{2.4f, 0.0f, false}}) {
        SCOPED_TRACE(c.before);
        // The request counter runs on through the test, so the cases compare differences.
        const int crashes = GetAudioSystem()->GetCrashSoundRequests();
        // The car's stored velocity serves as the speed before the read-back and the body's as the
        // speed after it; the crash is judged from the two.
        car.velocity = Vec3(c.before, 0, 0);
        dBodySetLinearVel(body, c.after, 0.0, 0.0);
        dBodySetAngularVel(body, 0.0, 0.0, 0.0);
        m_physics->PullEntityStateFromBody(car);
        EXPECT_EQ(GetAudioSystem()->GetCrashSoundRequests() - crashes, c.crash ? 1 : 0);
    }
}

TEST_F(PhysicsLod, AnUnknownLevelAndAVehicleWithoutModelOrGeomsAreLeftAlone)
{
    CRoadWarrior& car = SpawnCar(Vec3(320, 0, 320));
    // 3 is none of the levels in use: the update still reports true but does not move the car, in
    // spite of its velocity.
    car.physicsState.physicsLod = 3;
    const Vec3 at = car.position;
    car.velocity = Vec3(5, 0, 0);
    EXPECT_TRUE(m_physics->UpdateEntityByLOD(&car, kDt));
    EXPECT_EQ(car.position.x, at.x);

    // A vehicle in play with neither model nor geoms follows no ground and moves no geom.
    CRoadWarrior bare(30, 30);
    bare.alive = true;
    bare.authority = true;
    bare.throttle = 0.5f;
    bare.maxSpeed = 10.0f;
    bare.position = Vec3(100, 50, 100);
    for (const int lod : {kPhysicsLodKinematic, kPhysicsLodTerrainFollow}) {
        bare.physicsState.physicsLod = lod;
        EXPECT_TRUE(m_physics->UpdateEntityByLOD(&bare, kDt));
        EXPECT_EQ(bare.position.y, 50.0f) << lod;
    }
    // Half throttle at a top speed of 10 drives it at 5 units a second, so z grows although the
    // height stays at 50.
    EXPECT_GT(bare.position.z, 100.0f) << "still driven kinematically";
    EXPECT_FALSE(m_physics->UpdateEntityByLOD(nullptr, kDt));
}

TEST_F(PhysicsLod, ASpinTooSmallToMeasureTurnsNothing)
{
    CRoadWarrior car(31, 31);
    // The square of 1e-30 is too small for a float and becomes 0, so the spin's length is 0 and
    // dividing by it would spoil the orientation. The position must still advance by velocity
    // times kDt.
    car.angularVelocity = Vec3(1e-30f, 0.0f, 0.0f);
    car.velocity = Vec3(1, 0, 0);
    CPhysics::IntegrateEntityMotion(car, kDt);
    EXPECT_EQ(car.orientation.w, 1.0f);
    EXPECT_FLOAT_EQ(car.position.x, kDt);
    ox::Quaternion q{0.0f, 0.0f, 0.0f, 1.0f};
    IntegrateAngularVelocity(q, Vec3(0.0f, 1e-30f, 0.0f), 1.0f);
    EXPECT_EQ(q.w, 1.0f);
}

TEST_F(PhysicsLod, AlignUpVectorTurnsAnUpsideDownOrientationUpright)
{
    // A half turn about x: up points exactly away from the target, so their cross product is zero
    // and gives no axis to turn about. The helper has to find another axis and return finite
    // numbers.
    ox::Quaternion flipped{1.0f, 0.0f, 0.0f, 0.0f};
    // A limit of 0 means no limit here, as the turn goes the whole way; with 10 below, it stops
    // after 10 degrees.
    AlignUpVector(flipped, Vec3(0, 1, 0), 0.0f);
    const Vec3 up = QuaternionRotateVector(flipped, Vec3(0, 1, 0));
    EXPECT_TRUE(std::isfinite(flipped.x) && std::isfinite(flipped.w));
    EXPECT_GT(up.y, 0.999f);

    ox::Quaternion limited{1.0f, 0.0f, 0.0f, 0.0f};
    // The target has length 2, so the direction alone counts.
    AlignUpVector(limited, Vec3(0, 2, 0), 10.0f);
    EXPECT_NEAR(DegreesBetween(QuaternionRotateVector(limited, Vec3(0, 1, 0)), Vec3(0, -1, 0)), 10.0f, 0.1f);

    ox::Quaternion upright{0.0f, 0.0f, 0.0f, 1.0f};
    // A target of length zero gives no direction and one that is already met needs no turn; both
    // must leave the quaternion exactly as it was.
    AlignUpVector(upright, Vec3(), 0.0f);
    AlignUpVector(upright, Vec3(0, 1, 0), 0.0f);
    EXPECT_EQ(upright.w, 1.0f);
    // Input outside -1 to 1 is cut to the nearer end: -2 gives pi and 1.5 gives 0.
    EXPECT_EQ(SafeAcos(-2.0f), 3.1415927f);
    EXPECT_EQ(SafeAcos(1.5f), 0.0f);
    // The length may be off by a little: 0.0005 passes and 0.01 does not.
    EXPECT_TRUE(Vec3(0.0f, 1.0005f, 0.0f).IsNormalised());
    EXPECT_FALSE(Vec3(0.0f, 1.01f, 0.0f).IsNormalised());
}

}  // namespace
}  // namespace gd
