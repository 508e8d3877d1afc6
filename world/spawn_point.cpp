/*
 * Runs a building from neutral through capture to loss. CheckForVehicles looks for cars in the
 * active radius each time it is called and, on the authority, turns a held equipment key into
 * repair progress; past the limit SetIsActivated hands over to Activate. Damage comes back through
 * the death check in HandleMessage, which calls OnDestroyed and from there Release. Peers reach
 * the same two methods through ApplyNetworkState, with script events suppressed. The healthChanged
 * flag links these changes to the sends made by the server.
 */
#include "world/spawn_point.h"

#include "base/message.h"
#include "physics/physics.h"
#include "presentation/audio/audio_system.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/models/model.h"
#include "presentation/models/model_manager.h"
#include "presentation/textures/texture_manager.h"
#include "presentation/ui/ui_entity.h"
#include "script/script_call.h"
#include "world/road_warrior.h"
#include "world/timed_trigger.h"
#include "world/wall_clock.h"
#include "world/weapon.h"
#include "world/world_ai.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"
#include "world/world_network.h"

#include <cmath>

namespace gd {

namespace {

constexpr std::int32_t kSoundVolume = 192;
constexpr float kCapturedProgress = 100.0f;
// Seconds after a capture before the equipment key there opens the spawn menu.
constexpr std::int64_t kSpawnMenuDelay = 1;
constexpr float kExplosionRadius = 50.0f;
constexpr float kBuildingBlast = 10000.0f;
constexpr float kFuelDepotBlast = 20000.0f;
constexpr int kCaptureStateSend = 0;
constexpr int kDestroyedSend = 1;

// Loaded and placed; null for an empty name.
CModel* LoadPlacedModel(const std::string& path, const Vec3& where, const ox::Quaternion& turn)
{
    if (path.empty()) {
        return nullptr;
    }
    auto* model = new CModel();
    model->Load(path);
    model->SetPositionAndRotation(where, turn);
    return model;
}

// The current level's: each level sets its own.
float RepairRate()
{
    return GetWorld()->levelDef.fRepairRate;
}

// These two types also serve as indices into the world's availableVehicles.
bool IsVehicleBuilding(std::int32_t type)
{
    return type == kSpawnMediumVehicles || type == kSpawnHeavyVehicles;
}

}  // namespace

CSpawnPoint::CSpawnPoint(std::uint8_t index, std::int32_t type, const Vec3& where, const ox::Quaternion& turn,
                         const std::string& name)
{
    if (CWorldEntity* world = GetWorld()) {
        world->AddToGroup(kGroupSpawnPoints, this);
    }
    listIndex = index;
    alive = true;
    geomData.material = 1;
    geomData.collisionClass = kCollisionStructure;
    SetName(name);
    screenName = name;
    position = where;
    orientation = turn;
    // Must follow the name, position and orientation: SetType places the models at them, and
    // SetTextures reads the end of screenName.
    SetType(type);
    side = 1;
}

CSpawnPoint::~CSpawnPoint()
{
    // The geoms go with the level's physics, which the world's clear shuts down first.
    if (damagedModel != normalModel) {
        // Without a damage model both pointers hold the same object, which must be deleted only
        // once.
        delete damagedModel;
    }
    delete normalModel;
    // Activate and Release show only the two models just deleted, so the pointer would dangle
    // during Detach and the base destructor.
    model = nullptr;
    Detach();
}

void CSpawnPoint::SetType(std::int32_t type)
{
    spawnType = type;
    // The index is not checked here, so the caller must pass a type that has a definition.
    spawnDefinition = &GetWorldDefinitions().spawnDefs[static_cast<std::size_t>(type)];
    const SSpawnDefinition& definition = *spawnDefinition;
    activeRadius = definition.fActiveRadius;
    maxHealth = static_cast<float>(definition.iHealth);
    health = maxHealth;
    armourType = definition.armourType;
    normalModel = LoadPlacedModel(definition.strModelPath, position, orientation);
    damagedModel = LoadPlacedModel(definition.strDamagePath, position, orientation);
    // Sharing the pointer lets Activate and Release see that there is no other model to switch to.
    if (!damagedModel) {
        damagedModel = normalModel;
    }
    // A plain building keeps both event names empty, and RaiseEvent then calls nothing.
    if (type == kSpawnMediumVehicles || type == kSpawnHeavyVehicles || type == kSpawnFuelDepot) {
        loseEvent = "OnLoseBuilding";
    }
    if (type == kSpawnMediumVehicles) {
        captureEvent = "OnCaptureMediumVehicleBuilding";
    } else if (type == kSpawnHeavyVehicles) {
        captureEvent = "OnCaptureHeavyVehicleBuilding";
    } else if (type == kSpawnFuelDepot) {
        captureEvent = "OnCaptureObjectiveBuilding";
    }
    // Heard only once the building has been in play a while.
    if (AttachEntitySound(definition.strSoundEmit, kSoundVolume)) {
        sound->bEnabled = false;
    }
    SetTextures();
}

// Depends on spawnType and the last character of screenName, so it has to run again if a changed
// name is to change the symbols.
void CSpawnPoint::SetTextures()
{
    const SSpawnDefinition& definition = *spawnDefinition;
    // The second fuel depot has map symbols of its own.
    const bool second = spawnType == kSpawnFuelDepot && !screenName.empty() && screenName.back() == '1';
    // Only the second depot's names get the suffix; an empty name is passed on as it is.
    const auto texture = [second](const std::string& name) {
        return GetTextureManager().GetTexture(second && !name.empty() ? InsertNameSuffix(name, "b") : name);
    };
    normalTexture = texture(definition.strNormalTexture);
    capturedTexture = texture(definition.strCapturedTexture);
    deactiveTexture = texture(definition.strDeactiveTexture);
}

// Both initial and fromNetwork silence the script events; initial also decides whether a depot is
// left standing. The flag is set here because Release does not clear it itself.
void CSpawnPoint::SetIsActivated(bool activate, bool initial, bool fromNetwork)
{
    activated = activate;
    if (activate) {
        Activate(initial, fromNetwork);
    } else {
        Release(initial, fromNetwork);
    }
}

void CSpawnPoint::Activate(bool initial, bool fromNetwork)
{
    // When both states share one model and it is already shown, the collision need not be rebuilt.
    if (!model || normalModel != damagedModel) {
        ShowModel(normalModel);
    }
    alive = true;
    activated = true;
    health = maxHealth;
    side = 0;
    CAudioSystem* audio = GetAudioSystem();
    if (sound && audio && !sound->bRegistered) {
        audio->RegisterSound(sound);
    }
    // VisitRoadWarrior measures the spawn menu delay from here.
    activationTime = WallClockSeconds();
    if (!initial && !fromNetwork) {
        RaiseEvent(captureEvent);
    }
    if (IsVehicleBuilding(spawnType)) {
        SetClassAvailable(true);
    }
    // A plain building cannot be damaged even once captured.
    damageable = spawnType != kSpawnPlain;
}

void CSpawnPoint::Release(bool initial, bool fromNetwork)
{
    if (!initial && !fromNetwork) {
        RaiseEvent(loseEvent);
    }
    if (IsVehicleBuilding(spawnType)) {
        SetClassAvailable(false);
    }
    side = 1;
    // A fuel depot stands intact at the start of a level, as a target.
    const bool standingDepot = spawnType == kSpawnFuelDepot && initial && !fromNetwork;
    if (!model || normalModel != damagedModel) {
        ShowModel(standingDepot ? normalModel : damagedModel);
    }
    if (standingDepot) {
        // The depot is a target without being activated, which is why the death check and
        // OnDestroyed let depots through without that flag.
        damageable = true;
    } else if (spawnType == kSpawnFuelDepot) {
        damageable = false;
        // Only a depot is marked dead. Other buildings stay alive after a loss and can be captured
        // again.
        alive = false;
        if (nearTrigger) {
            nearTrigger->active = false;
        }
    } else {
        damageable = false;
    }
    CAudioSystem* audio = GetAudioSystem();
    if (sound) {
        sound->bEnabled = false;
        // The wait before the sound is heard starts afresh at the next activation.
        age = 0.0f;
        if (audio && sound->bRegistered) {
            audio->UnregisterSound(sound);
        }
    }
}

void CSpawnPoint::ShowModel(CModel* shown)
{
    CPhysics* physics = GetPhysics();
    if (physics) {
        // The old collision is removed while the entity still has the model it was built with; the
        // new one is added only after the switch.
        physics->RemoveStaticEntity(*this);
    }
    CStaticEntity::ShowModel(shown);
    // A definition without a model shows nothing and has nothing to collide with.
    if (model && physics) {
        physics->AddStaticEntity(*this);
    }
}

void CSpawnPoint::SetClassAvailable(bool available) const
{
    if (CWorldEntity* world = GetWorld()) {
        // The type is used directly as the index, so callers first check IsVehicleBuilding.
        world->availableVehicles[static_cast<std::size_t>(spawnType)] = available;
    }
}

void CSpawnPoint::RaiseEvent(const std::string& eventName)
{
    if (!eventName.empty()) {
        CallScriptFunction(eventName.c_str(), this);
    }
}

void CSpawnPoint::AddRepairProgress(float dt)
{
    if (activated) {
        return;
    }
    repairProgress += RepairRate() * dt;
    // The limit itself is not enough: at a rate of 10 and steps of 0.5 s each call adds 5, so the
    // 20th reaches 100 and the 21st captures.
    if (repairProgress > kCapturedProgress) {
        SetIsActivated(true, false, false);
    }
    healthChanged = true;
}

void CSpawnPoint::ApplyNetworkState(bool receivedActivated, bool receivedAlive, float value)
{
    if (!std::isfinite(value)) {
        return;
    }
    // The second test catches a depot destroyed without ever being captured: activated is false on
    // both sides, and only alive tells them apart.
    if (receivedActivated != activated || (alive && !receivedAlive)) {
        SetIsActivated(receivedActivated, false, true);
    }
    // Written after the switch, since Activate sets health to the maximum. The value is health for
    // an activated building and repair progress for one still to be captured; for a dead one it is
    // ignored.
    if (receivedActivated) {
        health = value;
    } else if (receivedAlive) {
        repairProgress = value;
    }
}

void CSpawnPoint::CheckForVehicles()
{
    // Cleared before the search, so that both flags reflect only the cars found this time.
    repairing = false;
    vehiclePresent = false;
    CCollisionEngine* collision = GetCollisionEngine();
    const bool authority = GetWorldNetwork().IsAuthority();
    if (collision) {
        struct SVisit {
            CSpawnPoint* building;
            bool authority;
        } visit{this, authority};
        // The callback captures nothing and gets its state through the data pointer; returning
        // true goes on to the next car.
        collision->ForEachEntityInRadius(
            position, activeRadius, CPhysics::kListRoadWarriors,
            [](CStaticEntity* entity, float, void* data) {
                auto& v = *static_cast<SVisit*>(data);
                v.building->VisitRoadWarrior(*static_cast<CRoadWarrior*>(entity), v.authority);
                return true;
            },
            &visit);
    }
    // Elsewhere progress is not counted but taken from ApplyNetworkState.
    if (!authority) {
        return;
    }
    // One flag serves all cars, so two holding the key repair no faster than one.
    if (repairing) {
        AddRepairProgress(GetPhysics()->GetUnsteppedTime());
    } else {
        // Progress is not kept: a single check without a car holding the key starts the capture
        // over.
        repairProgress = 0.0f;
        healthChanged = true;
    }
}

void CSpawnPoint::VisitRoadWarrior(CRoadWarrior& car, bool authority)
{
    vehiclePresent = true;
    if (!activated) {
        car.atBuildingToRepair = true;
        car.buildingRepairProgress = repairProgress;
        // Only the authority may set this, as it leads to the capture.
        if (car.equipment && authority) {
            repairing = true;
        }
        return;
    }
    // A captured depot neither refills ammunition nor opens the spawn menu.
    if (spawnType == kSpawnFuelDepot) {
        return;
    }
    car.atActiveSpawnPoint = true;
    if (CWeapon* weapon = car.GetWeapon(0); weapon && weapon->definition) {
        weapon->ammo = weapon->definition->iAmmo;
    }
    // The key that made the capture may still be held, so the menu waits. Whole seconds are
    // compared: captured at 100, it stays shut at 101 and can open at 102.
    if (car.isLocalPlayer && car.equipment && WallClockSeconds() - activationTime > kSpawnMenuDelay) {
        car.Reset();
        GetUIEntity().OpenSpawnMenu();
        // Clearing the key stops the next check from resetting the car and opening the menu again.
        car.equipment = false;
        car.equipmentChanged = true;
    }
}

bool CSpawnPoint::HandleMessage(const SMessage& message)
{
    const float value = message.FloatArgument();
    switch (message.iId) {
    case kMsgDeathCheck:
        // A depot can die uncaptured, other buildings only while captured and damageable. Release
        // ends the condition by clearing alive or damageable, so one loss is handled once.
        if (health <= 0.0f && alive && (spawnType == kSpawnFuelDepot || (damageable && activated))) {
            OnDestroyed();
        }
        return true;
    case kMsgSoundPositions:
        if (activated) {
            age += value;
        }
        if (sound) {
            sound->fDistance = cameraDistanceSquared;
            CAudioSystem* audio = GetAudioSystem();
            // Makes up for an activation that happened while there was no audio system.
            if (audio && activated && !sound->bRegistered) {
                audio->RegisterSound(sound);
            }
            if (age > kSoundEnabledAfter) {
                sound->bEnabled = true;
            }
        }
        return true;
    case kMsgFullStateToPeer:
        if (message.pArg1) {
            netlib::SPeerId peer = netlib::UNASSIGNED_PLAYER_ID;
            message.pArg1->GetPeerId(&peer);
            GetWorldNetwork().SendSpawnPointStateTo(peer, *this);
        }
        return true;
    case kMsgNetworkEffects:
        if (GetWorldNetwork().IsServer()) {
            sendTimer += value;
            // The timer keeps running while nothing changes, so a change after a quiet spell goes
            // out at once, and steady changes at most once per interval.
            if (sendTimer > sendInterval && healthChanged) {
                GetWorldNetwork().SendSpawnPointCapture(*this, kCaptureStateSend);
                healthChanged = false;
                sendTimer = 0.0f;
            }
        }
        return true;
    default:
        return CStaticEntity::HandleMessage(message);
    }
}

void CSpawnPoint::OnDestroyed()
{
    // Repeats the death check's condition for calls that arrive by another way.
    if (spawnType != kSpawnFuelDepot && !(damageable && activated)) {
        return;
    }
    // Sent before the release below, while the building still has its state from before the loss.
    if (healthChanged && GetWorldNetwork().IsServer()) {
        GetWorldNetwork().SendSpawnPointCapture(*this, kDestroyedSend);
        healthChanged = false;
    }
    if (health <= 0.0f) {
        // Neither initial nor from the network, so the lose event is raised here.
        SetIsActivated(false, false, false);
    }
    if (spawnType == kSpawnFuelDepot && GetWorldNetwork().IsAuthority()) {
        GetWorldAI().OnBuildingDestroyed(this);
    }
    const char* effect = nullptr;
    float strength = 0.0f;
    if (IsVehicleBuilding(spawnType)) {
        effect = "Effect_particle_exp04";
        strength = kBuildingBlast;
    } else if (spawnType == kSpawnFuelDepot) {
        effect = "Effect_particle_expfueldepot";
        strength = kFuelDepotBlast;
    }
    // Plain buildings have no effect or blast.
    if (!effect) {
        return;
    }
    if (CEffectManager* effects = GetEffectManager()) {
        effects->SpawnEffect(effect, position, Vec3());
    }
    if (CPhysics* physics = GetPhysics()) {
        physics->ApplyExplosion(position, kExplosionRadius, strength);
    }
}

}  // namespace gd
