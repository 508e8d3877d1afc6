#include "game/mission_run.h"

#include "game/tests/game_run_fixture.h"
#include "platform/win32/message_queue.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace gd::test {
namespace {

TEST(MissionRunSwitch, TakesASeedMinutesAndHitchesAndNothingElse)
{
    struct SCase {
        const char* argument;
        bool taken;
        unsigned int seed;
        double minutes;
        bool hitches;
    };
    const SCase cases[] = {
        {"-missionrun=42,20,0", true, 42, 20.0, false},
        {"-missionrun=4294967295,0.5,1", true, 4294967295u, 0.5, true},
        {"-missionrun=42,20", false, 0, 0.0, false},
        {"-missionrun=42,0,0", false, 0, 0.0, false},
        {"-missionrun=42,20,2", false, 0, 0.0, false},
        {"-missionrun=-1,20,0", false, 0, 0.0, false},
        {"-missionrun=4294967296,20,0", false, 0, 0.0, false},
        {"-missionrun=42,20,1x", false, 0, 0.0, false},
        {"-missionrun=,20,1", false, 0, 0.0, false},
        {"-missionrun=42,inf,1", false, 0, 0.0, false},
        {"-single", false, 0, 0.0, false},
        {"x-missionrun=42,20,0", false, 0, 0.0, false},
    };
    for (const SCase& c : cases) {
        const std::optional<SMissionRunSettings> settings = ParseMissionRun(c.argument);
        ASSERT_EQ(settings.has_value(), c.taken) << c.argument;
        if (settings) {
            EXPECT_EQ(settings->seed, c.seed) << c.argument;
            EXPECT_EQ(settings->minutes, c.minutes) << c.argument;
            EXPECT_EQ(settings->hitches, c.hitches) << c.argument;
        }
    }
}

// One car's positions seen ten times a second for 40 s; `away` is when it holds a building.
struct STrace {
    const char* name;
    std::function<Vec3(double)> place;
    std::function<bool(double)> away;
    double shortest;
    double longest;
};

// Around a square of the side, a lap in 4 s, from one corner.
Vec3 RoundASquare(float side, double time)
{
    const double lap = std::fmod(time, 4.0);
    const float along = side * static_cast<float>(lap - std::floor(lap));
    const Vec3 corners[] = {Vec3(0.0f, 0.0f, 0.0f), Vec3(side, 0.0f, 0.0f), Vec3(side, 0.0f, side),
                            Vec3(0.0f, 0.0f, side)};
    const Vec3 directions[] = {Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f), Vec3(-1.0f, 0.0f, 0.0f),
                               Vec3(0.0f, 0.0f, -1.0f)};
    const int leg = static_cast<int>(lap);
    return corners[leg] + directions[leg] * along;
}

TEST(MissionWatch, AStandIsTheLongestTimeAllOfACarsPositionsFitWithinTenUnitsOfOneSpot)
{
    const auto never = [](double) { return false; };
    const STrace traces[] = {
        {"to and fro over 18 units, 6 units a second",
         [](double t) {
             return Vec3(18.0f - std::fabs(18.0f - std::fmod(6.0f * static_cast<float>(t), 36.0f)), 0.0f, 0.0f);
         },
         never, 40.0, 40.0},
        {"round a square of 14", [](double t) { return RoundASquare(14.0f, t); }, never, 40.0, 40.0},
        {"round a square of 15", [](double t) { return RoundASquare(15.0f, t); }, never, 1.0, 4.0},
        {"still, at a building for a second at 20 s", [](double) { return Vec3(); },
         [](double t) { return t >= 20.0 && t < 21.0; }, 19.9, 19.9},
        {"still for 10 s, then off at 6 units a second",
         [](double t) { return Vec3(6.0f * static_cast<float>(std::max(0.0, t - 10.0)), 0.0f, 0.0f); }, never, 13.3,
         13.4},
    };
    for (const STrace& trace : traces) {
        CMissionWatch watch;
        const Vec3 spot(100.0f, 0.0f, 100.0f);
        for (int tenth = 0; tenth <= 400; ++tenth) {
            const double time = tenth / 10.0;
            watch.SeeCar(0, time, spot + trace.place(time), !trace.away(time), false);
        }
        EXPECT_GE(watch.GetLongestStand(), trace.shortest - 1e-9) << trace.name;
        EXPECT_LE(watch.GetLongestStand(), trace.longest + 1e-9) << trace.name;
    }
}

TEST(MissionWatch, ACarFoundOutsideCountsOnceWhereverItIs)
{
    CMissionWatch watch;
    watch.SeeCar(1, 91.0, Vec3(-5.0f, 0.0f, 0.0f), true, true);
    watch.SeeCar(1, 92.0, Vec3(-9.0f, 0.0f, 0.0f), true, true);
    watch.SeeCar(2, 93.0, Vec3(4000.0f, 0.0f, 0.0f), false, true);
    EXPECT_EQ(watch.GetOutsideCount(), 2);
}

// The staged game started as scripts/mission-runs.sh starts it, its frames played through the game's
// frame event until the run closes the program.
class MissionRunGame : public StartedGame {
protected:
    void Start(const char* arguments)
    {
        UseStagedContent(m_folder);
        m_arguments = arguments;
        StartGame();
    }

    // The frames played up to the one that posted the quit message, whose code `exitCode` receives;
    // -1 when none did within the frames given.
    int PlayUntilQuit(int mostFrames, int* exitCode)
    {
        for (int frame = 1; frame <= mostFrames; ++frame) {
            m_game.OnFrame();
            MSG message{};
            if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) && message.message == WM_QUIT) {
                *exitCode = static_cast<int>(message.wParam);
                return frame;
            }
        }
        return -1;
    }
};

TEST_F(MissionRunGame, TheLevelPlaysUnattendedOnFramesOfASixtiethUntilItsTimeAndPrintsItsLine)
{
    Start("-missionrun=7,0.05,0");
    testing::internal::CaptureStdout();
    int exitCode = -1;
    // The first frame starts the level and takes no time; 180 more make the 3 s. In 3 s the giant tank,
    // slow to get going, stays within 10 units of its start: a stand of the whole run.
    EXPECT_EQ(PlayUntilQuit(400, &exitCode), 181);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "seed 7: no end after 3 s; outside 0; stuck 3 s; unnamed 0\n");
    EXPECT_EQ(exitCode, 0);
}

TEST_F(MissionRunGame, WithHitchesEveryFiftiethFrameLastsFourTenths)
{
    Start("-missionrun=7,0.05,1");
    testing::internal::CaptureStdout();
    int exitCode = -1;
    // 132 frames of a sixtieth and two of 0.4 s make the 3 s.
    EXPECT_EQ(PlayUntilQuit(400, &exitCode), 135);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("seed 7: no end after 3 s;", 0), 0u);
}

TEST_F(MissionRunGame, TheRunEndsWithTheLevelAndSaysHowItEnded)
{
    Start("-missionrun=9,20,0");
    int exitCode = -1;
    ASSERT_EQ(PlayUntilQuit(60, &exitCode), -1);
    testing::internal::CaptureStdout();
    m_game.pWorld->EndLevel(false, "lost for the test");
    EXPECT_EQ(PlayUntilQuit(1, &exitCode), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("seed 9: lost after 1 s; outside 0;", 0), 0u);
}

}  // namespace
}  // namespace gd::test
