#include "presentation/ui/ui_entity.h"

#include "base/message.h"
#include "base/stand_in_calls.h"

namespace gd {

bool CUIEntity::Init()
{
    RecordStandInCall("CUIEntity::Init");
    return true;
}

void CUIEntity::UpdateMenu(float)
{
    ++m_iUpdates;
}

void CUIEntity::Draw(float)
{
    ++m_iDraws;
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
    static CMenuSpawner noLevel;
    CMenuSpawner& spawner = m_pSpawner ? *m_pSpawner : noLevel;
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

CUIEntity& GetUIEntity()
{
    static CUIEntity menus;
    return menus;
}

}  // namespace gd
