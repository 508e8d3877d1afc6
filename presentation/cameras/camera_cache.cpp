/*
 * Shares one engine camera among the views of a world and counts its holders. Acquiring finds the
 * world's entry in the map or makes a camera and records it with a count of 1; releasing counts
 * down and destroys the camera with its last holder. Each successful acquire therefore needs one
 * matching release with the same world pointer, which is the map's key.
 */
#include "presentation/cameras/camera_cache.h"

#include "base/config_system.h"
#include "engine/core/camera.h"
#include "engine/world/world_membership.h"
#include "skel/shell_camera.h"

#include <cstdint>
#include <map>

namespace gd {

namespace {

// Every view reaches 0.5 to each side at distance 1.
constexpr float kViewWindow = 0.5f;
constexpr float kAspectRatio = 4.0f / 3.0f;
constexpr float kDefaultNearClip = 0.1f;
constexpr float kDefaultFarClip = 1000.0f;
constexpr float kFogPlane = 10.0f;
// The start-up configuration always gives the screen size; these are its own defaults.
constexpr int kDefaultScreenWidth = 1024;
constexpr int kDefaultScreenHeight = 768;

struct SCacheEntry {
    ox::Camera* pCamera;
    int iReferences;
};

std::map<ox::World*, SCacheEntry>& Cache()
{
    static std::map<ox::World*, SCacheEntry> cache;
    return cache;
}

ox::Camera* MakeCamera(ox::World* world)
{
    int width = kDefaultScreenWidth;
    int height = kDefaultScreenHeight;
    float nearClip = kDefaultNearClip;
    float farClip = kDefaultFarClip;
    // Without a configuration system the defaults above stand.
    if (CConfigSystem* config = GetConfigSystem()) {
        config->GetElementInt("screenWidth", &width);
        config->GetElementInt("screenHeight", &height);
        config->GetElementFloat("nearClip", &nearClip);
        config->GetElementFloat("farClip", &farClip);
    }
    ox::Camera* camera = ShellCreateCamera(width, height, true);
    if (!camera) {
        return nullptr;
    }
    ox::CameraSetNearClipPlane(camera, nearClip);
    ox::CameraSetFarClipPlane(camera, farClip);
    ox::WorldAddCamera(world, camera);
    SizeViewCamera(camera, SShellRect{0, 0, width, height});
    camera->fogPlane = kFogPlane;
    return camera;
}

}  // namespace

ox::Camera* AcquireWorldCamera(ox::World* world)
{
    if (!world) {
        return nullptr;
    }
    auto found = Cache().find(world);
    if (found != Cache().end()) {
        ++found->second.iReferences;
        return found->second.pCamera;
    }
    // Only a camera that was made gets an entry, so after a failure the next call tries again.
    ox::Camera* camera = MakeCamera(world);
    if (camera) {
        Cache()[world] = SCacheEntry{camera, 1};
    }
    return camera;
}

void ReleaseWorldCamera(ox::World* world)
{
    auto found = Cache().find(world);
    if (found == Cache().end()) {
        return;
    }
    // With two holders the first release goes from 2 to 1 and keeps the camera; the second reaches
    // 0. The camera is then untied from the world while it still exists, and the entry goes last
    // because both calls read the camera from it.
    if (--found->second.iReferences < 1) {
        ox::WorldRemoveCamera(world, found->second.pCamera);
        ShellDestroyCamera(found->second.pCamera);
        Cache().erase(found);
    }
}

void SizeViewCamera(ox::Camera* camera, const SShellRect& rectangle)
{
    ShellResizeCamera(camera, &rectangle, kViewWindow, kAspectRatio);
}

}  // namespace gd
