#pragma once

#include "presentation/ui/menu_neighbours.h"

namespace gd {

// The game's starts, joins and ends as the menus ask for them.
class CGameForMenus : public CMenuGame {
public:
    bool StartSinglePlayer() override;
    bool StartServer() override;
    bool JoinServer(const std::string& address) override;
    void EndGame(bool immediate, float countdown) override;
};

// The input's key names, keyboard layout and mouse settings, and its wait for the spawn key.
class CInputForMenus : public CMenuInput {
public:
    std::string GetKeyName(std::int32_t scanCode) const override;
    std::string GetMouseButtonName(std::int32_t button) const override;
    unsigned ScanCodeToVirtualKey(std::int32_t scanCode) const override;
    bool GetInvertMouse() const override;
    void SetInvertMouse(bool invert) override;
    float GetMouseSensitivity() const override;
    void SetMouseSensitivity(float sensitivity) override;
    void SetWaitSpawnKey(bool wait) override;
};

// The player's and the server's names as the options keep them, and the local-network search with the
// servers the facade's client has listed.
class CMultiplayerForMenus : public CMenuMultiplayer {
public:
    static constexpr std::size_t kLongestName = 31;

    std::string GetServerName() const override;
    // Cut to the longest name the network's name field holds.
    void SetServerName(const std::string& name) override;
    std::string GetPlayerName() const override;
    void SetPlayerName(const std::string& name) override;
    void SearchLanServers(std::int32_t serverPort, std::int32_t clientPort) override;
    bool GetServerList(std::vector<SMenuServer>* servers) const override;
};

}  // namespace gd
