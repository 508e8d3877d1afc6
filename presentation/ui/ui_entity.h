#pragma once

#include "base/entity.h"
#include "base/input_neighbours.h"
#include "skel/shell_events.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gd {

// What the menus ask of the level: the local car put into play, the scripts told that the game
// begins, and whether a level is still there. The default has no level.
class CMenuSpawner {
public:
    virtual ~CMenuSpawner() = default;
    // False when there is no car or no place to put it.
    virtual bool SpawnLocalCar() { return false; }
    virtual void BeginGame() {}
    virtual bool HasLevel() const { return false; }
};

// Where the menus show their lines until they draw their own screens: the game presents a text frame.
// The default shows nothing.
class CMenuScreen {
public:
    virtual ~CMenuScreen() = default;
    virtual void PresentLines(const std::vector<std::string>& /*lines*/) {}
};

// The menu entity until the menus are built: it loads no menu, but keeps whether the menus are open
// and on which frame, which the game's frame depends on, and counts its frames. Its spawn menu takes
// any key as the choice of the light car and shows a line that says so; its end screen shows the
// outcome and the text until the level is cleared, then the menus close on the game's idle frame.
class CUIEntity : public CEntity, public CInputMenus {
public:
    static constexpr std::int32_t kMenuMainFrame = 2;
    static constexpr std::int32_t kMenuConnecting = 4;
    static constexpr std::int32_t kMenuJoining = 5;
    static constexpr std::int32_t kMenuVehicleSelection = 6;
    static constexpr std::int32_t kMenuEndScreen = 7;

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
    // Both recorded: the level's start opens the spawn menu or closes the menus.
    void OpenSpawnMenu() override;
    void CloseMenu();
    // The spawn menu's choice: the car spawned, the scripts' game begun the first time, the menus
    // closed; nothing when the spawn menu is not open or the car could not be spawned.
    void ChooseSpawn();
    // Opens the menus on the end screen; the text is kept and recorded with the outcome.
    void ShowEndScreen(bool success, const std::string& text);
    // The lines the open menus show: the spawn menu's choice, or the end screen's outcome and text.
    std::vector<std::string> ScreenLines() const;
    // A key pressed in the spawn menu chooses the spawn.
    bool HandleInputMessage(const SMessage& message) override;
    bool AreOpen() const override { return bMenusOpen; }
    // Kept by pointer; null restores the default.
    void SetSpawner(CMenuSpawner* spawner) { m_pSpawner = spawner; }
    // Kept by pointer; null restores the default.
    void SetScreen(CMenuScreen* screen) { m_pScreen = screen; }

    bool bMenusOpen = false;
    std::int32_t iMenuState = 0;

    int GetUpdateCount() const { return m_iUpdates; }
    int GetDrawCount() const { return m_iDraws; }
    bool HasGameBegun() const { return m_bGameBegun; }

private:
    void Open(std::int32_t menuState);
    CMenuSpawner& Spawner() const;

    int m_iUpdates = 0;
    int m_iDraws = 0;
    CMenuSpawner* m_pSpawner = nullptr;
    CMenuScreen* m_pScreen = nullptr;
    bool m_bGameBegun = false;
    bool m_bEndSuccess = false;
    std::string m_strEndText;
};

// The program's menu entity.
CUIEntity& GetUIEntity();

}  // namespace gd
