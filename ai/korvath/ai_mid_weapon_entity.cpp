/*
 * Runs one weapon through its engagements. SetTarget, directly or through SetPaintedTarget,
 * charges the weapon's threat to a resource and starts the firing; Update passes the target's
 * current position to the shooter and runs the clock; Release undoes the engagement once
 * KeepsTarget says no. While m_bEngaged is true, m_pTarget is set and carries this weapon's
 * charge. Init has to come before a target is set, since SetTarget uses the weapon and the shooter
 * it stores.
 */
#include "ai/korvath/ai_mid_weapon_entity.h"

#include "ai/kor_scripted_data.h"
#include "ai/korvath/ai_high_kor_entity.h"
#include "ai/korvath/ai_low_kor_shoot.h"
#include "ai/korvath/kor_team_records.h"
#include "platform/crt/random.h"
#include "world/definition_records.h"
#include "world/vehicle.h"
#include "world/weapon.h"

#include <algorithm>

namespace gd {

namespace {

// The gun that leads a moving road warrior, and by how far back along its motion it aims.
constexpr int kLeadingGunType = 5;
constexpr float kLeadTime = -0.5f;

}  // namespace

CAIMidWeaponEntity::CAIMidWeaponEntity(CAIHighKorEntity& planner) : m_planner(planner)
{
    SetName("CAIMidWeaponEntity");
}

CAIMidWeaponEntity::~CAIMidWeaponEntity()
{
    delete m_pShoot;
}

void CAIMidWeaponEntity::Init(CWeapon* weapon)
{
    m_pWeapon = weapon;
    m_bEngaged = false;
    m_bPainted = false;
    m_pTarget = nullptr;
    delete m_pShoot;
    m_pShoot = new CAILowKorShoot();
    m_pShoot->SetWeapon(weapon);
}

int CAIMidWeaponEntity::Threat() const
{
    return m_pWeapon && m_pWeapon->definition ? m_pWeapon->definition->iThreat : 0;
}

void CAIMidWeaponEntity::SetTarget(SKorResource* resource)
{
    // The old target gets its charge back before the new one is charged, so setting the same
    // resource again does not count it twice.
    if (m_bEngaged) {
        Release();
    }
    if (!resource) {
        m_pTarget = nullptr;
        m_bEngaged = false;
        m_pWeapon->SetFiring(false);
        return;
    }
    m_pTarget = resource;
    resource->m_iThreat += Threat();
    m_bEngaged = true;
    m_pWeapon->SetFiring(true);

    const CStaticEntity* entity = resource->m_pEntity;
    Vec3 aim = entity->position;
    if (m_pWeapon->weaponType == kLeadingGunType && resource->m_eType == kResourceRoadWarrior && entity->alive) {
        aim = entity->position + static_cast<const CDynamicEntity*>(entity)->velocity * kLeadTime;
    }
    m_pShoot->SetAimPoint(aim);

    const SKorScriptedData& data = m_planner.GetScriptedData();
    m_fShootTimer = 0.0f;
    // The limit is drawn between the shoot time less the variation and the full shoot time: 10 and
    // 4 give 6 to 10.
    m_fShootTimeLimit = data.m_fWeaponShootTime -
                        static_cast<float>(crt::Random()) * data.m_fWeaponShootVariation / float(crt::kRandMax);
}

void CAIMidWeaponEntity::SetPaintedTarget(SKorResource* resource)
{
    // Release clears m_bPainted, so it has to run before the flag is set; left to SetTarget, it
    // would wipe the mark.
    if (m_bEngaged) {
        Release();
    }
    if (resource) {
        m_bPainted = true;
        SetTarget(resource);
    }
}

void CAIMidWeaponEntity::Release()
{
    if (!m_bEngaged) {
        return;
    }
    m_pTarget->m_iThreat -= Threat();
    m_pShoot->Stop();
    m_pTarget = nullptr;
    m_bEngaged = false;
    m_pWeapon->SetFiring(false);
    m_bPainted = false;
}

void CAIMidWeaponEntity::Update(float t)
{
    if (!m_bEngaged) {
        return;
    }
    if (!m_pWeapon->alive) {
        Release();
        return;
    }
    m_pShoot->SetAimPoint(m_pTarget->m_pEntity->position);
    m_pShoot->Update(t);
    m_fShootTimer += t;
    // Checked after the shooter's step, so the weapon still gets that step in the update that
    // drops its target.
    if (!KeepsTarget()) {
        Release();
    }
}

bool CAIMidWeaponEntity::KeepsTarget() const
{
    if (m_fShootTimer > m_fShootTimeLimit) {
        return false;
    }
    const float minRange = m_pWeapon->definition ? m_pWeapon->definition->fMinRange : 0.0f;
    if (m_pWeapon->position.DistanceSquared(m_pTarget->m_pEntity->position) < minRange * minRange) {
        return false;
    }
    if (m_bPainted) {
        return true;
    }
    const SVehicleDefinition* tank = m_pWeapon->owner ? m_pWeapon->owner->GetDefinition() : nullptr;
    // The shorter of the two ranges counts: a gun reaching 300 on a tank that sees 200 keeps
    // targets up to 200.
    float range = static_cast<float>(m_pWeapon->maxRange);
    if (tank) {
        range = std::min(range, tank->fSightRadius);
    }
    return m_planner.IsTargetVisible(m_pWeapon, m_pTarget->m_pEntity, range);
}

}  // namespace gd
