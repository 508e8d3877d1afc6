/*
 * Runs one part of the tank through a cycle of damage, breakdown and repair. Both models hang on
 * the tank from the constructor on, and the model pointer names the one in use. Damage or a
 * death-check message leads to OnDestroyed, which clears alive; UpdatePart then counts up to
 * Repair, which sets it again. The tank reads alive to decide its speed and sight.
 */
#include "world/korvath_part.h"

#include "physics/physics.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/models/model.h"
#include "world/korvath_tank.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"
#include "world/world_network.h"

namespace gd {

namespace {

constexpr float kBlastRadius = 10.0f;
constexpr float kBlastStrength = 5000.0f;

const char* EventMessage(std::int32_t type)
{
    switch (type) {
    case CKorvathPart::kRadar:
        return "Korvath radar damaged, Targeting range decreased!";
    case CKorvathPart::kPipes:
        return "Korvath reactor coolant pipes damaged, Korvath slowing down!";
    default:
        return "Some random bit of Korvath damaged!";
    }
}

CModel* HungModel(CKorvathTank& tank, const std::string& name, const Vec3& offset, bool shown)
{
    auto* hung = new CModel();
    hung->Load(name);
    // Both models get the same frame and offset, so swapping them does not move the part.
    tank.AttachModel(hung, 0, offset, Vec3(), shown);
    return hung;
}

}  // namespace

CKorvathPart::CKorvathPart(CKorvathTank* tank, std::int32_t type, const std::string& modelName,
                           const std::string& damagedModelName, const Vec3& offset, float partMaxHealth,
                           std::int32_t partArmourType)
    : ownerTank(tank), partType(type)
{
    intactModel = HungModel(*tank, modelName, offset, true);
    damagedModel = HungModel(*tank, damagedModelName, offset, false);
    model = intactModel;
    maxHealth = partMaxHealth;
    health = partMaxHealth;
    armourType = partArmourType;
    damageable = true;
    alive = true;
    screenName = type == kRadar ? "Radar unit" : "Reactor coolant lines";
    Attach(tank);
    geomData.material = 1;
    side = 2;
    geomData.owner = this;
    geomData.collisionClass = kCollisionWeaponOrPart;
}

CKorvathPart::~CKorvathPart()
{
    // The part owns both models, and the model pointer only refers to one of them, so it is
    // cleared rather than deleted.
    delete intactModel;
    delete damagedModel;
    model = nullptr;
    Detach();
}

bool CKorvathPart::HandleMessage(const SMessage& message)
{
    switch (message.iId) {
    case kMsgDeathCheck:
        if (health <= 0.0f && alive) {
            OnDestroyed();
        }
        return true;
    case kMsgNetworkEffects:
        SendHealth(message.FloatArgument());
        return true;
    default:
        return CStaticEntity::HandleMessage(message);
    }
}

void CKorvathPart::SendHealth(float dt)
{
    CWorldNetwork& network = GetWorldNetwork();
    if (!network.IsServer()) {
        return;
    }
    sendTimer += dt;
    if (sendTimer > sendInterval) {
        if (healthChanged) {
            // partType is the id that the tank's SetPartHealth takes: 1 for the radar, 2 for the
            // pipes, with 0 left for the hull.
            network.SendKorvathHealth(partType, health);
            healthChanged = false;
        }
        // Restarts even when nothing was sent, so a change waits for the end of the running
        // interval.
        sendTimer = 0.0f;
    }
}

void CKorvathPart::OnDamaged()
{
    if (health <= 0.0f) {
        OnDestroyed();
    }
}

void CKorvathPart::OnDestroyed()
{
    if (!alive) {
        return;
    }
    // Cleared before the blast, so a call that comes back here during ApplyExplosion returns at
    // once.
    alive = false;
    repairTimer = 0.0f;
    damageable = false;
    ShowModel(damagedModel);
    if (CEffectManager* effects = GetEffectManager()) {
        effects->SpawnEffect("Effect_particle_exp01", position, Vec3());
    }
    GetPhysics()->ApplyExplosion(position, kBlastRadius, kBlastStrength);
    if (CWorldEntity* world = GetWorld()) {
        world->QueueEventMessage(EventMessage(partType));
    }
}

void CKorvathPart::UpdatePart(float dt)
{
    if (!alive) {
        repairTimer += dt;
        // The tank's hull update calls this only while the tank itself is alive, so the countdown
        // stands still when the hull is down.
        if (repairTimer >= GetWorldDefinitions().korvathDef.fWeapRegenCycleTime) {
            Repair();
        }
    }
    FollowModel();
}

void CKorvathPart::Repair()
{
    health = maxHealth;
    alive = true;
    damageable = true;
    ShowModel(intactModel);
}

void CKorvathPart::FollowModel()
{
    if (model) {
        position = model->GetPosition();
        orientation = model->GetRotation();
    }
}

}  // namespace gd
