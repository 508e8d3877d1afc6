#pragma once
// The device state sent at device start, and sent again after a reset.

namespace ox {

// Every state to its start value, engine-state mirrors included; 1 when every send succeeded.
int D3D9SendInitialState();
// The same after a reset, keeping what the engine set: its render-state mirrors, the filter and
// addressing of each stage, fog start, fog end and the alpha reference. Textures are unbound.
int D3D9RestoreRenderStates();

}  // namespace ox
