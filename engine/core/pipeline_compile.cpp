// PipelineUnlock: the compilation of a locked pipeline into its compiled layout.
//
// The compiled layout is built in a new work block while the locked one stays as it was, so that a
// compilation that fails leaves the pipeline locked and editable. The new block begins with the
// node records and their output tables; the rest is the scratch area, whose bottom receives what
// the compiled layout keeps (cluster tables, then execution tables) and whose top what only the
// compilation needs. The block is then cut down to what the bottom holds.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/error.h"
#include "engine/core/pipeline.h"
#include "engine/core/pipeline_module.h"
#include "engine/core/pipeline_scratch.h"

namespace ox {

namespace {

// The flow group of an entry whose cluster does not reach the node.
constexpr std::int32_t kDroppedCluster = -1;

// Carried from step to step of PipelineUnlock. Its pointers lead into the new block, so Relocate
// has to shift each of them when the block moves; a pointer added here needs a line there too.
struct Compilation {
    PipelineNode* nodes;  // in the new block
    std::int32_t count;
    std::int32_t distinct;  // cluster ids over all definitions
    PipelinePacket* packet;
    PipelineClusterInput* inputs;
    std::int32_t inputCount;
    std::int32_t slotCount;
};

// The steps pass its false straight on, so the error is reported where it is found and the caller
// only cleans up.
bool Fail(std::uint32_t code)
{
    ErrorReport(kPluginIdCore, code);
    return false;
}

// Rounds up to a multiple of kScratchAlignment, which must be a power of two for the mask to work.
// With an alignment of 16, 20 becomes 35 & ~15 = 32, and 32 stays 32.
std::size_t Aligned(std::size_t bytes)
{
    return (bytes + kScratchAlignment - 1) & ~(kScratchAlignment - 1);
}

// Searches all requirements of the first nodeCount - 1 nodes, but only the first requirementCount
// of the last one. This lets a caller ask about everything that comes before a given requirement.
bool Listed(const PipelineNode* nodes, std::int32_t nodeCount, std::int32_t requirementCount, std::uint32_t id)
{
    for (std::int32_t i = 0; i < nodeCount; ++i) {
        const PipelineNodeDefinition* definition = nodes[i].definition;
        const std::int32_t limit = i + 1 == nodeCount ? requirementCount : definition->requirementCount;
        for (std::int32_t r = 0; r < limit; ++r) {
            if (definition->requirements[r].clusterId == id) {
                return true;
            }
        }
    }
    return false;
}

// Counts an id only where it first appears. Nodes requiring {5, 7} and {7, 9} give 3: the second 7
// is found among the requirements before it.
std::int32_t CountDistinctClusters(const PipelineNode* nodes, std::int32_t count)
{
    std::int32_t distinct = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const PipelineNodeDefinition* definition = nodes[i].definition;
        for (std::int32_t r = 0; r < definition->requirementCount; ++r) {
            distinct += Listed(nodes, i + 1, r, definition->requirements[r].clusterId) ? 0 : 1;
        }
    }
    return distinct;
}

// An upper bound of everything the compiled layout and the compilation take.
std::size_t CompiledSize(const PipelineNode* nodes, std::int32_t count, std::int32_t distinct)
{
    // A node holds at most one entry per distinct id, so this bounds the entries of all nodes
    // together, and with them the flow groups and packet slots.
    const auto entries = static_cast<std::size_t>(count) * static_cast<std::size_t>(distinct);
    std::size_t size = Aligned(static_cast<std::size_t>(count) * sizeof(PipelineNode));
    for (std::int32_t i = 0; i < count; ++i) {
        const PipelineNodeDefinition* definition = nodes[i].definition;
        size += Aligned(static_cast<std::size_t>(nodes[i].outputCount) * sizeof(std::int32_t));
        size += Aligned(static_cast<std::size_t>(distinct) * sizeof(PipelineClusterEntry));
        size += Aligned(sizeof(PipelineNodeExecution));
        // One table for the slots and one for the output masks, both of four-byte elements.
        size += 2 * Aligned(static_cast<std::size_t>(distinct) * sizeof(std::int32_t));
        size += Aligned(static_cast<std::size_t>(definition->requirementCount) * sizeof(std::int32_t));
        // A negative scratch size counts as none, as it does in BuildNodeExecution. Whatever a
        // later step takes from the scratch area must be counted in this function as well.
        size += Aligned(static_cast<std::size_t>(std::max(definition->scratchSize, 0)));
    }
    size += Aligned(sizeof(PipelinePacket)) + Aligned(entries * sizeof(PipelineCluster));
    size += Aligned(static_cast<std::size_t>(distinct) * sizeof(PipelineClusterInput));
    // The compilation's own: flow-group roots and numbers, and the first entry of each node.
    size +=
        2 * Aligned(entries * sizeof(std::int32_t)) + Aligned(static_cast<std::size_t>(count) * sizeof(std::int32_t));
    return std::max(size + 2 * kScratchAlignment, PipelineLockedBlockSize());
}

// The node records and their output tables at the front of the block; each remembers its slot in
// the locked layout.
Compilation LayOut(const Pipeline* pipeline, char* block, std::size_t size, std::int32_t distinct)
{
    Compilation compilation{};
    compilation.nodes = reinterpret_cast<PipelineNode*>(block);
    compilation.count = pipeline->nodeCount;
    compilation.distinct = distinct;
    char* cursor = block + Aligned(static_cast<std::size_t>(pipeline->nodeCount) * sizeof(PipelineNode));
    for (std::int32_t i = 0; i < pipeline->nodeCount; ++i) {
        const PipelineNode& locked = pipeline->nodes[i];
        PipelineNode& node = compilation.nodes[i];
        node = locked;
        node.outputs = reinterpret_cast<std::int32_t*>(cursor);
        // The node gets its own copy of the outputs, since ordering renames them and the locked
        // tables must keep their numbers.
        std::memcpy(node.outputs, locked.outputs, static_cast<std::size_t>(locked.outputCount) * sizeof(std::int32_t));
        cursor += Aligned(static_cast<std::size_t>(locked.outputCount) * sizeof(std::int32_t));
        // OrderNodes only increments the input and visit counts, so they have to start from zero.
        node.counters = PipelineNodeCounters{};
        node.counters.lockedSlot = i;
        node.execution = nullptr;
    }
    // Later scratch requests draw on this area. It starts right behind the output tables, so the
    // final bottom also measures the records and tables in front of it.
    ScratchSetArea(cursor, block + size);
    return compilation;
}

// Swaps two node records and renames every output that names either.
void SwapNodes(Compilation& compilation, std::int32_t a, std::int32_t b)
{
    if (a == b) {
        return;
    }
    std::swap(compilation.nodes[a], compilation.nodes[b]);
    // The output tables travel with their records through the swapped pointers; only the node
    // numbers written in them need changing.
    for (std::int32_t i = 0; i < compilation.count; ++i) {
        PipelineNode& node = compilation.nodes[i];
        for (std::int32_t k = 0; k < node.outputCount; ++k) {
            // The else keeps an output just renamed from a to b from being turned back into a.
            if (node.outputs[k] == a) {
                node.outputs[k] = b;
            } else if (node.outputs[k] == b) {
                node.outputs[k] = a;
            }
        }
    }
}

// Dependency order: the entry node first, each node placed once every node feeding it is.
bool OrderNodes(Compilation& compilation, std::int32_t entry)
{
    PipelineNode* nodes = compilation.nodes;
    const std::int32_t count = compilation.count;
    if (entry < 0 || entry >= count) {
        return Fail(kErrorPipelineEntryNode);
    }
    // Two outputs of one node into the same target count as two inputs here and as two visits
    // below, so the totals still agree.
    for (std::int32_t i = 0; i < count; ++i) {
        for (std::int32_t k = 0; k < nodes[i].outputCount; ++k) {
            if (nodes[i].outputs[k] >= 0) {
                ++nodes[nodes[i].outputs[k]].counters.inputs;
            }
        }
    }
    // With an input of its own, the entry node could not come before every node feeding it.
    if (nodes[entry].counters.inputs != 0) {
        return Fail(kErrorPipelineEntryNode);
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (i != entry && nodes[i].counters.inputs == 0) {
            return Fail(kErrorPipelineNodeWithoutInput);
        }
    }
    SwapNodes(compilation, 0, entry);
    // The nodes before placed are in final order and serve as the queue of the walk. With entry C,
    // C feeding A and A feeding B, the locked order A, B, C becomes C, B, A after the first swap,
    // then C, A, B once C has been walked.
    std::int32_t placed = 1;
    for (std::int32_t position = 0; position < placed; ++position) {
        for (std::int32_t k = 0; k < nodes[position].outputCount; ++k) {
            // Read afresh on each turn, because a swap may have renamed the outputs of this very
            // node.
            const std::int32_t target = nodes[position].outputs[k];
            // The last incoming edge places the target, so it is placed once and after all its
            // feeders.
            if (target >= 0 && ++nodes[target].counters.visits == nodes[target].counters.inputs) {
                SwapNodes(compilation, placed++, target);
            }
        }
    }
    // Nodes on a cycle, or behind one, never receive all their visits. Past this check each output
    // leads to a higher index, which the later passes rely on.
    for (std::int32_t i = 0; i < count; ++i) {
        if (nodes[i].counters.visits != nodes[i].counters.inputs) {
            return Fail(kErrorPipelineOrder);
        }
    }
    return true;
}

// What output k of the node does to the cluster: its flag for a cluster the definition lists, else
// the output's default.
std::int32_t OutputFlag(const PipelineNode& node, std::int32_t k, std::uint32_t clusterId)
{
    // The clusterFlags array runs parallel to the definition's requirements. A listed cluster
    // still gets the default flag when the output has no such array.
    const PipelineNodeDefinition* definition = node.definition;
    const PipelineNodeOutput& output = definition->outputs[k];
    for (std::int32_t r = 0; r < definition->requirementCount; ++r) {
        if (definition->requirements[r].clusterId == clusterId && output.clusterFlags != nullptr) {
            return output.clusterFlags[r];
        }
    }
    return output.defaultFlag;
}

PipelineClusterEntry* FindEntry(const PipelineNode& node, std::uint32_t clusterId)
{
    for (std::int32_t e = 0; e < node.counters.clusterCount; ++e) {
        if (node.counters.clusterTable[e].clusterId == clusterId) {
            return &node.counters.clusterTable[e];
        }
    }
    return nullptr;
}

// Finds or adds the node's single entry for the id. The table has room for every distinct id and
// ids come only from requirements, so it cannot overflow.
PipelineClusterEntry* Hold(PipelineNode& node, std::uint32_t clusterId, bool required)
{
    PipelineClusterEntry* entry = FindEntry(node, clusterId);
    if (entry == nullptr) {
        entry = &node.counters.clusterTable[node.counters.clusterCount++];
        *entry = PipelineClusterEntry{clusterId, 0, 0, 0, -1, 0};
    }
    // The mark only ever rises: an optional use met later does not weaken a required one.
    entry->required = entry->required != 0 || required ? 1 : 0;
    return entry;
}

bool CheckRequirements(const PipelineNodeDefinition* definition)
{
    // Ids must be nonzero and unique within a definition. OutputFlag stops at the first match and
    // a node keeps one entry per id, so a second listing with other flags would have no place.
    for (std::int32_t r = 0; r < definition->requirementCount; ++r) {
        const std::uint32_t id = definition->requirements[r].clusterId;
        if (id == 0) {
            return Fail(kErrorPipelineClusterIdZero);
        }
        for (std::int32_t earlier = 0; earlier < r; ++earlier) {
            if (definition->requirements[earlier].clusterId == id) {
                return Fail(kErrorPipelineClusterTwice);
            }
        }
    }
    return true;
}

// From the last node to the first: what each node must hold, for itself and for the nodes behind it.
bool BuildClusterTables(Compilation& compilation)
{
    // Outputs lead to higher indices, so the tables of all following nodes are filled before this
    // node reads them.
    for (std::int32_t i = compilation.count - 1; i >= 0; --i) {
        PipelineNode& node = compilation.nodes[i];
        const PipelineNodeDefinition* definition = node.definition;
        node.counters.clusterTable = static_cast<PipelineClusterEntry*>(
            ScratchTakeBottom(static_cast<std::size_t>(compilation.distinct) * sizeof(PipelineClusterEntry)));
        if (node.counters.clusterTable == nullptr) {
            return Fail(kErrorPipelineOutOfScratch);
        }
        if (!CheckRequirements(definition)) {
            return false;
        }
        for (std::int32_t k = 0; k < node.outputCount; ++k) {
            if (node.outputs[k] < 0) {
                continue;
            }
            PipelineNode& next = compilation.nodes[node.outputs[k]];
            for (std::int32_t e = 0; e < next.counters.clusterCount; ++e) {
                PipelineClusterEntry& held = next.counters.clusterTable[e];
                if (held.flowGroup == kDroppedCluster) {
                    continue;
                }
                // In a chain A, B, C where C requires id 5 and both outputs pass it on, B comes to
                // hold 5 as required, then A does too, and 5 becomes an input of the pipeline. If
                // A's output makes 5, A need not hold it on that account.
                const std::int32_t flag = OutputFlag(node, k, held.clusterId);
                if (flag == kPipelineClusterPassedOn) {
                    Hold(node, held.clusterId, held.required != 0);
                } else if (flag != kPipelineClusterMade) {
                    // A required cluster has to arrive by every edge into the node, so one
                    // dropping output is enough to fail the compilation.
                    if (held.required != 0) {
                        return Fail(kErrorPipelineClusterNotPassedOn);
                    }
                    // Marks the entry in the following node, not in this one. Feeders handled
                    // after this one skip it.
                    held.flowGroup = kDroppedCluster;
                }
            }
        }
        // The node's own needs join what its outputs asked for, and can turn an optional entry
        // into a required one. Unwanted requirements add no entry.
        for (std::int32_t r = 0; r < definition->requirementCount; ++r) {
            const PipelineClusterRequirement& requirement = definition->requirements[r];
            if (requirement.kind != kPipelineClusterUnwanted) {
                PipelineClusterEntry* entry =
                    Hold(node, requirement.clusterId, requirement.kind == kPipelineClusterRequired);
                entry->definitionValue = definition->requirementFlags != nullptr ? definition->requirementFlags[r] : 0;
            }
        }
    }
    return true;
}

// Finds the representative of a flow group. Each step also points the entry at its grandparent,
// which shortens the path for later searches. The parent array must hold no cycle other than a
// root pointing at itself.
std::int32_t Root(std::int32_t* parent, std::int32_t at)
{
    while (parent[at] != at) {
        parent[at] = parent[parent[at]];
        at = parent[at];
    }
    return at;
}

bool Live(const PipelineClusterEntry& entry)
{
    return entry.flowGroup != kDroppedCluster;
}

// Whether a node holds an entry of the group, and whether it holds one in the slot.
bool SlotTakenAlongGroup(const Compilation& compilation, std::int32_t group, std::int32_t slot)
{
    // Two groups may share a slot only if no node holds both, so the slot is refused as soon as
    // one node along the group already uses it.
    for (std::int32_t i = 0; i < compilation.count; ++i) {
        const PipelineNode& node = compilation.nodes[i];
        bool touches = false;
        bool taken = false;
        for (std::int32_t e = 0; e < node.counters.clusterCount; ++e) {
            const PipelineClusterEntry& entry = node.counters.clusterTable[e];
            touches = touches || (Live(entry) && entry.flowGroup == group);
            taken = taken || entry.slot == slot;
        }
        if (touches && taken) {
            return true;
        }
    }
    return false;
}

// From the first node to the last: the outputs each held cluster leaves by, the flow groups of
// entries carrying one cluster from node to node, and a packet slot for each group.
bool BuildFlowGroups(Compilation& compilation)
{
    PipelineNode* nodes = compilation.nodes;
    // Entries of all nodes get one running number, first[i] + e. With 2, 3 and 1 entries, first is
    // 0, 2, 5, and entry 1 of node 1 has number 3. These arrays come from the top and are not part
    // of the compiled layout.
    auto* first = static_cast<std::int32_t*>(ScratchTakeTop(static_cast<std::size_t>(compilation.count) * 4));
    std::int32_t total = 0;
    for (std::int32_t i = 0; first != nullptr && i < compilation.count; ++i) {
        first[i] = total;
        total += nodes[i].counters.clusterCount;
    }
    auto* parent = static_cast<std::int32_t*>(ScratchTakeTop(static_cast<std::size_t>(total) * 4));
    auto* number = static_cast<std::int32_t*>(ScratchTakeTop(static_cast<std::size_t>(total) * 4));
    // With no entries at all, null arrays are not a failure.
    if (first == nullptr || (total != 0 && (parent == nullptr || number == nullptr))) {
        return Fail(kErrorPipelineOutOfScratch);
    }
    // Each entry starts as a group of its own, and no group has a number yet.
    for (std::int32_t g = 0; g < total; ++g) {
        parent[g] = g;
        number[g] = -1;
    }
    for (std::int32_t i = 0; i < compilation.count; ++i) {
        PipelineNode& node = nodes[i];
        for (std::int32_t e = 0; e < node.counters.clusterCount; ++e) {
            PipelineClusterEntry& entry = node.counters.clusterTable[e];
            for (std::int32_t k = 0; Live(entry) && k < node.outputCount; ++k) {
                const std::int32_t target = node.outputs[k];
                // Only a dropping output cuts the link. A cluster the node holds and also makes at
                // this output stays in one group with the next node's entry.
                if (target < 0 || OutputFlag(node, k, entry.clusterId) == kPipelineClusterDropped) {
                    continue;
                }
                const PipelineClusterEntry* next = FindEntry(nodes[target], entry.clusterId);
                if (next != nullptr && Live(*next)) {
                    // A cluster leaving by outputs 0 and 2 gets the mask 1 | 4 = 5.
                    entry.outputMask |= 1u << k;
                    const std::int32_t a = Root(parent, first[i] + e);
                    const std::int32_t b = Root(
                        parent, first[target] + static_cast<std::int32_t>(next - nodes[target].counters.clusterTable));
                    // The smaller number becomes the root, so links only lead downwards and cannot
                    // form a cycle.
                    parent[std::max(a, b)] = std::min(a, b);
                }
            }
        }
    }
    std::int32_t groups = 0;
    for (std::int32_t i = 0; i < compilation.count; ++i) {
        for (std::int32_t e = 0; e < nodes[i].counters.clusterCount; ++e) {
            PipelineClusterEntry& entry = nodes[i].counters.clusterTable[e];
            if (Live(entry)) {
                // The number is stored at the root, so all entries of a group read the same one.
                // Groups are numbered densely from 0 in the order they are first met, and so never
                // equal kDroppedCluster.
                std::int32_t& group = number[Root(parent, first[i] + e)];
                group = group < 0 ? groups++ : group;
                entry.flowGroup = group;
            }
        }
    }
    compilation.slotCount = 0;
    for (std::int32_t group = 0; group < groups; ++group) {
        std::int32_t slot = 0;
        // The lowest free slot wins. With group 0 on nodes 0 and 1, group 1 on nodes 1 and 2, and
        // group 2 on node 2 alone, the slots are 0, 1 and 0, and the packet needs two.
        while (SlotTakenAlongGroup(compilation, group, slot)) {
            ++slot;
        }
        for (std::int32_t i = 0; i < compilation.count; ++i) {
            for (std::int32_t e = 0; e < nodes[i].counters.clusterCount; ++e) {
                PipelineClusterEntry& entry = nodes[i].counters.clusterTable[e];
                if (Live(entry) && entry.flowGroup == group) {
                    entry.slot = slot;
                }
            }
        }
        compilation.slotCount = std::max(compilation.slotCount, slot + 1);
    }
    return true;
}

// Takes zeroed memory from the bottom, the part that survives CutDown. Zeroed clusters carry no
// heap flag, so releasing a slot that was never filled frees nothing.
template <typename T> T* TakeKept(std::int32_t count)
{
    const std::size_t bytes = static_cast<std::size_t>(std::max(count, 0)) * sizeof(T);
    void* taken = ScratchTakeBottom(bytes);
    if (taken != nullptr && bytes != 0) {
        std::memset(taken, 0, bytes);
    }
    return static_cast<T*>(taken);
}

bool BuildNodeExecution(PipelineNode& node)
{
    const PipelineNodeDefinition* definition = node.definition;
    const std::int32_t held = node.counters.clusterCount;
    auto* execution = TakeKept<PipelineNodeExecution>(1);
    auto* slots = TakeKept<std::int32_t>(held);
    auto* masks = TakeKept<std::uint32_t>(held);
    auto* requirementSlots = TakeKept<std::int32_t>(definition->requirementCount);
    void* scratch = definition->scratchSize > 0 ? TakeKept<char>(definition->scratchSize) : nullptr;
    if (execution == nullptr || slots == nullptr || masks == nullptr || requirementSlots == nullptr ||
        (definition->scratchSize > 0 && scratch == nullptr)) {
        return false;
    }
    // Starts with all bits set so that the loop leaves only the outputs shared by every held
    // cluster: masks 3 and 6 give 2. A node holding nothing gets 0.
    std::uint32_t common = held != 0 ? ~0u : 0u;
    for (std::int32_t e = 0; e < held; ++e) {
        slots[e] = node.counters.clusterTable[e].slot;
        masks[e] = node.counters.clusterTable[e].outputMask;
        common &= masks[e];
    }
    for (std::int32_t r = 0; r < definition->requirementCount; ++r) {
        const PipelineClusterEntry* entry = FindEntry(node, definition->requirements[r].clusterId);
        // The -1 makes PipelinePacketLockCluster return null. An unwanted requirement can still
        // get a slot, when the node holds that cluster for nodes behind it.
        requirementSlots[r] = entry != nullptr && Live(*entry) ? entry->slot : -1;
    }
    *execution = PipelineNodeExecution{held, slots, common, masks, requirementSlots, scratch};
    node.execution = execution;
    return true;
}

// The packet template, every node's execution record and the entry node's sorted inputs.
bool BuildExecutionTables(Compilation& compilation)
{
    compilation.packet = TakeKept<PipelinePacket>(1);
    PipelineCluster* clusters = TakeKept<PipelineCluster>(compilation.slotCount);
    if (compilation.packet == nullptr || (compilation.slotCount != 0 && clusters == nullptr)) {
        return Fail(kErrorPipelineOutOfScratch);
    }
    compilation.packet->slotCount = compilation.slotCount;
    compilation.packet->clusters = clusters;
    for (std::int32_t i = 0; i < compilation.count; ++i) {
        if (!BuildNodeExecution(compilation.nodes[i])) {
            return Fail(kErrorPipelineOutOfScratch);
        }
    }
    // OrderNodes has put the entry node first. What it holds is what has to be supplied from
    // outside.
    const PipelineNode& entryNode = compilation.nodes[0];
    compilation.inputs = TakeKept<PipelineClusterInput>(entryNode.counters.clusterCount);
    if (entryNode.counters.clusterCount != 0 && compilation.inputs == nullptr) {
        return Fail(kErrorPipelineOutOfScratch);
    }
    compilation.inputCount = 0;
    for (std::int32_t e = 0; e < entryNode.counters.clusterCount; ++e) {
        const PipelineClusterEntry& entry = entryNode.counters.clusterTable[e];
        if (!Live(entry)) {
            continue;
        }
        PipelineClusterInput input{
            entry.clusterId, entry.required != 0 ? kPipelineClusterRequired : kPipelineClusterOptional, entry.slot};
        // Insertion by ascending cluster id: 9, 4, 6 arriving in turn give {9}, {4, 9}, {4, 6, 9}.
        std::int32_t at = compilation.inputCount++;
        while (at > 0 && compilation.inputs[at - 1].clusterId > input.clusterId) {
            compilation.inputs[at] = compilation.inputs[at - 1];
            --at;
        }
        compilation.inputs[at] = input;
    }
    return true;
}

// Works on integers because pointer arithmetic between two separate blocks is undefined. A
// negative delta wraps and still lands on the right address. Null stays null, as for a node
// without scratch.
template <typename T> void Shift(T*& pointer, std::ptrdiff_t delta)
{
    if (pointer != nullptr) {
        pointer = reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(pointer) + static_cast<std::uintptr_t>(delta));
    }
}

// Every reference into the block follows it when cutting it down moved it.
void Relocate(Compilation& compilation, std::ptrdiff_t delta)
{
    // The outer pointer is shifted before anything is reached through it, here and for each node's
    // execution below, because the old block is already gone.
    Shift(compilation.nodes, delta);
    Shift(compilation.packet, delta);
    Shift(compilation.packet->clusters, delta);
    Shift(compilation.inputs, delta);
    for (std::int32_t i = 0; i < compilation.count; ++i) {
        PipelineNode& node = compilation.nodes[i];
        Shift(node.outputs, delta);
        Shift(node.counters.clusterTable, delta);
        Shift(node.execution, delta);
        Shift(node.execution->slots, delta);
        Shift(node.execution->outputMasks, delta);
        Shift(node.execution->requirementSlots, delta);
        Shift(node.execution->scratch, delta);
    }
}

char* CutDown(Compilation& compilation, char* block, std::size_t used)
{
    // Taken as a number beforehand, since the old pointer may not be used once the block has been
    // reallocated.
    const auto before = reinterpret_cast<std::uintptr_t>(block);
    auto* cut = static_cast<char*>(MemoryRealloc(block, used, kHintPipelineObject));
    // Failing to shrink is no error: the block keeps its larger size and every pointer stays
    // valid.
    if (cut == nullptr) {
        return block;
    }
    const auto after = reinterpret_cast<std::uintptr_t>(cut);
    if (after != before) {
        Relocate(compilation, static_cast<std::ptrdiff_t>(after - before));
    }
    return cut;
}

// From the last node to the first: definition and node initialisers, then the configurers. On a
// failure the nodes already initialised are finalised again.
bool Initialise(Pipeline* pipeline)
{
    PipelineNode* nodes = pipeline->nodes;
    std::int32_t initialised = pipeline->nodeCount;
    bool done = true;
    for (std::int32_t i = pipeline->nodeCount - 1; done && i >= 0; --i) {
        PipelineNodeDefinition* definition = nodes[i].definition;
        // The definition is initialised only for its first user; further nodes sharing it just add
        // a reference. If that fails, the reference is taken back by hand.
        if (definition->referenceCount++ == 0 && definition->initialise != nullptr &&
            definition->initialise(definition) == 0) {
            --definition->referenceCount;
            done = false;
        } else if (definition->nodeInitialise != nullptr && definition->nodeInitialise(&nodes[i]) == 0) {
            // The definition itself is in use by now, so this node's reference is given up through
            // the regular path.
            PipelineDefinitionStopUsing(definition);
            done = false;
        } else {
            // The loop runs downwards, so the nodes from here to the end are the initialised ones.
            // If node 1 of 4 fails, this is 2, and nodes 2 and 3 are finalised.
            initialised = i;
        }
    }
    // A separate pass, so that a configurer finds every node initialised. By then the count above
    // has reached 0, and a failure here finalises all nodes.
    for (std::int32_t i = pipeline->nodeCount - 1; done && i >= 0; --i) {
        PipelineNodeDefinition* definition = nodes[i].definition;
        done = definition->nodeConfigure == nullptr || definition->nodeConfigure(&nodes[i], pipeline) != 0;
    }
    for (std::int32_t i = initialised; !done && i < pipeline->nodeCount; ++i) {
        PipelineFinaliseNode(&nodes[i]);
    }
    return done;
}

// Puts the compiled nodes back into the locked slots they came from, with their outputs named by
// those slots again.
void RestoreLockedLayout(Pipeline* pipeline, void* lockedBlock)
{
    const PipelineNode* nodes = pipeline->nodes;
    for (std::int32_t i = 0; i < pipeline->nodeCount; ++i) {
        std::int32_t outputs[kPipelineMostOutputs];
        for (std::int32_t k = 0; k < nodes[i].outputCount; ++k) {
            const std::int32_t target = nodes[i].outputs[k];
            // With the compiled order C, A, B from locked slots 2, 0, 1, C's output 1 names A and
            // is written back as 0. The local array holds kPipelineMostOutputs entries, which no
            // node's output count may exceed.
            outputs[k] = target >= 0 ? nodes[target].counters.lockedSlot : -1;
        }
        PipelinePlaceNode(lockedBlock, nodes[i].counters.lockedSlot, nodes[i], outputs);
    }
}

}  // namespace

// On success the node records have new addresses and new indices, with the entry node at 0, so
// pointers and numbers taken while the pipeline was locked no longer apply.
Pipeline* PipelineUnlock(Pipeline* pipeline)
{
    if (!PipelineRequireLocked(pipeline)) {
        return nullptr;
    }
    // Nothing to lay out: the pipeline unlocks with the block it has.
    if (pipeline->nodeCount == 0) {
        pipeline->locked = 0;
        return pipeline;
    }
    const std::int32_t distinct = CountDistinctClusters(pipeline->nodes, pipeline->nodeCount);
    const std::size_t size = CompiledSize(pipeline->nodes, pipeline->nodeCount, distinct);
    auto* block = static_cast<char*>(MemoryAlloc(size, kHintPipelineWorkBlock));
    if (block == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return nullptr;
    }
    Compilation compilation = LayOut(pipeline, block, size, distinct);
    // The order is fixed: the tables need sorted nodes, the flow groups need the tables, and the
    // execution records need the slots. The pipeline is still untouched, so a failure only has to
    // free the new block.
    if (!OrderNodes(compilation, pipeline->entryNode) || !BuildClusterTables(compilation) ||
        !BuildFlowGroups(compilation) || !BuildExecutionTables(compilation)) {
        MemoryFree(block);
        return nullptr;
    }
    // Measured from the start of the block, so the node records and output tables are included.
    const auto used = static_cast<std::size_t>(static_cast<char*>(ScratchGetBottom()) - block);
    block = CutDown(compilation, block, used);

    void* lockedBlock = pipeline->workBlock;
    const std::size_t lockedSize = pipeline->workBlockSize;
    const std::int32_t lockedEntry = pipeline->entryNode;
    // Set only after CutDown, which may have moved the packet. The pipeline's fields are filled
    // before Initialise because the callbacks there get to see the compiled layout.
    compilation.packet->pipeline = pipeline;
    pipeline->workBlock = block;
    pipeline->workBlockSize = used;
    pipeline->nodes = compilation.nodes;
    pipeline->entryNode = 0;
    pipeline->packetSlotCount = compilation.slotCount;
    pipeline->packetState = kPipelinePacketIdle;
    pipeline->packet = compilation.packet;
    pipeline->inputs = compilation.inputs;
    pipeline->inputCount = compilation.inputCount;
    if (!Initialise(pipeline)) {
        // Has to run before the new block is freed, since it reads the compiled nodes from it.
        RestoreLockedLayout(pipeline, lockedBlock);
        MemoryFree(block);
        pipeline->workBlock = lockedBlock;
        pipeline->workBlockSize = lockedSize;
        // A locked block begins with its node records, so the block address serves as the node
        // array.
        pipeline->nodes = static_cast<PipelineNode*>(lockedBlock);
        pipeline->entryNode = lockedEntry;
        pipeline->packetSlotCount = 0;
        pipeline->packet = nullptr;
        pipeline->inputs = nullptr;
        pipeline->inputCount = 0;
        return nullptr;
    }
    // Kept until now as the way back from a failed initialisation. The locked flag is cleared
    // last, so it is still set while the callbacks run.
    MemoryFree(lockedBlock);
    pipeline->locked = 0;
    return pipeline;
}

}  // namespace ox
