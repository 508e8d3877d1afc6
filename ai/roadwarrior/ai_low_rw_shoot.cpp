/*
 * Works a road warrior car's gun in passes: choose a target, place the aim point, then press or
 * release the trigger. Update drives all of it, but a new choice waits for the script's delay; in
 * between, the held target is aimed at afresh and dropped once Aim finds it gone. The Collect
 * methods fill m_candidates and report threats on the way; ChooseTarget sorts the list, copies one
 * entry to m_target and empties it, so no candidate outlives its pass. m_target counts only while
 * m_bHasTarget is set. Ranges are compared as squared horizontal distances.
 */
#include "ai/roadwarrior/ai_low_rw_shoot.h"

#include "ai/ai_debug_drawing.h"
#include "ai/ai_manager_entity.h"
#include "ai/korvath/ai_high_kor_entity.h"
#include "base/message.h"
#include "physics/debug_lines.h"
#include "platform/crt/random.h"
#include "script/script_call.h"
#include "world/definition_records.h"
#include "world/drone.h"
#include "world/korvath_tank.h"
#include "world/projectile.h"
#include "world/weapon.h"
#include "world/weapon_kind.h"
#include "world/wheeled_vehicle.h"
#include "world/world_entity.h"

#include <algorithm>
#include <cmath>

namespace gd {

namespace {

// Squared, to be compared with a velocity's dot product: a drone counts as moving above a speed of
// 0.1.
constexpr float kMovingSpeedSq = 0.01f;
constexpr float kTankDestroyedHealth = 1000.0f;
constexpr float kThreatRadiusGain = 1.2f;
constexpr float kLightAimDrop = 0.4f;
constexpr float kMediumAimDrop = 0.6f;
constexpr float kFireCone = 0.95f;
constexpr std::uint8_t kTargetLineAlpha = 96;
constexpr std::uint8_t kPreferredLineAlpha = 192;

}  // namespace

CAILowRWShoot::CAILowRWShoot()
{
    SetName("CAILowRWShoot");
    m_fTargetWaitTime = CallScriptFunction<float>("GetRWTargetWaitTime");
    // The cast drops the fraction, so a script value of 2.9 becomes a level of 2.
    m_iThreatLevels[kVehicleClassLight] = static_cast<std::int32_t>(CallScriptFunction<float>("GetRWLightThreatLevel"));
    m_iThreatLevels[kVehicleClassMedium] =
        static_cast<std::int32_t>(CallScriptFunction<float>("GetRWMediumThreatLevel"));
    m_iThreatLevels[kVehicleClassHeavy] = static_cast<std::int32_t>(CallScriptFunction<float>("GetRWHeavyThreatLevel"));
    m_fOptimumRangeFactor = CallScriptFunction<float>("GetRWOptimumRange");
}

bool CAILowRWShoot::HandleMessage(const SMessage& message)
{
    if (message.iId == kMsgDebugStatus) {
        return true;
    }
    return CEntity::HandleMessage(message);
}

void CAILowRWShoot::SetPlanners(CAIHighRWEntity* roadWarriorPlanner, const CAIHighKorEntity* korvathPlanner)
{
    m_pRoadWarriorPlanner = roadWarriorPlanner;
    m_pKorvathPlanner = korvathPlanner;
}

void CAILowRWShoot::Bind(CWheeledVehicle* vehicle)
{
    m_pVehicle = vehicle;
    // A kind chosen before Bind is lost here, so SetTargetKind has to follow it.
    m_iPreferredKind = kIdentityTargetNone;
    // The level's planners are taken only when both are missing: one given through SetPlanners is
    // kept, and the other then stays null.
    if (!m_pRoadWarriorPlanner && !m_pKorvathPlanner) {
        CAIManagerEntity* manager = GetAIManager();
        SetPlanners(manager->GetHighRW(), manager->GetHighKor());
    }
}

CWeapon* CAILowRWShoot::Weapon() const
{
    return m_pVehicle ? m_pVehicle->weapon : nullptr;
}

// Without a weapon the range is 0, and as the collectors ask for a distance strictly below it,
// nothing becomes a candidate.
float CAILowRWShoot::WeaponRange() const
{
    const CWeapon* weapon = Weapon();
    return weapon ? static_cast<float>(weapon->maxRange) : 0.0f;
}

// Asks whether the watcher sees this car, not the reverse. With no Korvath planner or a null
// watcher the answer is no. The car itself is not checked, so it must be bound.
bool CAILowRWShoot::Sees(const CStaticEntity* watcher) const
{
    return m_pKorvathPlanner && watcher &&
           m_pKorvathPlanner->IsTargetVisible(watcher, m_pVehicle, m_pVehicle->sightRadius);
}

// A candidate is filled with one of the four pointers, so the order of these tests does not change
// the answer.
EIdentityTarget CAILowRWShoot::GetTargetKind() const
{
    if (!m_bHasTarget) {
        return kIdentityTargetNone;
    }
    if (m_target.drone) {
        return kIdentityTargetDrone;
    }
    if (m_target.tankWeapon) {
        return kIdentityTargetTankWeapon;
    }
    if (m_target.tank) {
        return kIdentityTargetTank;
    }
    return m_target.missile ? kIdentityTargetMissile : kIdentityTargetNone;
}

const CStaticEntity* CAILowRWShoot::GetTargetEntity() const
{
    if (!m_bHasTarget) {
        return nullptr;
    }
    if (m_target.drone) {
        return m_target.drone;
    }
    if (m_target.tankWeapon) {
        return m_target.tankWeapon;
    }
    if (m_target.tank) {
        return m_target.tank;
    }
    return m_target.missile;
}

void CAILowRWShoot::Update(float dt)
{
    // Counted before the check for a car, so time without one also goes towards the wait.
    m_dSinceSelection += dt;
    if (!m_pVehicle) {
        return;
    }
    SelectTarget();
    CWeapon* weapon = Weapon();
    // A target lost here does not shorten the wait: the gun stays idle until the next selection is
    // due.
    if (m_bHasTarget && !Aim()) {
        m_bHasTarget = false;
    }
    if (!weapon) {
        return;
    }
    if (!m_bHasTarget) {
        ReleaseTrigger();
        weapon->SetFiring(false);
        return;
    }
    weapon->SetFiring(true);
    weapon->SetAimTarget(m_vAimPoint);
    FireControl(*weapon);
}

void CAILowRWShoot::SelectTarget()
{
    if (m_dSinceSelection < m_fTargetWaitTime) {
        return;
    }
    // Set to zero rather than reduced by the wait, so time beyond it is not carried over.
    m_dSinceSelection = 0.0;
    // Has to come before ChooseTarget, which overwrites the old target this looks at.
    CheckDestroyed();
    const CWeapon* weapon = Weapon();
    const Vec3 from = weapon ? weapon->position : m_pVehicle->position;
    const float range = WeaponRange();
    // Drones and missiles are tested against the squared range; the tank gets the plain range
    // because it is scaled there first.
    CollectDrones(from, range * range);
    CollectTank(from, range);
    CollectMissiles(from, range * range);
    if (m_candidates.empty()) {
        if (m_bHasTarget) {
            ReleaseTrigger();
        }
        m_bHasTarget = false;
        return;
    }
    ChooseTarget();
}

void CAILowRWShoot::CheckDestroyed()
{
    if (!m_bHasTarget) {
        return;
    }
    if (m_target.drone && !m_target.drone->alive) {
        m_iLastDestroyedKind = kIdentityTargetDrone;
    } else if (m_target.tank && m_target.tank->health < kTankDestroyedHealth) {
        m_iLastDestroyedKind = kIdentityTargetTank;
    } else if (m_target.tankWeapon && !m_target.tankWeapon->alive) {
        m_iLastDestroyedKind = kIdentityTargetTankWeapon;
    }
}

void CAILowRWShoot::CollectDrones(const Vec3& from, float rangeSquared)
{
    int threats = 0;
    Vec3 threatPosition;
    float threatRadius = 0.0f;
    for (CDrone* drone : GetWorld()->drones) {
        if (!drone || !drone->alive || !Sees(drone)) {
            continue;
        }
        const float distance = from.DistanceSquaredXZ(drone->position);
        // A drone without a weapon gets radius 0 and so never counts as a threat.
        threatRadius = drone->weapon ? static_cast<float>(drone->weapon->maxRange) : 0.0f;
        if (distance < threatRadius * threatRadius) {
            ++threats;
            threatPosition = drone->position;
        }
        // Heavy cars do not take moving drones as targets. The test stands after the threat count,
        // so such a drone can still be reported.
        if (m_pVehicle->vehicleType == kVehicleClassHeavy && drone->velocity.Dot(drone->velocity) > kMovingSpeedSq) {
            continue;
        }
        if (distance < rangeSquared) {
            SCandidate candidate;
            candidate.drone = drone;
            candidate.distanceSquared = distance;
            candidate.position = drone->position;
            m_candidates.push_back(candidate);
        }
    }
    const std::int32_t type = m_pVehicle->vehicleType;
    // A level of 0 or less still needs a drone counted: there is no threat position otherwise.
    if (threats > 0 && type >= kVehicleClassLight && type <= kVehicleClassHeavy && threats >= m_iThreatLevels[type] &&
        m_pRoadWarriorPlanner) {
        m_pRoadWarriorPlanner->ReportThreat(m_pVehicle, threatPosition, threatRadius);
    }
}

void CAILowRWShoot::CollectTank(const Vec3& from, float range)
{
    CKorvathTank* tank = GetWorld()->korvathTank;
    if (!tank) {
        return;
    }
    const std::int32_t type = m_pVehicle->vehicleType;
    float optimum = range * m_fOptimumRangeFactor;
    // Light cars report the tank from twice as far: with a range of 100 and a factor of 0.5 they
    // do so within 100, the others within 50.
    if (type == kVehicleClassLight) {
        optimum *= 2.0f;
    }
    const float distance = from.DistanceSquaredXZ(tank->position);
    if (distance < optimum * optimum && Sees(tank) && m_pRoadWarriorPlanner) {
        // The radius exceeds the distance, so the car lies inside the reported circle. With an
        // optimum of 50, a tank 30 away gives 36; one 45 away would give 54 and is capped at 50.
        m_pRoadWarriorPlanner->ReportThreat(m_pVehicle, tank->position,
                                            std::min(kThreatRadiusGain * std::sqrt(distance), optimum));
    }
    // Light cars stop here: they report the tank but never target it or its weapons.
    if (type == kVehicleClassLight) {
        return;
    }
    // Range alone makes the tank a candidate, while its weapons must also see the car. FireControl
    // asks about the tank's sight before it fires.
    if (distance < range * range) {
        SCandidate candidate;
        candidate.tank = tank;
        candidate.distanceSquared = distance;
        candidate.position = tank->position;
        m_candidates.push_back(candidate);
    }
    for (CWeapon* weapon : tank->weapons) {
        if (!weapon || !weapon->alive || !Sees(weapon)) {
            continue;
        }
        const float weaponDistance = from.DistanceSquaredXZ(weapon->position);
        if (weaponDistance < range * range) {
            SCandidate candidate;
            candidate.tankWeapon = weapon;
            candidate.distanceSquared = weaponDistance;
            candidate.position = weapon->position;
            m_candidates.push_back(candidate);
        }
    }
}

void CAILowRWShoot::CollectMissiles(const Vec3& from, float rangeSquared)
{
    // Heavy cars never target missiles, which is why Aim has no lead for them.
    if (m_pVehicle->vehicleType == kVehicleClassHeavy) {
        return;
    }
    for (CProjectile* missile : GetWorld()->projectiles) {
        if (!missile || !missile->alive || missile->effectIndex != CProjectile::kKorvathMissile) {
            continue;
        }
        const float distance = from.DistanceSquaredXZ(missile->position);
        if (distance < rangeSquared) {
            SCandidate candidate;
            candidate.missile = missile;
            candidate.distanceSquared = distance;
            candidate.position = missile->position;
            m_candidates.push_back(candidate);
        }
    }
}

// Needs at least one candidate. The stable sort keeps equal distances in the order collected:
// drones, tank, tank weapons, missiles.
void CAILowRWShoot::ChooseTarget()
{
    std::stable_sort(m_candidates.begin(), m_candidates.end(),
                     [](const SCandidate& a, const SCandidate& b) { return a.distanceSquared < b.distanceSquared; });
    const auto kindOf = [](const SCandidate& c) {
        return c.drone        ? kIdentityTargetDrone
               : c.tank       ? kIdentityTargetTank
               : c.tankWeapon ? kIdentityTargetTankWeapon
                              : kIdentityTargetMissile;
    };
    auto chosen = m_candidates.begin();
    if (m_iPreferredKind != kIdentityTargetNone) {
        // The list is sorted, so the first match is the nearest of its kind. With a drone at 20
        // and the tank at 50, preferring the tank picks the tank; preferring a missile finds none
        // and leaves the drone.
        const auto preferred = std::find_if(m_candidates.begin(), m_candidates.end(),
                                            [&](const SCandidate& c) { return kindOf(c) == m_iPreferredKind; });
        if (preferred != m_candidates.end()) {
            chosen = preferred;
        }
    }
    // Copied before the list is cleared, since chosen points into it.
    m_target = *chosen;
    m_bHasTarget = true;
    m_candidates.clear();
}

Vec3 CAILowRWShoot::Lead(const CStaticEntity& entity, const Vec3& velocity) const
{
    const float speed = m_pVehicle->GetProjectileSpeed();
    // Shots that do not travel get no lead: it would be infinite.
    if (speed <= 0.0f) {
        return entity.position;
    }
    // Flight time is today's distance from the car over shot speed; the target's movement during
    // the flight does not alter it. At distance 100 and speed 50 that is 2 s, so a target moving
    // at 10 is led by 20.
    return entity.position + velocity * ((entity.position - m_pVehicle->position).Length() / speed);
}

// Checks that the target is alive on every pass, because it is held between selections. On false
// the aim point keeps its last value.
bool CAILowRWShoot::Aim()
{
    const std::int32_t type = m_pVehicle->vehicleType;
    if (m_target.drone) {
        if (!m_target.drone->alive) {
            return false;
        }
        if (type == kVehicleClassHeavy) {
            m_vAimPoint = Lead(*m_target.drone, m_target.drone->velocity);
        } else {
            m_vAimPoint = m_target.drone->position;
            m_vAimPoint.y -= type == kVehicleClassLight ? kLightAimDrop : kMediumAimDrop;
        }
        return true;
    }
    if (m_target.tankWeapon) {
        if (!m_target.tankWeapon->alive) {
            return false;
        }
        const CVehicle* owner = m_target.tankWeapon->owner;
        // Heavy cars lead the weapon's owner and so aim at the owner's position, not the weapon's;
        // without an owner they aim at the weapon itself.
        m_vAimPoint =
            type == kVehicleClassHeavy && owner ? Lead(*owner, owner->velocity) : m_target.tankWeapon->position;
        return true;
    }
    if (m_target.tank) {
        if (!m_target.tank->alive) {
            return false;
        }
        m_vAimPoint =
            type == kVehicleClassHeavy ? Lead(*m_target.tank, m_target.tank->velocity) : m_target.tank->position;
        return true;
    }
    if (m_target.missile && m_target.missile->alive) {
        m_vAimPoint = m_target.missile->position;
        return true;
    }
    return false;
}

void CAILowRWShoot::FireControl(CWeapon& weapon)
{
    Vec3 toAim = m_vAimPoint - weapon.position;
    // An aim point exactly at the weapon leaves a zero vector, whose dot product of 0 fails the
    // cone test, so the trigger is released.
    if (!toAim.IsZero()) {
        toAim.Normalize();
    }
    const Vec3 barrel = weapon.weaponType == kRoadWarriorMissiles ? weapon.GetAimDirection() : weapon.at;
    const float range = WeaponRange();
    if (toAim.Dot(barrel) >= kFireCone && range * range > weapon.position.DistanceSquaredXZ(m_vAimPoint)) {
        // For a missile this ends up null, which does no harm to the choice below: missiles are
        // fired at without asking for sight.
        const CStaticEntity* watcher = m_target.drone        ? static_cast<const CStaticEntity*>(m_target.drone)
                                       : m_target.tankWeapon ? static_cast<const CStaticEntity*>(m_target.tankWeapon)
                                                             : m_target.tank;
        m_pVehicle->SetFireButton(m_target.missile ? true : Sees(watcher));
    } else {
        ReleaseTrigger();
    }
    if (!weapon.triggerHeld) {
        return;
    }
    const std::int32_t type = m_pVehicle->vehicleType;
    // Breaks the fire into bursts: on each pass with the trigger held, a light car lets go about
    // one time in three and a heavy one about one in two. Medium cars hold on. The next pass may
    // press again.
    if ((type == kVehicleClassLight && crt::Random() % 3 == 0) ||
        (type == kVehicleClassHeavy && crt::Random() % 2 == 0)) {
        ReleaseTrigger();
    }
}

void CAILowRWShoot::ReleaseTrigger()
{
    CWeapon* weapon = Weapon();
    // Leaves the button alone unless the weapon is alive, engaged and held. A weapon also implies
    // a car, so m_pVehicle needs no check.
    if (weapon && weapon->alive && weapon->engaged && weapon->triggerHeld) {
        m_pVehicle->SetFireButton(false);
    }
}

void CAILowRWShoot::ForgetTarget(const CStaticEntity* missile)
{
    // Only the pointer is compared: the missile may already be gone.
    if (m_bHasTarget && m_target.missile && m_target.missile == missile) {
        m_bHasTarget = false;
        m_target.missile = nullptr;
        m_iLastDestroyedKind = kIdentityTargetMissile;
    }
}

void CAILowRWShoot::DrawDebug()
{
    const CStaticEntity* target = GetTargetEntity();
    if (!m_pVehicle || !target) {
        return;
    }
    // The line is stronger when the target is of the preferred kind; with no preference it is the
    // faint one.
    const std::uint8_t alpha = GetTargetKind() == m_iPreferredKind ? kPreferredLineAlpha : kTargetLineAlpha;
    const SgdRGBA red(255, 0, 0, alpha);
    DrawColouredLine3D(m_pVehicle->position, target->position, red);
    if (m_target.drone) {
        DrawEntityMeshBounds(m_target.drone->physicsState.meshGeom, red);
    }
}

}  // namespace gd
