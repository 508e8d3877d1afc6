#pragma once
// Stands in for the resources arena's frame change until the arena exists: it only counts the
// frames it was asked to advance, so that callers can be checked.

#include <cstdint>

namespace ox {

int ResourcesNextFrame();
std::int32_t ResourcesNextFrameCount();

}  // namespace ox
