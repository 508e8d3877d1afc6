#pragma once

#include "base/colours.h"
#include "base/vectors.h"
#include "presentation/effects/particle_info.h"

#include <cstdint>
#include <string>
#include <vector>

// The records the effects scripts fill besides the particle record: every field is a script property
// of the same name. Fresh records are zeroed with empty names, so a field a script leaves alone reads
// 0 rather than whatever the memory held.
namespace gd {

// One 3-D sound of an effect: the sample under "data/sounds/", loaded with these settings when the
// effect is spawned.
struct SSoundInfo {
    std::string soundName;
    bool bLoops = false;  // false plays the sound once
    float minDist = 0.0f;
    float maxDist = 0.0f;
};

// One debris piece of an effect.
struct SGibInfo {
    std::string modelName;
    float time = 0.0f;  // life in seconds
    float mass = 0.0f;
    float radius = 0.0f;
};

// A billboard's look; scripts see the class, nothing in the game makes or reads one.
struct SBillboardInfo {
    std::string textureName;
    Vec2 vSize;
    SgdRGBA colour;
    float fTime = 0.0f;
    std::int32_t iFrames = 0;
    bool bLoop = false;
    std::int32_t iType = 0;
};

// One effect as its script function defined it: the records it added, in the order it added them.
// The effect manager owns the records.
struct SEffectInfo {
    std::vector<SParticleInfo*> particles;
    std::vector<SSoundInfo*> sounds;
    std::vector<SGibInfo*> gibs;
};

// An entry of the hit-effect table: an effect drawn at random for impacts of its kind.
struct SHitEffect {
    std::string name;
    std::int32_t kind = 0;  // 0, 1 or 2, from an unsigned 8-bit script value
};

}  // namespace gd
