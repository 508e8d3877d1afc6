#pragma once
// Square roots and inverse square roots looked up in tables of 4096 samples: one add, two shifts,
// two masks and one load in place of a square-root instruction, at 11 mantissa bits of precision.

#include <cstdint>

namespace ox {

constexpr std::uint32_t kSqrtTableEntries = 4096;

// Fills both tables of kSqrtTableEntries entries.
void SqrtTablesBuild(std::uint32_t* sqrtTable, std::uint32_t* inverseSqrtTable);

// Both give 0 for +0.0; negative inputs have no meaningful result.
float SqrtTableLookup(const std::uint32_t* sqrtTable, float value);
float InverseSqrtTableLookup(const std::uint32_t* inverseSqrtTable, float value);

}  // namespace ox
