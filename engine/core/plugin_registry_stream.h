#pragma once
// Plug-in data in the engine's streams: the extension chunk (type 3) of an object, one sub-chunk
// per plug-in that has something to write, each headed by the plug-in's id.

#include "engine/core/plugin_registry.h"
#include "engine/core/stream.h"

namespace ox {

const PluginRegistry* PluginRegistryWriteDataChunks(const PluginRegistry* registry, Stream* stream, const void* object);
// Finds the next extension chunk and hands each sub-chunk to its plug-in's reader (sub-chunks of
// unknown ids are skipped), then calls every plug-in's always callback. A reader sees a stream that
// ends with its sub-chunk, and the stream continues after the sub-chunk whatever the reader read.
// A sub-chunk that does not fit in the extension body, or whose length does not fit a signed
// 32-bit value, is refused with a read error.
const PluginRegistry* PluginRegistryReadDataChunks(const PluginRegistry* registry, Stream* stream, void* object);
const PluginRegistry* PluginRegistrySkipDataChunks(const PluginRegistry* registry, Stream* stream);

}  // namespace ox
