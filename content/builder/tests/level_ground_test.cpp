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

// A spot on a road's middle every few units along each of its pieces, with the piece's direction and
// the direction across it.
struct SRoadSpot {
    std::size_t road;
    std::size_t piece;
    float along;  // from the piece's start
    float x, z;
    float alongX, alongZ;
    float acrossX, acrossZ;
};

template <typename Visit> void ForEachRoadSpot(const SLevelLayout& layout, float apart, Visit visit)
{
    for (std::size_t r = 0; r < layout.roads.size(); ++r) {
        const std::vector<SPoint>& road = layout.roads[r];
        for (std::size_t i = 1; i < road.size(); ++i) {
            const SPoint& a = road[i - 1];
            const SPoint& b = road[i];
            const float length = std::hypot(b.x - a.x, b.z - a.z);
            const float alongX = (b.x - a.x) / length;
            const float alongZ = (b.z - a.z) / length;
            for (float along = 0.0f; along < length; along += apart) {
                visit(SRoadSpot{r, i, along, a.x + alongX * along, a.z + alongZ * along, alongX, alongZ, -alongZ,
                                alongX});
            }
        }
    }
}

// Every way off a road onto the land from its middle out across its edge on either side every few units
// along it, past where its verge meets the hillside: at right angles to it, and at 30 to 60 degrees as a
// car cutting a corner or a junction crosses it, forwards and backwards along it.
TEST_F(LevelGround, NoWayOffARoadHasACrestACarAtTopSpeedLeavesTheGroundOn)
{
    constexpr float kWayOffLength = 80.0f;
    constexpr float kApart = 6.0f;
    static constexpr float kDegreesToTheRoad[] = {90.0f, 60.0f, 45.0f, 30.0f, 120.0f, 135.0f, 150.0f};
    struct SWorst {
        SCrest crest;
        std::string where;
    };
    std::vector<std::vector<SWorst>> worst(s_layout->roads.size());
    for (std::size_t r = 0; r < s_layout->roads.size(); ++r) {
        worst[r].resize(s_layout->roads[r].size());
    }
    ForEachRoadSpot(*s_layout, kApart, [&worst](const SRoadSpot& spot) {
        for (const float degrees : kDegreesToTheRoad) {
            const float angle = degrees * kRadiansPerDegree;
            for (const float side : {1.0f, -1.0f}) {
                const float dx = std::cos(angle) * spot.alongX + side * std::sin(angle) * spot.acrossX;
                const float dz = std::cos(angle) * spot.alongZ + side * std::sin(angle) * spot.acrossZ;
                const SCrest crest = WorstCrest(*s_layout, spot.x, spot.z, dx, dz, kWayOffLength);
                SWorst& piece = worst[spot.road][spot.piece];
                if (crest.fallAway > piece.crest.fallAway) {
                    piece.crest = crest;
                    piece.where = std::to_string(spot.along) + " units along it, " + std::to_string(crest.along) +
                                  " units off its middle at " + std::to_string(degrees) + " degrees to it from " +
                                  std::to_string(spot.x) + ", " + std::to_string(spot.z);
                }
            }
        }
    });
    for (std::size_t r = 0; r < worst.size(); ++r) {
        for (std::size_t i = 1; i < worst[r].size(); ++i) {
            EXPECT_LE(worst[r][i].crest.fallAway, kMostFallAway)
                << "road " << r << ", piece " << i << ": the slope falls away by " << worst[r][i].crest.fallAway
                << " within " << kCellLength << " units, " << worst[r][i].where;
        }
    }
}

// The stretch a car stands on, over which a slope is measured.
constexpr float kCarLength = 4.0f;

// Every road's shoulder, on ways at right angles to it every few units along it on either side, from its
// edge to the verge's outer edge: nowhere does it rise or fall over a car's length more steeply than every
// car climbs, where a road cut into a hillside had a bank that the heavier cars stuck on. Near a junction the corner
// between two roads rises and falls with the roads' own grades, and a shoulder there is each road's side of the other;
// the ways start clear of the junctions.
TEST_F(LevelGround, NoRoadsShoulderIsSteeperThanEveryCarClimbs)
{
    constexpr float kApart = 6.0f;
    constexpr float kVergeWidth = 60.0f;
    constexpr float kClearOfJunctions = 144.0f;  // twice the verge, from a road's middle
    std::vector<float> steepest(s_layout->roads.size(), 0.0f);
    std::vector<std::string> where(s_layout->roads.size());
    ForEachRoadSpot(*s_layout, kApart, [&steepest, &where](const SRoadSpot& spot) {
        for (const SPoint& junction : s_layout->roads[spot.road]) {
            if (std::hypot(junction.x - spot.x, junction.z - spot.z) < kClearOfJunctions) {
                return;
            }
        }
        for (const float side : {1.0f, -1.0f}) {
            for (float out = s_layout->roadHalfWidth; out + kCarLength <= s_layout->roadHalfWidth + kVergeWidth;
                 out += kStep) {
                const float x = spot.x + side * spot.acrossX * out;
                const float z = spot.z + side * spot.acrossZ * out;
                const float rise = std::fabs(LayoutHeight(*s_layout, x + side * spot.acrossX * kCarLength,
                                                          z + side * spot.acrossZ * kCarLength) -
                                             LayoutHeight(*s_layout, x, z)) /
                                   kCarLength;
                if (rise > steepest[spot.road]) {
                    steepest[spot.road] = rise;
                    where[spot.road] = std::to_string(out) + " units off its middle at " + std::to_string(x) + ", " +
                                       std::to_string(z);
                }
            }
        }
    });
    for (std::size_t r = 0; r < steepest.size(); ++r) {
        EXPECT_LE(steepest[r], kSteepestShoulder)
            << "road " << r << ": the shoulder rises by " << steepest[r] << " a unit over a car's length " << where[r];
    }
}

}  // namespace
}  // namespace content::testing
