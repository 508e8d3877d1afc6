#pragma once
// The engine render states that the device record's set and get functions take: a number carried in
// the value pointer, except the texture raster (a raster) and fog density (a pointer to an f32).

#include <cstdint>

namespace ox {

enum EngineRenderState : std::int32_t {
    kEngineStateTextureRaster = 1,
    kEngineStateTextureAddress = 2,
    kEngineStateTextureAddressU = 3,
    kEngineStateTextureAddressV = 4,
    kEngineStateTexturePerspective = 5,
    kEngineStateZTestEnable = 6,
    kEngineStateShadeMode = 7,
    kEngineStateZWriteEnable = 8,
    kEngineStateTextureFilter = 9,
    kEngineStateSourceBlend = 10,
    kEngineStateDestinationBlend = 11,
    kEngineStateVertexAlphaEnable = 12,
    kEngineStateBorderColour = 13,
    kEngineStateFogEnable = 14,
    kEngineStateFogColour = 15,
    kEngineStateFogType = 16,
    kEngineStateFogDensity = 17,
    kEngineStateCullMode = 20,
    kEngineStateStencilEnable = 21,
    kEngineStateStencilFail = 22,
    kEngineStateStencilZFail = 23,
    kEngineStateStencilPass = 24,
    kEngineStateStencilFunction = 25,
    kEngineStateStencilReference = 26,
    kEngineStateStencilMask = 27,
    kEngineStateStencilWriteMask = 28,
    kEngineStateAlphaTestFunction = 29,
    kEngineStateAlphaReference = 30,
};

// The blend codes the source and destination blend states take.
enum EngineBlend : std::uint32_t {
    kBlendZero = 1,
    kBlendOne = 2,
    kBlendSourceColour = 3,
    kBlendSourceAlpha = 5,
    kBlendInverseSourceAlpha = 6,
    kBlendDestinationColour = 9,
};

}  // namespace ox
