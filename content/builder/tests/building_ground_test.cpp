// The ground round each building of the sample level, where its levelled ground meets the hillside and
// the roads: no car at its top speed leaves the ground on a way out. A car driving over a crest at speed v
// where the slope falls away by s leaves the ground and rises v^2 s^2 / 2g above it; over the crests
// allowed here the light car at its top speed of 30 rises less than three quarters of a unit. A dip,
// where the slope rises, presses a car onto its wheels: only the falling away is bounded.

#include "content/builder/building_shape.h"
#include "content/builder/level_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace content::testing {
namespace {

// The most the slope may fall away within one cell's length along a way out.
constexpr float kMostFallAway = 0.125f;
constexpr float kCellLength = 12.0f;
// A way out runs this far from the building's walls, past where its levelled ground meets the hillside,
// or up to a road, which keeps its own level.
constexpr float kWayOutLength = 100.0f;
constexpr float kStep = 1.0f;
constexpr float kDegreesApart = 2.0f;
constexpr float kRadiansPerDegree = 0.017453292f;

struct SCrest {
    float fallAway = 0.0f;
    float degrees = 0.0f;      // the way out's heading, from the building's facing
    float beyondWalls = 0.0f;  // where the crest begins
};

class BuildingGround : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { s_layout = new SLevelLayout(MakeLevelLayout()); }
    static void TearDownTestSuite()
    {
        delete s_layout;
        s_layout = nullptr;
    }

    // The worst crest on the way out from the building's middle at the heading, from its walls on.
    static SCrest WorstCrest(const SPlacement& building, float degrees)
    {
        const float facing = building.heading * kRadiansPerDegree;
        const float forwardX = std::sin(facing);
        const float forwardZ = std::cos(facing);
        const float middleX = building.position.x - forwardX * kBuildingSetBack;
        const float middleZ = building.position.z - forwardZ * kBuildingSetBack;
        const float way = facing + degrees * kRadiansPerDegree;
        const float dx = std::sin(way);
        const float dz = std::cos(way);
        const float along = std::fabs(dx * forwardX + dz * forwardZ);
        const float across = std::fabs(dx * forwardZ - dz * forwardX);
        const float walls = kBuildingHalfSide / std::max(along, across);
        std::vector<float> slopes;
        float previous = LayoutHeight(*s_layout, middleX + dx * walls, middleZ + dz * walls);
        for (float out = kStep; out <= kWayOutLength; out += kStep) {
            const float x = middleX + dx * (walls + out);
            const float z = middleZ + dz * (walls + out);
            if (DistanceToRoads(*s_layout, x, z) < s_layout->roadHalfWidth) {
                break;
            }
            const float height = LayoutHeight(*s_layout, x, z);
            slopes.push_back((height - previous) / kStep);
            previous = height;
        }
        SCrest worst{0.0f, degrees, 0.0f};
        const auto window = static_cast<std::size_t>(kCellLength / kStep);
        for (std::size_t i = 0; i < slopes.size(); ++i) {
            for (std::size_t j = i + 1; j < slopes.size() && j <= i + window; ++j) {
                if (slopes[i] - slopes[j] > worst.fallAway) {
                    worst = SCrest{slopes[i] - slopes[j], degrees, static_cast<float>(i) * kStep};
                }
            }
        }
        return worst;
    }

    static SLevelLayout* s_layout;
};

SLevelLayout* BuildingGround::s_layout = nullptr;

TEST_P(BuildingGround, NoWayOutHasACrestACarAtTopSpeedLeavesTheGroundOn)
{
    ASSERT_EQ(s_layout->buildings.size(), 6u);
    const SPlacement& building = s_layout->buildings[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(building.name);
    SCrest worst;
    for (float degrees = 0.0f; degrees < 360.0f; degrees += kDegreesApart) {
        const SCrest crest = WorstCrest(building, degrees);
        if (crest.fallAway > worst.fallAway) {
            worst = crest;
        }
    }
    EXPECT_LE(worst.fallAway, kMostFallAway)
        << "the slope falls away by " << worst.fallAway << " within " << kCellLength << " units on the way out "
        << worst.degrees << " degrees from the building's facing, " << worst.beyondWalls << " units beyond its walls";
}

INSTANTIATE_TEST_SUITE_P(SampleLevel, BuildingGround, ::testing::Range(0, 6));

}  // namespace
}  // namespace content::testing
