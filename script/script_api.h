#pragma once

struct lua_State;

namespace gd {

// The script API, registered on the global table once the setup scripts have run. The first step
// binds the host, the configuration, the free function QuietExit and the vector classes, and ends by
// running the second step, which binds the records.
void RegisterScriptClasses(lua_State* state);
void RegisterScriptRecords(lua_State* state);

}  // namespace gd
