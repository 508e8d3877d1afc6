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

void CCameraEntity::FollowVehicle(CEntity* vehicle)
{
    CCameraWorld& world = GetCameraWorld();
    SCameraTarget reading;
    world.ReadTarget(*vehicle, &reading);
    CreateCamera(world.GetEngineWorld(), reading.vPosition);
    pTarget = vehicle;
    pFollowedVehicle = vehicle;
    iMode = kModeFollowing;
    bDebugText = true;
}

void CCameraEntity::FollowKorvath(CEntity* tank)
{
    CCameraWorld& world = GetCameraWorld();
    SCameraTarget reading;
    world.ReadTarget(*tank, &reading);
    CreateCamera(world.GetEngineWorld(), reading.vPosition);
    pTarget = tank;
    pFollowedVehicle = nullptr;
    iMode = kModeFollowing;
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
    if (!pWorld) {
        return;
    }
    ReleaseWorldCamera(pWorld);
    pCamera = nullptr;
    pWorld = nullptr;
}

}  // namespace gd
