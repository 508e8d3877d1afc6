#include "presentation/ui/ui_entity.h"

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
    Open(kMenuVehicleSelection);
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
