#pragma once
// The world pipelines' module (engine plug-in 0x50f): the light driver data, the dynamic-part words
// of geometry and world sectors, and the device-restore hook that has dynamic geometry refilled.

namespace ox {

// True when every registration succeeded; the restore hook is installed whatever the result.
bool WorldPipelinesModuleAttach();
// Chains to the callback installed before, then sets every dynamic geometry's lock bits.
void WorldPipelinesRestoreDevice();

}  // namespace ox
