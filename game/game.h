#pragma once

#include "base/entity.h"
#include "platform/win32/win32_types.h"
#include "skel/shell_events.h"
#include "skel/shell_services_charset.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ox {
struct Camera;
}

namespace gd {

class CAIManagerEntity;
class CAudioSystem;
class CCameraManager;
class CEffectManager;
class CInput;
class CMissionRun;
class CModelManager;
class CTextureManager;
class CUIEntity;
class CWorldEntity;

// The ways of playing, and the ending state that leads back to the menus.
enum EGameState : std::int32_t {
    kGameStateNone = 0,
    kGameStateSinglePlayer = 1,
    kGameStateServer = 2,
    kGameStateClient = 3,
    kGameStateEnding = 4,
};

// What the command line asked for.
enum EStartMode : std::int32_t {
    kStartModeNone = 0,
    kStartModeSinglePlayer = 1,
    kStartModeServer = 2,
    kStartModeJoin = 3,
};

// The game's top-level entity and its answer to the shell's application events: it starts the
// scripts, the configuration and the engine, creates and links every manager, hands them to the
// scripts, runs one frame per idle event, switches between the ways of playing and shuts down.
class CGame : public CEntity {
public:
    static constexpr int kServerPort = 6004;
    static constexpr int kClientPort = 6005;

    CGame();
    ~CGame() override;

    // The shell's second dispatcher slot; every event goes to the one game object.
    static EShellResult HandleAppEvent(EShellEvent event, void* argument);

    bool OnInitialise();
    bool OnEngineStarted(HWND window);
    // The answer to event 9: the engine plug-ins in their order, stopping at the first that fails.
    bool OnAttachPlugins();
    // The answer to event 10: the bmp reader, then the png reader; true when both are registered.
    bool OnRegisterImageLoaders();
    void OnFrame();
    void OnShutdown();
    void OnResize(const SShellRect& rectangle);
    // A "-join" without a host ends the program with a fatal error that says what it needs.
    void ParseCommandLine(const std::string& argument);

    // Creates and links the managers and hands them to the scripts; false at the first step that fails.
    bool Init();
    void Update(float dt);
    void Draw(float dt);

    bool StartSinglePlayer();
    bool StartServer();
    bool JoinServer(const std::string& host);
    bool StartClient(const std::string& mapScript, int vehicleSlot);
    void EndGame(bool immediate, float countdown);
    void OnConnectionFailed(const std::string& why);
    // why: the line the player is shown of the server's reason for ending the connection; empty for none.
    void OnServerDisconnected(const std::string& why);
    void ClearLevel();

    // The configuration's "mapScript" or "mapPath", or the default, which is then written back.
    std::string GetMapScript();
    std::string GetMapPath();
    bool LoadMapScript(const std::string& path);
    // A level that fails to load, or whose load a close request ends, is cleared, so the next one
    // builds on an empty world.
    bool LoadLevel();
    // Shows the loading frame ("Loading", the level, the step) and lets the window answer its
    // messages, without a game frame; false once the program is to close, which ends the load.
    bool ShowLoadingStep(const char* step);

    EGameState GetState() const { return m_eState; }
    float GetEndCountdown() const { return m_fEndCountdown; }
    bool IsHost() const { return m_bHost; }
    int GetAllowedPlayers() const { return m_iAllowedPlayers; }
    EStartMode GetStartMode() const { return m_eStartMode; }
    const std::string& GetJoinHost() const { return m_strJoinHost; }
    int GetFramesPerSecond() const { return m_iFramesPerSecond; }
    ShellCharset GetCharset() const { return m_pCharset; }
    // The game's own camera, for the frames drawn while neither a level nor the menus are up.
    ox::Camera* GetIdleCamera() const { return m_pIdleCamera; }

    CWorldEntity* pWorld = nullptr;
    CCameraManager* pCameraManager = nullptr;
    CAudioSystem* pAudio = nullptr;
    CAIManagerEntity* pAIManager = nullptr;
    CInput* pInput = nullptr;
    CUIEntity* pUI = nullptr;
    CModelManager* pModelManager = nullptr;
    CTextureManager* pTextureManager = nullptr;
    CEffectManager* pEffectManager = nullptr;

private:
    bool LoadLevelSteps();
    // The single-player or server start the command line asked for.
    void StartFromCommandLine();
    // Reports a failed start, unless a close request ended the load; false.
    bool ReportStartFailure(const char* message);
    // The managers' own shut-down: levels, models, menus, textures, effects, audio, AI, cameras.
    void Shutdown();
    // Unlinks the remaining children (menus, input, world, models) and deletes the input.
    void ReleaseChildren();
    // The profiler's printer and the raster charset, made when the engine started.
    void ReleaseShellParts();
    // Stops the network and removes the level.
    void StopPlaying();
    // A single-player or server start after a failure message: the main menu's state, menus on the
    // main frame.
    bool FailStart(const char* message);
    // Attaches a manager to the game and, given a name, names it through its own handler.
    bool Adopt(CEntity* child, const char* name);
    bool StartManagers();
    bool StartWorldAndHandOver();
    bool StartInputAndMenus();
    // A cleared frame with the title line and the profiler's report, through the game's own camera,
    // shown at once.
    void DrawIdleFrame();
    // A frame cleared to black, with the lines the call prints, through the view camera, shown at once.
    void PresentTextFrame(const std::function<void()>& printLines);

    EGameState m_eState = kGameStateNone;
    float m_fEndCountdown = 0.0f;
    bool m_bHost = true;
    int m_iAllowedPlayers = 0;

    EStartMode m_eStartMode = kStartModeNone;
    std::string m_strJoinHost;
    ShellCharset m_pCharset = nullptr;
    ox::Camera* m_pIdleCamera = nullptr;

    int m_iFrameCounter = 0;
    int m_iFramesPerSecond = 0;
    double m_dLastFramesPerSecondTime = 0.0;
    bool m_bFirstFrame = true;
    bool m_bCommandLineStartPending = false;
    // Only for the switch "-missionrun" (game/mission_run.h).
    std::unique_ptr<CMissionRun> m_pMissionRun;
};

// The one game object.
CGame& GetGame();

}  // namespace gd
