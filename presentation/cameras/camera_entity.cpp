/*
 * Manages what a view holds and whom it follows, while the per-frame motion only reads the
 * results. Starting to follow takes a counted reference on the world's shared camera and then
 * records the target; a release message, shutdown or destruction gives that reference back.
 */
#include "presentation/cameras/camera_entity.h"

#include "base/message.h"
#include "presentation/cameras/camera_cache.h"
#include "presentation/cameras/camera_neighbours.h"

#include <cmath>

namespace gd {

CCameraEntity::~CCameraEntity()
{
    ReleaseCamera();
}

bool CCameraEntity::HandleMessage(const SMessage& message)
{
    if (message.iId == kMsgReleaseCamera || message.iId == kMsgShutdown) {
        ReleaseCamera();
        return true;
    }
    return CEntity::HandleMessage(message);
}

void CCameraEntity::CreateCamera(ox::World* world, const Vec3& where)
{
    ox::Camera* camera = AcquireWorldCamera(world);
    if (!camera) {
        return;
    }
    pCamera = camera;
    pWorld = world;
    vPosition = where;
    iMode = kModePlaced;
}

void CCameraEntity::StartFollowing(CEntity* target)
{
    CCameraWorld& world = GetCameraWorld();
    SCameraTarget reading;
    // The reading supplies only the starting position; each later update reads the target again.
    world.ReadTarget(*target, &reading);
    CreateCamera(world.GetEngineWorld(), reading.vPosition);
    pTarget = target;
    iMode = kModeFollowing;
}

void CCameraEntity::FollowVehicle(CEntity* vehicle)
{
    StartFollowing(vehicle);
    pFollowedVehicle = vehicle;
    bDebugText = true;
}

void CCameraEntity::FollowKorvath(CEntity* tank)
{
    StartFollowing(tank);
    pFollowedVehicle = nullptr;
}

void CCameraEntity::SetViewWindow(const SShellRect& rectangle)
{
    SizeViewCamera(pCamera, rectangle);
}

void CCameraEntity::AlignBehindTarget()
{
    SCameraTarget reading;
    if (pTarget && GetCameraWorld().ReadTarget(*pTarget, &reading)) {
        fPitch = std::atan2(reading.vCameraFollow.y, reading.vCameraFollow.x);
    }
}

void CCameraEntity::ReleaseCamera()
{
    // The world pointer marks a held reference. Clearing it below makes a second call, such as the
    // destructor's after a release message, return here instead of taking away another view's
    // reference.
    if (!pWorld) {
        return;
    }
    ReleaseWorldCamera(pWorld);
    pCamera = nullptr;
    pWorld = nullptr;
}

}  // namespace gd
