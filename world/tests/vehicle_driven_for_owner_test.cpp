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
    struct SCase {
        const char* what;
        double late;
        float silentFrom;
        float silentFor;
    };
    const SCase cases[] = {
        {"heard 50 ms late", 0.05, -1.0f, 0.0f},
        {"heard 150 ms late", 0.15, -1.0f, 0.0f},
        {"heard 100 ms late, silent for 2 s in the bend", 0.1, 4.0f, 2.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SDrift drift = FollowOwnersDrive(start, drive, c.late, c.silentFrom, c.silentFor);
        EXPECT_LT(drift.most, 3.0f) << "at " << drift.at << " s";
    }
}

TEST_F(VehicleDrivenForOwner, ItsOwnersPedalsAndSteeringAreHeldToWhatTheCarHas)
{
    CRoadWarrior& car = PeersCar(Vec3(320.0f, kGround + 1.0f, 100.0f));
    const ox::Quaternion facing = car.orientation;
    Claim(car, car.position, Vec3(), facing, 9.0f, -4.0f);
    EXPECT_EQ(car.throttle, CVehicle::kTurboBoost);
    EXPECT_EQ(car.steering, -1.0f);
    // Turbo for as long as its meter lasts (20 a second from 100, and a little the owner's machine may
    // run it below), then the plain throttle however long its owner claims more.
    float turboSeconds = 0.0f;
    for (int frame = 0; frame < 60 * 10; ++frame) {
        if (frame % 3 == 0) {
            Claim(car, car.position, car.velocity, car.orientation, 1.5f, 0.0f);
        }
        ClockedFrame(kDt);
        turboSeconds += car.throttle > 1.0f ? kDt : 0.0f;
    }
    EXPECT_NEAR(turboSeconds, 5.5f, 0.3f);
    Claim(car, car.position, car.velocity, car.orientation, -3.0f, 0.0f);
    EXPECT_EQ(car.throttle, -1.0f) << "no turbo backwards";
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

}  // namespace
}  // namespace gd
