/*
 * Connects the menus to the game, the input, the configuration and the multiplayer facade. The
 * adapters keep no state: each call fetches its target again, so they work before the input or the
 * configuration exists, with a default for reads and no effect for writes. Names go through two
 * shared helpers that read and write configuration elements, and the server list is copied row by
 * row into the menus' own type.
 */
#include "game/menus_for_game.h"

#include "base/config_system.h"
#include "game/game.h"
#include "game/input.h"
#include "net/multiplayer.h"
#include "net/server_list.h"

namespace gd {

namespace {

std::string ConfiguredName(const char* key, const char* fallback)
{
    std::string name;
    CConfigSystem* config = GetConfigSystem();
    // The fallback serves both a missing configuration and an element that cannot be read. An
    // element read successfully as an empty string is returned empty.
    return config && config->GetElementString(key, &name) ? name : fallback;
}

void StoreName(const char* key, const std::string& name)
{
    if (CConfigSystem* config = GetConfigSystem()) {
        // The cut counts bytes, not characters: a 40-byte name keeps its first 31, and a shorter
        // one is stored whole. Without a configuration the name is dropped.
        config->SetElementString(key, name.substr(0, CMultiplayerForMenus::kLongestName));
    }
}

}  // namespace

bool CGameForMenus::StartSinglePlayer()
{
    return GetGame().StartSinglePlayer();
}

bool CGameForMenus::StartServer()
{
    return GetGame().StartServer();
}

bool CGameForMenus::JoinServer(const std::string& address)
{
    return GetGame().JoinServer(address);
}

void CGameForMenus::EndGame(bool immediate, float countdown)
{
    GetGame().EndGame(immediate, countdown);
}

std::string CInputForMenus::GetKeyName(std::int32_t scanCode) const
{
    const char* name = CInput::GetKeyName(scanCode);
    // An out-of-range code gives null, which must not reach the std::string constructor.
    return name ? name : "";
}

std::string CInputForMenus::GetMouseButtonName(std::int32_t button) const
{
    const char* name = CInput::GetMouseButtonName(button);
    return name ? name : "";
}

unsigned CInputForMenus::ScanCodeToVirtualKey(std::int32_t scanCode) const
{
    return CInput::ScanCodeToVirtualKey(scanCode);
}

bool CInputForMenus::GetInvertMouse() const
{
    const CInput* input = GetInput();
    return input && input->GetInvertMouse();
}

void CInputForMenus::SetInvertMouse(bool invert)
{
    if (CInput* input = GetInput()) {
        input->SetInvertMouse(invert);
    }
}

float CInputForMenus::GetMouseSensitivity() const
{
    const CInput* input = GetInput();
    // Without an input the menus see 1.0, the same default as SInputMouseSettings holds.
    return input ? input->GetMouseSensitivity() : 1.0f;
}

void CInputForMenus::SetMouseSensitivity(float sensitivity)
{
    if (CInput* input = GetInput()) {
        input->SetMouseSensitivity(sensitivity);
    }
}

void CInputForMenus::SetWaitSpawnKey(bool wait)
{
    if (CInput* input = GetInput()) {
        input->SetWaitSpawnKey(wait);
    }
}

std::string CMultiplayerForMenus::GetServerName() const
{
    return ConfiguredName("serverName", "KORVATH SERVER");
}

void CMultiplayerForMenus::SetServerName(const std::string& name)
{
    StoreName("serverName", name);
}

std::string CMultiplayerForMenus::GetPlayerName() const
{
    return ConfiguredName("playerName", "UNNAMED PLAYER");
}

void CMultiplayerForMenus::SetPlayerName(const std::string& name)
{
    StoreName("playerName", name);
}

void CMultiplayerForMenus::SearchLanServers(std::int32_t serverPort, std::int32_t clientPort)
{
    GetMultiplayer().SearchLanServers(serverPort, clientPort);
}

bool CMultiplayerForMenus::GetServerList(std::vector<SMenuServer>* servers) const
{
    // Returns before touching the caller's vector, so its old rows survive when this machine is
    // not a client. True with an empty vector means a client that has no servers listed.
    if (!GetMultiplayer().IsClient()) {
        return false;
    }
    servers->clear();
    for (const auto& [key, server] : GetMultiplayer().GetServerList()) {
        SMenuServer row;
        // The list's own key travels with the row beside the address, so the menus can tell
        // entries apart even when their names are equal.
        row.strKey = key;
        row.strName = server->serverName;
        row.strMap = server->mapName;
        row.strType = server->gameType;
        row.strAddress = server->address;
        row.iPlayers = server->players;
        row.iMaxPlayers = server->maxPlayers;
        row.iPing = static_cast<std::int32_t>(server->ping);
        servers->push_back(row);
    }
    return true;
}

}  // namespace gd
