/*
 * Handles what sets an escorted vehicle apart from other wheeled vehicles: damage, loss, escape
 * and return. Loss and escape both end in Reset, but only loss tells the script and the AI;
 * Respawn clears the mark that OnEscape leaves.
 */
#include "world/objective_vehicle.h"

#include "physics/physics.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/effects/effect_manager.h"
#include "script/script_call.h"
#include "world/world_ai.h"
#include "world/world_entity.h"
#include "world/world_network.h"

namespace gd {

namespace {

constexpr float kBlastRadius = 40.0f;
constexpr float kBlastStrength = 10000.0f;

}  // namespace

CObjectiveVehicle::CObjectiveVehicle(std::uint8_t vehicleSlot, std::uint8_t index) : CWheeledVehicle(vehicleSlot, index)
{
    GetWorld()->AddToGroup(kGroupVehicles, this);
    SetVehicleType(kVehicleClassObjective);
    geomData.collisionClass = kCollisionWheeledHull;
    side = 0;
}

void CObjectiveVehicle::OnDamaged()
{
    if (GetWorldNetwork().IsAuthority()) {
        GetWorldAI().SendHelpToVehicle(this);
    }
}

void CObjectiveVehicle::OnDestroyed()
{
    // A repeated call after the loss must not report it to the script twice.
    if (!alive) {
        return;
    }
    CallScriptFunction("OnLoseObjectiveVehicle");
    CCameraManager* cameras = GetCameraManager();
    // A view that follows this vehicle is moved on before Reset takes the vehicle away.
    if (cameras->CurrentViewFollows(this)) {
        cameras->SelectNextView();
    }
    SetName("DeadObjectiveVehicle");
    if (CEffectManager* effects = GetEffectManager()) {
        // The effect and the blast take the position and velocity from before Reset.
        effects->SpawnEffect("Effect_particle_expfueltruck", position, velocity);
    }
    GetPhysics()->ApplyExplosion(position, kBlastRadius, kBlastStrength);
    Reset();
    GetWorldAI().RemoveObjectiveVehicle(this);
}

void CObjectiveVehicle::Respawn()
{
    CWheeledVehicle::Respawn();
    escaped = false;
}

void CObjectiveVehicle::OnEscape()
{
    escaped = true;
    if (GetWorldNetwork().IsAuthority()) {
        Reset();
    }
}

}  // namespace gd
