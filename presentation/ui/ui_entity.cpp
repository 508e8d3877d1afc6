#include "presentation/ui/ui_entity.h"

#include "base/message.h"
#include "base/stand_in_calls.h"

namespace gd {

namespace {

constexpr const char* kSpawnChoiceLine = "Press any key to drive the light car";
constexpr const char* kSuccessLine = "Mission accomplished";
constexpr const char* kFailureLine = "Mission failed";

}  // namespace

bool CUIEntity::Init()
{
    RecordStandInCall("CUIEntity::Init");
    return true;
}

void CUIEntity::UpdateMenu(float)
{
    ++m_iUpdates;
    // The end screen stays up through the game's countdown, which ends by clearing the level.
    if (bMenusOpen && iMenuState == kMenuEndScreen && !Spawner().HasLevel()) {
        CloseMenu();
    }
}

void CUIEntity::Draw(float)
{
    ++m_iDraws;
    // Frames without lines of their own stay as the menus' screen left them.
    const std::vector<std::string> lines = ScreenLines();
    if (lines.empty()) {
        return;
    }
    static CMenuScreen noScreen;
    CMenuScreen& screen = m_pScreen ? *m_pScreen : noScreen;
    screen.PresentLines(lines);
}

std::vector<std::string> CUIEntity::ScreenLines() const
{
    if (!bMenusOpen) {
        return {};
    }
    if (iMenuState == kMenuVehicleSelection) {
        return {kSpawnChoiceLine};
    }
    if (iMenuState == kMenuEndScreen) {
        return {m_bEndSuccess ? kSuccessLine : kFailureLine, m_strEndText};
    }
    return {};
}

void CUIEntity::OnResize(const SShellRect&) {}

void CUIEntity::Release()
{
    RecordStandInCall("CUIEntity::Release");
}

void CUIEntity::ReturnToMainMenu()
{
    RecordStandInCall("CUIEntity::ReturnToMainMenu");
    // The next level's first spawn begins its game again.
    m_bGameBegun = false;
    m_strEndText.clear();
    Open(kMenuMainFrame);
}

void CUIEntity::OnConnectionFailed()
{
    if (iMenuState != kMenuConnecting && iMenuState != kMenuJoining) {
        return;
    }
    RecordStandInCall("CUIEntity::OnConnectionFailed");
    Open(kMenuMainFrame);
}

void CUIEntity::OnServerDisconnected()
{
    RecordStandInCall("CUIEntity::OnServerDisconnected");
    Open(kMenuMainFrame);
}

void CUIEntity::OpenSpawnMenu()
{
    RecordStandInCall("CUIEntity::OpenSpawnMenu");
    Open(kMenuVehicleSelection);
}

void CUIEntity::CloseMenu()
{
    RecordStandInCall("CUIEntity::CloseMenu");
    bMenusOpen = false;
}

void CUIEntity::ChooseSpawn()
{
    CMenuSpawner& spawner = Spawner();
    if (!bMenusOpen || iMenuState != kMenuVehicleSelection || !spawner.SpawnLocalCar()) {
        return;
    }
    if (!m_bGameBegun) {
        m_bGameBegun = true;
        spawner.BeginGame();
    }
    bMenusOpen = false;
}

void CUIEntity::ShowEndScreen(bool success, const std::string& text)
{
    RecordStandInCall(std::string("CUIEntity::ShowEndScreen(") + (success ? "success" : "failure") + ": " + text + ")");
    m_bEndSuccess = success;
    m_strEndText = text;
    Open(kMenuEndScreen);
}

bool CUIEntity::HandleInputMessage(const SMessage& message)
{
    if (message.iId != kMsgKeyPressed || !bMenusOpen || iMenuState != kMenuVehicleSelection) {
        return false;
    }
    ChooseSpawn();
    return true;
}

void CUIEntity::Open(std::int32_t menuState)
{
    bMenusOpen = true;
    iMenuState = menuState;
}

CMenuSpawner& CUIEntity::Spawner() const
{
    static CMenuSpawner noLevel;
    return m_pSpawner ? *m_pSpawner : noLevel;
}

CUIEntity& GetUIEntity()
{
    static CUIEntity menus;
    return menus;
}

}  // namespace gd
