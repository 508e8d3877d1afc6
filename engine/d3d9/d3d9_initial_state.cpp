/*
 * Brings the device and the caches that mirror it to one agreed state, at start and after a reset.
 * Both entry points make the cache forget what was sent, prepare the mirrors and end in
 * SendStates, which queues the render states, sets up each stage and flushes. They differ in what
 * the mirrors hold by then: start values at device start, mostly the values already there after a
 * reset.
 */
#include "engine/d3d9/d3d9_initial_state.h"

#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_texture_binding.h"

namespace ox {

namespace {

D3D9RenderStateCache& cache = d3d9RenderStateCache;

constexpr DWORD kBorderColour = 0xFF000000u;
// The render states whose cached values a reset keeps.
constexpr D3DRENDERSTATETYPE kKeptStates[] = {D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_ALPHAREF};

// The initialiser is positional, so the values must follow the field order of
// D3D9EngineStateMirror.
constexpr D3D9EngineStateMirror kStartMirrors{
    1,
    1,  // z-write, z-test
    0,
    D3DSTENCILOP_KEEP,
    D3DSTENCILOP_KEEP,
    D3DSTENCILOP_KEEP,
    D3DCMP_ALWAYS,
    0,
    0xFFFFFFFFu,
    0xFFFFFFFFu,
    0,
    0,
    D3DCMP_GREATER,
    1,  // alpha
    D3DCULL_CW,
    D3DSHADE_GOURAUD,
    D3DBLEND_SRCALPHA,
    D3DBLEND_INVSRCALPHA,
    0,
    1,
    1.0f,
    0,  // fog: off, linear, 1.0, black
};

// These do not come from the mirrors: a reset puts them back to the same values, whatever was set
// in between.
void QueueFixedStates()
{
    D3D9SetRenderState(D3DRS_LIGHTING, 0);
    D3D9SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    D3D9SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
    D3D9SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    D3D9SetRenderState(D3DRS_DITHERENABLE, d3d9Device.caps.RasterCaps & D3DPRASTERCAPS_DITHER ? 1 : 0);
    D3D9SetRenderState(D3DRS_SPECULARENABLE, 0);
    D3D9SetRenderState(D3DRS_LOCALVIEWER, 0);
    D3D9SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
    D3D9SetRenderState(D3DRS_NORMALIZENORMALS, 0);
}

// An index into kD3D9FilterTable, looked up by SetUpStage: 2 where the device can minify linearly,
// else 1.
DWORD StartFilterMode()
{
    return d3d9Device.caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFLINEAR ? 2 : 1;
}

// Textures unbound, the stage's filter and addressing sent from its mirror, border and anisotropy
// at their start values; stages past 0 disabled, stage 0 passing the diffuse colour and alpha.
int SetUpStage(DWORD stage)
{
    D3D9StageMirror& mirror = cache.stages[stage];
    mirror.raster = nullptr;
    mirror.borderColour = kBorderColour;
    mirror.maxAnisotropy = 1;
    const D3D9FilterEntry filter = kD3D9FilterTable[mirror.filterMode];
    // Joining with & rather than && still sends the later states after one has failed.
    int sent = SUCCEEDED(d3d9Device.device->SetTexture(stage, nullptr));
    sent &= D3D9SetSamplerState(stage, D3DSAMP_MINFILTER, filter.minMag);
    sent &= D3D9SetSamplerState(stage, D3DSAMP_MAGFILTER, filter.minMag);
    sent &= D3D9SetSamplerState(stage, D3DSAMP_MIPFILTER, filter.mip);
    sent &= D3D9SetSamplerState(stage, D3DSAMP_ADDRESSU, mirror.addressU);
    sent &= D3D9SetSamplerState(stage, D3DSAMP_ADDRESSV, mirror.addressV);
    sent &= D3D9SetSamplerState(stage, D3DSAMP_BORDERCOLOR, kBorderColour);
    sent &= D3D9SetSamplerState(stage, D3DSAMP_MAXANISOTROPY, 1);
    if (stage == 0) {
        D3D9SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        D3D9SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        D3D9SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        D3D9SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    } else {
        D3D9SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        D3D9SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    return sent;
}

int SendStates()
{
    QueueFixedStates();
    D3D9QueueEngineStateMirrors();
    int sent = 1;
    for (DWORD stage = 0; stage < static_cast<DWORD>(kD3D9StageCount); ++stage) {
        sent &= SetUpStage(stage);
    }
    return D3D9FlushRenderStates() & sent;
}

}  // namespace

int D3D9SendInitialState()
{
    D3D9RenderStateCacheForgetSent();
    cache.engine = kStartMirrors;
    for (D3D9StageMirror& stage : cache.stages) {
        // Set in the mirror only; SetUpStage reads the mode and addressing from there, which is
        // what lets a reset replay each stage's own values.
        stage.filterMode = StartFilterMode();
        stage.addressU = D3DTADDRESS_WRAP;
        stage.addressV = D3DTADDRESS_WRAP;
    }
    // ALPHAREF is among the kept states, so it gets a start value here that a later restore can
    // read back.
    D3D9SetRenderState(D3DRS_ALPHAREF, 0);
    return SendStates();
}

int D3D9RestoreRenderStates()
{
    DWORD kept[sizeof(kKeptStates) / sizeof(kKeptStates[0])];
    for (std::size_t index = 0; index < sizeof(kKeptStates) / sizeof(kKeptStates[0]); ++index) {
        // Copied out before the cache is told to forget, and set again afterwards.
        kept[index] = cache.renderStates[kKeptStates[index]].value;
    }
    D3D9RenderStateCacheForgetSent();
    // SendStates unbinds the textures, so this mirror goes back to 0 while the other engine
    // mirrors keep their values.
    cache.engine.textureAlpha = 0;
    for (std::size_t index = 0; index < sizeof(kKeptStates) / sizeof(kKeptStates[0]); ++index) {
        D3D9SetRenderState(kKeptStates[index], kept[index]);
    }
    return SendStates();
}

}  // namespace ox
