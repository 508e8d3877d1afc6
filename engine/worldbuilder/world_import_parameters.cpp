/*
 * Supplies the default build parameters, keeps the texture flags and set count in agreement, and
 * holds the pointer to the parameters in force. That pointer is never null: it starts at the
 * defaults and goes back to them when null is set. The caller's record is not copied, so it must
 * live as long as it is current.
 */
#include "engine/worldbuilder/world_import_parameters.h"

#include <cfloat>

#include "engine/worldbuilder/world_import.h"

namespace ox {

namespace {

constexpr std::uint32_t kDefaultWorldFlags = 0x3C;
constexpr std::int32_t kDefaultMostPolygons = 1024;
constexpr float kDefaultOverlap = 0.25f;

// The record is zeroed first because WorldImportParametersInit does not write userBox.
const WorldImportParameters defaults = [] {
    WorldImportParameters parameters{};
    WorldImportParametersInit(&parameters);
    return parameters;
}();

const WorldImportParameters* current = &defaults;

}  // namespace

WorldImportParameters* WorldImportParametersInit(WorldImportParameters* parameters)
{
    parameters->largestSectorExtent = FLT_MAX;
    parameters->mostPolygons = kDefaultMostPolygons;
    parameters->overlapFraction = kDefaultOverlap;
    parameters->useUserBox = 0;
    parameters->repairTJunctions = 1;
    parameters->worldFlags = kDefaultWorldFlags;
    parameters->texCoordSetCount = 0;
    parameters->enforceLimits = 1;
    parameters->computeNormals = 1;
    parameters->runConditioningHook = 1;
    return parameters;
}

void WorldImportParametersReconcileSets(WorldImportParameters* parameters)
{
    // A count other than zero overrides the flags. Both bits are cleared first, so 1 leaves only
    // the first, 2 or more only the second, and a negative count neither.
    if (parameters->texCoordSetCount != 0) {
        parameters->worldFlags &= ~(kBuilderFlagTextured | kBuilderFlagTextured2);
        if (parameters->texCoordSetCount == 1) {
            parameters->worldFlags |= kBuilderFlagTextured;
        } else if (parameters->texCoordSetCount >= 2) {
            parameters->worldFlags |= kBuilderFlagTextured2;
        }
        return;
    }
    // The two-set flag is tested first, so it wins when both are set.
    if ((parameters->worldFlags & kBuilderFlagTextured2) != 0) {
        parameters->texCoordSetCount = 2;
    } else if ((parameters->worldFlags & kBuilderFlagTextured) != 0) {
        parameters->texCoordSetCount = 1;
    }
}

std::int32_t WorldImportSetsInUse(const WorldImportParameters* parameters)
{
    const std::int32_t count = parameters->texCoordSetCount;
    // Limits the count to what a vertex can hold: -1 gives 0 and 12 gives 8.
    return count < 0 ? 0 : count > kImportTexCoordSets ? kImportTexCoordSets : count;
}

const WorldImportParameters* WorldImportGetCurrentParameters()
{
    return current;
}

void WorldImportSetCurrentParameters(const WorldImportParameters* parameters)
{
    current = parameters ? parameters : &defaults;
}

}  // namespace ox
