/*
 * Covers a car's destruction, return and loss of class. OnDestroyed sets off the blast that
 * belongs to the class, calls Reset, then either sends the local player to wait for the spawn key
 * or hands the car to the AI as dead. OnReset charges the reinforcement cost and strips the class,
 * so whatever needs vehicleType or definition has to run before it. A vehicleType of -1 means the
 * car has no class.
 */
#include "world/road_warrior.h"

#include "physics/physics.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/models/model.h"
#include "script/script_call.h"
#include "world/definition_records.h"
#include "world/weapon.h"
#include "world/world_ai.h"
#include "world/world_entity.h"
#include "world/world_game.h"
#include "world/world_network.h"

namespace gd {

namespace {

// The test in OnReset is strict: with iMaxHealth 200 a car at 99 costs reinforcements, one at
// exactly 100 does not.
constexpr float kReinforcementHealthShare = 0.5f;

struct SDestructionBlast {
    const char* effect;
    float radius;
    float strength;
};

// By class: light, medium, heavy.
constexpr SDestructionBlast kBlasts[] = {
    {"Effect_particle_explight", 5.0f, 2500.0f},
    {"Effect_particle_expmedium", 10.0f, 4000.0f},
    {"Effect_particle_expheavy", 20.0f, 6000.0f},
};

}  // namespace

CRoadWarrior::CRoadWarrior(std::uint8_t vehicleSlot, std::uint8_t index) : CWheeledVehicle(vehicleSlot, index)
{
    GetWorld()->AddToGroup(kGroupVehicles, this);
    screenName = "Roadwarrior";
    geomData.collisionClass = kCollisionWheeledHull;
    health = 0.0f;
    side = 0;
}

void CRoadWarrior::OnDamaged()
{
    if (vehicleType == kVehicleClassHeavy) {
        GetWorldAI().SendHelpToVehicle(this);
    }
}

void CRoadWarrior::OnDestroyed()
{
    // A car that is not alive gets no second blast, message or removal.
    if (!alive) {
        return;
    }
    if (weapon) {
        weapon->HideMuzzleFlash();
    }
    awaitingSpawn = true;
    engineSound.bEnabled = false;
    age = 0.0f;
    // Without a class vehicleType is -1, which must not index the table; such a car goes on to
    // Reset without a blast.
    if (vehicleType >= 0 && vehicleType < static_cast<std::int32_t>(std::size(kBlasts))) {
        const SDestructionBlast& blast = kBlasts[vehicleType];
        if (CEffectManager* effects = GetEffectManager()) {
            effects->SpawnEffect(blast.effect, position, velocity);
        }
        GetPhysics()->ApplyExplosion(position, blast.radius, blast.strength);
    }
    Reset();
    if (isLocalPlayer) {
        CWorldEntity* world = GetWorld();
        world->hud.AddMessage("Press any key to enter the spawn menu");
        GetWorldGame().WaitForSpawnKey();
        world->spawnTime = 0.0f;
    } else {
        GetWorldAI().RemoveDeadVehicle(this);
    }
}

void CRoadWarrior::Respawn()
{
    CWheeledVehicle::Respawn();
    playerName = screenName;
    damageable = true;
    awaitingSpawn = false;
    CCameraManager* cameras = GetCameraManager();
    if (cameras->CurrentViewFollows(this)) {
        cameras->GetCurrentView()->AlignBehindTarget();
    }
    model->SetShadowState(isLocalPlayer);
}

void CRoadWarrior::OnReset()
{
    CWheeledVehicle::OnReset();
    // Has to come before the class is stripped below, as both the health limit and the cost depend
    // on it.
    if (GetWorldNetwork().IsAuthority() && definition &&
        health < kReinforcementHealthShare * static_cast<float>(definition->iMaxHealth)) {
        CallScriptFunction("OnRoadWarriorDestroyed", static_cast<int>(GetWorld()->GetReinforcementCost(vehicleType)));
    }
    // A second reset finds -1 here and has nothing left to delete.
    if (vehicleType != -1) {
        DeleteWeapon();
        DeleteModel();
        RemoveWheels();
        vehicleType = -1;
        definition = nullptr;
    }
}

void CRoadWarrior::ClearBuildingFlags()
{
    atBuildingToRepair = false;
    atActiveSpawnPoint = false;
    buildingRepairProgress = 0.0f;
}

}  // namespace gd
