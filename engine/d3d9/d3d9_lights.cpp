/*
 * Keeps a growable array of the lights given to the device, so equal settings are not sent twice
 * and the whole set can be sent again after a reset. Setting a light makes its entry; enabling
 * works on entries that already exist, so a light has to be set first.
 */
#include "engine/d3d9/d3d9_lights.h"

#include <cstring>

#include "engine/core/memory.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_result.h"

namespace ox {

namespace {

constexpr MemoryHint kLightCacheHint = 0x1030411;

struct CachedLight {
    D3DLIGHT9 light;
    BOOL enabled;
};

struct LightCache {
    CachedLight* entries;
    DWORD count;
};

LightCache lights;

bool Grow(DWORD count)
{
    auto* grown =
        static_cast<CachedLight*>(MemoryRealloc(lights.entries, count * sizeof(CachedLight), kLightCacheHint));
    if (grown == nullptr) {
        return false;
    }
    // New entries are zeroed, so indexes skipped over start disabled: with count 2, setting light
    // 5 calls Grow(6) and clears entries 2 to 5.
    std::memset(grown + lights.count, 0, (count - lights.count) * sizeof(CachedLight));
    lights.entries = grown;
    lights.count = count;
    return true;
}

}  // namespace

int D3D9SetLight(DWORD index, const D3DLIGHT9* light)
{
    if (light == nullptr) {
        return 0;
    }
    if (index >= lights.count) {
        // The highest index is refused because index + 1 would wrap to 0.
        if (index == ~DWORD{0} || !Grow(index + 1)) {
            return 0;
        }
    } else if (std::memcmp(&lights.entries[index].light, light, sizeof(D3DLIGHT9)) == 0) {
        return 1;
    }
    lights.entries[index].light = *light;
    return D3D9Succeeded(d3d9Device.device->SetLight(index, light));
}

int D3D9EnableLight(DWORD index, BOOL enable)
{
    if (index >= lights.count || lights.entries[index].enabled == enable) {
        return 1;
    }
    lights.entries[index].enabled = enable;
    return D3D9Succeeded(d3d9Device.device->LightEnable(index, enable));
}

int D3D9RestoreLights()
{
    int restored = 1;
    for (DWORD index = 0; index < lights.count; ++index) {
        restored &= SUCCEEDED(d3d9Device.device->SetLight(index, &lights.entries[index].light));
        restored &= SUCCEEDED(d3d9Device.device->LightEnable(index, lights.entries[index].enabled));
    }
    return restored;
}

void D3D9LightCacheFree()
{
    MemoryFree(lights.entries);
    // The count goes back to 0 with the pointer, so the next set grows from nothing.
    lights = LightCache{};
}

}  // namespace ox
