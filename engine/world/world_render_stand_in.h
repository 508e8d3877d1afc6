#pragma once
// Stand-in for the world and world-sector modules, world membership and the world pipelines: what of
// them the scene-object attach and streams need in place until they exist. Replaced by those modules.

#include <cstdint>

#include "engine/core/plugin_registry.h"

namespace ox {

struct Pipeline;

// The bytes of a world's and of a world sector's own fields, ahead of their plug-ins' data.
std::int32_t WorldRecordSize();
std::int32_t WorldSectorRecordSize();
// The pipeline field of a world and of a world sector, for the render-plug-in tag.
const Pipeline* WorldPipelineOf(const void* world);
const Pipeline* WorldSectorPipelineOf(const void* sector);

// The world-object data (0x509) on the engine, cameras, atomics, groups and lights; true when every
// registration succeeded.
bool WorldObjectExtensionsAttach();
// The world-sector side of the bin-mesh data (0x50e), and the native data (0x510) of geometry and
// world sectors, which cannot be read yet: a reader refuses it with a read error, and nothing of it
// is written.
bool WorldSectorBinMeshAttach();
bool NativeDataAttach();
// The world pipelines' module (0x50f); nothing to register yet.
bool WorldPipelinesModuleAttach();
// The built-in default pipelines, made when the worlds module opens: none yet.
bool WorldDefaultPipelinesCreate();
void WorldDefaultPipelinesDestroy();

}  // namespace ox
