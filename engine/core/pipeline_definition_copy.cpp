// Engine-made copies of node definitions: one allocation holding the record, its requirement,
// flag and output arrays and every text, so that a copy outlives whatever it was copied from. A copy
// belongs to the one node pointed at it and goes when that node does.

#include <algorithm>
#include <cstring>

#include "engine/core/error.h"
#include "engine/core/pipeline.h"
#include "engine/core/pipeline_module.h"

namespace ox {

namespace {

// Rounds up to a multiple of the pointer alignment, which the mask can do because an alignment is
// a power of two. With an alignment of 8, 13 bytes become 16, 16 stay 16 and 0 stay 0.
std::size_t Aligned(std::size_t bytes)
{
    return (bytes + alignof(void*) - 1) & ~(alignof(void*) - 1);
}

// Counts the closing zero as well, so an empty text takes one byte while a null one takes none.
// Sizing and copying both use this count and so cannot disagree.
std::size_t TextBytes(const char* text)
{
    return text != nullptr ? std::strlen(text) + 1 : 0;
}

// Hands out consecutive, aligned pieces of one block.
struct Carver {
    // There is no end to check against: Copy must have counted each piece, with the same rounding,
    // before the block was allocated.
    char* next;

    template <typename T> T* Take(std::size_t count)
    {
        T* piece = reinterpret_cast<T*>(next);
        next += Aligned(count * sizeof(T));
        return piece;
    }

    // A null text stays null in the copy and takes no room, so readers can still tell a missing
    // name from an empty one.
    const char* CopyText(const char* text)
    {
        if (text == nullptr) {
            return nullptr;
        }
        char* copy = Take<char>(TextBytes(text));
        std::memcpy(copy, text, TextBytes(text));
        return copy;
    }
};

// Gives the index of the first requirement that lists the cluster, or -1. If a cluster is listed
// twice, the later entry is never found.
std::int32_t RequirementOf(const PipelineNodeDefinition* definition, std::uint32_t clusterId)
{
    for (std::int32_t r = 0; r < definition->requirementCount; ++r) {
        if (definition->requirements[r].clusterId == clusterId) {
            return r;
        }
    }
    return -1;
}

// The node, of the locked pipeline, gets the copy in place of its definition.
PipelineNodeDefinition* Repoint(PipelineNode* node, PipelineNodeDefinition* copy)
{
    // A copy that could not be made leaves the node with the definition it had, so a failed edit
    // changes nothing.
    if (copy == nullptr) {
        return nullptr;
    }
    // Only an engine-made definition belongs to the node and may be freed; one supplied by the
    // caller is left alone. The old definition is also the source of the copy, so the copying must
    // be finished before this point.
    if (node->definition->engineMade != 0) {
        MemoryFree(node->definition);
    }
    node->definition = copy;
    return copy;
}

// The lock is tested first, so the node is looked up only in a locked pipeline. Both calls record
// their own error, and callers just return null.
bool NodeOfLockedPipeline(Pipeline* pipeline, PipelineNode* node)
{
    return PipelineRequireLocked(pipeline) && PipelineNodeIndex(pipeline, node) >= 0;
}

// The copy, with one more requirement when one is given, and with the cluster id of requirement
// `replaced` (when not -1) replaced.
PipelineNodeDefinition* Copy(const PipelineNodeDefinition* definition, const PipelineClusterRequirement* extra,
                             std::int32_t replaced, std::uint32_t replacement)
{
    const std::int32_t requirements = definition->requirementCount + (extra != nullptr ? 1 : 0);
    const std::int32_t outputs = definition->outputCount;
    // This sum must name the same pieces, each rounded separately, as the Take and CopyText calls
    // below; a piece added there and not here would run past the block. With 8-byte alignment and
    // three requirements, the flags take 12 bytes rounded to 16, and so does the cluster flag
    // array of each output.
    std::size_t size = Aligned(sizeof(PipelineNodeDefinition)) +
                       Aligned(static_cast<std::size_t>(requirements) * sizeof(PipelineClusterRequirement)) +
                       Aligned(static_cast<std::size_t>(requirements) * sizeof(std::uint32_t)) +
                       Aligned(static_cast<std::size_t>(outputs) * sizeof(PipelineNodeOutput)) +
                       Aligned(TextBytes(definition->name));
    for (std::int32_t k = 0; k < outputs; ++k) {
        size += Aligned(static_cast<std::size_t>(requirements) * sizeof(std::int32_t)) +
                Aligned(TextBytes(definition->outputs[k].name));
    }
    auto* block = static_cast<char*>(MemoryAlloc(size, kHintPipelineObject));
    if (block == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return nullptr;
    }
    Carver carver{block};
    auto* copy = carver.Take<PipelineNodeDefinition>(1);
    *copy = *definition;
    // The assignment above copied plain values and pointers alike. Each array and text pointer
    // still leads into the source until it is overwritten at the end of this function.
    auto* requirementList = carver.Take<PipelineClusterRequirement>(static_cast<std::size_t>(requirements));
    auto* flags = carver.Take<std::uint32_t>(static_cast<std::size_t>(requirements));
    auto* outputList = carver.Take<PipelineNodeOutput>(static_cast<std::size_t>(outputs));
    for (std::int32_t r = 0; r < definition->requirementCount; ++r) {
        requirementList[r] = definition->requirements[r];
        // A definition may come without flags. The copy always has an array, filled with 0 in that
        // case.
        flags[r] = definition->requirementFlags != nullptr ? definition->requirementFlags[r] : 0;
    }
    if (replaced >= 0) {
        requirementList[replaced].clusterId = replacement;
    }
    // The extra requirement goes last, so the indices of the existing ones, by which the flags of
    // every output are looked up, stay the same.
    if (extra != nullptr) {
        requirementList[requirements - 1] = *extra;
        flags[requirements - 1] = 0;
    }
    for (std::int32_t k = 0; k < outputs; ++k) {
        const PipelineNodeOutput& output = definition->outputs[k];
        auto* clusterFlags = carver.Take<std::int32_t>(static_cast<std::size_t>(requirements));
        for (std::int32_t r = 0; r < requirements; ++r) {
            // Three cases: an existing requirement takes the output's own flag, or the output's
            // default when it has no flag array, and the extra one is passed on. Two requirements
            // and an extra one, with no array and default flag d, give d, d,
            // kPipelineClusterPassedOn.
            const bool own = r < definition->requirementCount && output.clusterFlags != nullptr;
            clusterFlags[r] = own ? output.clusterFlags[r]
                                  : (r < definition->requirementCount ? output.defaultFlag : kPipelineClusterPassedOn);
        }
        outputList[k] = PipelineNodeOutput{carver.CopyText(output.name), clusterFlags, output.defaultFlag};
    }
    copy->name = carver.CopyText(definition->name);
    copy->requirementCount = requirements;
    copy->requirements = requirementList;
    copy->requirementFlags = flags;
    copy->outputs = outputList;
    // This mark is what lets Repoint free the copy when a later edit replaces it. The reference
    // count starts at 0 because the count taken over from the source speaks of the source's users.
    copy->engineMade = 1;
    copy->referenceCount = 0;
    return copy;
}

}  // namespace

PipelineNodeDefinition* PipelineCopyDefinition(const PipelineNodeDefinition* definition,
                                               const PipelineClusterRequirement* extra)
{
    return Copy(definition, extra, -1, 0);
}

// Returns the node's new definition. If the previous one was engine-made, pointers to it are dead
// after success, so callers must go on with the returned pointer or with node->definition.
PipelineNodeDefinition* PipelineNodeDefinitionAddRequirement(Pipeline* pipeline, PipelineNode* node,
                                                             std::uint32_t clusterId, std::int32_t kind)
{
    if (!NodeOfLockedPipeline(pipeline, node)) {
        return nullptr;
    }
    // Checked before copying, so a node already at the limit keeps its definition. A requirement
    // for an already listed cluster is not refused here; RequireNeighbourClusters tests for that
    // itself.
    if (node->definition->requirementCount >= kPipelineMostRequirements) {
        ErrorReport(kPluginIdCore, kErrorPipelineTooManyRequirements);
        return nullptr;
    }
    const PipelineClusterRequirement extra{clusterId, kind};
    return Repoint(node, PipelineCopyDefinition(node->definition, &extra));
}

PipelineNodeDefinition* PipelineNodeDefinitionReplaceCluster(Pipeline* pipeline, PipelineNode* node,
                                                             std::uint32_t oldClusterId, std::uint32_t newClusterId)
{
    if (!NodeOfLockedPipeline(pipeline, node)) {
        return nullptr;
    }
    const std::int32_t replaced = RequirementOf(node->definition, oldClusterId);
    if (replaced < 0) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    // Only the cluster id changes. The number and order of requirements stay, so the flags of each
    // output go on applying to the same positions.
    return Repoint(node, Copy(node->definition, nullptr, replaced, newClusterId));
}

}  // namespace ox
