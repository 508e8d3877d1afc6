// The sample level's ground where its levels meet the land, round each building and across each road's edge: no
// car at its top speed leaves the ground on a way out. A car driving over a crest at speed v where the
// slope falls away by s leaves the ground and rises v^2 s^2 / 2g above it; over the crests allowed here
// the light car at its top speed of 30 rises less than three quarters of a unit. A dip, where the slope
// rises, presses a car onto its wheels: only the falling away is bounded.

#include "content/builder/building_shape.h"
#include "content/builder/level_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace content::testing {
namespace {

// The most the slope may fall away within one cell's length along a way.
constexpr float kMostFallAway = 0.125f;
constexpr float kCellLength = 12.0f;
constexpr float kStep = 1.0f;
constexpr float kRadiansPerDegree = 0.017453292f;

struct SCrest {
    float fallAway = 0.0f;
    float along = 0.0f;  // where it begins, from the way's start
};

// The worst crest on the straight way from the start in the unit direction over the length, onto and across
// any road it meets.
SCrest WorstCrest(const SLevelLayout& layout, float x, float z, float dx, float dz, float length)
{
    std::vector<float> slopes;
    float previous = LayoutHeight(layout, x, z);
    for (float out = kStep; out <= length; out += kStep) {
        const float px = x + dx * out;
        const float pz = z + dz * out;
        const float height = LayoutHeight(layout, px, pz);
        slopes.push_back((height - previous) / kStep);
        previous = height;
    }
    SCrest worst;
    const auto window = static_cast<std::size_t>(kCellLength / kStep);
    for (std::size_t i = 0; i < slopes.size(); ++i) {
        for (std::size_t j = i + 1; j < slopes.size() && j <= i + window; ++j) {
            if (slopes[i] - slopes[j] > worst.fallAway) {
                worst = SCrest{slopes[i] - slopes[j], static_cast<float>(i) * kStep};
            }
        }
    }
    return worst;
}

class LevelGround : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_layout = new SLevelLayout(MakeLevelLayout()); }
    static void TearDownTestSuite()
    {
        delete s_layout;
        s_layout = nullptr;
    }

    static SLevelLayout* s_layout;
};

SLevelLayout* LevelGround::s_layout = nullptr;

class BuildingGround : public LevelGround, public ::testing::WithParamInterface<int> {};

// Every way out of a building, from its walls past where its levelled ground meets the hillside and across
// the edge of any road it reaches.
TEST_P(BuildingGround, NoWayOutHasACrestACarAtTopSpeedLeavesTheGroundOn)
{
    constexpr float kWayOutLength = 100.0f;
    constexpr float kDegreesApart = 2.0f;
    ASSERT_EQ(s_layout->buildings.size(), 6u);
    const SPlacement& building = s_layout->buildings[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(building.name);
    const float facing = building.heading * kRadiansPerDegree;
    const float forwardX = std::sin(facing);
    const float forwardZ = std::cos(facing);
    const float middleX = building.position.x - forwardX * kBuildingSetBack;
    const float middleZ = building.position.z - forwardZ * kBuildingSetBack;
    SCrest worst;
    float worstDegrees = 0.0f;
    for (float degrees = 0.0f; degrees < 360.0f; degrees += kDegreesApart) {
        const float way = facing + degrees * kRadiansPerDegree;
        const float dx = std::sin(way);
        const float dz = std::cos(way);
        const float walls = kBuildingHalfSide / std::max(std::fabs(dx * forwardX + dz * forwardZ),
                                                         std::fabs(dx * forwardZ - dz * forwardX));
        const SCrest crest = WorstCrest(*s_layout, middleX + dx * walls, middleZ + dz * walls, dx, dz, kWayOutLength);
        if (crest.fallAway > worst.fallAway) {
            worst = crest;
            worstDegrees = degrees;
        }
    }
    EXPECT_LE(worst.fallAway, kMostFallAway)
        << "the slope falls away by " << worst.fallAway << " within " << kCellLength << " units on the way out "
        << worstDegrees << " degrees from the building's facing, " << worst.along << " units beyond its walls";
}

INSTANTIATE_TEST_SUITE_P(SampleLevel, BuildingGround, ::testing::Range(0, 6));

// Every way off a road onto the land, at right angles to it from its middle out across its edge on either
// side every few units along it, past where its verge meets the hillside.
TEST_F(LevelGround, NoWayOffARoadHasACrestACarAtTopSpeedLeavesTheGroundOn)
{
    constexpr float kWayOffLength = 80.0f;
    constexpr float kApart = 6.0f;
    for (std::size_t r = 0; r < s_layout->roads.size(); ++r) {
        const std::vector<SPoint>& road = s_layout->roads[r];
        for (std::size_t i = 1; i < road.size(); ++i) {
            const SPoint& a = road[i - 1];
            const SPoint& b = road[i];
            const float length = std::hypot(b.x - a.x, b.z - a.z);
            const float acrossX = -(b.z - a.z) / length;
            const float acrossZ = (b.x - a.x) / length;
            SCrest worst;
            std::string where;
            for (float along = 0.0f; along < length; along += kApart) {
                for (const float side : {1.0f, -1.0f}) {
                    const float x = a.x + (b.x - a.x) * along / length;
                    const float z = a.z + (b.z - a.z) * along / length;
                    const SCrest crest = WorstCrest(*s_layout, x, z, side * acrossX, side * acrossZ, kWayOffLength);
                    if (crest.fallAway > worst.fallAway) {
                        worst = crest;
                        where = std::to_string(along) + " units along it, " + std::to_string(crest.along) +
                                " units off its middle at " + std::to_string(x) + ", " + std::to_string(z);
                    }
                }
            }
            EXPECT_LE(worst.fallAway, kMostFallAway)
                << "road " << r << ", piece " << i << ": the slope falls away by " << worst.fallAway << " within "
                << kCellLength << " units, " << where;
        }
    }
}

}  // namespace
}  // namespace content::testing
