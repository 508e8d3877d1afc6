/*
 * Filters state changes on their way to the device. Setters write the wanted value into the cache
 * and queue the state once; D3D9FlushRenderStates later compares each queued value with the one
 * last sent and passes on real differences. Sampler states and materials skip the queue and go out
 * as soon as they change. The immediate setters write both the wanted and the sent copy, so that a
 * later flush agrees with them. After the device loses its states, D3D9RenderStateCacheForgetSent
 * has to run, or the comparisons would suppress needed calls.
 */
#include "engine/d3d9/d3d9_render_state_cache.h"

#include <cstring>
#include <initializer_list>

#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_surface_properties.h"

namespace ox {

D3D9RenderStateCache d3d9RenderStateCache;

namespace {

D3D9RenderStateCache& cache = d3d9RenderStateCache;

bool IsRenderState(D3DRENDERSTATETYPE state)
{
    return state < static_cast<DWORD>(kD3D9RenderStateCount);
}

bool IsStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type)
{
    return stage < static_cast<DWORD>(kD3D9StageCount) && type < static_cast<DWORD>(kD3D9StageStateCount);
}

bool IsSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type)
{
    return sampler < static_cast<DWORD>(kD3D9StageCount) && type < static_cast<DWORD>(kD3D9SamplerStateCount);
}

bool Sent(HRESULT result)
{
    return SUCCEEDED(result);
}

}  // namespace

// Compares with the wanted value, not the sent one; the flush does the second comparison.
void D3D9SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (!IsRenderState(state) || cache.renderStates[state].value == value) {
        return;
    }
    D3D9CachedState& entry = cache.renderStates[state];
    entry.value = value;
    // The flag keeps a state from entering the queue twice, so queueCount cannot pass
    // kD3D9RenderStateCount, the size of the queue. A later value for a queued state just
    // overwrites entry.value.
    if (!entry.queued) {
        entry.queued = true;
        cache.queue[cache.queueCount++] = state;
    }
}

// Answers the wanted value, which the device may not have received yet. On refusal *value is left
// untouched.
int D3D9GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!IsRenderState(state) || value == nullptr) {
        return 0;
    }
    *value = cache.renderStates[state].value;
    return 1;
}

void D3D9SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (!IsStageState(stage, type) || cache.stageStates[stage][type].value == value) {
        return;
    }
    D3D9CachedState& entry = cache.stageStates[stage][type];
    entry.value = value;
    if (!entry.queued) {
        entry.queued = true;
        // Both indexes fit a byte: IsStageState has limited them to below kD3D9StageCount and
        // kD3D9StageStateCount.
        cache.stageQueue[cache.stageQueueCount++] =
            D3D9QueuedStageState{static_cast<std::uint8_t>(stage), static_cast<std::uint8_t>(type)};
    }
}

int D3D9GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (!IsStageState(stage, type) || value == nullptr) {
        return 0;
    }
    *value = cache.stageStates[stage][type].value;
    return 1;
}

int D3D9SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (!IsSamplerState(sampler, type)) {
        return 0;
    }
    if (cache.samplerStates[sampler][type] == value) {
        return 1;
    }
    return D3D9SetSamplerStateImmediate(sampler, type, value);
}

int D3D9GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (!IsSamplerState(sampler, type) || value == nullptr) {
        return 0;
    }
    *value = cache.samplerStates[sampler][type];
    return 1;
}

// A state that is already queued stays in the queue. The flush then finds its wanted and sent
// values equal and skips it, unless it was set again in between.
int D3D9SetRenderStateImmediate(D3DRENDERSTATETYPE state, DWORD value)
{
    if (!IsRenderState(state)) {
        return 0;
    }
    cache.renderStates[state].value = value;
    cache.sentRenderStates[state] = value;
    return Sent(d3d9Device.device->SetRenderState(state, value));
}

int D3D9SetTextureStageStateImmediate(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (!IsStageState(stage, type)) {
        return 0;
    }
    cache.stageStates[stage][type].value = value;
    cache.sentStageStates[stage][type] = value;
    return Sent(d3d9Device.device->SetTextureStageState(stage, type, value));
}

int D3D9SetSamplerStateImmediate(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (!IsSamplerState(sampler, type)) {
        return 0;
    }
    cache.samplerStates[sampler][type] = value;
    return Sent(d3d9Device.device->SetSamplerState(sampler, type, value));
}

// Has to run before a draw for queued states to take effect. A state sent as 1, then set to 0 and
// back to 1, is queued once and costs no device call here.
int D3D9FlushRenderStates()
{
    bool allSent = true;
    for (int index = 0; index < cache.queueCount; ++index) {
        const D3DRENDERSTATETYPE state = cache.queue[index];
        D3D9CachedState& entry = cache.renderStates[state];
        // Cleared even when nothing is sent, otherwise the state could not be queued again.
        entry.queued = false;
        if (entry.value != cache.sentRenderStates[state]) {
            // The send stands before allSent in the expression, so that an earlier failure does
            // not short-circuit the remaining device calls.
            allSent = Sent(d3d9Device.device->SetRenderState(state, entry.value)) && allSent;
            cache.sentRenderStates[state] = entry.value;
        }
    }
    cache.queueCount = 0;
    for (int index = 0; index < cache.stageQueueCount; ++index) {
        const D3D9QueuedStageState queued = cache.stageQueue[index];
        D3D9CachedState& entry = cache.stageStates[queued.stage][queued.type];
        entry.queued = false;
        if (entry.value != cache.sentStageStates[queued.stage][queued.type]) {
            allSent = Sent(d3d9Device.device->SetTextureStageState(queued.stage, queued.type, entry.value)) && allSent;
            cache.sentStageStates[queued.stage][queued.type] = entry.value;
        }
    }
    cache.stageQueueCount = 0;
    return allSent ? 1 : 0;
}

int D3D9SetMaterial(const D3DMATERIAL9* material)
{
    if (material == nullptr) {
        return 0;
    }
    // Runs even if the material turns out to be equal: a caller setting a material directly makes
    // the surface-properties key unreliable. D3D9SetSurfaceProperties stores its key again after
    // this call.
    D3D9SurfacePropertiesForget();
    // Compares raw bytes, so 0.0 and -0.0 count as different and cause a send.
    if (std::memcmp(material, &cache.material, sizeof(D3DMATERIAL9)) == 0) {
        return 1;
    }
    cache.material = *material;
    return Sent(d3d9Device.device->SetMaterial(material));
}

void D3D9SetAnisotropyOffset(std::uint32_t offset)
{
    cache.anisotropyOffset = offset;
}

void D3D9RenderStateCacheForgetSent()
{
    for (int state = 0; state < kD3D9RenderStateCount; ++state) {
        cache.sentRenderStates[state] = kD3D9StateUnset;
    }
    // These states can hold 0xFFFFFFFF as a real value, which is also the unset mark. Left unset,
    // a first request for white ambient would look unchanged and be dropped; from 0 it differs and
    // is sent.
    for (D3DRENDERSTATETYPE state : {D3DRS_FOGCOLOR, D3DRS_AMBIENT, D3DRS_STENCILMASK, D3DRS_STENCILWRITEMASK}) {
        cache.sentRenderStates[state] = 0;
    }
    for (int state = 0; state < kD3D9RenderStateCount; ++state) {
        // Wanted and sent values start equal and the queued flags are cleared together with the
        // count. A flag left set with an empty queue would block its state from being queued.
        cache.renderStates[state] = D3D9CachedState{cache.sentRenderStates[state], false};
    }
    cache.queueCount = 0;
    for (int stage = 0; stage < kD3D9StageCount; ++stage) {
        for (int type = 0; type < kD3D9StageStateCount; ++type) {
            cache.stageStates[stage][type] = D3D9CachedState{kD3D9StateUnset, false};
            cache.sentStageStates[stage][type] = kD3D9StateUnset;
        }
        for (int type = 0; type < kD3D9SamplerStateCount; ++type) {
            cache.samplerStates[stage][type] = kD3D9StateUnset;
        }
    }
    cache.stageQueueCount = 0;
    cache.material = D3DMATERIAL9{};
    D3D9SurfacePropertiesForget();
}

}  // namespace ox
