#pragma once

#include "base/config_calls.h"

// The script half of the configuration's call table, over the program's Lua host: files run in the
// host's state and every option passes through the configuration script's global functions.
namespace gd {

// Fills every script entry of the table; the mouse entries are left as they are.
void FillConfigScriptCalls(SConfigCalls& calls);

}  // namespace gd
