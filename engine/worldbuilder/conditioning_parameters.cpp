/*
 * Keeps the settings that the conditioning steps read, and stores a texture-coordinate range per
 * set inside each material. The settings are one shared record, replaced as a whole. The ranges
 * live in a block registered with the material system, whose offset is looked up on each access;
 * until the plug-in is attached, reading and writing them answers false.
 */
#include "engine/worldbuilder/conditioning_parameters.h"

#include <cfloat>
#include <cstring>

#include "engine/worldbuilder/world_builder_ids.h"

namespace ox {

namespace {

// Built from a zeroed record, so a field the init function left out would be zero here but keep
// its old content in a caller's own record.
const ConditioningParameters defaults = [] {
    ConditioningParameters parameters{};
    ConditioningParametersInit(&parameters);
    return parameters;
}();

// Must stay below defaults: these objects are initialised in order of declaration, and this one
// copies the other.
ConditioningParameters current = defaults;

// The ranges of a material, or null when the plug-in is not attached to the running engine.
UVRange* RangesOf(const Material* material)
{
    const std::int32_t offset = MaterialGetPluginOffset(kPluginIdConditioning);
    if (offset < 0) {
        return nullptr;
    }
    return reinterpret_cast<UVRange*>(reinterpret_cast<std::uintptr_t>(material) + static_cast<std::uintptr_t>(offset));
}

void* ConstructRanges(void* object, std::int32_t offset, std::int32_t)
{
    auto* ranges = reinterpret_cast<UVRange*>(static_cast<char*>(object) + offset);
    for (std::int32_t set = 0; set < kImportTexCoordSets; ++set) {
        // The widest finite span in both directions, so a new material starts without a limit.
        ranges[set] = UVRange{-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX};
    }
    return object;
}

void* DestructRanges(void* object, std::int32_t, std::int32_t)
{
    return object;
}

void* CopyRanges(void* destination, const void* source, std::int32_t offset, std::int32_t size)
{
    // A byte copy, so UVRange has to stay trivially copyable.
    std::memcpy(static_cast<char*>(destination) + offset, static_cast<const char*>(source) + offset,
                static_cast<std::size_t>(size));
    return destination;
}

}  // namespace

ConditioningParameters* ConditioningParametersInit(ConditioningParameters* parameters)
{
    parameters->weldAttributes = kWeldNormals | kWeldTexCoords | kWeldColors;
    parameters->positionTolerance = 0.001f;
    parameters->normalTolerance = 1.0f;
    parameters->texCoordTolerance = 1.0f / 256.0f;
    parameters->colorTolerance = 1.0f / 128.0f;
    parameters->smallestArea = 0.0f;
    parameters->texCoordLowest = -16.0f;
    parameters->texCoordHighest = 16.0f;
    parameters->useMaterialExtents = 0;
    for (std::int32_t& set : parameters->limitSets) {
        set = 1;
    }
    parameters->mergeTolerance = 0.01f;
    parameters->texCoordGradientTolerance = 0.01f;
    parameters->colorGradientTolerance = 0.01f;
    parameters->boundaryMode = 0;
    parameters->passes = 5;
    // Makes the ear search start at the first corner for even cut depths and at the last for odd
    // ones.
    parameters->earStart = 1;
    return parameters;
}

void ConditioningSetParameters(const ConditioningParameters* parameters)
{
    current = parameters ? *parameters : defaults;
}

const ConditioningParameters* ConditioningGetParameters()
{
    // Points at the shared record itself, so a later change of parameters shows through a pointer
    // kept from before.
    return &current;
}

bool ConditioningMaterialPluginAttach()
{
    return MaterialRegisterPlugin(static_cast<std::int32_t>(sizeof(UVRange) * kImportTexCoordSets),
                                  kPluginIdConditioning, &ConstructRanges, &DestructRanges, &CopyRanges) >= 0;
}

bool ConditioningMaterialGetUVRange(const Material* material, std::int32_t set, UVRange* range)
{
    // The set is checked here because the block holds only kImportTexCoordSets entries; on false
    // the caller's range is left untouched.
    UVRange* ranges = material && set >= 0 && set < kImportTexCoordSets ? RangesOf(material) : nullptr;
    if (!ranges) {
        return false;
    }
    *range = ranges[set];
    return true;
}

bool ConditioningMaterialSetUVRange(Material* material, std::int32_t set, const UVRange& range)
{
    UVRange* ranges = material && set >= 0 && set < kImportTexCoordSets ? RangesOf(material) : nullptr;
    if (!ranges) {
        return false;
    }
    ranges[set] = range;
    return true;
}

}  // namespace ox
