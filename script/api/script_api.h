#pragma once

struct lua_State;

// The game's script API: the classes of the world, the presentation managers, the AI and the
// configuration as scripts see them. The game installs RegisterScriptClasses as the host's
// registration, so it runs once the setup scripts have run.
namespace gd {

// The first step binds the host, the configuration, the spawn points, the free function QuietExit,
// the managers, the world with its level and definitions, the vector classes and the gib record, and
// ends by running the second step, which binds the colour classes, the effect and definition
// records, the objective vehicles and the triggers.
void RegisterScriptClasses(lua_State* state);
void RegisterScriptRecords(lua_State* state);

}  // namespace gd
