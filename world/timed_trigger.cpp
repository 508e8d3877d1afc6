#include "world/timed_trigger.h"

#include "script/script_call.h"

namespace gd {

void CTimedTrigger::Fire()
{
    CallScriptFunction(functionName.c_str(), position);
}

}  // namespace gd
