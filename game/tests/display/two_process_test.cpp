// The program run twice from its entry point on loopback, on the null video and sound: this process
// hosts with "-server"; once its level is loaded it starts a second process of this test program,
// which joins with "-join=127.0.0.1", loads the level and spawns through its spawn screen. The host
// sees the joiner's car in play, then closes; the joiner sees the host leave and closes. Every wait
// is bounded by a deadline after which the waiting side closes its window.
#include "game/game.h"
#include "game/tests/display/played_level_fixture.h"
#include "game/tests/entry_point_run.h"
#include "net/multiplayer.h"
#include "platform/netlib/settings.h"
#include "platform/win32/command_line.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"
#include "presentation/ui/ui_entity.h"
#include "skel/shell_dispatch.h"
#include "skel/shell_main.h"
#include "skel/shell_state.h"
#include "world/road_warrior.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace gd {
namespace {

using namespace test;
using Clock = std::chrono::steady_clock;

constexpr auto kMostPlay = std::chrono::seconds(90);
// The host keeps playing this long once it saw the joiner's car, so that the joiner plays too.
constexpr auto kPlayTogether = std::chrono::seconds(2);
constexpr auto kMostJoinerExit = std::chrono::seconds(30);

// Each process binds the game's ports on loopback only, and plays on the null video.
void PlayOnLoopback()
{
    ::setenv("SKARNHOLM_VIDEO", "null", 1);
    netlib::Settings settings = netlib::DefaultSettings();
    settings.bindAddress = "127.0.0.1";
    GetMultiplayer().SetNetworkSettings(settings);
}

int RunProgram(const char* argument, ShellEventHandler handler)
{
    const char* arguments[] = {"skarnholm", argument};
    win32::SetCommandLineFromArguments(2, arguments);
    ShellSetGameEventHandler(handler);
    const int exitCode = RunEntryPointAsAFreshProcess();
    ShellSetGameEventHandler(nullptr);
    return exitCode;
}

void Close()
{
    PostMessageA(GetShellState().window->window, WM_CLOSE, 0, 0);
}

struct SHost {
    static inline pid_t joiner = 0;
    static inline bool joinerCarSeen = false;
    static inline bool closeAsked = false;
    static inline Clock::time_point deadline;

    static void StartJoiner()
    {
        const char* arguments[] = {"game_display_tests", "--gtest_also_run_disabled_tests",
                                   "--gtest_filter=TwoProcesses.DISABLED_TheJoinerLoadsSpawnsAndSeesTheHostLeave",
                                   nullptr};
        if (posix_spawn(&joiner, "/proc/self/exe", nullptr, nullptr, const_cast<char**>(arguments), environ) != 0) {
            joiner = 0;
        }
    }

    // A car a joiner owns is in play and alive.
    static bool JoinerCarInPlay()
    {
        const CWorldEntity* world = GetGame().pWorld;
        for (const auto& [peer, player] : GetMultiplayer().GetPlayers()) {
            if (player->roadWarrior < world->roadWarriors.size()) {
                const CRoadWarrior& car = *world->roadWarriors[player->roadWarrior];
                if (car.ownerPeer == peer && car.inPlay && car.alive) {
                    return true;
                }
            }
        }
        return false;
    }

    static EShellResult HandleEvent(EShellEvent event, void* argument)
    {
        const EShellResult result = CGame::HandleAppEvent(event, argument);
        if (event != kEventIdleFrame || closeAsked) {
            return result;
        }
        if (joiner == 0 && GetGame().pWorld && GetGame().pWorld->HasLevel()) {
            StartJoiner();
            deadline = Clock::now() + kMostPlay;
        }
        if (joiner != 0 && !joinerCarSeen && JoinerCarInPlay()) {
            joinerCarSeen = true;
            deadline = Clock::now() + kPlayTogether;
        }
        if (joiner != 0 && Clock::now() > deadline) {
            closeAsked = true;
            Close();
        }
        return result;
    }

    // The joiner's exit code; -1 when it had to be killed or never ran.
    static int WaitForJoiner()
    {
        const Clock::time_point last = Clock::now() + kMostJoinerExit;
        int status = 0;
        while (joiner != 0 && Clock::now() < last) {
            if (waitpid(joiner, &status, WNOHANG) == joiner) {
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (joiner != 0) {
            kill(joiner, SIGKILL);
            waitpid(joiner, &status, 0);
        }
        return -1;
    }
};

struct SJoiner {
    static inline int spawnStep = 0;
    static inline bool spawned = false;
    static inline bool hostLeft = false;
    static inline bool closeAsked = false;
    static inline Clock::time_point deadline = Clock::now() + kMostPlay;

    // The spawn screen's Spawn button, then what the game's menu posts after its transitions.
    static void StepThroughSpawnScreen()
    {
        CUIEntity& menus = GetUIEntity();
        const CWorldEntity* world = GetGame().pWorld;
        if (spawnStep == 0 && world && world->HasLevel() && menus.bPrepReady) {
            menus.OnMenuLabel(menus.MessageLabel(kLabelSpawnButton));
            spawnStep = 1;
        } else if (spawnStep == 1) {
            menus.OnMenuLabel(menus.MessageLabel(kLabelChangeFrame));
            menus.OnMenuLabel(menus.MessageLabel(kLabelNextDeactivate));
            spawnStep = 2;
        } else if (spawnStep == 2 && world && world->GetLocalVehicle() && world->GetLocalVehicle()->alive &&
                   !menus.bMenusOpen) {
            spawned = true;
        }
    }

    static EShellResult HandleEvent(EShellEvent event, void* argument)
    {
        const EShellResult result = CGame::HandleAppEvent(event, argument);
        if (event != kEventIdleFrame || closeAsked) {
            return result;
        }
        if (!spawned) {
            StepThroughSpawnScreen();
        } else if (GetGame().GetState() == kGameStateNone) {
            hostLeft = true;
        }
        if (hostLeft || Clock::now() > deadline) {
            closeAsked = true;
            Close();
        }
        return result;
    }
};

TEST(TwoProcesses, AJoinerLoadsSpawnsAndTheHostSeesItsCar)
{
    StagedRunFolder folder;
    PlayOnLoopback();
    const int exitCode = RunProgram("-server", &SHost::HandleEvent);
    const int joinerExitCode = SHost::WaitForJoiner();

    EXPECT_EQ(exitCode, 0);
    ASSERT_NE(SHost::joiner, 0) << "the host's level loaded and the joiner started";
    EXPECT_TRUE(SHost::joinerCarSeen) << "the joiner's car came into play on the host";
    EXPECT_EQ(joinerExitCode, 0) << "the joiner's own checks passed";
}

// Run only by the host's test, as its second process.
TEST(TwoProcesses, DISABLED_TheJoinerLoadsSpawnsAndSeesTheHostLeave)
{
    StagedRunFolder folder;
    PlayOnLoopback();
    const int exitCode = RunProgram("-join=127.0.0.1", &SJoiner::HandleEvent);

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(SJoiner::spawned) << "the joiner loaded the level and its car spawned";
    EXPECT_TRUE(SJoiner::hostLeft) << "the host's leaving ended the joiner's game";
}

}  // namespace
}  // namespace gd
