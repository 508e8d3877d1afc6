/*
 * Turns a trigger into one script call, its argument chosen by whether a building is set.
 */
#include "world/timed_trigger.h"

#include "script/script_call.h"
#include "world/spawn_point.h"

namespace gd {

void CTimedTrigger::Fire()
{
    if (spawnPoint) {
        CallScriptFunction(functionName.c_str(), spawnPoint);
    } else {
        CallScriptFunction(functionName.c_str(), position);
    }
}

}  // namespace gd
