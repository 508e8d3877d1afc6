#pragma once

#include "world/static_entity.h"

#include <cstdint>
#include <string>

namespace ox {
struct Texture;
}  // namespace ox

// A building of the level: a factory of medium or heavy vehicles, a fuel depot, or a plain building.
// The players capture ("repair") it by holding the equipment key inside its active radius until the
// repair progress passes 100; captured, it raises its script event, unlocks its vehicle class and
// opens the spawn menu there; the Korvath side destroys captured buildings and fuel depots. Script
// events are raised only for changes made here or by a peer's capture message, never for the initial
// state or a new peer's full state.
namespace gd {

class CRoadWarrior;
class CTimedTrigger;
struct SSpawnDefinition;

// Spawn types: the index of the building's definition.
enum ESpawnType : std::int32_t {
    kSpawnPlain = 0,
    kSpawnMediumVehicles = 1,
    kSpawnHeavyVehicles = 2,
    kSpawnFuelDepot = 3,
};

class CSpawnPoint : public CStaticEntity {
public:
    // The type must index the spawn definitions; the world checks it first.
    CSpawnPoint(std::uint8_t index, std::int32_t type, const Vec3& where, const ox::Quaternion& turn,
                const std::string& name);
    ~CSpawnPoint() override;

    CSpawnPoint(const CSpawnPoint&) = delete;
    CSpawnPoint& operator=(const CSpawnPoint&) = delete;

    // 13: death check; 14: sound; 19: full state to a new peer; 20: capture sends; others the base's.
    bool HandleMessage(const SMessage& message) override;
    void OnDestroyed() override;

    // The definition's radius, health, armour, models, events, sound and map symbols.
    void SetType(std::int32_t type);
    void SetTextures();
    void SetIsActivated(bool activate, bool initial, bool fromNetwork);
    bool GetIsActivated() const { return activated; }
    std::int32_t GetTypeAsInt() const { return spawnType; }
    void SetScreenName(std::string name) { screenName = std::move(name); }
    // The repair rate of the level times dt, while not activated; past 100 the building is captured.
    void AddRepairProgress(float dt);
    // A new peer's view of the building (message 60); values that are not finite are refused whole.
    void ApplyNetworkState(bool receivedActivated, bool receivedAlive, float value);
    // The capture check of one frame: the road warriors inside the active radius repair it, refill at
    // it, or open the spawn menu at it.
    void CheckForVehicles();

    CModel* damagedModel = nullptr;  // the normal model when the definition has no damage model
    CModel* normalModel = nullptr;
    CTimedTrigger* nearTrigger = nullptr;   // owned by the trigger manager
    CTimedTrigger* droneTrigger = nullptr;  // owned by the trigger manager; none for plain buildings
    std::string loseEvent;
    std::string captureEvent;
    ox::Texture* deactiveTexture = nullptr;
    ox::Texture* normalTexture = nullptr;
    ox::Texture* capturedTexture = nullptr;
    const SSpawnDefinition* spawnDefinition = nullptr;
    bool vehiclePresent = false;
    std::int64_t activationTime = 0;  // calendar seconds of the last activation
    bool repairing = false;
    float repairProgress = 0.0f;  // 0 to 100
    float activeRadius = 0.0f;
    bool activated = false;
    std::int32_t spawnType = kSpawnPlain;

private:
    void Activate(bool initial, bool fromNetwork);
    void VisitRoadWarrior(CRoadWarrior& car, bool authority);
    void Release(bool initial, bool fromNetwork);
    // The static collision rebuilt around the model shown from now on.
    void ShowModel(CModel* shown);
    void SetClassAvailable(bool available) const;
    void RaiseEvent(const std::string& eventName);
};

}  // namespace gd
