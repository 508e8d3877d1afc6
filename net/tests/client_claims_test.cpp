// The server's bounds on what a client says of its own car that stand on their own: how old it may
// believe a message, and when the client's car and the server's body of it count as apart and when its
// claims end a silence.
#include "net/client_claims.h"

#include "engine/world/tests/world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace gd {
namespace {

// Half the round trip the layer measured and a tenth of a second for the frames at either end, never
// more than a quarter of a second, never more than the message says.
TEST(BelievedMessageAge, IsHalfTheRoundTripAndAMarginAtMostAndNeverOverAQuarterOfASecond)
{
    struct SCase {
        const char* what;
        float stated;
        int pingMilliseconds;
        float believed;
    };
    const SCase cases[] = {
        {"a loopback's round trip", 2.0f, 2, 0.101f},   {"a round trip of 100 ms", 0.5f, 100, 0.15f},
        {"a round trip of 250 ms", 0.5f, 250, 0.225f},  {"a round trip of 600 ms", 2.0f, 600, 0.25f},
        {"younger than it may be", 0.05f, 100, 0.05f},  {"stamped in the future", -1.0f, 100, 0.0f},
        {"no round trip measured yet", 2.0f, -1, 0.1f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(BelievedMessageAge(c.stated, c.pingMilliseconds), c.believed, 1e-6f);
    }
}

// A few units apart and a fifth of a second's drive at the claimed speed, for three quarters of a second
// of the server's time, or three times that at once, or beyond it at all as its client's silence ends.
TEST(ClaimDrift, CountsApartOnlyBeyondItsMarginForAWhileOrFarBeyondAtOnce)
{
    struct SStep {
        double at;
        float distance;
        float speed;
        bool apart;
        bool endsSilence = false;
    };
    struct SCase {
        const char* what;
        std::vector<SStep> steps;
    };
    const SCase cases[] = {
        {"within the margin for long", {{0.0, 5.9f, 0.0f, false}, {1.0, 5.9f, 0.0f, false}, {5.0, 5.9f, 0.0f, false}}},
        {"beyond the margin, not yet for long", {{0.0, 7.0f, 0.0f, false}, {0.7, 7.0f, 0.0f, false}}},
        {"beyond the margin for long", {{0.0, 7.0f, 0.0f, false}, {0.4, 8.0f, 0.0f, false}, {0.75, 7.0f, 0.0f, true}}},
        {"back within it starts afresh",
         {{0.0, 7.0f, 0.0f, false}, {0.5, 3.0f, 0.0f, false}, {0.9, 7.0f, 0.0f, false}, {1.5, 7.0f, 0.0f, false}}},
        {"far beyond at once", {{0.0, 18.1f, 0.0f, true}}},
        {"the margin of a car at speed", {{0.0, 11.9f, 30.0f, false}, {1.0, 11.9f, 30.0f, false}}},
        {"far beyond a car at speed", {{0.0, 35.9f, 30.0f, false}, {0.1, 36.1f, 30.0f, true}}},
        {"beyond the margin as a silence ends", {{0.0, 5.0f, 0.0f, false, true}, {1.0, 6.1f, 0.0f, true, true}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CClaimDrift drift;
        for (const SStep& step : c.steps) {
            EXPECT_EQ(drift.ShowsApart(step.distance, step.speed, step.at, step.endsSilence), step.apart) << step.at;
        }
    }
}

// Orientations turn vectors through the engine's maths.
class ClaimParting : public ox::test::WorldTest {};

// Two cars part at their velocities or, once each runs where it faces, along their noses (or tails,
// backing), whichever is faster; a car tipped on its nose runs where it goes.
TEST_F(ClaimParting, IsAtTheirVelocitiesOrAlongTheirFacingsWhicheverIsFaster)
{
    // Turns about the upright, and a quarter turn that tips the nose down and to the side.
    const auto yawed = [](float degrees) {
        const float half = degrees / 57.29578f / 2.0f;
        return ox::Quaternion{0.0f, std::sin(half), 0.0f, std::cos(half)};
    };
    const ox::Quaternion tipped{0.6646f, 0.2419f, 0.0f, 0.7071f};
    struct SCase {
        const char* what;
        Vec3 claimedVelocity;
        ox::Quaternion claimedFacing;
        Vec3 bodyVelocity;
        ox::Quaternion bodyFacing;
        float parting;
    };
    const SCase cases[] = {
        {"alike", {0, 0, 30}, yawed(0), {0, 0, 30}, yawed(0), 0.0f},
        {"at different speeds", {0, 0, 30}, yawed(0), {0, 0, 20}, yawed(0), 10.0f},
        {"sliding with its nose 45 degrees off its way", {0, 0, 30}, yawed(45), {0, 0, 30}, yawed(0), 22.96f},
        {"one backing, the other driving the same way", {0, 0, -10}, yawed(0), {0, 0, -10}, yawed(180), 0.0f},
        {"tipped on its nose", {0, 0, 10}, tipped, {0, 0, 10}, yawed(0), 0.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(CClaimDrift::PartingSpeed(c.claimedVelocity, c.claimedFacing, c.bodyVelocity, c.bodyFacing),
                    c.parting, 0.05f);
    }
}

// A silence is its client's, on the clock of the claims' stamps: a claim sent more than a second after the
// last one taken ends one, however late or bunched the server read them; the clock wraps, a claim that
// overtook an older one is no silence, and the first claim after the car was put into play is none.
TEST(ClaimDrift, ASilenceIsAGapBetweenTheStampsOfTheClaimsTaken)
{
    struct SSent {
        std::uint32_t stamp;
        bool endsSilence;
    };
    struct SCase {
        const char* what;
        std::vector<SSent> sent;
    };
    const SCase cases[] = {
        {"twenty a second", {{1000, false}, {1050, false}, {1100, false}}},
        {"a gap of the silence's length", {{1000, false}, {2000, false}}},
        {"a gap just beyond it", {{1000, false}, {2001, true}, {2051, false}}},
        {"across the clock's wrap", {{0xffffff00u, false}, {0x00000010u, false}, {0x00000500u, true}}},
        {"an older claim overtaken", {{5000, false}, {4000, false}, {5050, false}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CClaimDrift drift;
        for (const SSent& sent : c.sent) {
            EXPECT_EQ(drift.TakeSent(sent.stamp), sent.endsSilence) << sent.stamp;
        }
    }
    CClaimDrift drift;
    drift.TakeSent(1000);
    drift.Restart();
    EXPECT_FALSE(drift.TakeSent(9000)) << "the first claim after a placement";
}

}  // namespace
}  // namespace gd
