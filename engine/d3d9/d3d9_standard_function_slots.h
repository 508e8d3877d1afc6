#pragma once
// The driver's standard-function table, which request 11 fills.

#include <cstdint>

#include "engine/core/device.h"

namespace ox {

int D3D9RefuseStandardFunction(void* out, void* in, std::int32_t argument);

// Request 11: every slot refusing, then, for a table of more than one slot, slots 1 to 28 (except
// the render-order hint, 22) with their functions.
int D3D9FillStandardFunctions(StandardFunction* table, std::int32_t size);

}  // namespace ox
