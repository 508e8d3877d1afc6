// A peer's car on the server moves only through the server's physics: its owner's controls drive its
// wheels, and its owner's claims of where it is steer its body there with no more than a car has. An
// honest owner's car and the server's body of it stay together; claims no car could make leave the
// body where the ground, the walls and the other cars hold it.
#include "physics/spatial_helpers.h"
#include "world/tests/manual_counter_clock.h"
#include "world/tests/vehicle_test_fixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace gd {
namespace {

const netlib::SPeerId kOwner{0x0200007f, 6005, 0};

// The controls the owner's hands hold at a time of the drive.
using SDriving = std::function<void(CVehicle& car, float seconds)>;

class VehicleDrivenForOwner : public VehicleTest {
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        m_network.server = true;
        m_network.networked = true;
        GetWorldDefinitions().vehicleDefs[0] = QuickCar();
    }

    // A car this machine simulates for a peer, put down at the place facing +z.
    CRoadWarrior& PeersCar(const Vec3& at)
    {
        CRoadWarrior& car = SpawnCar(at, false);
        car.SetAuthority(false);
        car.SetOwnerPeerId(kOwner);
        return car;
    }

    // A frame of the given length, on the game's clock too.
    void ClockedFrame(float dt)
    {
        m_clock.seconds += dt;
        Frame(dt);
    }

    // The owner's claim of its car as it would send it: where the car is, how it moves, its controls.
    static void Claim(CVehicle& car, const Vec3& at, const Vec3& velocity, const ox::Quaternion& facing,
                      float throttle = 0.0f, float steering = 0.0f)
    {
        car.ApplyNetworkMotion(at, facing, velocity, Vec3(), steering, throttle, 0.0f);
    }

    // What the owner's machine sent of its car every twentieth of a second, and where its car was at
    // every frame, as it drove from the place as `driving` says for the seconds, on frames of 16 or 17 ms.
    struct SSent {
        double at;
        Vec3 place;
        ox::Quaternion facing;
        Vec3 velocity;
        Vec3 spin;
        float steering;
        float throttle;
    };
    struct SOwnersDrive {
        std::vector<SSent> sent;
        std::vector<Vec3> places;
        std::vector<float> speeds;
    };
    static float FrameLength(int frame) { return frame % 3 == 2 ? 0.016f : 0.017f; }

    SOwnersDrive DriveOwnersCar(const Vec3& from, float seconds, const SDriving& driving)
    {
        CRoadWarrior& car = SpawnCar(from, true);
        SOwnersDrive drive;
        double now = 0.0;
        for (int frame = 0; now < seconds; ++frame) {
            now += FrameLength(frame);
            driving(car, static_cast<float>(now));
            ClockedFrame(FrameLength(frame));
            if (drive.sent.empty() || now - drive.sent.back().at >= 0.05) {
                drive.sent.push_back({now, car.position, car.orientation, car.velocity, car.angularVelocity,
                                      car.steering, car.throttle});
            }
            drive.places.push_back(car.position);
            drive.speeds.push_back(Speed(car));
        }
        car.Reset();
        return drive;
    }

    // The server's car put down where the owner's started, hearing each of the owner's motions `late`
    // seconds after it was sent, but for a silence, over the same frames: the most it strays from where
    // the owner's car was `late` seconds before, and when.
    struct SDrift {
        float most = 0.0f;
        float at = 0.0f;
    };
    SDrift FollowOwnersDrive(const Vec3& from, const SOwnersDrive& drive, double late, float silentFrom = -1.0f,
                             float silentFor = 0.0f)
    {
        CRoadWarrior& car = PeersCar(from);
        SDrift drift;
        std::size_t heard = 0;
        double now = 0.0;
        for (int frame = 0; static_cast<std::size_t>(frame) < drive.places.size(); ++frame) {
            now += FrameLength(frame);
            for (; heard < drive.sent.size() && now - drive.sent[heard].at >= late; ++heard) {
                const SSent& sent = drive.sent[heard];
                if (!(sent.at > silentFrom && sent.at < silentFrom + silentFor)) {
                    car.ApplyNetworkMotion(sent.place, sent.facing, sent.velocity, sent.spin, sent.steering,
                                           sent.throttle, static_cast<float>(now - sent.at));
                }
            }
            ClockedFrame(FrameLength(frame));
            const int lateFrames = static_cast<int>(std::lround(late / 0.0167));
            const Vec3& owners = drive.places[static_cast<std::size_t>(std::max(0, frame - lateFrames))];
            const float strayed = (car.position - owners).Length();
            if (strayed > drift.most) {
                drift = {strayed, static_cast<float>(now)};
            }
        }
        EXPECT_GT(car.up.y, 0.9f) << "on its wheels";
        car.Reset();
        return drift;
    }

    // The light car as the sample level has it on this model's wheels: 30 units a second on its engine,
    // which takes it up by about 5.5 units a second each second.
    static SVehicleDefinition SampleLightCar()
    {
        SVehicleDefinition car = LightCar();
        car.fEngineTorque = 670.0f;
        car.fMaxRPM = 60.0f;
        return car;
    }

    // The owner's claim of its car, made every twentieth of a second from where the server has it.
    using SClaiming = std::function<void(CVehicle& car)>;

    // The server's car driven by the claims from a standstill at the place, facing +z: how far it went
    // across the ground and its speed at every frame.
    struct SClaimedDrive {
        float distance = 0.0f;
        std::vector<float> speeds;
    };
    SClaimedDrive DriveByClaims(const Vec3& from, float seconds, float turboMeter, const SClaiming& claiming)
    {
        CRoadWarrior& car = PeersCar(from);
        car.turboLevel = turboMeter;
        const Vec3 start = car.position;
        SClaimedDrive drive;
        for (int frame = 0; frame < static_cast<int>(seconds / kDt); ++frame) {
            if (frame % 3 == 0) {
                claiming(car);
            }
            ClockedFrame(kDt);
            drive.speeds.push_back(Speed(car));
        }
        drive.distance = Horizontal(car.position, start);
        car.Reset();
        m_world->roadWarriors.clear();
        return drive;
    }

    static float Horizontal(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

    // An honest owner's claim: where the server has its car a twentieth of a second on, its pedals as
    // given.
    static SClaiming InStep(float throttle)
    {
        return [throttle](CVehicle& car) {
            car.ApplyNetworkMotion(car.position + car.velocity * 0.05f, car.orientation, car.velocity,
                                   car.angularVelocity, 0.0f, throttle, 0.0f);
        };
    }

    CManualClock m_clock;
};

// Off, accelerating, round a long right-hand bend, turbo, both pedals up, braking into reverse and away
// again.
void DriveRoundTheBend(CVehicle& car, float t)
{
    car.forward = t > 1.0f && !(t > 10.0f && t < 14.0f);
    car.reverse = t > 13.0f && t < 14.0f;
    car.turbo = t > 8.0f && t < 10.0f;
    car.steerRight = t > 3.0f && !(t > 5.5f && t < 6.5f) && !(t > 11.0f && t < 11.5f);
}

TEST_F(VehicleDrivenForOwner, StaysWithinAFewUnitsOfItsHonestOwnersCarHeardLateOrFallenSilent)
{
    const Vec3 start(320.0f, kGround + 1.0f, 150.0f);
    const SOwnersDrive drive = DriveOwnersCar(start, 16.0f, DriveRoundTheBend);
    // After a silence the server's car has driven on as it was last driven: the claims steer it back
    // across its way, but add nothing to its speed while its engine drives it, so what it lost along its
    // way stays lost, within the 6 units and a fifth of a second at its speed that the server allows
    // before it tells the owner where its car is.
    struct SCase {
        const char* what;
        double late;
        float silentFrom;
        float silentFor;
        float most;
    };
    const SCase cases[] = {
        {"heard 50 ms late", 0.05, -1.0f, 0.0f, 3.0f},
        {"heard 150 ms late", 0.15, -1.0f, 0.0f, 3.0f},
        {"heard 100 ms late, silent for 2 s in the bend", 0.1, 4.0f, 2.0f, 6.0f + 0.2f * 27.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SDrift drift = FollowOwnersDrive(start, drive, c.late, c.silentFrom, c.silentFor);
        EXPECT_LT(drift.most, c.most) << "at " << drift.at << " s";
    }
}

// The server reads its network at the start of a frame, before its physics steps the frame's time: an
// honest claim read then says where the owner's car was its age ago on the clock, where the body gets to
// only once the physics has stepped what it owes. Heard at once or late, and after a frame stalled beyond
// what one burst steps, the claimed place the body is steered towards and measured against lies with the
// body, burst by burst.
TEST_F(VehicleDrivenForOwner, AClaimTakenAtTheStartOfAStalledFrameLiesWithTheBodyAsThePhysicsCatchesUp)
{
    float x = 260.0f;
    for (const float age : {0.0f, 0.1f}) {
        SCOPED_TRACE(age);
        CRoadWarrior& car = PeersCar(Vec3(x += 60.0f, kGround + 1.0f, 150.0f));
        Launch(car, Vec3(0.0f, 0.0f, 20.0f));
        // Each frame the owner's claim as the server reads it: the frame's time has passed on the clock
        // but not yet in the physics, and the claim was sent its age before.
        const auto frameWithAClaim = [&](float dt) {
            m_clock.seconds += dt;
            car.ApplyNetworkMotion(car.position + car.velocity * (dt - age), car.orientation, car.velocity,
                                   car.angularVelocity, 0.0f, 0.0f, age);
            Frame(dt);
        };
        for (int frame = 0; frame < 30; ++frame) {
            frameWithAClaim(kDt);
        }
        ASSERT_GT(Speed(car), 15.0f) << "rolling on";
        constexpr float kStall = 0.4f;
        for (int frame = 0; frame < 4; ++frame) {
            if (frame == 0) {
                frameWithAClaim(kStall);
            } else {
                ClockedFrame(kDt);
            }
            Vec3 claimed;
            ASSERT_TRUE(car.ClaimedPlaceNow(&claimed)) << "frame " << frame;
            EXPECT_LT(Horizontal(claimed, car.position), 1.0f) << "frame " << frame << " of the catching up";
        }
        car.Reset();
        m_world->roadWarriors.clear();
    }
}

// Its owner's throttle and steering claimed beyond their ends twenty times a second rise on the server's
// car as the owner's own machine ramps its keys: from where a key starts them, the throttle at the
// class's acceleration a second (boosted by the turbo), the steering at its turn rate, to no more than
// the car has. The turbo lasts as long as its meter (20 a second from 100, and a frame or two that the owner's
// machine may run it below), then the plain throttle however long its owner claims more; backwards
// never.
TEST_F(VehicleDrivenForOwner, ItsOwnersPedalsAndSteeringRampAsItsMachineRampsThemToWhatTheCarHas)
{
    CRoadWarrior& car = PeersCar(Vec3(320.0f, kGround + 1.0f, 100.0f));
    const SVehicleDefinition& d = *car.GetDefinition();
    float mostAheadOfTheRamp = -1.0f;
    for (int frame = 1; frame <= 60; ++frame) {
        if (frame % 3 == 1) {
            Claim(car, car.position, car.velocity, car.orientation, 9.0f, -4.0f);
        }
        ClockedFrame(kDt);
        const float seconds = static_cast<float>(frame) * kDt;
        const float throttleRamp = (CVehicle::kKeyRampStart + d.fMaxAcceleration * seconds) * CVehicle::kTurboBoost;
        const float steeringRamp = CVehicle::kKeyRampStart + d.fMaxTurnRate * seconds;
        mostAheadOfTheRamp = std::max({mostAheadOfTheRamp, car.throttle - throttleRamp, -car.steering - steeringRamp});
    }
    EXPECT_LE(mostAheadOfTheRamp, 0.001f);
    EXPECT_EQ(car.throttle, CVehicle::kTurboBoost);
    EXPECT_EQ(car.steering, -1.0f);
    float turboSeconds = 0.0f;
    for (int frame = 0; frame < 60 * 10; ++frame) {
        if (frame % 3 == 0) {
            Claim(car, car.position, car.velocity, car.orientation, 1.5f, 0.0f);
        }
        ClockedFrame(kDt);
        turboSeconds += car.throttle > 1.0f ? kDt : 0.0f;
    }
    EXPECT_NEAR(turboSeconds, 4.1f, 0.2f) << "the rest of the meter's 5 s and a tenth";
    Claim(car, car.position, car.velocity, car.orientation, -3.0f, 0.0f);
    ClockedFrame(kDt);
    EXPECT_EQ(car.throttle, -1.0f) << "no turbo backwards";
}

// A turbo let go is taken as its owner's machine lets it go: the throttle its owner's car sent as its
// W and turbo were let go after 1.5 s, falling at the machine's own decay, is a released pedal (no turbo,
// the meter filling); a throttle claimed a hair less each time, 0.0002 a claim from the turbo's, is a held
// pedal, whose turbo spends the meter.
TEST_F(VehicleDrivenForOwner, ATurboClaimedFallingSlowerThanItsMachineLetsItGoIsHeld)
{
    const Vec3 start(320.0f, kGround + 1.0f, 100.0f);
    const SOwnersDrive honest = DriveOwnersCar(start, 3.0f, [](CVehicle& car, float t) {
        car.forward = t < 1.5f;
        car.turbo = t < 1.5f;
    });
    std::vector<float> hair;
    for (float throttle = CVehicle::kTurboBoost; hair.size() < honest.sent.size(); throttle -= 0.0002f) {
        hair.push_back(throttle);
    }
    struct SRow {
        const char* what;
        std::vector<float> throttles;
        bool turboAtTheEnd;
    };
    std::vector<float> released;
    for (const SSent& sent : honest.sent) {
        released.push_back(sent.throttle);
    }
    const SRow rows[] = {{"its owner's machine let go", released, false}, {"a hair less each claim", hair, true}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CRoadWarrior& car = PeersCar(start);
        float leastMeter = 100.0f;
        for (int frame = 0; frame / 3 < static_cast<int>(row.throttles.size()); ++frame) {
            if (frame % 3 == 0) {
                Claim(car, car.position, car.velocity, car.orientation,
                      row.throttles[static_cast<std::size_t>(frame / 3)]);
            }
            ClockedFrame(kDt);
            leastMeter = std::fmin(leastMeter, car.turboLevel);
        }
        EXPECT_EQ(car.turbo, row.turboAtTheEnd);
        if (row.turboAtTheEnd) {
            EXPECT_LT(car.turboLevel, 100.0f - 15.0f * 2.5f) << "spent at the turbo's 20 a second throughout";
        } else {
            EXPECT_GT(car.turboLevel, leastMeter + 10.0f) << "filling again since the release";
            EXPECT_LE(car.throttle, 0.0f) << "eased back to nothing";
        }
        car.Reset();
        m_world->roadWarriors.clear();
    }
}

// Claims of places no car could reach from where the server has it: above the ground, below it, past
// the level's wall, as far as a float goes. Each comes twenty times a second for three seconds, saying
// the car is moving there at the turbo's speed; the server's car stays on its wheels, on the ground,
// inside the walls.
TEST_F(VehicleDrivenForOwner, ClaimsNoCarCouldMakeLeaveItOnTheGroundInsideTheWalls)
{
    struct SCase {
        const char* what;
        Vec3 offset;
    };
    const SCase cases[] = {
        {"hovering 80 above the ground", Vec3(0.0f, 80.0f, 0.0f)},
        {"15 under the ground", Vec3(0.0f, -15.0f, 0.0f)},
        {"400 past the wall behind it", Vec3(0.0f, 0.0f, -500.0f)},
        {"at the edge of what a float holds", Vec3(3e38f, 0.0f, 3e38f)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CRoadWarrior& car = PeersCar(Vec3(320.0f, kGround + 1.0f, 60.0f));
        RunFor(1.0f);
        const Vec3 start = car.position;
        const Vec3 target = start + c.offset;
        const Vec3 heading = Vec3(c.offset.x, 0.0f, c.offset.z);
        const Vec3 velocity = heading.IsZero() ? Vec3() : heading.Normalised() * 40.0f;
        for (int frame = 0; frame < 180; ++frame) {
            if (frame % 3 == 0) {
                Claim(car, target, velocity, car.orientation, velocity.IsZero() ? 0.0f : -1.0f);
            }
            ClockedFrame(kDt);
        }
        EXPECT_NEAR(car.position.y, start.y, 0.5f) << "on the ground";
        EXPECT_GT(car.position.z, 0.0f) << "inside the walls";
        EXPECT_GT(car.up.y, 0.9f) << "on its wheels";
        car.Reset();
        m_world->roadWarriors.clear();
    }
}

// However its claims urge it on, a client's car gains speed no quicker and goes no faster than its
// engine takes it: the light car driven by W and turbo from a standstill on its owner's own machine,
// against claims of a place 5.5 units ahead at 45 units a second with every pedal its owner may say.
// Over 15 s on flat ground the car is at no moment faster than the honest one was then, and covers no
// more ground; so too a car whose engine gains speed slower than the claims' push may.
TEST_F(VehicleDrivenForOwner, ClaimsAheadOfTheCarMakeItNoFasterThanItsEngineTakesIt)
{
    const Vec3 start(320.0f, kGround + 1.0f, 100.0f);
    constexpr float kSeconds = 15.0f;
    SVehicleDefinition weak = SampleLightCar();
    weak.fEngineTorque = 250.0f;
    struct SCar {
        const char* what;
        SVehicleDefinition definition;
        float meter;
    };
    const SCar cars[] = {{"the light car, its turbo meter full", SampleLightCar(), 100.0f},
                         {"the light car, its turbo meter empty", SampleLightCar(), 0.0f},
                         {"a weak car, its turbo meter empty", weak, 0.0f}};
    for (const SCar& each : cars) {
        SCOPED_TRACE(each.what);
        GetWorldDefinitions().vehicleDefs[0] = each.definition;
        const float meter = each.meter;
        const SOwnersDrive honest = DriveOwnersCar(start, kSeconds, [meter](CVehicle& car, float t) {
            car.forward = true;
            car.turbo = true;
            car.turboLevel = t < 0.02f ? meter : car.turboLevel;
        });
        const float honestDistance = Horizontal(honest.places.back(), start);
        ASSERT_GT(honestDistance, 200.0f) << "the honest car drove off";
        const auto ahead = [](float throttle) -> SClaiming {
            return [throttle](CVehicle& car) {
                car.ApplyNetworkMotion(car.position + car.at * 5.5f, car.orientation, car.at * 45.0f, Vec3(), 0.0f,
                                       throttle, 0.0f);
            };
        };
        struct SRow {
            const char* what;
            SClaiming claiming;
        };
        const SRow rows[] = {
            {"turbo held", ahead(CVehicle::kTurboBoost)},
            {"W held", ahead(1.0f)},
            {"coasting", ahead(0.0f)},
            {"braking", ahead(-1.0f)},
        };
        for (const SRow& row : rows) {
            SCOPED_TRACE(row.what);
            const SClaimedDrive claimed = DriveByClaims(start, kSeconds, meter, row.claiming);
            EXPECT_LE(claimed.distance, honestDistance + 2.0f);
            float mostAhead = 0.0f;
            float when = 0.0f;
            for (std::size_t frame = 0; frame < std::min(claimed.speeds.size(), honest.speeds.size()); ++frame) {
                const float faster = claimed.speeds[frame] - honest.speeds[frame];
                if (faster > mostAhead) {
                    mostAhead = faster;
                    when = static_cast<float>(frame) * kDt;
                }
            }
            // The server gives a frame or two of turbo beyond its owner's meter.
            EXPECT_LT(mostAhead, 1.5f) << "faster than the honest car at " << when << " s";
        }
    }
}

// A client's car driven from 150 units at a standing car, from behind it and from beside it, for 12 s:
// as an honest owner drives it with W and turbo held, and as its claims say it is 5.5 units ahead at 45
// units a second with turbo held. The claimed ram moves, turns and rolls the standing car no more than
// the honest one did (but for the scatter of a crash).
TEST_F(VehicleDrivenForOwner, ClaimsAheadOfTheCarRamAStandingCarNoHarderThanItsEngineAfterTheSameRunUp)
{
    const Vec3 standing(320.0f, kGround + 1.0f, 400.0f);
    // What a crash does is measured this long after it began, before the engine's push after it adds more.
    constexpr float kAfterTheHit = 1.5f;
    GetWorldDefinitions().vehicleDefs[0] = SampleLightCar();
    struct SShove {
        float moved = 0.0f;
        float turned = 0.0f;
        bool rolled = false;
        float fastest = 0.0f;
    };
    const auto ram = [&](float runUp, float meter, const Vec3& standingFaces, const SClaiming& claiming) {
        CRoadWarrior& other = SpawnCar(standing, false);
        other.PutDownAtRest(standing, Facing(standingFaces));
        RunFor(0.5f);
        const Vec3 otherStart = other.position;
        const Vec3 otherAt = other.at;
        SShove shove;
        CRoadWarrior& car = PeersCar(standing - Vec3(0.0f, 0.0f, runUp));
        car.turboLevel = meter;
        int framesLeft = static_cast<int>(kAfterTheHit / kDt);
        for (int frame = 0; frame < static_cast<int>(12.0f / kDt) && framesLeft > 0; ++frame) {
            if (frame % 3 == 0) {
                claiming(car);
            }
            ClockedFrame(kDt);
            shove.rolled = shove.rolled || other.up.y < 0.0f;
            framesLeft -= Horizontal(other.position, otherStart) > 0.5f ? 1 : 0;
            shove.fastest = std::max(shove.fastest, Speed(other));
        }
        shove.moved = Horizontal(other.position, otherStart);
        shove.turned = std::acos(std::clamp(Vec3(other.at.x, 0.0f, other.at.z).Normalised().Dot(otherAt), -1.0f, 1.0f));
        car.Reset();
        other.Reset();
        m_world->roadWarriors.clear();
        return shove;
    };
    const SClaiming ahead = [](CVehicle& car) {
        car.ApplyNetworkMotion(car.position + car.at * 5.5f, car.orientation, car.at * 45.0f, Vec3(), 0.0f,
                               CVehicle::kTurboBoost, 0.0f);
    };
    struct SRow {
        float runUp;
        float meter;
        Vec3 faces;
    };
    const Vec3 behind(0.0f, 0.0f, 1.0f);
    const Vec3 beside(1.0f, 0.0f, 0.0f);
    const SRow rows[] = {
        {100.0f, 100.0f, behind}, {250.0f, 100.0f, beside}, {100.0f, 0.0f, beside}, {250.0f, 0.0f, behind}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.faces.z != 0.0f ? "from behind" : "from beside") << ", run-up "
                                        << row.runUp << ", turbo meter " << row.meter);
        const SShove honest = ram(row.runUp, row.meter, row.faces, InStep(CVehicle::kTurboBoost));
        ASSERT_GT(honest.moved, 2.0f) << "the honest car met the standing one";
        const SShove claimed = ram(row.runUp, row.meter, row.faces, ahead);
        EXPECT_LE(claimed.moved, honest.moved * 1.25f + 1.0f) << "the honest ram moved it " << honest.moved;
        EXPECT_LE(claimed.turned, honest.turned * 1.25f + 0.2f) << "the honest ram turned it " << honest.turned;
        EXPECT_TRUE(honest.rolled || !claimed.rolled) << "rolled where the honest ram did not";
        EXPECT_LE(claimed.fastest, honest.fastest * 1.1f + 0.5f) << "the honest ram threw it at " << honest.fastest;
    }
}

// A client's car driven at 30 units a second with W held on a line that passes 3.5 to 4.5 units beside a
// standing car in play: as its owner's own machine drives it, and as its claims say, once it is within 40
// units of the standing car, that it is 4 units nearer it and heads 20 degrees towards it. Within its
// run-up of the standing car the claims only slow the car, so it passes the other as its owner's car does.
TEST_F(VehicleDrivenForOwner, ClaimsWithinARunUpOfAnotherCarDoNotSteerItIntoIt)
{
    const Vec3 standing(320.0f, kGround + 1.0f, 400.0f);
    GetWorldDefinitions().vehicleDefs[0] = SampleLightCar();
    for (const float beside : {3.5f, 4.0f, 4.5f}) {
        SCOPED_TRACE(testing::Message() << "passing " << beside << " units beside it");
        const auto pass = [&](bool claiming) {
            CRoadWarrior& other = SpawnCar(standing, false);
            m_world->vehicles.push_back(&other);
            RunFor(0.5f);
            const Vec3 otherStart = other.position;
            const Vec3 from = standing + Vec3(beside, 0.0f, -60.0f);
            CRoadWarrior& car = claiming ? PeersCar(from) : SpawnCar(from, true);
            Launch(car, Vec3(0.0f, 0.0f, 30.0f));
            for (int frame = 0; frame < static_cast<int>(3.0f / kDt); ++frame) {
                car.forward = true;
                const bool near = Horizontal(car.position, standing) < 40.0f;
                if (claiming && frame % 3 == 0) {
                    ox::Quaternion heading = car.orientation;
                    RotateOrientation(heading, Vec3(0.0f, 1.0f, 0.0f), near ? -20.0f : 0.0f);
                    car.ApplyNetworkMotion(car.position + car.velocity * 0.05f +
                                               (near ? Vec3(-4.0f, 0.0f, 0.0f) : Vec3()),
                                           heading, car.velocity, car.angularVelocity, 0.0f, 1.0f, 0.0f);
                }
                ClockedFrame(kDt);
            }
            const float moved = Horizontal(other.position, otherStart);
            car.Reset();
            other.Reset();
            m_world->roadWarriors.clear();
            m_world->vehicles.clear();
            return moved;
        };
        const float honest = pass(false);
        const float claimed = pass(true);
        EXPECT_LE(claimed, honest + 0.5f) << "the honest car moved it " << honest;
    }
}

// The claims steer a car no more than its tyres give: driven at 20 units a second with W held, claims of
// a place 10 units beside it move it across its way by no more than half the tyres' grip gives in a
// second, and claims of a heading a right angle off turn it by no more than the turn's cap gives. A place
// beside it and far ahead moves it across as well: what the engine's rule takes of the push along its
// way leaves its part across uncapped by it. Off its wheels, in the air, and beside another car within a
// run-up of it, they move it across not at all.
TEST_F(VehicleDrivenForOwner, ClaimsSteerACarNoMoreThanItsTyresGive)
{
    const Vec3 start(320.0f, kGround + 1.0f, 100.0f);
    struct SRow {
        const char* what;
        Vec3 aside;
        float turn;
        float rise;
        bool besideACar;
        float mostAcross;
        float mostTurned;
        float leastAcross;
    };
    const SRow rows[] = {
        {"a place beside it", Vec3(10.0f, 0.0f, 0.0f), 0.0f, 0.0f, false, 2.5f, 0.5f, 0.0f},
        {"a place beside it and 30 units ahead", Vec3(10.0f, 0.0f, 30.0f), 0.0f, 0.0f, false, 2.5f, 0.5f, 0.5f},
        {"a heading a right angle off", Vec3(), 90.0f, 0.0f, false, 2.5f, 0.4f, 0.0f},
        {"a place beside it while it flies", Vec3(10.0f, 0.0f, 0.0f), 0.0f, 9.0f, false, 0.3f, 0.5f, 0.0f},
        {"a heading a right angle off with a car within its run-up", Vec3(), 90.0f, 0.0f, true, 2.5f, 0.1f, 0.0f},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CRoadWarrior& car = PeersCar(start);
        if (row.besideACar) {
            m_world->vehicles.push_back(&SpawnCar(start + Vec3(14.0f, 0.0f, 20.0f), false));
        }
        Launch(car, Vec3(0.0f, row.rise, 20.0f));
        const float startX = car.position.x;
        const float startYaw = std::atan2(car.at.x, car.at.z);
        for (int frame = 0; frame < 60; ++frame) {
            if (frame % 3 == 0) {
                ox::Quaternion heading = car.orientation;
                RotateOrientation(heading, Vec3(0.0f, 1.0f, 0.0f), row.turn);
                car.ApplyNetworkMotion(car.position + car.velocity * 0.05f + row.aside, heading, car.velocity, Vec3(),
                                       0.0f, 1.0f, 0.0f);
            }
            ClockedFrame(kDt);
        }
        EXPECT_LT(std::fabs(car.position.x - startX), row.mostAcross) << "moved across its way";
        EXPECT_GE(std::fabs(car.position.x - startX), row.leastAcross) << "moved across its way";
        EXPECT_LT(std::fabs(std::remainder(std::atan2(car.at.x, car.at.z) - startYaw, 6.2831855f)), row.mostTurned);
        for (CRoadWarrior* each : m_world->roadWarriors) {
            each->Reset();
        }
        m_world->roadWarriors.clear();
        m_world->vehicles.clear();
    }
}

// Claims that hold a car on a circle tighter than its tyres take it at its speed, from a third of its lock
// and from full lock: the car, its pedal holding it at the speed, corners no tighter and no quicker across
// its way than the same car driven at full lock by its owner's own machine. Steadied by the claims at
// full lock, a car that sways there held a line a third tighter.
TEST_F(VehicleDrivenForOwner, ClaimsOfATighterCircleCornerACarNoHarderThanItsFullLock)
{
    const Vec3 start(320.0f, kGround + 1.0f, 150.0f);
    constexpr float kSeconds = 10.0f;
    // Measured once the turn has settled.
    constexpr float kSettled = 2.0f;
    struct SCornering {
        float radius = 0.0f;
        float sideways = 0.0f;
        float turned = 0.0f;
    };
    // The car launched at the speed facing +z, its pedal holding it there, driven for the seconds by the
    // steering and the claims given each frame: the radius of its way and its sideways acceleration once
    // settled, and the heading it turned then.
    const auto corner = [&](CRoadWarrior& car, float speed, const std::function<void(CRoadWarrior&, int)>& driving) {
        Launch(car, Vec3(0.0f, 0.0f, speed));
        // The way's heading, not the car's: a car sliding about its upright corners no harder for it.
        const auto heading = [&car] { return std::atan2(car.velocity.x, car.velocity.z); };
        float yaw = heading();
        float turned = 0.0f;
        float way = 0.0f;
        Vec3 was = car.position;
        for (int frame = 0; frame < static_cast<int>(kSeconds / kDt); ++frame) {
            car.forward = Speed(car) < speed;
            driving(car, frame);
            ClockedFrame(kDt);
            const float now = heading();
            if (static_cast<float>(frame) * kDt >= kSettled) {
                turned += std::remainder(now - yaw, 6.2831855f);
                way += Horizontal(car.position, was);
            }
            yaw = now;
            was = car.position;
        }
        EXPECT_GT(car.up.y, 0.9f) << "on its wheels";
        car.Reset();
        m_world->roadWarriors.clear();
        const float time = kSeconds - kSettled;
        return SCornering{way / std::fabs(turned), way * std::fabs(turned) / (time * time), turned};
    };
    // What the grip gives across the way: the tyres' friction times gravity.
    constexpr float kGrip = 1.5f * 9.81f;
    struct SRow {
        const char* what;
        float speed;
        float radius;
        float lock;
    };
    const SRow rows[] = {
        {"a 25-unit circle at 14 units a second, a third of the lock", 14.0f, 25.0f, 1.0f / 3.0f},
        {"a circle at the grip at 14 units a second, a third of the lock", 14.0f, 14.0f * 14.0f / kGrip, 1.0f / 3.0f},
        {"a circle at the grip at 14 units a second, full lock", 14.0f, 14.0f * 14.0f / kGrip, 1.0f},
        {"a circle at the grip at 26 units a second, full lock", 26.0f, 26.0f * 26.0f / kGrip, 1.0f},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        float steering = 0.0f;
        const SCornering honest = corner(SpawnCar(start, true), row.speed, [&](CRoadWarrior& car, int) {
            car.steerRight = true;
            steering = car.steering;
        });
        ASSERT_GT(std::fabs(honest.turned), 1.0f) << "the honest car turned";
        // The circle's centre lies on the side the honest car turned to: a turn about +y takes +z to +x.
        const float side = honest.turned > 0.0f ? 1.0f : -1.0f;
        const Vec3 centre = start + Vec3(side * row.radius, 0.0f, 0.0f);
        // Each claim a twentieth of a second round the circle from the car's place on it, along it.
        ox::Quaternion onwards{0.0f, 0.0f, 0.0f, 1.0f};
        RotateOrientation(onwards, Vec3(0.0f, 1.0f, 0.0f), side * row.speed * 0.05f / row.radius * 57.29578f);
        const SCornering claimed = corner(PeersCar(start), row.speed, [&](CRoadWarrior& car, int frame) {
            if (frame % 3 != 0) {
                return;
            }
            const Vec3 out = QuaternionRotateVector(
                onwards, Vec3(car.position.x - centre.x, 0.0f, car.position.z - centre.z).Normalised());
            const Vec3 along = Vec3(out.z, 0.0f, -out.x) * side;
            const Vec3 at = centre + out * row.radius;
            car.ApplyNetworkMotion(Vec3(at.x, car.position.y, at.z), Facing(along), along * row.speed,
                                   Vec3(0.0f, side * row.speed / row.radius, 0.0f), steering * row.lock,
                                   car.forward ? 1.0f : 0.0f, 0.0f);
        });
        // But for the sway of a car at full lock, which the honest car's figures vary by over a few seconds.
        EXPECT_GE(claimed.radius, honest.radius * 0.95f) << "the honest car's radius " << honest.radius;
        EXPECT_LE(claimed.sideways, honest.sideways * 1.1f)
            << "the honest car's sideways acceleration " << honest.sideways;
    }
}

}  // namespace
}  // namespace gd
