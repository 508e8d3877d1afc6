#pragma once
// The engine opened straight on the driver with the world plug-in attached before it opens: what a
// picture test needs whose code makes engine worlds, lights or scenes of its own.

#include "engine/core/engine.h"
#include "engine/d3d9/d3d9_device.h"
#include "engine/world/world_plugin.h"
#include "platform/win32/window.h"

namespace ox::testing {

inline bool OpenEngineWithWorldPlugin(HWND window)
{
    EngineSetDriver(D3D9GetEngineDriver());
    EngineOpenParams params{window};
    return EngineInit(nullptr, 0, 0x400000) == 1 && WorldPluginAttach() && EngineOpen(&params) == 1 &&
           EngineStart() == 1;
}

}  // namespace ox::testing
