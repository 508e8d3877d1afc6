#pragma once

#include "presentation/cameras/camera_neighbours.h"

// The views' neighbour as the world answers it: the vehicles and the tank they follow, the level's
// engine world, ground and rays, the world's HUD and the player's weapon. The game installs it.
namespace gd {

class CWorldCameras : public CCameraWorld {
public:
    ox::World* GetEngineWorld() const override;
    CEntity* GetLocalVehicle() const override;
    // Vehicles and the tank only.
    bool ReadTarget(const CEntity& target, SCameraTarget* reading) const override;
    bool GetGroundHeight(const Vec3& position, float* height) const override;
    bool GetSurfaceType(const Vec3& position, std::int32_t* type) const override;
    bool CastRayBetween(const Vec3& from, const Vec3& to, SCameraRayHit* hit) const override;
    bool CastRay(const Vec3& origin, const Vec3& direction, float length, SCameraRayHit* hit) const override;
    bool IsRayClear(const Vec3& origin, const Vec3& direction, float length) const override;
    bool SteppedThisFrame() const override;
    bool GetShaker(SCameraShaker* shaker) const override;
    void SetCrosshairTarget(CEntity* entity) override;
    void SetAimTarget(CEntity& vehicle, const Vec3& aim) override;
};

}  // namespace gd
