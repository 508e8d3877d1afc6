#pragma once
// The 2D toolkit's plug-in id (400), its allocation hints, its chunk types and its private error codes.

#include <cstdint>

#include "engine/core/memory.h"

namespace ox {

constexpr std::int32_t kPluginIdToolkit2D = 400;

constexpr MemoryHint kHintToolkit2DRecord = kMemoryHintObject | kPluginIdToolkit2D;
constexpr MemoryHint kHintToolkit2DGrow = kMemoryHintGrow | kMemoryHintObject | kPluginIdToolkit2D;
constexpr MemoryHint kHintToolkit2DModule = kMemoryHintEngine | kPluginIdToolkit2D;
constexpr MemoryHint kHintToolkit2DTemporary = kMemoryHintTemporary | kPluginIdToolkit2D;

enum Toolkit2DChunkType : std::uint32_t {
    kChunkFont2D = 0x199,
    kChunkPath2D = 0x1A1,
    kChunkBrush2D = 0x1A2,
    kChunkShape2D = 0x1A4,
    kChunkScene2D = 0x1A5,
    kChunkHitArea2D = 0x1A6,
    kChunkText2D = 0x1A7,
};

// Shared with every module: bytes that contradict their chunk, or a value outside its table.
constexpr std::uint32_t kErrorToolkit2DBadData = 0x80000009;
constexpr std::uint32_t kErrorToolkit2DIndexOutOfRange = 0x80000019;

}  // namespace ox
