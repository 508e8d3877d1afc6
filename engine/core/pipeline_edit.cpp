// Editing a locked pipeline: nodes added, removed and replaced, outputs connected, the entry node
// chosen; and the insertion of a node into a compiled pipeline.

#include <cstdarg>
#include <initializer_list>

#include "engine/core/error.h"
#include "engine/core/pipeline.h"
#include "engine/core/pipeline_module.h"

namespace ox {

namespace {

// Records the error and gives false, so that a check can end in a single return or in the last arm
// of a conditional expression.
bool Fail(std::uint32_t code)
{
    ErrorReport(kPluginIdCore, code);
    return false;
}

// Called before a node is placed or an old one released, so a refused definition leaves the
// pipeline unchanged. Each refusal records its own error.
bool DefinitionFits(const PipelineNodeDefinition* definition)
{
    if (definition == nullptr || definition->outputCount < 0 || definition->requirementCount < 0) {
        return Fail(kErrorInvalidArgument);
    }
    if (definition->outputCount > kPipelineMostOutputs) {
        return Fail(kErrorPipelineTooManyOutputs);
    }
    if (definition->requirementCount > kPipelineMostRequirements) {
        return Fail(kErrorPipelineTooManyRequirements);
    }
    // A node must have fewer outputs than a pipeline may have nodes: with a limit of 20 nodes, 19
    // outputs pass and 20 are refused.
    if (definition->outputCount >= PipelineMostNodes()) {
        return Fail(kErrorPipelineTooManyNodes);
    }
    return true;
}

// All other fields start at zero, so nothing of a previous node in the slot, such as its private
// data, is carried over.
PipelineNode FreshNode(PipelineNodeDefinition* definition)
{
    PipelineNode node{};
    node.definition = definition;
    node.outputCount = definition->outputCount;
    return node;
}

bool AddNode(Pipeline* pipeline, PipelineNodeDefinition* definition)
{
    if (pipeline->nodeCount + 1 > PipelineMostNodes()) {
        return Fail(kErrorPipelineTooManyNodes);
    }
    if (!DefinitionFits(definition)) {
        return false;
    }
    // The 32 values written out must cover kPipelineMostOutputs. Were that constant raised, the
    // missing elements would become 0, which means a link to node 0 and not an open output.
    const std::int32_t unconnected[kPipelineMostOutputs] = {
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    };
    // The old count is the slot and the raised count includes the new node, which keeps node i in
    // slot i.
    PipelinePlaceNode(pipeline->workBlock, pipeline->nodeCount++, FreshNode(definition), unconnected);
    return true;
}

// The node and output index of an output entry of the pipeline; false when it is none of its own.
bool FindOutput(const Pipeline* pipeline, const std::int32_t* output)
{
    for (std::int32_t i = 0; i < pipeline->nodeCount; ++i) {
        const PipelineNode& node = pipeline->nodes[i];
        for (std::int32_t k = 0; k < node.outputCount; ++k) {
            // Compared by address and not by value, so an entry of another pipeline is refused
            // even if it holds the same index. Entries beyond a node's outputCount are refused
            // too.
            if (&node.outputs[k] == output) {
                return true;
            }
        }
    }
    return Fail(kErrorInvalidArgument);
}

// The output of the from node that leads to the to node, or -1.
std::int32_t OutputLeadingTo(const PipelineNode& from, std::int32_t to)
{
    for (std::int32_t k = 0; k < from.outputCount; ++k) {
        if (from.outputs[k] == to) {
            return k;
        }
    }
    return -1;
}

bool HasConnectedOutput(const PipelineNode& node)
{
    for (std::int32_t k = 0; k < node.outputCount; ++k) {
        if (node.outputs[k] >= 0) {
            return true;
        }
    }
    return false;
}

bool Lists(const PipelineNodeDefinition* definition, std::uint32_t clusterId)
{
    for (std::int32_t r = 0; r < definition->requirementCount; ++r) {
        if (definition->requirements[r].clusterId == clusterId) {
            return true;
        }
    }
    return false;
}

// Where an inserted node goes: between the from node's output and the to node.
struct Insertion {
    std::int32_t from;    // -1: the new node becomes the entry node
    std::int32_t to;      // -1: the new node follows a from node without outputs
    std::int32_t output;  // the from node's output that is rerouted
    std::int32_t added;   // the new node's index, -1 until it is added
};

// Works out the insertion while the pipeline is still compiled and changes nothing in it. The
// result holds indices, so that the later steps need neither the from nor the to pointer.
bool PlanInsertion(Pipeline* pipeline, PipelineNode* from, PipelineNode* to, Insertion* insertion)
{
    *insertion = Insertion{-1, -1, 0, -1};
    // Each index is stored as it is tested. PipelineNodeIndex has already recorded the error for a
    // foreign node, so no second one is added here.
    if ((from != nullptr && (insertion->from = PipelineNodeIndex(pipeline, from)) < 0) ||
        (to != nullptr && (insertion->to = PipelineNodeIndex(pipeline, to)) < 0)) {
        return false;
    }
    // Without a from node the new one goes to the very front, which is accepted only before node
    // 0.
    if (from == nullptr) {
        return to != nullptr && insertion->to == 0 ? true : Fail(kErrorInvalidArgument);
    }
    // Without a to node the from node must have at least one output and none of them connected.
    // The output index then stays 0, so its first output will lead to the new node.
    if (to == nullptr) {
        return from->outputCount > 0 && !HasConnectedOutput(*from) ? true : Fail(kErrorInvalidArgument);
    }
    insertion->output = OutputLeadingTo(*from, insertion->to);
    return insertion->output >= 0 ? true : Fail(kErrorInvalidArgument);
}

// The new node asks, as an optional requirement, for every cluster the two nodes use that its
// definition does not list, so that it passes them on.
bool RequireNeighbourClusters(Pipeline* pipeline, const Insertion& insertion,
                              const PipelineNodeDefinition* fromDefinition, const PipelineNodeDefinition* toDefinition)
{
    for (const PipelineNodeDefinition* neighbour : {fromDefinition, toDefinition}) {
        for (std::int32_t r = 0; neighbour != nullptr && r < neighbour->requirementCount; ++r) {
            const std::uint32_t id = neighbour->requirements[r].clusterId;
            // Looked up by index, and its definition read anew, in each round, because adding a
            // requirement gives the node another definition. A cluster used by both neighbours is
            // therefore added once: with neighbours using A, B and B, C and a new node listing A,
            // only B and C are added.
            PipelineNode* node = &pipeline->nodes[insertion.added];
            if (!Lists(node->definition, id) &&
                PipelineNodeDefinitionAddRequirement(pipeline, node, id, kPipelineClusterOptional) == nullptr) {
                return false;
            }
        }
    }
    return true;
}

// Puts the new node into the path. Its first output leads on to the to node, and whatever led
// there before, a from output or the entry index, now leads to the new node. Must run after the
// outputs were checked, as outputs[0] is written without a test.
void Route(Pipeline* pipeline, const Insertion& insertion)
{
    PipelineNode& added = pipeline->nodes[insertion.added];
    if (insertion.to >= 0) {
        added.outputs[0] = insertion.to;
    }
    if (insertion.from < 0) {
        pipeline->entryNode = insertion.added;
    } else {
        pipeline->nodes[insertion.from].outputs[insertion.output] = insertion.added;
    }
}

// Restores the link that Route changed. The new node's own output is left, as the node is about to
// be removed.
void Unroute(Pipeline* pipeline, const Insertion& insertion)
{
    if (insertion.from < 0) {
        pipeline->entryNode = insertion.to;
    } else {
        pipeline->nodes[insertion.from].outputs[insertion.output] = insertion.to;
    }
}

}  // namespace

// Appends the nodes as a chain in argument order; the list must end with a null definition. Either
// all of them are added or none, and *firstIndex is written only on success.
Pipeline* PipelineAddNodes(Pipeline* pipeline, std::int32_t* firstIndex, ...)
{
    if (!PipelineRequireLocked(pipeline)) {
        return nullptr;
    }
    const std::int32_t first = pipeline->nodeCount;
    bool added = true;
    va_list definitions;
    va_start(definitions, firstIndex);
    // The step reads one more argument even after a failed addition. That is within the list,
    // since the definition that failed was not the closing null.
    for (auto* definition = va_arg(definitions, PipelineNodeDefinition*); added && definition != nullptr;
         definition = va_arg(definitions, PipelineNodeDefinition*)) {
        added = AddNode(pipeline, definition);
        // The node before the one just added. With 3 nodes at the start, the first addition gives
        // 2, which is below first, so existing nodes are not linked; the second gives 3, and node
        // 3 gets output 0 leading to node 4.
        const std::int32_t previous = pipeline->nodeCount - 2;
        if (added && previous >= first) {
            PipelineNode& node = pipeline->nodes[previous];
            // A node that is not the last of the chain needs a first output to lead on. One
            // without outputs makes the whole call fail.
            added = node.outputCount > 0 && node.outputs[0] < 0 ? true : Fail(kErrorInvalidArgument);
            if (added) {
                node.outputs[0] = pipeline->nodeCount - 1;
            }
        }
    }
    va_end(definitions);
    if (!added) {
        // Takes the new nodes away from the back. No older node was linked to them and the entry
        // node is not yet set, so no index needs correcting.
        while (pipeline->nodeCount > first) {
            PipelineReleaseNode(&pipeline->nodes[--pipeline->nodeCount]);
        }
        return nullptr;
    }
    // An entry node already chosen is kept. The second test covers an empty list, where first
    // would name no node.
    if (pipeline->entryNode < 0 && pipeline->nodeCount > first) {
        pipeline->entryNode = first;
    }
    if (firstIndex != nullptr) {
        *firstIndex = first;
    }
    return pipeline;
}

// Closes the gap by moving later nodes down one slot, so node pointers and indices that callers
// hold for this node or a later one no longer name the same node.
Pipeline* PipelineRemoveNode(Pipeline* pipeline, PipelineNode* node)
{
    if (!PipelineRequireLocked(pipeline)) {
        return nullptr;
    }
    const std::int32_t removed = PipelineNodeIndex(pipeline, node);
    if (removed < 0) {
        return nullptr;
    }
    // Must come before the shift, which overwrites this slot with the next node.
    PipelineReleaseNode(node);
    for (std::int32_t i = removed + 1; i < pipeline->nodeCount; ++i) {
        // Ascending order matters: slot i - 1 has already been moved or released when node i is
        // written into it.
        PipelinePlaceNode(pipeline->workBlock, i - 1, pipeline->nodes[i], pipeline->nodes[i].outputs);
    }
    --pipeline->nodeCount;
    for (std::int32_t i = 0; i < pipeline->nodeCount; ++i) {
        PipelineNode& each = pipeline->nodes[i];
        for (std::int32_t k = 0; k < each.outputCount; ++k) {
            // Links to the removed node become open and links beyond it follow the shift. When
            // node 1 goes, outputs 1, 2, 3 and -1 become -1, 1, 2 and -1; an open output is never
            // above the removed index and so stays open.
            if (each.outputs[k] == removed) {
                each.outputs[k] = -1;
            } else if (each.outputs[k] > removed) {
                --each.outputs[k];
            }
        }
    }
    // Removing the entry node leaves the pipeline without one until PipelineSetEntryNode is called
    // or PipelineAddNodes adds a node.
    if (pipeline->entryNode == removed) {
        pipeline->entryNode = -1;
    } else if (pipeline->entryNode > removed) {
        --pipeline->entryNode;
    }
    return pipeline;
}

Pipeline* PipelineReplaceNode(Pipeline* pipeline, PipelineNode* node, PipelineNodeDefinition* definition)
{
    if (!PipelineRequireLocked(pipeline)) {
        return nullptr;
    }
    const std::int32_t index = PipelineNodeIndex(pipeline, node);
    if (index < 0 || !DefinitionFits(definition)) {
        return nullptr;
    }
    // The new node takes the old one's place, so every link to the old node now leads to it.
    std::int32_t outputs[kPipelineMostOutputs];
    // The links are saved before the release and cut or filled to the new output count. Old links
    // 4, 7 become 4, 7, -1 for a definition with three outputs, and just 4 for one with a single
    // output.
    for (std::int32_t k = 0; k < definition->outputCount; ++k) {
        outputs[k] = k < node->outputCount ? node->outputs[k] : -1;
    }
    PipelineReleaseNode(node);
    PipelinePlaceNode(pipeline->workBlock, index, FreshNode(definition), outputs);
    return pipeline;
}

Pipeline* PipelineSetEntryNode(Pipeline* pipeline, PipelineNode* node)
{
    if (!PipelineRequireLocked(pipeline)) {
        return nullptr;
    }
    const std::int32_t index = PipelineNodeIndex(pipeline, node);
    if (index < 0) {
        return nullptr;
    }
    pipeline->entryNode = index;
    return pipeline;
}

// Works on locked and compiled pipelines alike. Null without an error means that no entry node is
// set; a null pipeline gives null with an error.
PipelineNode* PipelineGetEntryNode(Pipeline* pipeline)
{
    if (pipeline == nullptr) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    return pipeline->entryNode >= 0 ? &pipeline->nodes[pipeline->entryNode] : nullptr;
}

Pipeline* PipelineConnectOutput(Pipeline* pipeline, std::int32_t* output, PipelineNode* target)
{
    if (!PipelineRequireLocked(pipeline) || !FindOutput(pipeline, output)) {
        return nullptr;
    }
    const std::int32_t index = PipelineNodeIndex(pipeline, target);
    if (index < 0) {
        return nullptr;
    }
    // A connected output is not silently redirected: it must be disconnected first, even to
    // connect it to the same node again.
    if (*output >= 0) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    *output = index;
    return pipeline;
}

Pipeline* PipelineDisconnectOutput(Pipeline* pipeline, std::int32_t* output, PipelineNode* target)
{
    if (!PipelineRequireLocked(pipeline) || !FindOutput(pipeline, output)) {
        return nullptr;
    }
    const std::int32_t index = PipelineNodeIndex(pipeline, target);
    if (index < 0) {
        return nullptr;
    }
    // The caller must name the node the output leads to now. An open output holds -1 and so
    // matches no target.
    if (*output != index) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    *output = -1;
    return pipeline;
}

// A pipeline that does not compile with the new node is given back compiled as it was: callers keep
// their pipelines in object slots and must never be left holding a destroyed one.
Pipeline* PipelineInsertNode(Pipeline* pipeline, PipelineNode* from, PipelineNode* to,
                             PipelineNodeDefinition* definition)
{
    // Only a compiled pipeline is taken, and at least one neighbour must be given to fix the
    // place.
    if (pipeline == nullptr || pipeline->locked != 0 || definition == nullptr || (from == nullptr && to == nullptr)) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    Insertion insertion{};
    if (!PlanInsertion(pipeline, from, to, &insertion)) {
        return nullptr;
    }
    // Fetched before locking, because from and to are not used afterwards; the definitions are
    // still needed to collect the neighbours' clusters.
    const PipelineNodeDefinition* fromDefinition = from != nullptr ? from->definition : nullptr;
    const PipelineNodeDefinition* toDefinition = to != nullptr ? to->definition : nullptr;
    if (PipelineLock(pipeline) == nullptr) {
        return nullptr;
    }
    // The order counts: adding the node sets insertion.added, which the cluster step needs, and
    // Route may follow only when the new node has an output to lead on with. If adding fails,
    // insertion.added stays -1.
    bool built =
        PipelineAddNodes(pipeline, &insertion.added, definition, nullptr) != nullptr &&
        RequireNeighbourClusters(pipeline, insertion, fromDefinition, toDefinition) &&
        (insertion.to < 0 || pipeline->nodes[insertion.added].outputCount > 0 ? true : Fail(kErrorInvalidArgument));
    if (built) {
        Route(pipeline, insertion);
        if (PipelineUnlock(pipeline) != nullptr) {
            return pipeline;
        }
        // Has to come before the removal, which would otherwise turn the rerouted link or the
        // entry index into -1. The new node is the last one, so removing it shifts no other index.
        Unroute(pipeline, insertion);
    }
    if (insertion.added >= 0) {
        PipelineRemoveNode(pipeline, &pipeline->nodes[insertion.added]);
    }
    // Compiles the pipeline again without the new node. Null still goes back to the caller, to say
    // that the insertion did not happen.
    PipelineUnlock(pipeline);
    return nullptr;
}

}  // namespace ox
