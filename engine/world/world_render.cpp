/*
 * Draws the current camera's view of the engine's current world. Visible sectors are taken in the
 * camera's order; one whose callback answers false is skipped, and the atomics tied to the others
 * are tested against the frustum and drawn through their own callbacks. The world passed in does
 * not choose what is drawn: it is just handed back, also when no world or camera is current.
 */
#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/world/atomic.h"
#include "engine/world/sector_ties.h"
#include "engine/world/world.h"
#include "engine/world/world_membership.h"

namespace ox {

World* WorldRender(World* world)
{
    World* current = engineInstance->currentWorld;
    Camera* camera = engineInstance->currentCamera;
    if (!current || !camera) {
        return world;
    }
    const std::uint16_t frame = engineInstance->renderFrame;
    std::int32_t count = 0;
    WorldSector* const* sectors = CameraVisibleSectors(camera, &count);
    for (std::int32_t i = 0; i < count; ++i) {
        WorldSector* sector = sectors[i];
        if (!current->sectorRenderCallback(sector)) {
            continue;
        }
        // The stamp makes an atomic tied to several visible sectors tested and drawn once a frame.
        ListLink* head = &sector->atomicTies;
        for (ListLink* link = head->next; link != head; link = link->next) {
            auto* atomic = AtomicOfSectorLink(link);
            if ((atomic->object.header.flags & kAtomicRender) == 0 || atomic->renderFrame == frame) {
                continue;
            }
            if (CameraFrustumTestSphere(camera, AtomicGetWorldBoundingSphere(atomic)) != kFrustumOutside) {
                atomic->renderCallback(atomic);
            }
            // Set for atomics outside the frustum too, so a tie from a later sector does not
            // repeat the test.
            atomic->renderFrame = frame;
        }
    }
    return world;
}

}  // namespace ox
