#pragma once

#include "base/entity.h"
#include "base/vectors.h"
#include "engine/core/quaternion.h"
#include "skel/shell_events.h"

#include <cstdint>

namespace ox {
struct Camera;
struct World;
}  // namespace ox

// A view of the 3-D world: it holds one reference to its engine world's shared camera and moves that
// camera once per frame. A placed view stays where it was put and never moves the camera; a
// following view chases its target from behind and above, held over the ground and in front of
// obstacles, and shaken; while it follows the local player's vehicle it also casts the crosshair ray
// and aims that vehicle's weapon. Once the target is dead the view turns in place under the mouse.
// Every view that moves places the audio listener. The entities followed are read through the
// camera neighbours (camera_neighbours.h).
namespace gd {

struct SCameraTarget;

class CCameraEntity : public CEntity {
public:
    enum EMode : std::int32_t {
        kModeNew = 0,
        kModePlaced = 1,
        kModeFollowing = 2,
    };

    // Releases the camera.
    ~CCameraEntity() override;

    // 2 and 3 release the camera; 21 and 22 the name; every other id: false.
    bool HandleMessage(const SMessage& message) override;

    // The world's shared camera, made when the world has none; then the position and the placed
    // mode. When no camera can be made the view holds none and keeps its position and mode.
    void CreateCamera(ox::World* world, const Vec3& where);
    // Chases the vehicle or the tank; only the vehicle is the followed vehicle, which shakes, aims
    // and turns in place once dead.
    void FollowVehicle(CEntity* vehicle);
    void FollowKorvath(CEntity* tank);
    void SetViewWindow(const SShellRect& rectangle);
    // The frame's motion; nothing for a view without a camera or a target. dt above 1 s counts as 1 s.
    void Update(float dt);
    // The pitch is set to atan2 of the follow offset's height over its distance behind, in radians
    // although the pitch is otherwise kept in degrees: respawned road warriors have always been met
    // by that camera angle.
    void AlignBehindTarget();
    // Gives up the camera once; a view without one does nothing.
    void ReleaseCamera();
    // Writes the picture to "screenshots/Screen<n>.bmp" with the first n whose file cannot be read as a
    // picture. False, with a warning, when that file cannot be written: a missing or full folder
    // would fail for every n.
    bool SaveScreenshot();

    bool bDebugText = false;  // set on following and on each selection; the bots' debug status clears it
    ox::Camera* pCamera = nullptr;
    ox::World* pWorld = nullptr;  // the cache key; null while no camera is held
    std::int32_t iMode = kModeNew;
    CEntity* pFollowedVehicle = nullptr;
    CEntity* pTarget = nullptr;
    Vec3 vPosition;
    Vec3 vPreviousPosition;
    float fMouseSensitivity = 15.0f;
    bool bFirstUpdate = true;
    bool bTurning = false;
    float fYawOffset = 0.0f;
    float fPitch = 0.0f;
    float fHeading = 0.0f;  // radians
    float fPreviousHeading = 0.0f;
    float fGroundClearance = 1.0f;
    ox::Quaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 vTargetPoint;
    Vec3 vPreviousTargetPoint;
    Vec3 vViewDirection;
    Vec3 vUp;
    float fShakeImpulse = 0.0f;  // decays by 0.9 on each update that shakes

private:
    // The camera made at the target, which the view now follows.
    void StartFollowing(CEntity* target);
    void Chase(const SCameraTarget& target, float dt);
    void FreeLook(const SCameraTarget& target, float dt);
    void ApplyShake(const SCameraTarget& target);
    void PlaceFrame(const Vec3& lookPoint);
    void AimCrosshair(const SCameraTarget& target);
    void PlaceListener(float dt);
};

}  // namespace gd
