#pragma once
// What the immediate-mode 3D module's files share.

#include <cstdint>

#include "engine/core/immediate_3d.h"

namespace ox {

// Null, with error 0x80000018, while the module is closed.
Immediate3DModule* Immediate3DModuleData();
// The render slot of a primitive type (types 3, 5, 4, 1, 2, 6 in this order), or -1.
std::int32_t Immediate3DRenderSlot(std::int32_t type);

}  // namespace ox
