#include "engine/toolkit2d/camera_end_hook.h"

#include <vector>

#include "engine/core/camera.h"
#include "engine/core/error.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

struct HookedCamera {
    const Camera* camera;
    CameraUpdateFunction previous;
};

// Kept for the life of the process: a hooked camera may outlive the toolkit and still end updates.
std::vector<HookedCamera>& HookedCameras()
{
    static std::vector<HookedCamera> cameras;
    return cameras;
}

Camera* EndUpdateHook(Camera* camera)
{
    for (const HookedCamera& hooked : HookedCameras()) {
        if (hooked.camera == camera) {
            return hooked.previous != nullptr ? hooked.previous(camera) : camera;
        }
    }
    // Only a camera in the table carries the hook; anything else is a broken camera record.
    ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
    return nullptr;
}

}  // namespace

void CameraEndHookInstall(Camera* camera)
{
    if (camera == nullptr || camera->endUpdate == &EndUpdateHook) {
        return;
    }
    // A camera record at an address seen before is a new camera: its entry is replaced.
    for (HookedCamera& hooked : HookedCameras()) {
        if (hooked.camera == camera) {
            hooked.previous = camera->endUpdate;
            camera->endUpdate = &EndUpdateHook;
            return;
        }
    }
    HookedCameras().push_back(HookedCamera{camera, camera->endUpdate});
    camera->endUpdate = &EndUpdateHook;
}

int CameraEndHookIsInstalled(const Camera* camera)
{
    return camera != nullptr && camera->endUpdate == &EndUpdateHook ? 1 : 0;
}

}  // namespace ox
