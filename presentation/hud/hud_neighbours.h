#pragma once

#include "base/key_action.h"
#include "base/neighbour.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ox {
struct Texture;
struct World;
}  // namespace ox

// What the HUD asks of the level it draws, which presentation does not link: the followed entity's
// health and weapon, the places of everything the radar and the map show, the level's map names and
// objectives, and the key bound to an action. It is a neighbour interface (base/neighbour.h) whose
// default knows no entity and no level; the world installs the real one, tests install their own.
namespace gd {

class CEntity;

// An entity's place and state as the HUD draws it.
struct SHudEntity {
    float fX = 0.0f;
    float fZ = 0.0f;
    float fForwardX = 0.0f;
    float fForwardZ = 1.0f;
    bool bAlive = false;
    float fHealth = 0.0f;
    float fMaxHealth = 0.0f;
    float fBoost = 0.0f;  // 0 to 100; 0 for what has none
};

// A road warrior as its own status panel shows it.
struct SHudVehicle {
    bool bLocalPlayer = false;
    bool bHasWeapon = false;
    std::int32_t iAmmo = 0;
    std::int32_t iWeaponType = 0;
    bool bUsing = false;  // the Repair/Use action held
    bool bAtBuildingToRepair = false;
    bool bAtSpawnToEnter = false;
    float fRepairProgress = 0.0f;  // percent
};

// A vehicle on the radar and the map.
struct SHudBlip {
    const CEntity* pEntity = nullptr;
    SHudEntity place;
    bool bPlayerDriven = false;  // the local player or a remote owner
};

// A spawn point with the radar textures of its states.
struct SHudSpawnBlip {
    float fX = 0.0f;
    float fZ = 0.0f;
    bool bAlive = false;
    bool bActivated = false;
    ox::Texture* pNormal = nullptr;
    ox::Texture* pActivated = nullptr;
    ox::Texture* pDestroyed = nullptr;
};

// Everything the radar and the map show, read once a frame.
struct SHudScene {
    std::vector<SHudBlip> drones;
    std::vector<SHudBlip> roadWarriors;
    std::vector<SHudBlip> tankers;
    std::vector<SHudSpawnBlip> spawnPoints;  // the level's null entries left out
    bool bHasKorvath = false;
    SHudEntity korvath;
    const CEntity* pLocalVehicle = nullptr;
    SHudEntity localVehicle;
};

// The level definition's names and texts that the HUD shows.
struct SHudLevel {
    std::string strHUDMap;
    std::string strInGameMap;
    std::string strObjOnePath;
    std::string strObjOne;
    std::string strObjTwo;
};

class CHudWorld {
public:
    static constexpr SNeighbourName kNeighbour{"hud world"};
    virtual ~CHudWorld() = default;
    // False for an entity the world does not know as a vehicle, a building or the tank.
    virtual bool ReadEntity(const CEntity& /*entity*/, SHudEntity* /*reading*/) const { return false; }
    // False for anything but a road warrior.
    virtual bool ReadVehicle(const CEntity& /*entity*/, SHudVehicle* /*reading*/) const { return false; }
    virtual void ReadScene(SHudScene* /*scene*/) const {}
    virtual SHudLevel ReadLevel() const { return {}; }
    // Empty when the action is unbound.
    virtual std::string GetActionKeyName(EKeyAction /*action*/) const { return {}; }
    // The level's engine world, which holds the HUD's 2D camera; null without a level.
    virtual ox::World* GetEngineWorld() const { return nullptr; }
};

// The installed neighbour; its default, reported once, until another is installed.
CHudWorld& GetHudWorld();
// Installs the neighbour (kept by pointer); null removes it.
void SetHudWorld(CHudWorld* world);

}  // namespace gd
