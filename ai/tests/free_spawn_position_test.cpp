#include "ai/ai_manager_entity.h"
#include "ai/line_of_sight.h"
#include "physics/physics.h"
#include "world/road_warrior.h"
#include "world/surface_grid.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace gd {
namespace {

constexpr float kExtent = 2000.0f;
constexpr float kTop = 50.0f;
const Vec3 kMiddle(1000.0f, 7.0f, 1000.0f);

// A terrain 2000 units across (201 points 10 apart) whose ground rises 0.01 a unit along x, the level's
// top 50 above it, and an oracle for the lines of sight that records them and blocks every line whose
// middle lies at a position it is told: a position's four lines and the line dropped onto it all have
// their middles there.
class FreeSpawnPosition : public testing::Test {
protected:
    void SetUp() override
    {
        CWorldEntity* world = GetWorld();
        m_savedLevel = world->levelDef;
        m_savedVehicles = world->vehicles;
        world->vehicles.clear();
        SLevelDefinition& level = world->levelDef;
        level.iNumTerrainCells = 201;
        level.fCellSize = 10.0f;
        level.vHighWorldBBox = Vec3(kExtent, kTop, kExtent);
        m_grid = std::make_unique<CSurfaceGrid>(level);
        for (int iz = 0; iz < level.iNumTerrainCells; ++iz) {
            for (int ix = 0; ix < level.iNumTerrainCells; ++ix) {
                m_grid->heights[static_cast<std::size_t>(iz * level.iNumTerrainCells + ix)] = 0.1f * float(ix);
            }
        }
        world->surfaceGrid = m_grid.get();
        Sightlines().clear();
        Blocked() = [](const Vec3&) { return false; };
        SetLineOfSightOracle([](const Vec3& from, const Vec3& to, int flags) {
            Sightlines().push_back({from, to, flags});
            return !Blocked()((from + to) * 0.5f);
        });
    }
    void TearDown() override
    {
        SetLineOfSightOracle(nullptr);
        CWorldEntity* world = GetWorld();
        world->surfaceGrid = nullptr;
        world->levelDef = m_savedLevel;
        world->vehicles = m_savedVehicles;
    }

    struct SSightline {
        Vec3 from, to;
        int flags;
    };
    static std::vector<SSightline>& Sightlines()
    {
        static std::vector<SSightline> lines;
        return lines;
    }
    static std::function<bool(const Vec3&)>& Blocked()
    {
        static std::function<bool(const Vec3&)> blocked;
        return blocked;
    }
    static bool SameSpot(const Vec3& a, const Vec3& b) { return a.x == b.x && a.z == b.z; }
    // Every position but the one given is blocked.
    static void OnlyFree(const Vec3& free)
    {
        static Vec3 s_free;
        s_free = free;
        Blocked() = [](const Vec3& p) { return !SameSpot(p, s_free); };
    }
    // The positions tested, in order, from the first line of each: the one along z.
    static std::vector<Vec3> TestedPositions()
    {
        std::vector<Vec3> positions;
        for (const SSightline& line : Sightlines()) {
            if (line.from.x == line.to.x && line.from.y == line.to.y) {
                positions.push_back((line.from + line.to) * 0.5f);
            }
        }
        return positions;
    }

    // A car of no class in the world's list, in play at the place, facing along +z.
    CRoadWarrior& CarInPlay(const Vec3& at, bool inPlay = true)
    {
        m_cars.push_back(std::make_unique<CRoadWarrior>(static_cast<std::uint8_t>(m_cars.size()), 0));
        CRoadWarrior& car = *m_cars.back();
        car.position = at;
        car.orientation = ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
        car.inPlay = inPlay;
        GetWorld()->vehicles.push_back(&car);
        return car;
    }

    CAIManagerEntity m_manager;
    std::unique_ptr<CSurfaceGrid> m_grid;
    std::vector<std::unique_ptr<CRoadWarrior>> m_cars;

private:
    SLevelDefinition m_savedLevel;
    std::vector<CVehicle*> m_savedVehicles;
};

TEST_F(FreeSpawnPosition, TheFourLinesOfSightCrossThePositionInOrderOneAboveItsOwnGround)
{
    // The ground at x 400 is 4: the ends 5 to either side stand 1 above that, not above their own ground.
    ASSERT_TRUE(m_manager.IsPositionFree(Vec3(400, 99, 600)));
    const SSightline expected[] = {
        {{400, 5, 595}, {400, 5, 605}, CPhysics::kIgnoreHullCapsulesAndWheels},
        {{395, 5, 600}, {405, 5, 600}, CPhysics::kIgnoreHullCapsulesAndWheels},
        {{405, 5, 595}, {395, 5, 605}, CPhysics::kIgnoreHullCapsulesAndWheels},
        {{395, 5, 595}, {405, 5, 605}, CPhysics::kIgnoreHullCapsulesAndWheels},
        {{400, kTop, 600}, {400, 5, 600}, CPhysics::kIgnoreHullCapsulesAndWheels},
    };
    ASSERT_EQ(Sightlines().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const SSightline& line = Sightlines()[i];
        EXPECT_EQ(line.flags, expected[i].flags);
        EXPECT_FLOAT_EQ(line.from.x, expected[i].from.x);
        EXPECT_FLOAT_EQ(line.from.y, expected[i].from.y);
        EXPECT_FLOAT_EQ(line.from.z, expected[i].from.z);
        EXPECT_FLOAT_EQ(line.to.x, expected[i].to.x);
        EXPECT_FLOAT_EQ(line.to.y, expected[i].to.y);
        EXPECT_FLOAT_EQ(line.to.z, expected[i].to.z);
    }

    // The first blocked line ends the test.
    static int s_calls;
    s_calls = 0;
    SetLineOfSightOracle([](const Vec3&, const Vec3&, int) { return ++s_calls < 2; });
    EXPECT_FALSE(m_manager.IsPositionFree(Vec3(500, 0, 500)));
    EXPECT_EQ(s_calls, 2);
}

// Each row is refused by one rule alone (or, for the last rows, by none): on the terrain, the four lines
// of sight, no roof above, no vehicle in play within reach, none with the position in its way ahead.
TEST_F(FreeSpawnPosition, EachRuleOfAFreePositionRefusesItsOwnCase)
{
    // A car in play at (500, 500) facing +z; the position's own reach is 1, the car's 0, and they keep a
    // unit apart: within 2 of the car is in reach, and its way ahead is 25 long and 2 to either side.
    const Vec3 car(500.0f, 0.0f, 500.0f);
    constexpr float kReach = 1.0f;
    struct Case {
        const char* name;
        Vec3 position;
        int blockedLine;  // the line the oracle blocks (0 to 3 across, 4 dropped from the top), -1 none
        bool carInPlay;
        bool free;
        std::size_t lines;  // tested
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"just before x 0", {-0.01f, 0, 300}, -1, true, false, 0},
        {"just past the x extent", {kExtent + 0.01f, 0, 300}, -1, true, false, 0},
        {"just before z 0", {300, 0, -0.01f}, -1, true, false, 0},
        {"just past the z extent", {300, 0, kExtent + 0.01f}, -1, true, false, 0},
        {"x not a number", {nan, 0, 300}, -1, true, false, 0},
        {"at x 0", {0, 0, 300}, -1, true, true, 5},
        {"at the x extent", {kExtent, 0, 300}, -1, true, true, 5},
        {"at z 0", {300, 0, 0}, -1, true, true, 5},
        {"at the z extent", {300, 0, kExtent}, -1, true, true, 5},
        {"its first diagonal blocked", {300, 0, 300}, 2, true, false, 3},
        {"under a roof", {300, 0, 300}, 4, true, false, 5},
        {"within the car's reach behind it", car + Vec3(0, 0, -1.5f), -1, true, false, 5},
        {"in the car's way ahead", car + Vec3(0, 0, 20), -1, true, false, 5},
        {"where a car out of play stands", car, -1, false, true, 5},
        {"just beyond the car's reach behind it", car + Vec3(0, 0, -2.01f), -1, true, true, 5},
        {"just beyond the car's way ahead", car + Vec3(0, 0, 25.01f), -1, true, true, 5},
        {"just beside the car's way ahead", car + Vec3(2.01f, 0, 10), -1, true, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_cars.clear();
        GetWorld()->vehicles.clear();
        CarInPlay(car, c.carInPlay);
        static int s_blocked;
        static int s_line;
        s_blocked = c.blockedLine;
        s_line = 0;
        Sightlines().clear();
        SetLineOfSightOracle([](const Vec3& from, const Vec3& to, int flags) {
            Sightlines().push_back({from, to, flags});
            return s_line++ != s_blocked;
        });
        EXPECT_EQ(m_manager.IsPositionFree(c.position, kReach), c.free);
        EXPECT_EQ(Sightlines().size(), c.lines);
    }
}

TEST_F(FreeSpawnPosition, AFreeStartIsReturnedUnchanged)
{
    const Vec3 found = m_manager.FindFreeSpawnPosition(kMiddle);
    EXPECT_EQ(found.x, kMiddle.x);
    EXPECT_EQ(found.y, kMiddle.y);
    EXPECT_EQ(found.z, kMiddle.z);
    EXPECT_EQ(TestedPositions().size(), 1u);
}

// The walk's first sixteen positions, from the start: +x, +z, -x, -z in turn, the legs 20, 20, 20, 40,
// 40, 40, 60, 60, 60, 80, ...; only the last is free.
TEST_F(FreeSpawnPosition, TheWalkMovesInLegsOfTwentyThenFortyThenSixtyAroundTheStart)
{
    const float walk[][2] = {{0, 0},     {20, 0},   {20, 20}, {0, 20},   {0, -20},   {40, -20}, {40, 20}, {-20, 20},
                             {-20, -40}, {40, -40}, {40, 40}, {-40, 40}, {-40, -40}, {60, -40}, {60, 60}, {-40, 60}};
    const Vec3 last = kMiddle + Vec3(walk[std::size(walk) - 1][0], 0, walk[std::size(walk) - 1][1]);
    OnlyFree(last);
    const Vec3 found = m_manager.FindFreeSpawnPosition(kMiddle, 2.0f);
    const std::vector<Vec3> tested = TestedPositions();
    ASSERT_EQ(tested.size(), std::size(walk));
    for (std::size_t i = 0; i < tested.size(); ++i) {
        EXPECT_EQ(tested[i].x, kMiddle.x + walk[i][0]) << "position " << i;
        EXPECT_EQ(tested[i].z, kMiddle.z + walk[i][1]) << "position " << i;
    }
    EXPECT_TRUE(SameSpot(found, last));
    EXPECT_EQ(found.y, kMiddle.y) << "y does not change";
}

// The walk tests every position of its own within 600 units of the start in x and z (181 of them, the
// last at (-600, -600)), and gives up at its first move beyond: the start, with a warning.
TEST_F(FreeSpawnPosition, TheWalkEndsBeyondSixHundredUnitsFromTheStartWithTheStartAndAWarning)
{
    OnlyFree(kMiddle + Vec3(-600, 0, -600));
    EXPECT_TRUE(SameSpot(m_manager.FindFreeSpawnPosition(kMiddle), kMiddle + Vec3(-600, 0, -600)))
        << "the last position within is tested";

    struct Case {
        const char* name;
        Vec3 free;  // a position no walk from the middle reaches
    };
    for (const Case& c : {Case{"free only between its positions", kMiddle + Vec3(10, 0, 10)},
                          Case{"free at the first move beyond", kMiddle + Vec3(620, 0, -600)}}) {
        SCOPED_TRACE(c.name);
        OnlyFree(c.free);
        Sightlines().clear();
        testing::internal::CaptureStderr();
        const Vec3 found = m_manager.FindFreeSpawnPosition(kMiddle);
        const std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_NE(warning.find("Warning: No free spawn position within 600 units of (1000.000000, 7.000000, "
                               "1000.000000): the start is used"),
                  std::string::npos)
            << warning;
        EXPECT_EQ(found.x, kMiddle.x);
        EXPECT_EQ(found.y, kMiddle.y);
        EXPECT_EQ(found.z, kMiddle.z);
        const std::vector<Vec3> tested = TestedPositions();
        ASSERT_EQ(tested.size(), 181u);
        for (const Vec3& p : tested) {
            EXPECT_LE(std::fabs(p.x - kMiddle.x), 600.0f);
            EXPECT_LE(std::fabs(p.z - kMiddle.z), 600.0f);
        }
        EXPECT_TRUE(SameSpot(tested.back(), kMiddle + Vec3(-600, 0, -600)));
    }
}

// A start off the terrain, too far out for a step to move it, or not a number: the walk ends after the
// same moves, with the start and the warning.
TEST_F(FreeSpawnPosition, AWalkFromOffTheTerrainEndsToo)
{
    for (const Vec3& start : {Vec3(-5000, 7, 20), Vec3(std::nanf(""), 0, 0),
                              Vec3(std::numeric_limits<float>::infinity(), 0, 0), Vec3(3e9f, 0, 3e9f)}) {
        SCOPED_TRACE(start.x);
        testing::internal::CaptureStderr();
        const Vec3 found = m_manager.FindFreeSpawnPosition(start);
        const std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_NE(warning.find("No free spawn position within 600 units"), std::string::npos) << warning;
        EXPECT_TRUE(found.x == start.x || (std::isnan(found.x) && std::isnan(start.x)));
        EXPECT_EQ(found.z, start.z);
    }
}

}  // namespace
}  // namespace gd
