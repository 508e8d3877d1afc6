/*
 * Writes the kind and owner word of an object's pipeline as a small plug-in record, and after
 * reading hands the object to the plug-in named there. RenderTagRegister must run first for a
 * kind, because it stores the function that finds the pipeline and attaches the stream functions.
 * On reading, ReadTag leaves its words in a static slot for the kind, and RenderTagReadExtension
 * picks them up once the extension has been read. The slots are shared by all objects of a kind,
 * so reads of one kind must not overlap.
 */
#include "engine/world/render_plugin_tag.h"

#include "engine/core/pipeline.h"
#include "engine/core/plugin_registry_stream.h"
#include "engine/core/stream_typed.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

struct PendingTag {
    std::uint32_t pluginId;
    std::uint32_t pluginData;
};

constexpr std::int32_t kIdAndData = 8;

PendingTag pending[kRenderTagKindCount];
RenderTagPipelineOf pipelineOf[kRenderTagKindCount];

// The pipeline whose plug-in id the tag writes, or null when nothing is to be written.
template <RenderTagKind Kind> const Pipeline* TaggedPipeline(const void* object)
{
    const Pipeline* pipeline = pipelineOf[Kind](object);
    // A kind of zero means no plug-in is named, so such a pipeline is treated like none.
    return pipeline && pipeline->kind != 0 ? pipeline : nullptr;
}

template <RenderTagKind Kind> Stream* ReadTag(Stream* stream, std::int32_t length, void*, std::int32_t, std::int32_t)
{
    PendingTag& tag = pending[Kind];
    if (!StreamReadInt32(stream, &tag.pluginId, sizeof tag.pluginId)) {
        return nullptr;
    }
    // A record of 4 bytes holds the id alone; the data then keeps the zero set by
    // RenderTagReadExtension.
    if (length == kIdAndData && !StreamReadInt32(stream, &tag.pluginData, sizeof tag.pluginData)) {
        return nullptr;
    }
    return stream;
}

template <RenderTagKind Kind>
Stream* WriteTag(Stream* stream, std::int32_t, const void* object, std::int32_t, std::int32_t)
{
    // The pipeline is used without a test, so this must be called just for objects to which
    // TagSize gives 8.
    const Pipeline* pipeline = TaggedPipeline<Kind>(object);
    const std::int32_t words[2] = {pipeline->kind, static_cast<std::int32_t>(pipeline->ownerWord)};
    return StreamWriteInt32(stream, words, sizeof words);
}

template <RenderTagKind Kind> std::int32_t TagSize(const void* object, std::int32_t, std::int32_t)
{
    return TaggedPipeline<Kind>(object) ? kIdAndData : 0;
}

template <RenderTagKind Kind> std::int32_t RegisterOn(PluginRegistry* registry)
{
    const std::int32_t offset = PluginRegistryAddPlugin(registry, 0, kPluginIdRenderTag, nullptr, nullptr, nullptr);
    if (offset < 0) {
        return offset;
    }
    // The stream functions receive no kind, so each kind gets its own instances, with the slot
    // fixed at compile time.
    return PluginRegistryAddPluginStream(registry, kPluginIdRenderTag, &ReadTag<Kind>, &WriteTag<Kind>, &TagSize<Kind>);
}

}  // namespace

std::int32_t RenderTagRegister(RenderTagKind kind, PluginRegistry* registry, RenderTagPipelineOf pipeline)
{
    pipelineOf[kind] = pipeline;
    switch (kind) {
    case kRenderTagAtomic:
        return RegisterOn<kRenderTagAtomic>(registry);
    case kRenderTagWorld:
        return RegisterOn<kRenderTagWorld>(registry);
    case kRenderTagWorldSector:
        return RegisterOn<kRenderTagWorldSector>(registry);
    case kRenderTagMaterial:
        return RegisterOn<kRenderTagMaterial>(registry);
    default:
        return -1;
    }
}

const PluginRegistry* RenderTagReadExtension(RenderTagKind kind, const PluginRegistry* registry, Stream* stream,
                                             void* object)
{
    // Without this, an object that has no tag would be given the plug-in of the one read before
    // it.
    pending[kind] = PendingTag{0, 0};
    if (!PluginRegistryReadDataChunks(registry, stream, object)) {
        return nullptr;
    }
    if (pending[kind].pluginId != 0) {
        PluginRegistryInvokeRights(registry, pending[kind].pluginId, object, pending[kind].pluginData);
    }
    return registry;
}

}  // namespace ox
