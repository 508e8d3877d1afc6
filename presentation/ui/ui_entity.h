#pragma once

#include "base/entity.h"
#include "skel/shell_events.h"

#include <cstdint>

namespace gd {

// The menu entity until the menus are built: it loads no menu and draws nothing, but keeps whether
// the menus are open and on which frame, which the game's frame depends on, and counts its frames.
class CUIEntity : public CEntity {
public:
    static constexpr std::int32_t kMenuMainFrame = 2;
    static constexpr std::int32_t kMenuConnecting = 4;
    static constexpr std::int32_t kMenuJoining = 5;
    static constexpr std::int32_t kMenuVehicleSelection = 6;

    bool Init();
    void UpdateMenu(float dt);
    void Draw(float dt);
    void OnResize(const SShellRect& rectangle);
    void Release();

    // Opens the menus on the main frame.
    void ReturnToMainMenu();
    // Only while connecting (menu states 4 and 5): the connection-failed frame.
    void OnConnectionFailed();
    void OnServerDisconnected();
    void OpenSpawnMenu();

    bool bMenusOpen = false;
    std::int32_t iMenuState = 0;

    int GetUpdateCount() const { return m_iUpdates; }
    int GetDrawCount() const { return m_iDraws; }

private:
    void Open(std::int32_t menuState);

    int m_iUpdates = 0;
    int m_iDraws = 0;
};

// The program's menu entity.
CUIEntity& GetUIEntity();

}  // namespace gd
