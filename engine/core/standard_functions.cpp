/*
 * Dispatches through the engine instance's function table, which must exist; an empty slot returns
 * 0, like a refused call.
 */
#include "engine/core/standard_functions.h"

#include "engine/core/engine_instance.h"

namespace ox {

int StandardFunctionCall(StandardFunctionSlot slot, void* out, void* in, std::int32_t argument)
{
    const StandardFunction function = engineInstance->standardFunctions[slot];
    return function != nullptr ? function(out, in, argument) : 0;
}

}  // namespace ox
