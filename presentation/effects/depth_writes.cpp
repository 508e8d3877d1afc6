/*
 * Passes 1 or 0 for the engine's z-write state through the device record's function pointer; while
 * that pointer is null, nothing happens.
 */
#include "presentation/effects/depth_writes.h"

#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"

#include <cstdint>

namespace gd {

void SetDepthWrites(bool on)
{
    ox::DeviceRecord& device = ox::engineInstance->deviceRecord;
    if (device.setRenderState) {
        device.setRenderState(ox::kEngineStateZWriteEnable, reinterpret_cast<void*>(std::uintptr_t{on ? 1u : 0u}));
    }
}

}  // namespace gd
