#pragma once

#include "base/neighbour.h"
#include "base/vectors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ox {
struct Texture;
}

// What the menus ask of the program around them, which presentation does not link: the game (start,
// join, end), the level world with its spawn points, the AI's class choice, the HUD's messages and the
// scripts' "BeginGame", the input's key names and mouse settings, and the multiplayer facade's names
// and server list. Each is a neighbour interface (base/neighbour.h) whose default answers as if the
// neighbour were absent; the game installs the real ones, tests install fakes.
namespace gd {

class CMenuGame {
public:
    static constexpr SNeighbourName kNeighbour{"menu game"};
    virtual ~CMenuGame() = default;
    virtual bool StartSinglePlayer() { return false; }
    virtual bool StartServer() { return false; }
    virtual bool JoinServer(const std::string& /*address*/) { return false; }
    virtual void EndGame(bool /*immediate*/, float /*countdown*/) {}
};

// The level values the spawn selection reads.
struct SMenuLevel {
    std::int32_t iReinforcePoints = 0;
    std::int32_t iReinforcementLimit = 0;
    float fPreptimeHV = 0.0f;
    std::string strSelectionMap;
};

// One entry of the world's spawn-point list, as the spawn map shows it.
struct SMenuSpawnPoint {
    Vec3 vPosition;
    std::int32_t iSpawnType = 0;
    bool bActivated = false;
    ox::Texture* pIcon = nullptr;  // the point's own icon: dead, alive and not activated, or activated
};

enum ELocalVehicle : std::int32_t {
    kLocalVehicleNone = 0,
    kLocalVehicleAlive = 1,
    kLocalVehicleDead = 2,
};

class CMenuWorld {
public:
    static constexpr SNeighbourName kNeighbour{"menu world"};
    virtual ~CMenuWorld() = default;
    // Whether a level is loaded.
    virtual bool IsActive() const { return false; }
    virtual void ResetLocalControls() {}
    virtual SMenuLevel GetLevel() const { return {}; }
    virtual bool IsClassAllowed(std::int32_t /*vehicleClass*/) const { return false; }
    // The light car, or a class the level allows whose cost the team's reinforcement points pay: the
    // rule the host applies to a client's placement too.
    virtual bool IsClassSpawnable(std::int32_t /*vehicleClass*/) const { return false; }
    virtual float GetPrepTime(std::int32_t /*vehicleClass*/) const { return 0.0f; }
    virtual std::int32_t GetReinforcementCost(std::int32_t /*vehicleClass*/) const { return 0; }
    // Null entries of the world's list are left out of it.
    virtual std::vector<SMenuSpawnPoint> GetSpawnPoints() const { return {}; }
    // The giant tank's position and forward axis; false without one.
    virtual bool GetKorvath(Vec3* /*position*/, Vec3* /*forward*/) const { return false; }
    virtual ELocalVehicle GetLocalVehicle() const { return kLocalVehicleNone; }
    virtual bool IsLocalVehicleAwaitingSpawn() const { return false; }
    virtual bool SpawnPlayer(std::int32_t /*vehicleClass*/, const Vec3& /*position*/) { return false; }
    virtual void SetLocalVehicleName(const std::string& /*name*/) {}
    virtual void ClearHudMessages() {}
    virtual void AddHudMessage(const std::string& /*text*/) {}
    // The AI's class for a spawning player: 1 medium, 2 heavy, anything else light.
    virtual std::int32_t ChooseSpawnVehicleClass() const { return 0; }
    // The scripts' "BeginGame".
    virtual void BeginGame() {}
};

class CMenuInput {
public:
    static constexpr SNeighbourName kNeighbour{"menu input"};
    virtual ~CMenuInput() = default;
    // Empty for a key or button without a name.
    virtual std::string GetKeyName(std::int32_t /*scanCode*/) const { return ""; }
    virtual std::string GetMouseButtonName(std::int32_t /*button*/) const { return ""; }
    // 0 for none.
    virtual unsigned ScanCodeToVirtualKey(std::int32_t /*scanCode*/) const { return 0; }
    virtual bool GetInvertMouse() const { return false; }
    virtual void SetInvertMouse(bool /*invert*/) {}
    virtual float GetMouseSensitivity() const { return 1.0f; }
    virtual void SetMouseSensitivity(float /*sensitivity*/) {}
    // The next key or button opens the spawn menu.
    virtual void SetWaitSpawnKey(bool /*wait*/) {}
};

// One server of the client's list.
struct SMenuServer {
    std::string strKey;  // the list's order
    std::string strName;
    std::string strMap;
    std::string strType;
    std::string strAddress;
    std::int32_t iPlayers = 0;
    std::int32_t iMaxPlayers = 0;
    std::int32_t iPing = 0;
};

class CMenuMultiplayer {
public:
    static constexpr SNeighbourName kNeighbour{"menu multiplayer"};
    virtual ~CMenuMultiplayer() = default;
    virtual std::string GetServerName() const { return ""; }
    virtual void SetServerName(const std::string& /*name*/) {}
    virtual std::string GetPlayerName() const { return ""; }
    virtual void SetPlayerName(const std::string& /*name*/) {}
    virtual void SearchLanServers(std::int32_t /*serverPort*/, std::int32_t /*clientPort*/) {}
    // False without a client; the list in key order.
    virtual bool GetServerList(std::vector<SMenuServer>* /*servers*/) const { return false; }
};

struct SMenuNeighbours {
    CNeighbour<CMenuGame> pGame;
    CNeighbour<CMenuWorld> pWorld;
    CNeighbour<CMenuInput> pInput;
    CNeighbour<CMenuMultiplayer> pMultiplayer;
};

// The installed neighbours; none until the game installs them.
SMenuNeighbours& GetMenuNeighbours();

}  // namespace gd
