/*
 * Derives the bounds a level is created with from its definition, packing the three float fog
 * components into one integer.
 */
#include "world/level_definition.h"

namespace gd {

namespace {

std::uint32_t ColourByte(float component)
{
    // Written as a negation so that NaN gives 0 too and never reaches the cast.
    if (!(component > 0.0f)) {
        return 0;
    }
    if (component >= 255.0f) {
        return 255;
    }
    return static_cast<std::uint32_t>(component);
}

}  // namespace

SLevelBounds MakeLevelBounds(const SLevelDefinition& levelDef)
{
    SLevelBounds bounds;
    bounds.vHigh = levelDef.vHighWorldBBox;
    bounds.vLow = levelDef.vLowWorldBBox;
    bounds.fogColour = ColourByte(levelDef.vFogColour.x) << 16 | ColourByte(levelDef.vFogColour.y) << 8 |
                       ColourByte(levelDef.vFogColour.z);
    return bounds;
}

}  // namespace gd
