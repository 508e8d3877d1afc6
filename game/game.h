#pragma once

#include "game/entity.h"
#include "platform/win32/win32_types.h"
#include "skel/shell_events.h"

#include <cstdint>
#include <string>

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

// The game's top-level entity and its answer to the shell's application events.
class CGame : public CEntity {
public:
    // The shell's second dispatcher slot.
    static EShellResult HandleAppEvent(EShellEvent event, void* argument);

    bool OnInitialise();
    bool OnEngineStarted(HWND window);
    void OnFrame();
    void OnShutdown();
    void ParseCommandLine(const std::string& argument);

    EGameState GetState() const { return m_eState; }
    EStartMode GetStartMode() const { return m_eStartMode; }
    const std::string& GetJoinHost() const { return m_strJoinHost; }
    int GetFramesPerSecond() const { return m_iFramesPerSecond; }

private:
    EGameState m_eState = kGameStateNone;
    bool m_bHost = true;
    EStartMode m_eStartMode = kStartModeNone;
    std::string m_strJoinHost;

    int m_iFrameCounter = 0;
    int m_iFramesPerSecond = 0;
    double m_dLastFramesPerSecondTime = 0.0;
    bool m_bFirstFrame = true;
};

// The one game object.
CGame& GetGame();
