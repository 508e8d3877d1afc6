#pragma once
// What the material-effects module keeps for drawing between its open and close.

#include <cstdint>

#include "engine/world/material_effects.h"

namespace ox {

struct MaterialEffectsRenderState {
    Pipeline* atomicPipeline;
    Pipeline* sectorPipeline;
    InstanceCallback atomicInstance;  // the all-in-one ones each pipeline replaced
    InstanceCallback sectorInstance;
    DWORD stageCount;
    bool multiTexture;
    bool multiplyAdd;
    bool modulate2x;
    // Single-pass set-ups still to be validated at their first use.
    bool modulate2xPending;
    bool environmentAddPending;
    IDirect3DPixelShader9* shaders[kEffectsShaderCount];  // null without pixel shaders
};

extern MaterialEffectsRenderState materialEffectsRender;

// The environment coefficient as a texture-factor byte, rounded to nearest even as the device's
// conversion does: 1/510 and below give 0.
DWORD EffectsEnvironmentFactor(float coefficient);

// Mesh drawing shared by the effect draws.
struct EffectsDraw {
    const InstancedGeometry* record;
    const MeshDraw* mesh;
    Material* material;
    void* object;
    std::int32_t objectType;
    std::uint32_t flags;
    bool textured;  // the geometry has texture coordinates and the material a texture
};

// Stage 0 with the material texture times diffuse (or diffuse alone).
void EffectsStageZeroPlain(const EffectsDraw& draw);
// Texture matrix of the stage from an engine matrix's 2D affine part, or nothing for none or identity.
void EffectsSetTextureTransform(DWORD stage, const Matrix* matrix);
void EffectsClearTextureTransform(DWORD stage);
// No pixel shader, the mesh's vertex shader, the queued states, then the draw.
void EffectsDrawMesh(const EffectsDraw& draw);
void EffectsDrawPlain(const EffectsDraw& draw, const Matrix* transform);
// The states a second pass blended onto the frame buffer changes, taken before it and put back
// after it: depth writes, fog (whose colour the pass may change) and the blend.
struct EffectsBlendPassStates {
    DWORD depthWrite;
    DWORD fog;
    DWORD fogColour;
    std::uint32_t sourceBlend;
    std::uint32_t destinationBlend;
};
EffectsBlendPassStates EffectsSaveBlendPassStates();
void EffectsRestoreBlendPassStates(const EffectsBlendPassStates& states);
// Runs the device's validation of the current set-up: true when it draws in one pass.
bool EffectsValidateOnePass();

// Camera-space reflection vectors (cube map) or normals (sphere map) taken into the environment's
// space as the stage's texture coordinates, and back to the stage's own set.
void EffectsEnvironmentCoordinates(const EnvironmentSlot& environment, DWORD stage);
void EffectsRestoreCoordinates(DWORD stage);

void EffectsDrawDual(const EffectsDraw& draw, const DualSlot& dual, const Matrix* first, const Matrix* second);
// Environment on stage 0 alone or, after a bump pass, on stage 1.
void EffectsDrawEnvironment(const EffectsDraw& draw, const EnvironmentSlot& environment, DWORD stage);
void EffectsDrawBump(const EffectsDraw& draw, const BumpSlot& bump, const EnvironmentSlot* environment);

}  // namespace ox
