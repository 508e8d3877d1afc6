#pragma once
// The program run twice from its entry point on loopback, on the null video and sound: the test's own
// process hosts with "-server" and starts a second process of this test program as a joiner, which
// runs a disabled test of its own. What both sides share: the settings, the run of the program, the
// joiner's process and its way through the spawn screen.

#include "game/game.h"
#include "game/tests/display/played_level_fixture.h"
#include "game/tests/entry_point_run.h"
#include "net/multiplayer.h"
#include "physics/dynamics_engine.h"
#include "platform/netlib/settings.h"
#include "platform/win32/command_line.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"
#include "presentation/ui/ui_entity.h"
#include "skel/shell_dispatch.h"
#include "skel/shell_main.h"
#include "skel/shell_state.h"
#include "world/world_entity.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace gd::test {

using Clock = std::chrono::steady_clock;

// A host whose level has not loaded, and so has not started its joiner, this long after it started
// closes its window: the test fails with what it waited for.
constexpr auto kMostLevelLoad = std::chrono::minutes(2);
constexpr auto kMostPlay = std::chrono::seconds(90);
constexpr auto kMostJoinerExit = std::chrono::seconds(30);

// Each process binds the game's ports on loopback only, and plays on the null video.
inline void PlayOnLoopback()
{
    ::setenv("SKARNHOLM_VIDEO", "null", 1);
    netlib::Settings settings = netlib::DefaultSettings();
    settings.bindAddress = "127.0.0.1";
    GetMultiplayer().SetNetworkSettings(settings);
}

inline int RunProgram(const char* argument, ShellEventHandler handler)
{
    const char* arguments[] = {"skarnholm", argument};
    win32::SetCommandLineFromArguments(2, arguments);
    ShellSetGameEventHandler(handler);
    const int exitCode = RunEntryPointAsAFreshProcess();
    ShellSetGameEventHandler(nullptr);
    return exitCode;
}

inline void Close()
{
    PostMessageA(GetShellState().window->window, WM_CLOSE, 0, 0);
}

// A second process of this test program that runs the named joiner's test; 0 when none started.
inline pid_t StartJoiner(const char* filter)
{
    const char* arguments[] = {"game_display_tests", "--gtest_also_run_disabled_tests", filter, nullptr};
    pid_t joiner = 0;
    if (posix_spawn(&joiner, "/proc/self/exe", nullptr, nullptr, const_cast<char**>(arguments), environ) != 0) {
        return 0;
    }
    return joiner;
}

// The joiner's exit code; -1 when it had to be killed or never ran.
inline int WaitForJoiner(pid_t joiner)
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

// How much of the time that passed since the watch started this machine's physics dropped: neither
// stepped nor still owed. A machine that stalls for longer than the physics carries (see
// CDynamicsEngine::MostCarriedTime) drops time, and two machines that drop different amounts part at
// speed however well the host's rules hold them; a bound on how the two keep in step holds only while
// neither drops more than a moment. The time the step schedule still carries is no loss: it is stepped
// over the frames after.
class CLostTimeWatch {
public:
    void Start()
    {
        m_wallStart = Clock::now();
        m_scheduledStart = Scheduled();
    }
    bool Started() const { return m_scheduledStart >= 0.0; }
    double Seconds() const
    {
        if (!Started()) {
            return 0.0;
        }
        const double wall = std::chrono::duration<double>(Clock::now() - m_wallStart).count();
        return wall - (Scheduled() - m_scheduledStart);
    }

private:
    // The time the physics stepped and still owes.
    static double Scheduled()
    {
        const CDynamicsEngine& engine = *GetDynamicsEngine();
        return engine.SimulatedSeconds() + static_cast<double>(engine.GetStepAccumulator());
    }

    Clock::time_point m_wallStart;
    double m_scheduledStart = -1.0;
};

// Where a joiner writes what it saw for its host to judge: a file in the host's run folder, whose path
// the joiner finds in its environment.
constexpr const char* kJoinerReportVariable = "SKARNHOLM_TEST_JOINER_REPORT";

inline std::filesystem::path JoinerReportPath()
{
    return std::filesystem::current_path() / "joiner-report.txt";
}

inline void ExpectJoinerReport()
{
    std::filesystem::remove(JoinerReportPath());
    ::setenv(kJoinerReportVariable, JoinerReportPath().c_str(), 1);
}

inline bool LevelLoaded()
{
    return GetGame().pWorld && GetGame().pWorld->HasLevel();
}

// On the host: the joiner's car in play and alive, with its player's record; null while it has none.
inline CRoadWarrior* JoinersCar(SPlayerInfo** player)
{
    CWorldEntity* world = GetGame().pWorld;
    for (const auto& [peer, info] : GetMultiplayer().GetPlayers()) {
        CRoadWarrior* car = world ? world->GetRoadWarrior(info->roadWarrior) : nullptr;
        if (car && car->ownerPeer == peer && car->inPlay && car->alive) {
            *player = info.get();
            return car;
        }
    }
    return nullptr;
}

// The spawn screen's Spawn button, then what the game's menu posts after its transitions, one step a
// frame from the given one; whether the joiner's car is in play.
inline bool StepThroughSpawnScreen(int& step)
{
    CUIEntity& menus = GetUIEntity();
    const CWorldEntity* world = GetGame().pWorld;
    if (step == 0 && world && world->HasLevel() && menus.bPrepReady) {
        menus.OnMenuLabel(menus.MessageLabel(kLabelSpawnButton));
        step = 1;
    } else if (step == 1) {
        menus.OnMenuLabel(menus.MessageLabel(kLabelChangeFrame));
        menus.OnMenuLabel(menus.MessageLabel(kLabelNextDeactivate));
        step = 2;
    } else if (step == 2 && world && world->GetLocalVehicle() && world->GetLocalVehicle()->alive && !menus.bMenusOpen) {
        return true;
    }
    return false;
}

// A joiner's way through its game, an idle frame at a time: through the spawn screen into play, then on
// until the host has gone or its time is up, when it closes.
struct SJoinerRun {
    int spawnStep = 0;
    bool spawned = false;
    bool hostLeft = false;
    bool closeAsked = false;
    Clock::time_point deadline = Clock::now() + kMostPlay;

    void IdleFrame()
    {
        if (closeAsked) {
            return;
        }
        if (!spawned) {
            spawned = StepThroughSpawnScreen(spawnStep);
        } else if (GetGame().GetState() == kGameStateNone) {
            hostLeft = true;
        }
        if (hostLeft || Clock::now() > deadline) {
            closeAsked = true;
            Close();
        }
    }
};

}  // namespace gd::test
