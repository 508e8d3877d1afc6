#pragma once
// The plug-in registries are made anew at each engine initialisation, and an offset given by an earlier
// one names room that objects no longer have. A plug-in that keeps its offsets between calls keeps them
// with the generation of the registries that gave them; an offset of an earlier generation reads as -1,
// as if the plug-in had not been attached.

#include <cstdint>

namespace ox {

struct PluginOffset {
    std::int32_t offset;
    std::uint32_t generation;
};

constexpr PluginOffset kNoPluginOffset{-1, 0};

PluginOffset PluginOffsetOfThisGeneration(std::int32_t offset);
std::int32_t PluginOffsetGet(PluginOffset offset);

}  // namespace ox
