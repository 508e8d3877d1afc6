#include "ai/level_folder.h"
#include "base/profiler.h"
#include "game/game.h"
#include "net/multiplayer.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/ui/ui_entity.h"
#include "script/script_call.h"
#include "script/scripting.h"
#include "skel/shell_main.h"
#include "skel/shell_report.h"
#include "skel/shell_services.h"
#include "skel/shell_state.h"
#include "world/definition_checks.h"
#include "world/world_entity.h"

#include <algorithm>
#include <optional>

// How the game loads a map and its level: the steps block the game's thread, so before each the
// player sees a loading frame and the window answers its messages; a close request ends the load
// after the step that runs.
namespace gd {

namespace {

// A server takes between one and sixteen players, whatever the map script asks for.
constexpr unsigned int kFewestAllowedPlayers = 1;
constexpr unsigned int kMostAllowedPlayers = 16;
// The loading frame's lines, centred on the screen.
constexpr std::int32_t kTextCentred = 0;

// The level's waypoint scripts, in the order a host loads them.
constexpr const char* kWaypointScripts[] = {
    "LoadWaypointsRoadWarrior.lua",     "LoadWaypointsKorvath.lua",
    "LoadWaypointsKorvath_DepotA.lua",  "LoadWaypointsKorvath_DepotB.lua",
    "LoadWaypointsKorvath_DepotAB.lua", "LoadWaypointsDrone.lua",
    "LoadWaypointsFuelTruck.lua",       "LoadWaypoints.lua",
};

// Where a client's camera looks from until its vehicle is assigned.
const Vec3 kClientViewPosition(1536.0f, 70.0f, 1536.0f);

bool Closing()
{
    return GetShellState().quit != 0;
}

}  // namespace

bool CGame::ShowLoadingStep(const char* step)
{
    const std::string level = pWorld ? pWorld->levelDef.strLevelName : std::string();
    PresentTextFrame([this, &level, step] {
        std::int32_t row = 0;
        for (const char* line : {"Loading", level.c_str(), step}) {
            ShellPrintText(m_pCharset, line, 0, row++, kTextCentred);
        }
    });
    // A client loads between the join and its ready message: the connection must outlast the load.
    GetMultiplayer().ServiceConnections();
    return ShellPumpMessages();
}

void CGame::StartFromCommandLine()
{
    if (m_eStartMode == kStartModeSinglePlayer) {
        StartSinglePlayer();
    } else if (m_eStartMode == kStartModeServer) {
        StartServer();
    } else if (m_eStartMode == kStartModeJoin) {
        // The menus wait in their connecting frame until the join starts the level or the connection fails.
        if (pUI) {
            pUI->ShowJoining();
        }
        if (!JoinServer(m_strJoinHost)) {
            OnConnectionFailed("This game could not start a connection to " + m_strJoinHost + ".");
        }
    }
}

bool CGame::ReportStartFailure(const char* message)
{
    if (!Closing()) {
        ShellReportError(message);
    }
    return false;
}

bool CGame::LoadMapScript(const std::string& path)
{
    if (!ShowLoadingStep("map script") || !GetScripting().LoadScript(path)) {
        return false;
    }
    CallScriptFunction("SetLevelProperties");
    // The level's physics numbers come from no store that could refuse them: the map script's are
    // checked once it has set them.
    if (const std::optional<SUnusableField> unusable = FindUnusableField(pWorld->levelDef)) {
        return ReportStartFailure((path + ": SLevelDefinition." + unusable->field + " " + unusable->problem).c_str());
    }
    const unsigned int allowed = CallScriptFunction<unsigned int>("GetAllowedPlayers");
    m_iAllowedPlayers = static_cast<int>(std::clamp(allowed, kFewestAllowedPlayers, kMostAllowedPlayers));
    return true;
}

bool CGame::LoadLevel()
{
    if (LoadLevelSteps()) {
        return true;
    }
    ClearLevel();
    return false;
}

bool CGame::LoadLevelSteps()
{
    GetProfiler().Reset();
    if (GetMultiplayer().IsServerActive()) {
        GetMultiplayer().SetServerMapName(pWorld->levelDef.strLevelName);
    }
    // The level script's world creation shows the steps it takes inside.
    if (!CallScriptFunction<bool>("LoadLevel") || Closing() || !ShowLoadingStep("models")) {
        return false;
    }
    pWorld->PreloadResources();
    if (!m_bHost) {
        if (pCameraManager) {
            pCameraManager->AddView(kClientViewPosition);
        }
        return true;
    }
    const std::optional<std::string> folder = LevelScriptsFolder(pWorld->levelDef.strMapPath);
    if (!folder) {
        ShellReportError(
            ("The level folder \"" + pWorld->levelDef.strMapPath + "\" is not a folder inside ./data/levels").c_str());
        return false;
    }
    if (!ShowLoadingStep("waypoint scripts")) {
        return false;
    }
    for (const char* script : kWaypointScripts) {
        if (!GetScripting().LoadScript(*folder + script)) {
            return false;
        }
    }
    return CallScriptFunction<bool>("StartLevel");
}

}  // namespace gd
