/*
 * Stands in for the world that camera code queries, so a test can decide each answer and inspect
 * what was asked. Tests fill the public fields first, the camera code then calls the overrides,
 * and these copy the fields out and log rays and targets in call order. Nothing is computed and
 * the logs are not cleared here, so a test making several updates sees them all accumulate.
 */
#pragma once

#include "presentation/cameras/camera_neighbours.h"

#include <map>
#include <utility>
#include <vector>

// The views' neighbour as a test sets it up: entities with the readings it gives them, optional
// ground, scripted answers to the three rays, and a record of the crosshair targets and aims.
namespace gd::testing {

class CTestCameraWorld : public CCameraWorld {
public:
    struct SRay {
        Vec3 vFrom;
        Vec3 vTo;  // the end, or the direction for the crosshair ray
        // Left at 0 for rays between two points, where vTo already marks the end.
        float fLength;
    };

    ox::World* GetEngineWorld() const override { return pEngineWorld; }
    CEntity* GetLocalVehicle() const override { return pLocalVehicle; }
    bool ReadTarget(const CEntity& target, SCameraTarget* reading) const override
    {
        // Entities are matched by address. One without an entry answers false and leaves the
        // caller's reading untouched.
        const auto found = targets.find(&target);
        if (found == targets.end()) {
            return false;
        }
        *reading = found->second;
        return true;
    }
    bool GetGroundHeight(const Vec3& /*position*/, float* height) const override
    {
        *height = fGround;
        // The height is written even when this is false, so callers must go by the result.
        return bHasGround;
    }
    bool GetSurfaceType(const Vec3& /*position*/, std::int32_t* type) const override
    {
        *type = iSurfaceType;
        // Shares the ground flag: without ground there is no surface type either.
        return bHasGround;
    }
    bool CastRayBetween(const Vec3& from, const Vec3& to, SCameraRayHit* hit) const override
    {
        // Logged before answering, so a ray that hits nothing is recorded too.
        obstacleRays.push_back(SRay{from, to, 0.0f});
        *hit = obstacleHit;
        return bObstacleHits;
    }
    bool CastRay(const Vec3& origin, const Vec3& direction, float length, SCameraRayHit* hit) const override
    {
        crosshairRays.push_back(SRay{origin, direction, length});
        *hit = crosshairHit;
        return bCrosshairHits;
    }
    bool IsRayClear(const Vec3& origin, const Vec3& direction, float length) const override
    {
        flareRays.push_back(SRay{origin, direction, length});
        // The flag is the reverse of the answer: by default the ray is clear.
        return !bFlareRayBlocked;
    }
    bool SteppedThisFrame() const override { return bStepped; }
    bool GetShaker(SCameraShaker* out) const override
    {
        *out = shaker;
        return bHasShaker;
    }
    void SetCrosshairTarget(CEntity* entity) override { crosshairTargets.push_back(entity); }
    void SetAimTarget(CEntity& vehicle, const Vec3& aim) override { aims.emplace_back(&vehicle, aim); }

    ox::World* pEngineWorld = nullptr;
    CEntity* pLocalVehicle = nullptr;
    // Map entries stay in place as others are added, so a reference to one reading survives adding
    // more targets.
    std::map<const CEntity*, SCameraTarget> targets;
    bool bHasGround = false;
    float fGround = 0.0f;
    std::int32_t iSurfaceType = 0;
    bool bObstacleHits = false;
    SCameraRayHit obstacleHit;
    bool bCrosshairHits = false;
    SCameraRayHit crosshairHit;
    bool bFlareRayBlocked = false;
    bool bStepped = false;
    bool bHasShaker = false;
    SCameraShaker shaker;

    // Mutable because the ray queries that append to these logs are const.
    mutable std::vector<SRay> obstacleRays;
    mutable std::vector<SRay> crosshairRays;
    mutable std::vector<SRay> flareRays;
    std::vector<CEntity*> crosshairTargets;
    std::vector<std::pair<CEntity*, Vec3>> aims;
};

}  // namespace gd::testing
