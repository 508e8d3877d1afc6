#pragma once

#include "ai/roadwarrior/ai_high_rw_entity.h"
#include "base/entity.h"
#include "base/vectors.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace gd {

class CAIHighKorEntity;
class CDrone;
class CKorvathTank;
class CProjectile;
class CWeapon;
class CWheeledVehicle;

// The road warrior's gunner: among the Korvath drones, tank, tank weapons and missiles that see this
// car it picks the nearest, of the planner's preferred kind when there is one, aims the car's first
// weapon at it (heavy cars lead moving targets), fires in bursts within a narrow cone and reports
// threats, many drones in range or the tank close by, to the planner. The weapon and definition are
// read at each use: a road warrior's are made anew when it respawns.
class CAILowRWShoot : public CEntity {
public:
    // Reads its tuning from the scripts.
    CAILowRWShoot();

    // 7 is answered with no action.
    bool HandleMessage(const SMessage& message) override;

    // The planner that hears threats and the Korvath planner that knows who sees whom; without a call
    // the level's own are taken at Bind.
    void SetPlanners(CAIHighRWEntity* roadWarriorPlanner, const CAIHighKorEntity* korvathPlanner);
    void Bind(CWheeledVehicle* vehicle);
    void SetTargetKind(EIdentityTarget kind) { m_iPreferredKind = kind; }
    int GetLastDestroyedKind() const { return m_iLastDestroyedKind; }
    // One pass over dt seconds of frame time; the target waits count this time, never the machine's
    // clock.
    void Update(float dt);
    // The missile no longer exists: a target of it is dropped, counted as destroyed.
    void ForgetTarget(const CStaticEntity* missile);
    void DrawDebug();

    bool HasTarget() const { return m_bHasTarget; }
    EIdentityTarget GetTargetKind() const;
    const CStaticEntity* GetTargetEntity() const;
    const Vec3& GetAimPoint() const { return m_vAimPoint; }

private:
    struct SCandidate {
        CDrone* drone = nullptr;
        CKorvathTank* tank = nullptr;
        CWeapon* tankWeapon = nullptr;
        CProjectile* missile = nullptr;
        float distanceSquared = 0.0f;
        Vec3 position;
    };

    void SelectTarget();
    void CheckDestroyed();
    void CollectDrones(const Vec3& from, float rangeSquared);
    void CollectTank(const Vec3& from, float range);
    void CollectMissiles(const Vec3& from, float rangeSquared);
    void ChooseTarget();
    // False when the target is gone; otherwise the aim point is set.
    bool Aim();
    void FireControl(CWeapon& weapon);
    void ReleaseTrigger();
    bool Sees(const CStaticEntity* watcher) const;
    // Where the entity will be when a shot fired now reaches it; where it is when shots do not travel.
    Vec3 Lead(const CStaticEntity& entity, const Vec3& velocity) const;
    CWeapon* Weapon() const;
    float WeaponRange() const;

    std::int32_t m_iLastDestroyedKind = kIdentityTargetNone;
    CWheeledVehicle* m_pVehicle = nullptr;
    Vec3 m_vAimPoint{50.0f, 0.0f, 50.0f};
    bool m_bHasTarget = false;
    // Frame time since the last choice of target; the first pass chooses at once.
    double m_dSinceSelection = std::numeric_limits<double>::infinity();
    float m_fTargetWaitTime = 0.0f;
    EIdentityTarget m_iPreferredKind = kIdentityTargetNone;
    std::vector<SCandidate> m_candidates;
    SCandidate m_target;
    std::int32_t m_iThreatLevels[3] = {0, 0, 0};
    float m_fOptimumRangeFactor = 0.0f;
    CAIHighRWEntity* m_pRoadWarriorPlanner = nullptr;
    const CAIHighKorEntity* m_pKorvathPlanner = nullptr;
};

}  // namespace gd
