#pragma once
// The render-plug-in tag (plug-in 0x1f): a stream plug-in without data of its own on atomics, worlds,
// world sectors and materials that records which plug-in's pipeline renders the object, so that a
// read object can be handed back to that plug-in. Its sub-chunk is the pipeline's plug-in id, then,
// when the sub-chunk is 8 bytes, its plug-in data. A pipeline's plug-in id and data are its kind and
// owner word.

#include <cstdint>

#include "engine/core/plugin_registry.h"
#include "engine/core/stream.h"

namespace ox {

struct Pipeline;

enum RenderTagKind : std::int32_t {
    kRenderTagAtomic = 0,
    kRenderTagWorld = 1,
    kRenderTagWorldSector = 2,
    kRenderTagMaterial = 3,
    kRenderTagKindCount = 4,
};

// How the tag finds an object's pipeline on one kind.
using RenderTagPipelineOf = const Pipeline* (*)(const void* object);

// Registers the tag with its stream functions on one kind; the offset, or -1.
std::int32_t RenderTagRegister(RenderTagKind kind, PluginRegistry* registry, RenderTagPipelineOf pipelineOf);

// The render-rights sequence of every reader of these kinds: clear the kind's pending pair, read the
// object's extension chunk, and when a plug-in id was read, let that plug-in's rights function
// take the object with the pending data.
const PluginRegistry* RenderTagReadExtension(RenderTagKind kind, const PluginRegistry* registry, Stream* stream,
                                             void* object);

}  // namespace ox
