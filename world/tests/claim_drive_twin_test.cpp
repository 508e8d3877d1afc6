// TEMPORARY tuning experiment
#include "physics/spatial_helpers.h"
#include "platform/win32/performance_counter.h"
#include "world/tests/vehicle_test_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>

namespace gd {
namespace {

// Puts simulated time in place of the performance counter while it lives and restores the previous
// clock afterwards. One tick is a nanosecond, so 1000 seconds read as 10^12.
class CTwinClock : public win32::CounterClock {
public:
    CTwinClock() : m_previous(win32::SetCounterClock(this)) {}
    ~CTwinClock() override { win32::SetCounterClock(m_previous); }
    bool Frequency(LONGLONG* c) override { *c = 1000000000; return true; }
    bool Counter(LONGLONG* c) override { *c = static_cast<LONGLONG>(std::llround(seconds * 1e9)); return true; }
    double seconds = 1000.0;
private:
    win32::CounterClock* m_previous;
};

// A snapshot of the leading car's motion, stamped with the simulated time at which it was taken.
struct SClaim { double at; Vec3 p; ox::Quaternion q; Vec3 v; Vec3 w; float s; float t; };

class Twin : public VehicleTest {};

TEST_F(Twin, Tracks)
{
    CTwinClock clock;
    m_network.server = true;
    m_network.networked = true;
    GetWorldDefinitions().vehicleDefs[0] = QuickCar();
    CRoadWarrior& a = SpawnCar(Vec3(160, kGround + 1, 250), true);
    CRoadWarrior& b = SpawnCar(Vec3(480, kGround + 1, 250), false);
    a.authority = true;
    b.authority = false;
    b.SetOwnerPeerId(netlib::SPeerId{0x0100007f, 6005});
    ASSERT_TRUE(b.IsDrivenForItsOwner());
    // The cars start 320 apart in x, so shifting a claim by this much puts it on the follower's
    // own track.
    const Vec3 offset(320, 0, 0);
    const double delay = std::getenv("TWIN_DELAY") ? std::atof(std::getenv("TWIN_DELAY")) : 0.08;
    const float jitter = std::getenv("TWIN_JITTER") ? std::atof(std::getenv("TWIN_JITTER")) : 0.0f;
    std::deque<SClaim> queue;
    float worst = 0, sum = 0; int n = 0;
    int frame = 0;
    for (double t = 0; t < 24.0; ++frame) {
        float dt = kDt;
        // Varies the frame time in a fixed pattern that repeats every 13 frames, so runs can be
        // compared; the extra reaches at most 12/13 of the jitter.
        if (jitter > 0) dt = kDt + jitter * static_cast<float>((frame * 7919) % 13) / 13.0f;
        t += dt;
        clock.seconds += dt;
        a.forward = t > 1 && t < 20 && !(t > 15 && t < 16);
        a.reverse = t > 15 && t < 16;
        a.turbo = t > 10 && t < 12;
        a.steerRight = t > 3 && !(t > 8 && t < 8.6) && !(t > 13 && t < 13.5);
        a.steerLeft = false;
        Frame(dt);
        if (frame % 3 == 0) {
            queue.push_back({clock.seconds, a.position + offset, a.orientation, a.velocity, a.angularVelocity, a.steering, a.throttle});
        }
        // Claims arrive in order once they are old enough, each with its true age, which can
        // exceed the delay by part of a frame.
        while (!queue.empty() && clock.seconds - queue.front().at >= delay) {
            const SClaim& c = queue.front();
            b.ApplyNetworkMotion(c.p, c.q, c.v, c.w, c.s, c.t, static_cast<float>(clock.seconds - c.at));
            queue.pop_front();
        }
        // the drift as the host measures it: the claim as it arrives against the body
        const Vec3 lagging = a.position + offset - a.velocity * static_cast<float>(delay);
        const float d = (b.position - lagging).Length();
        worst = std::max(worst, d); sum += d; ++n;
        if (frame % 30 == 0) std::printf("t %5.2f drift %5.2f a %6.1f %6.1f v %5.1f | b %6.1f %6.1f v %5.1f up %.2f\n", t, d, a.position.x, a.position.z, a.velocity.Length(), b.position.x - 320, b.position.z, b.velocity.Length(), b.up.y);
    }
    // Drift is only reported; the single assertion in this body checks how the second car is
    // driven.
    std::printf("worst %.2f mean %.2f\n", worst, sum / n);
}

}  // namespace
}  // namespace gd
