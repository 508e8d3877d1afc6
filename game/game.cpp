#include "game/game.h"

#include "game/config_system.h"
#include "game/timer.h"
#include "platform/crt/random.h"
#include "script/scripting.h"
#include "skel/shell_engine.h"
#include "skel/shell_report.h"
#include "skel/shell_state.h"

#include <ctime>

namespace {

constexpr int kDefaultScreenWidth = 1024;
constexpr int kDefaultScreenHeight = 768;

bool Fail(const char* message)
{
    ShellReportError(message);
    return false;
}

EShellResult Answer(bool succeeded)
{
    return succeeded ? kShellHandled : kShellFailed;
}

}  // namespace

CGame& GetGame()
{
    static CGame game;
    return game;
}

EShellResult CGame::HandleAppEvent(EShellEvent event, void* argument)
{
    CGame& game = GetGame();
    switch (event) {
    case kEventClientSize:
    case kEventPluginsAttached:
        return kShellHandled;
    case kEventStart:
        return Answer(game.OnEngineStarted(static_cast<HWND>(argument)));
    case kEventStop:
        game.OnShutdown();
        return kShellHandled;
    case kEventInitialise:
        return Answer(game.OnInitialise());
    case kEventIdleFrame:
        game.OnFrame();
        return kShellHandled;
    case kEventArgumentBeforeStart:
        game.ParseCommandLine(argument ? static_cast<const char*>(argument) : "");
        return kShellHandled;
    default:
        return kShellNotHandled;
    }
}

bool CGame::OnInitialise()
{
    if (!ShellInitialise()) return false;
    GetTimer().Start();
    if (!gd::GetScripting().Init()) return Fail("Cannot initialize scripting system.");

    gd::CConfigSystem* config = gd::GetConfigSystem();
    if (!config || !config->LoadConfig()) return Fail("Cannot initialize config system.");

    SShellState& shell = GetShellState();
    int width = kDefaultScreenWidth;
    int height = kDefaultScreenHeight;
    bool fullScreen = true;
    config->GetElementInt("screenWidth", &width);
    config->GetElementInt("screenHeight", &height);
    config->GetElementBool("fullScreen", &fullScreen);
    if (shell.clientWidth == 0) shell.clientWidth = width;
    if (shell.clientHeight == 0) shell.clientHeight = height;

    shell.title = "Korvath";
    shell.windowRecord.fullScreen = fullScreen ? 1 : 0;
    crt::SeedRandom(static_cast<unsigned int>(std::time(nullptr)));
    return true;
}

bool CGame::OnEngineStarted(HWND window)
{
    if (!ShellOpenEngine(window)) return Fail("Error initializing Oxmire.");
    if (!Attach(nullptr)) return Fail("Error initializing game.");
    const SMessageArg name = SMessageArg::InitText("Game top level entity");
    SendSimpleMessage(kMsgSetName, &name);
    return true;
}

void CGame::OnFrame()
{
    CTimer& timer = GetTimer();
    const double now = timer.GetTime();
    if (m_bFirstFrame) {
        m_dLastFramesPerSecondTime = now;
        m_bFirstFrame = false;
    }
    if (now - m_dLastFramesPerSecondTime > 1.0) {
        m_dLastFramesPerSecondTime = now;
        m_iFramesPerSecond = m_iFrameCounter;
        m_iFrameCounter = 0;
    }
    timer.GetElapsed();
    ++m_iFrameCounter;
}

void CGame::OnShutdown()
{
    Detach();
    if (gd::CConfigSystem* config = gd::GetConfigSystem()) config->SaveConfig();
    ShellCloseEngine();
}

void CGame::ParseCommandLine(const std::string& argument)
{
    if (argument.find("-single") != std::string::npos) {
        m_eStartMode = kStartModeSinglePlayer;
    } else if (argument.find("-server") != std::string::npos) {
        m_eStartMode = kStartModeServer;
    } else if (argument.find("-join") != std::string::npos) {
        const std::string::size_type equals = argument.find('=');
        if (equals == std::string::npos) return;
        const std::string host = argument.substr(equals + 1);
        if (host.empty()) return;
        m_strJoinHost = host;
        m_eStartMode = kStartModeJoin;
    }
}
