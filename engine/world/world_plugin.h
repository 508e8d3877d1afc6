#pragma once
// The attach of the scene-object modules: every engine module, plug-in registration and stream
// plug-in of atomics, groups, geometry, materials, meshes, lights, worlds and world sectors, in their
// fixed order, before the engine opens.

namespace ox {

// False when any registration failed (the engine modules are tested together after all were
// attempted, the world-object registrations likewise); nothing further is registered then.
bool WorldPluginAttach();
bool WorldObjectsPluginAttach();

}  // namespace ox
