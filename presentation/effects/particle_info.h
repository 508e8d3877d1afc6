#pragma once

#include "base/colours.h"
#include "base/vectors.h"

#include <cstdint>
#include <string>

namespace gd {

// The record of one particle emitter, made by the effect manager for the effects scripts and read
// when an emitter is built. A fresh record has its vectors at zero and no texture name.
struct SParticleInfo {
    bool bAnimColour = false;
    bool bAnimSize = false;
    bool bAnimRotate = false;
    std::int32_t iSrcBlend = 0;
    std::int32_t iDstBlend = 0;
    std::int32_t iMaxPrts = 0;
    Vec3 vEmitSize;
    std::int32_t iNumEmit = 0;
    std::int32_t iNumEmitBias = 0;
    float fEmitGap = 0.0f;
    float fEmitGapBias = 0.0f;
    float fPrtLife = 0.0f;
    float fPrtLifeBias = 0.0f;
    float fVel = 0.0f;
    float fVelBias = 0.0f;
    Vec3 vDir;
    Vec3 vDirBias;
    Vec3 vForce;
    std::string sTextureName;
    SgdRGBA cnsColour;
    SgdRGBAFloat initColour;
    SgdRGBAFloat initColourBias;
    SgdRGBAFloat endColour;
    SgdRGBAFloat endColourBias;
    Vec2 cnsSize;
    Vec2 initSize;
    Vec2 initSizeBias;
    Vec2 endSize;
    Vec2 endSizeBias;
    float fCnsRotate = 0.0f;
    float fInitRotate = 0.0f;
    float fInitRotateBias = 0.0f;
    float fEndRotate = 0.0f;
    float fEndRotateBias = 0.0f;
    float fEmitTime = 0.0f;
};

}  // namespace gd
