#pragma once
// The driver's copy of every render, texture-stage and sampler state. Render and stage states are
// queued and sent in one pass before each draw, and only when they differ from what the device last
// received; sampler states are sent at once when they change.

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace ox {

struct Raster;

constexpr int kD3D9RenderStateCount = D3DRS_LAST + 1;
constexpr int kD3D9StageCount = 8;
constexpr int kD3D9StageStateCount = D3DTSS_LAST + 1;
constexpr int kD3D9SamplerStateCount = 14;
constexpr DWORD kD3D9StateUnset = 0xFFFFFFFFu;

struct D3D9CachedState {
    DWORD value;
    bool queued;
};

struct D3D9QueuedStageState {
    std::uint8_t stage;
    std::uint8_t type;
};

// What the engine render states last set on one texture stage.
struct D3D9StageMirror {
    Raster* raster;
    DWORD addressU;
    DWORD addressV;
    DWORD filterMode;
    DWORD borderColour;
    DWORD maxAnisotropy;
};

// The engine render states as last set (codes 6 to 30 of the device record's setter).
struct D3D9EngineStateMirror {
    DWORD zWrite;
    DWORD zTest;
    DWORD stencilEnable;
    DWORD stencilFail;
    DWORD stencilZFail;
    DWORD stencilPass;
    DWORD stencilFunction;
    DWORD stencilReference;
    DWORD stencilMask;
    DWORD stencilWriteMask;
    DWORD vertexAlpha;
    DWORD textureAlpha;  // the raster on stage 0 has alpha
    DWORD alphaFunction;
    DWORD alphaTestWanted;  // the alpha function is not "always"
    DWORD cullMode;
    DWORD shadeMode;
    DWORD sourceBlend;
    DWORD destinationBlend;
    DWORD fogEnable;
    DWORD fogType;
    float fogDensity;
    DWORD fogColour;
};

struct D3D9RenderStateCache {
    D3D9CachedState renderStates[kD3D9RenderStateCount];
    DWORD sentRenderStates[kD3D9RenderStateCount];
    D3DRENDERSTATETYPE queue[kD3D9RenderStateCount];
    int queueCount;
    D3D9CachedState stageStates[kD3D9StageCount][kD3D9StageStateCount];
    DWORD sentStageStates[kD3D9StageCount][kD3D9StageStateCount];
    D3D9QueuedStageState stageQueue[kD3D9StageCount * kD3D9StageStateCount];
    int stageQueueCount;
    DWORD samplerStates[kD3D9StageCount][kD3D9SamplerStateCount];
    D3D9StageMirror stages[kD3D9StageCount];
    D3D9EngineStateMirror engine;
    D3DMATERIAL9 material;  // last sent
    // Byte offset of a per-texture maximum-anisotropy byte inside textures; 0 when there is none.
    std::uint32_t anisotropyOffset;
};

extern D3D9RenderStateCache d3d9RenderStateCache;

// Out-of-range codes, stages and types are ignored (setters) or refused (getters answer 0).
void D3D9SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
int D3D9GetRenderState(D3DRENDERSTATETYPE state, DWORD* value);
void D3D9SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
int D3D9GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value);
// Sent at once when it differs from the cached value; answers the device's success (1 when skipped).
int D3D9SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
int D3D9GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value);

// Store as cached and as sent, and send without comparing.
int D3D9SetRenderStateImmediate(D3DRENDERSTATETYPE state, DWORD value);
int D3D9SetTextureStageStateImmediate(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
int D3D9SetSamplerStateImmediate(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);

// Sends the queued states that differ from the sent ones; 1 when every send succeeded.
int D3D9FlushRenderStates();

// Sent when any word differs from the material last sent; forgets the surface-properties key.
int D3D9SetMaterial(const D3DMATERIAL9* material);

void D3D9SetAnisotropyOffset(std::uint32_t offset);

// Every cached and sent value unset except those the device starts with at 0 (fog colour, ambient,
// stencil masks), nothing queued, samplers unset, the material zero.
void D3D9RenderStateCacheForgetSent();

}  // namespace ox
