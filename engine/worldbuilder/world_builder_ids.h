#pragma once
// The plug-in ids, allocation hints and private error codes of the world builder (0x181), the
// geometry conditioning (0x1ba) and the winged-edge merging (0x1bb).

#include <cstdint>

#include "engine/core/memory.h"

namespace ox {

constexpr std::int32_t kPluginIdWorldBuilder = 0x181;
constexpr std::int32_t kPluginIdConditioning = 0x1BA;
constexpr std::int32_t kPluginIdWingedEdge = 0x1BB;

constexpr MemoryHint kHintBuilderRecord = kMemoryHintObject | kPluginIdWorldBuilder;
constexpr MemoryHint kHintBuilderImport = kMemoryHintGrow | kMemoryHintObject | kPluginIdWorldBuilder;
constexpr MemoryHint kHintBuilderTemporary = kMemoryHintTemporary | kPluginIdWorldBuilder;

constexpr MemoryHint kHintConditioningRecord = kMemoryHintObject | kPluginIdConditioning;
constexpr MemoryHint kHintConditioningMesh = kMemoryHintGrow | kMemoryHintObject | kPluginIdConditioning;
constexpr MemoryHint kHintConditioningTemporary = kMemoryHintTemporary | kPluginIdConditioning;

constexpr MemoryHint kHintWingedEdgeArray = kMemoryHintGrow | kMemoryHintObject | kPluginIdWingedEdge;

// The builder's own code: a partition deeper than the deepest tree a world may hold.
constexpr std::uint32_t kErrorBuilderTooDeep = 5;
// Shared by all modules: a vertex number past a sector's vertex count.
constexpr std::uint32_t kErrorIndexOutOfRange = 0x80000019;

}  // namespace ox
