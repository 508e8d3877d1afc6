/*
 * Translates the engine's numbered render states into Direct3D 9 render and sampler states.
 * D3D9SetEngineRenderState compares a value with its mirror in d3d9RenderStateCache and queues
 * device states when it differs; D3D9GetEngineRenderState answers from the same mirrors without
 * asking the device. Some engine states drive several device states, so depth, fog and blending
 * have helpers that derive the whole group. D3D9QueueEngineStateMirrors queues the mirrors again
 * regardless of change.
 */
#include "engine/d3d9/d3d9_engine_render_states.h"

#include <cstring>

#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_texture_binding.h"

namespace ox {

namespace {

D3D9EngineStateMirror& mirror = d3d9RenderStateCache.engine;

// Exclusive upper bound of the codes that can be read; code 0 is refused as well.
constexpr std::int32_t kEngineStateCount = 31;
constexpr DWORD kFogTypeCount = 4;
// Engine fog types none, linear, exponential, exponential squared as device fog modes.
constexpr D3DFOGMODE kFogModes[kFogTypeCount] = {D3DFOG_NONE, D3DFOG_LINEAR, D3DFOG_EXP, D3DFOG_EXP2};

DWORD Number(void* value)
{
    // Plain values travel inside the pointer argument itself; the cast keeps the low 32 bits.
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(value));
}

bool HasTableFog()
{
    const DWORD needed = D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_WFOG;
    // Both bits are required here, whereas HasFog is content with either vertex or table fog.
    return (d3d9Device.caps.RasterCaps & needed) == needed;
}

bool HasFog()
{
    return (d3d9Device.caps.RasterCaps & (D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE)) != 0;
}

void QueueFogModes(DWORD type)
{
    // The type indexes the table, so it must be below kFogTypeCount. One of the two device modes
    // is D3DFOG_NONE, so fog is not worked out both per vertex and per pixel: type 1 gives linear
    // table fog where the device supports it, else linear vertex fog.
    const D3DFOGMODE mode = kFogModes[type];
    D3D9SetRenderState(D3DRS_FOGTABLEMODE, HasTableFog() ? mode : D3DFOG_NONE);
    D3D9SetRenderState(D3DRS_FOGVERTEXMODE, HasTableFog() ? D3DFOG_NONE : mode);
}

bool Blending()
{
    return mirror.vertexAlpha != 0 || mirror.textureAlpha != 0;
}

void QueueBlending()
{
    D3D9SetRenderState(D3DRS_ALPHABLENDENABLE, Blending() ? 1 : 0);
    // The alpha test runs only while blending is on; alphaTestWanted remembers the request in the
    // meantime.
    D3D9SetRenderState(D3DRS_ALPHATESTENABLE, Blending() && mirror.alphaTestWanted ? 1 : 0);
}

// One of the two sources of blending; the device states change only when the other one is off.
void SetAlphaSource(DWORD* source, DWORD other, bool on)
{
    if (*source == static_cast<DWORD>(on)) {
        return;
    }
    *source = on;
    // While the other source is on, blending stays on whatever happens here. With texture alpha
    // on, turning vertex alpha on queues nothing; turning texture alpha off then queues nothing
    // either, and turning vertex alpha off finally disables blending.
    if (!other) {
        QueueBlending();
    }
}

void QueueDepth()
{
    // Direct3D writes no depth while ZENABLE is off, so writing without testing needs it on with a
    // comparison that passes everything. Test off and write on therefore gives TRUE, ALWAYS and 1.
    D3D9SetRenderState(D3DRS_ZENABLE, mirror.zTest || mirror.zWrite ? D3DZB_TRUE : D3DZB_FALSE);
    D3D9SetRenderState(D3DRS_ZFUNC, mirror.zTest ? D3DCMP_LESSEQUAL : D3DCMP_ALWAYS);
    D3D9SetRenderState(D3DRS_ZWRITEENABLE, mirror.zWrite ? 1 : 0);
}

// Sets a mirror and queues its device state when the value changed.
void SetQueued(DWORD* field, D3DRENDERSTATETYPE state, DWORD value)
{
    if (*field != value) {
        *field = value;
        D3D9SetRenderState(state, value);
    }
}

void SetDepthTest(bool on)
{
    if (mirror.zTest != static_cast<DWORD>(on)) {
        mirror.zTest = on;
        // The enable flag depends on both mirrors, so the whole group is queued again.
        QueueDepth();
    }
}

void SetDepthWrite(bool on)
{
    if (mirror.zWrite != static_cast<DWORD>(on)) {
        mirror.zWrite = on;
        QueueDepth();
    }
}

void SetAlphaFunction(DWORD function)
{
    if (mirror.alphaFunction == function) {
        return;
    }
    mirror.alphaFunction = function;
    // ALWAYS lets every pixel through, so the test can stay off for it.
    mirror.alphaTestWanted = function != D3DCMP_ALWAYS;
    // Without blending the test stays disabled; QueueBlending picks up alphaTestWanted when an
    // alpha source comes on.
    if (Blending()) {
        D3D9SetRenderState(D3DRS_ALPHATESTENABLE, mirror.alphaTestWanted);
    }
    D3D9SetRenderState(D3DRS_ALPHAFUNC, function);
}

int SetFogEnable(bool on)
{
    // On a device without fog the request counts as handled, but the mirror stays off, so a read
    // reports fog as disabled. Switching fog off is accepted on any device.
    if (on && !HasFog()) {
        return 1;
    }
    SetQueued(&mirror.fogEnable, D3DRS_FOGENABLE, on ? 1 : 0);
    return 1;
}

int SetFogType(DWORD type)
{
    // Refused before the mirror changes, because D3D9QueueEngineStateMirrors later indexes the
    // mode table with the stored type.
    if (type >= kFogTypeCount) {
        return 0;
    }
    if (mirror.fogType != type) {
        mirror.fogType = type;
        QueueFogModes(type);
    }
    return 1;
}

DWORD FloatBits(float value)
{
    DWORD bits;
    // Direct3D takes float states as their raw bits in a DWORD, so 1.0f is passed as 0x3F800000
    // and not as 1.
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

int SetFogDensity(const float* density)
{
    // Density arrives as a pointer to a float, unlike the states whose value is packed into the
    // pointer.
    if (density == nullptr) {
        return 0;
    }
    if (mirror.fogDensity != *density) {
        mirror.fogDensity = *density;
        D3D9SetRenderState(D3DRS_FOGDENSITY, FloatBits(*density));
    }
    return 1;
}

int SetAddressing(std::int32_t state, DWORD mode)
{
    if (!D3D9IsAddressingMode(mode)) {
        return 0;
    }
    // The two tests exclude by the opposite axis: the U code passes the first, the V code the
    // second, and the combined code both.
    if (state != kEngineStateTextureAddressV) {
        D3D9SetStageAddressing(0, D3DSAMP_ADDRESSU, mode);
    }
    if (state != kEngineStateTextureAddressU) {
        D3D9SetStageAddressing(0, D3DSAMP_ADDRESSV, mode);
    }
    return 1;
}

int SetFilterMode(DWORD mode)
{
    if (mode >= kD3D9FilterModeCount) {
        return 0;
    }
    D3D9StageMirror& stage = d3d9RenderStateCache.stages[0];
    // Anisotropy is dropped even when the filter mode is unchanged, so choosing a plain filter
    // also ends anisotropic sampling on stage 0.
    if (stage.maxAnisotropy > 1) {
        stage.maxAnisotropy = 1;
        D3D9SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 1);
    }
    if (mode != stage.filterMode) {
        const D3D9FilterEntry entry = kD3D9FilterTable[mode];
        D3D9SetSamplerState(0, D3DSAMP_MINFILTER, entry.minMag);
        D3D9SetSamplerState(0, D3DSAMP_MAGFILTER, entry.minMag);
        D3D9SetSamplerState(0, D3DSAMP_MIPFILTER, entry.mip);
        stage.filterMode = mode;
    }
    return 1;
}

int SetBorderColour(DWORD colour)
{
    D3D9StageMirror& stage = d3d9RenderStateCache.stages[0];
    if (stage.borderColour != colour) {
        stage.borderColour = colour;
        D3D9SetSamplerState(0, D3DSAMP_BORDERCOLOR, colour);
    }
    return 1;
}

// The mirror field and device state of the codes that only queue their value.
struct QueuedState {
    // A pointer to member lets one table serve both setting and reading through the mirror.
    DWORD D3D9EngineStateMirror::*field;
    D3DRENDERSTATETYPE state;
};

const QueuedState* FindQueuedState(std::int32_t code)
{
    static const QueuedState kShade{&D3D9EngineStateMirror::shadeMode, D3DRS_SHADEMODE};
    // The arrays are indexed by code minus the first code of their run, so their entries must keep
    // the order of the engine's codes and the codes must stay consecutive. A new entry in the
    // wrong place would shift the ones after it.
    static const QueuedState kQueued[] = {
        {&D3D9EngineStateMirror::sourceBlend, D3DRS_SRCBLEND},
        {&D3D9EngineStateMirror::destinationBlend, D3DRS_DESTBLEND},
    };
    static const QueuedState kFogColour{&D3D9EngineStateMirror::fogColour, D3DRS_FOGCOLOR};
    static const QueuedState kFromCull[] = {
        {&D3D9EngineStateMirror::cullMode, D3DRS_CULLMODE},
        {&D3D9EngineStateMirror::stencilEnable, D3DRS_STENCILENABLE},
        {&D3D9EngineStateMirror::stencilFail, D3DRS_STENCILFAIL},
        {&D3D9EngineStateMirror::stencilZFail, D3DRS_STENCILZFAIL},
        {&D3D9EngineStateMirror::stencilPass, D3DRS_STENCILPASS},
        {&D3D9EngineStateMirror::stencilFunction, D3DRS_STENCILFUNC},
        {&D3D9EngineStateMirror::stencilReference, D3DRS_STENCILREF},
        {&D3D9EngineStateMirror::stencilMask, D3DRS_STENCILMASK},
        {&D3D9EngineStateMirror::stencilWriteMask, D3DRS_STENCILWRITEMASK},
    };
    switch (code) {
    case kEngineStateShadeMode:
        return &kShade;
    case kEngineStateSourceBlend:
    case kEngineStateDestinationBlend:
        return &kQueued[code - kEngineStateSourceBlend];
    case kEngineStateFogColour:
        return &kFogColour;
    default:
        // Codes outside the run get null, which the set and read functions report as 0.
        if (code >= kEngineStateCullMode && code <= kEngineStateStencilWriteMask) {
            return &kFromCull[code - kEngineStateCullMode];
        }
        return nullptr;
    }
}

// Reads for the codes whose answer is a mirror or a cache entry; false for codes that cannot be read.
bool ReadState(std::int32_t code, DWORD* value)
{
    const D3D9StageMirror& stage = d3d9RenderStateCache.stages[0];
    switch (code) {
    case kEngineStateTextureAddressU:
        *value = stage.addressU;
        return true;
    case kEngineStateTextureAddressV:
        *value = stage.addressV;
        return true;
    case kEngineStateZTestEnable:
        *value = mirror.zTest;
        return true;
    case kEngineStateZWriteEnable:
        *value = mirror.zWrite;
        return true;
    case kEngineStateTextureFilter:
        *value = stage.filterMode;
        return true;
    case kEngineStateVertexAlphaEnable:
        *value = mirror.vertexAlpha;
        return true;
    case kEngineStateBorderColour:
        *value = stage.borderColour;
        return true;
    case kEngineStateFogEnable:
        *value = mirror.fogEnable;
        return true;
    case kEngineStateFogType:
        *value = mirror.fogType;
        return true;
    case kEngineStateFogDensity:
        *value = FloatBits(mirror.fogDensity);
        return true;
    case kEngineStateAlphaTestFunction:
        *value = mirror.alphaFunction;
        return true;
    case kEngineStateAlphaReference:
        // Alpha reference has no mirror field, so the answer comes from the render state cache,
        // where the setter puts it.
        return D3D9GetRenderState(D3DRS_ALPHAREF, value) != 0;
    default:
        if (const QueuedState* queued = FindQueuedState(code)) {
            *value = mirror.*(queued->field);
            return true;
        }
        return false;
    }
}

}  // namespace

void D3D9SetTextureAlpha(bool on)
{
    // The other source is passed by value and tells whether blending is already held on.
    SetAlphaSource(&mirror.textureAlpha, mirror.vertexAlpha, on);
}

void D3D9SetVertexAlpha(bool on)
{
    SetAlphaSource(&mirror.vertexAlpha, mirror.textureAlpha, on);
}

bool D3D9GetVertexAlpha()
{
    return mirror.vertexAlpha != 0;
}

void D3D9SetSourceBlend(std::uint32_t blend)
{
    SetQueued(&mirror.sourceBlend, D3DRS_SRCBLEND, blend);
}

void D3D9SetDestinationBlend(std::uint32_t blend)
{
    SetQueued(&mirror.destinationBlend, D3DRS_DESTBLEND, blend);
}

void D3D9QueueEngineStateMirrors()
{
    // The setters skip unchanged values, so they cannot refill the queue when the mirrors are
    // right but the device states are not. Everything here is queued without a comparison.
    D3D9SetRenderState(D3DRS_FOGENABLE, mirror.fogEnable);
    QueueFogModes(mirror.fogType);
    D3D9SetRenderState(D3DRS_FOGCOLOR, mirror.fogColour);
    D3D9SetRenderState(D3DRS_FOGDENSITY, FloatBits(mirror.fogDensity));
    D3D9SetRenderState(D3DRS_SHADEMODE, mirror.shadeMode);
    QueueDepth();
    for (std::int32_t code = kEngineStateStencilEnable; code <= kEngineStateStencilWriteMask; ++code) {
        // The stencil codes all lie within the run that FindQueuedState covers, so the result is
        // not null in this loop.
        const QueuedState* queued = FindQueuedState(code);
        D3D9SetRenderState(queued->state, mirror.*(queued->field));
    }
    D3D9SetRenderState(D3DRS_SRCBLEND, mirror.sourceBlend);
    D3D9SetRenderState(D3DRS_DESTBLEND, mirror.destinationBlend);
    D3D9SetRenderState(D3DRS_ALPHAFUNC, mirror.alphaFunction);
    // Derives both the blend and alpha test switches from the mirrors, including the remembered
    // alpha test request.
    QueueBlending();
    D3D9SetRenderState(D3DRS_CULLMODE, mirror.cullMode);
}

int D3D9SetEngineRenderState(std::int32_t state, void* value)
{
    if (d3d9Device.device == nullptr) {
        return 0;
    }
    // Has meaning only for states passed by value; the raster and fog density cases use the
    // pointer itself.
    const DWORD number = Number(value);
    switch (state) {
    case kEngineStateTextureRaster:
        return D3D9SetRaster(static_cast<Raster*>(value), 0);
    case kEngineStateTextureAddress:
    case kEngineStateTextureAddressU:
    case kEngineStateTextureAddressV:
        return SetAddressing(state, number);
    case kEngineStateTexturePerspective:
        // Nothing is stored or queued: switching perspective on is reported as done and switching
        // it off as refused.
        return number != 0 ? 1 : 0;
    case kEngineStateZTestEnable:
        SetDepthTest(number != 0);
        return 1;
    case kEngineStateZWriteEnable:
        SetDepthWrite(number != 0);
        return 1;
    case kEngineStateTextureFilter:
        return SetFilterMode(number);
    case kEngineStateVertexAlphaEnable:
        D3D9SetVertexAlpha(number != 0);
        return 1;
    case kEngineStateBorderColour:
        return SetBorderColour(number);
    case kEngineStateFogEnable:
        return SetFogEnable(number != 0);
    case kEngineStateFogType:
        return SetFogType(number);
    case kEngineStateFogDensity:
        return SetFogDensity(static_cast<const float*>(value));
    case kEngineStateAlphaTestFunction:
        SetAlphaFunction(number);
        return 1;
    case kEngineStateAlphaReference:
        D3D9SetRenderState(D3DRS_ALPHAREF, number);
        return 1;
    default:
        // Codes that need no translation share this path; an unknown code changes nothing and
        // answers 0.
        if (const QueuedState* queued = FindQueuedState(state)) {
            SetQueued(&(mirror.*(queued->field)), queued->state, number);
            return 1;
        }
        return 0;
    }
}

int D3D9GetEngineRenderState(std::int32_t state, void* out)
{
    if (out == nullptr || state <= 0 || state >= kEngineStateCount) {
        return 0;
    }
    DWORD value = 0;
    int answer = 1;
    // This state writes a whole pointer, so out must have room for one; the others write four
    // bytes.
    if (state == kEngineStateTextureRaster) {
        *static_cast<Raster**>(out) = d3d9RenderStateCache.stages[0].raster;
        return 1;
    }
    if (state == kEngineStateTextureAddress) {
        const D3D9StageMirror& stage = d3d9RenderStateCache.stages[0];
        // One answer exists only when both axes agree. With U at 1 and V at 3, out receives 0 and
        // the call answers 0.
        answer = stage.addressU == stage.addressV ? 1 : 0;
        value = answer ? stage.addressU : 0;
    } else if (!ReadState(state, &value)) {
        return 0;
    }
    // Copied as bytes because out may point to a float: for fog density the caller gets the float
    // itself back.
    std::memcpy(out, &value, sizeof(value));
    return answer;
}

}  // namespace ox
