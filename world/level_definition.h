#pragma once

#include "base/vectors.h"

#include <cstdint>
#include <string>

namespace gd {

// The level's properties, filled by the level script through its script class.
struct SLevelDefinition {
    std::string strLevelName;
    bool bFriendlyFire = false;
    float fGravity = 0.0f;
    float fFriction = 0.0f;
    float fBounciness = 0.0f;
    float fEffectCullDistance = 0.0f;
    std::int32_t iReinforcementCostLV = 0;
    std::int32_t iReinforcementCostMV = 0;
    std::int32_t iReinforcementCostHV = 0;
    std::int32_t iReinforcementLimit = 0;
    std::int32_t iReinforcePoints = 0;
    float fPreptimeLV = 0.0f;
    float fPreptimeMV = 0.0f;
    float fPreptimeHV = 0.0f;
    float fRepairRate = 0.0f;
    float fKorvathSelfRepair = 0.0f;
    std::int32_t iNumTerrainCells = 0;
    float fCellSize = 0.0f;
    Vec3 vHighWorldBBox;
    Vec3 vLowWorldBBox;
    Vec3 vFogColour;  // components 0..255
    float fInvisibleWallSize = 0.0f;
    std::string strMapPath;
    std::string strTerrainMapPath;  // the level archive without its ".zip"
    std::string strSkyBoxPath;
    std::string strMaterialMapPath;
    std::string strHUDMap;
    std::string strInGameMap;
    std::string strSelectionMap;
    std::string strObjOnePath;
    std::string strObjTwoPath;
    std::string strObjOne;
    std::string strObjTwo;
};

// The level's box and fog colour as the level is created; scripts do not see it.
struct SLevelBounds {
    Vec3 vHigh;
    Vec3 vLow;
    std::uint32_t fogColour = 0;  // red << 16 | green << 8 | blue
};

// The bounds of a level definition: the box corners, and the fog colour packed from the integer
// parts of its components, each kept within 0..255.
SLevelBounds MakeLevelBounds(const SLevelDefinition& levelDef);

}  // namespace gd
