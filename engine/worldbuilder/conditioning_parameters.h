#pragma once
// The parameters of the conditioning steps, one current record for the process, and the material
// plug-in that records each material's texture-coordinate extents.

#include <cstdint>

#include "engine/world/material.h"
#include "engine/worldbuilder/world_import.h"

namespace ox {

// Attributes the second weld compares.
constexpr std::uint32_t kWeldNormals = 0x1;
constexpr std::uint32_t kWeldTexCoords = 0x2;
constexpr std::uint32_t kWeldColors = 0x4;

struct ConditioningParameters {
    std::uint32_t weldAttributes;
    float positionTolerance;
    float normalTolerance;  // an angle in degrees
    float texCoordTolerance;
    float colorTolerance;
    float smallestArea;  // negative keeps all
    float texCoordLowest;
    float texCoordHighest;
    std::int32_t useMaterialExtents;  // limit to each material's recorded extents instead
    std::int32_t limitSets[kImportTexCoordSets];
    float mergeTolerance;  // also of straight corners and the normal gradients
    float texCoordGradientTolerance;
    float colorGradientTolerance;
    std::int32_t boundaryMode;  // 0: straight-run vertices of open boundaries go while merging
    std::int32_t passes;        // of seam welding, face merging and the restricted boundary passes
    std::int32_t earStart;      // 0, 1 or 2
};

ConditioningParameters* ConditioningParametersInit(ConditioningParameters* parameters);
// Null restores the defaults.
void ConditioningSetParameters(const ConditioningParameters* parameters);
const ConditioningParameters* ConditioningGetParameters();

// One set's extents as a material records them.
struct UVRange {
    float largestU;
    float smallestU;
    float largestV;
    float smallestV;
};

// Registers the plug-in (id 0x1ba) with the materials, as every plug-in attaches, before the engine
// opens; false when it cannot be.
bool ConditioningMaterialPluginAttach();
// False when the plug-in is not attached or the set is out of range.
bool ConditioningMaterialGetUVRange(const Material* material, std::int32_t set, UVRange* range);
bool ConditioningMaterialSetUVRange(Material* material, std::int32_t set, const UVRange& range);

}  // namespace ox
