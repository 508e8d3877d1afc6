/*
 * Runs the life of a pipeline, from the module's open and close through creation, locking,
 * cloning, execution and destruction, and holds the node lookups and private-data helpers.
 * PipelineCreate takes a record from the module's free list, PipelineLock moves the nodes into a
 * roomy block for editing, and PipelineExecute accepts only an unlocked pipeline. A run starts at
 * the entry node's body and goes further only when a body calls PipelineNodeDispatchOutput, which
 * resolves output indices against the running pipeline. The open module, the heap and the running
 * pipeline are plain file-level variables shared by all calls, with no locking around them.
 */
#include "engine/core/pipeline.h"

#include <cstring>

#include "engine/core/block_heap.h"
#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/free_list.h"
#include "engine/core/pipeline_cluster.h"
#include "engine/core/pipeline_module.h"

namespace ox {

namespace {

constexpr MemoryHint kHintPipelineList = 0x40409;
constexpr std::size_t kPipelineHeapSize = 4096;
constexpr std::int32_t kMostNodesPerPipeline = 64;

std::int32_t entriesPerBlock = 64;
std::int32_t blocksToReserve = 1;
// Doubles as the open flag: it is set only once both allocations in PipelineModuleOpen have
// succeeded, and null means closed.
PipelineModule* openModule = nullptr;
BlockHeap* pipelineHeap = nullptr;
// The pipeline whose nodes are running, for the bodies that hand on to their outputs.
Pipeline* runningPipeline = nullptr;

// Needs entryNode to be a real index; a new pipeline has -1, which would point before the node
// array.
PipelineNode* EntryOf(Pipeline* pipeline)
{
    return &pipeline->nodes[pipeline->entryNode];
}

// The node takes a private copy of its private data, and of its definition when the engine made it.
bool TakeOwnCopies(PipelineNode* node)
{
    if (node->definition->engineMade != 0) {
        node->definition = PipelineCopyDefinition(node->definition, nullptr);
        if (node->definition == nullptr) {
            // The node is still a plain copy of the source node, so its pointer is the source's
            // own data. Clearing it keeps PipelineReleaseNode from freeing memory the source
            // pipeline still uses.
            node->privateData = nullptr;
            return false;
        }
    }
    if (node->privateData != nullptr) {
        void* copy = MemoryAlloc(node->privateDataSize, kHintPipelineObject);
        if (copy == nullptr) {
            ErrorReport(kPluginIdCore, kErrorOutOfMemory);
            node->privateData = nullptr;
            return false;
        }
        std::memcpy(copy, node->privateData, node->privateDataSize);
        node->privateData = copy;
    }
    return true;
}

}  // namespace

// The size of the locked block and the place of its output tables both depend on this number, so
// it must not change while a pipeline is locked.
std::int32_t PipelineMostNodes()
{
    return openModule != nullptr ? openModule->mostNodes : kMostNodesPerPipeline;
}

// Room for the full node count, not just the nodes present, so nodes can be added without a new
// block. With 64 nodes the output tables alone take 64 * 32 * 4 = 8192 bytes.
std::size_t PipelineLockedBlockSize()
{
    return static_cast<std::size_t>(PipelineMostNodes()) *
           (sizeof(PipelineNode) + kPipelineMostOutputs * sizeof(std::int32_t));
}

// Writes a node into a locked-layout block: the node records come first, then one table of 32
// outputs per slot. Slot 3's table therefore starts 96 entries past the end of the records. The
// caller keeps slot below PipelineMostNodes.
void PipelinePlaceNode(void* block, std::int32_t slot, const PipelineNode& node, const std::int32_t* outputs)
{
    auto* nodes = static_cast<PipelineNode*>(block);
    std::int32_t* table = reinterpret_cast<std::int32_t*>(nodes + PipelineMostNodes()) + slot * kPipelineMostOutputs;
    for (std::int32_t k = 0; k < kPipelineMostOutputs; ++k) {
        // Unused entries become -1, the mark for an unconnected output, because 0 would lead to
        // the first node.
        table[k] = k < node.outputCount ? outputs[k] : -1;
    }
    nodes[slot] = node;
    nodes[slot].outputs = table;
    // Counters and execution data describe a compiled layout in another block, so they are not
    // carried over.
    nodes[slot].counters = PipelineNodeCounters{};
    nodes[slot].execution = nullptr;
}

bool PipelineRequireLocked(const Pipeline* pipeline)
{
    if (pipeline == nullptr) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return false;
    }
    if (pipeline->locked == 0) {
        ErrorReport(kPluginIdCore, kErrorPipelineNotLocked);
        return false;
    }
    return true;
}

// Finds the node by address, so a pointer from another pipeline or from a replaced work block
// gives -1 and an error. A null pipeline skips the loop and ends the same way.
std::int32_t PipelineNodeIndex(const Pipeline* pipeline, const PipelineNode* node)
{
    for (std::int32_t i = 0; pipeline != nullptr && i < pipeline->nodeCount; ++i) {
        if (&pipeline->nodes[i] == node) {
            return i;
        }
    }
    ErrorReport(kPluginIdCore, kErrorInvalidArgument);
    return -1;
}

// Several nodes may share a definition; its finaliser runs only when the count goes from 1 to 0.
void PipelineDefinitionStopUsing(PipelineNodeDefinition* definition)
{
    if (--definition->referenceCount == 0 && definition->finalise != nullptr) {
        definition->finalise(definition);
    }
}

void PipelineFinaliseNode(PipelineNode* node)
{
    // The node's finaliser goes first, while the definition still counts this node as a user.
    if (node->definition->nodeFinalise != nullptr) {
        node->definition->nodeFinalise(node);
    }
    PipelineDefinitionStopUsing(node->definition);
}

// Frees what the node owns: its private data, and its definition only when the engine made it. For
// a compiled node PipelineFinaliseNode must come before this, since it reads the definition.
void PipelineReleaseNode(PipelineNode* node)
{
    MemoryFree(node->privateData);
    node->privateData = nullptr;
    node->privateDataSize = 0;
    if (node->definition != nullptr && node->definition->engineMade != 0) {
        MemoryFree(node->definition);
    }
    node->definition = nullptr;
}

// Returns the instance on success and null on failure, including when the module is already open.
// A failure of the second allocation undoes the first, so nothing stays half open.
void* PipelineModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    if (openModule != nullptr) {
        return nullptr;
    }
    auto* module = static_cast<PipelineModule*>(EnginePluginData(offset));
    *module = PipelineModule{};
    module->mostNodes = kMostNodesPerPipeline;
    pipelineHeap = BlockHeapCreate(kPipelineHeapSize);
    if (pipelineHeap == nullptr) {
        return nullptr;
    }
    module->pipelines =
        FreeListCreateFull(sizeof(Pipeline), static_cast<std::uint32_t>(entriesPerBlock), alignof(Pipeline),
                           static_cast<std::uint32_t>(blocksToReserve), nullptr, kHintPipelineList);
    if (module->pipelines == nullptr) {
        BlockHeapDestroy(pipelineHeap);
        pipelineHeap = nullptr;
        return nullptr;
    }
    openModule = module;
    PipelineGetDefaultRenderSettings(&module->defaultRenderSettings);
    return instance;
}

void* PipelineModuleClose(void* instance, std::int32_t, std::int32_t)
{
    if (openModule == nullptr) {
        return nullptr;
    }
    // The Pipeline records live in this list, so no pipeline pointer may be used afterwards.
    FreeListDestroy(openModule->pipelines);
    BlockHeapDestroy(pipelineHeap);
    pipelineHeap = nullptr;
    openModule = nullptr;
    return instance;
}

PipelineModule* PipelineModuleData()
{
    return openModule;
}

// The values are stored unchecked and read by PipelineModuleOpen; a list that is already open
// keeps its sizes.
std::int32_t PipelineSetFreeListParams(std::int32_t entries, std::int32_t blocks)
{
    entriesPerBlock = entries;
    blocksToReserve = blocks;
    return 1;
}

Pipeline* PipelineCreate()
{
    if (openModule == nullptr) {
        ErrorReport(kPluginIdCore, kErrorEngineNotStarted);
        return nullptr;
    }
    auto* pipeline = static_cast<Pipeline*>(FreeListAlloc(openModule->pipelines, kHintPipelineObject));
    if (pipeline == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return nullptr;
    }
    *pipeline = Pipeline{};
    // Zero is a valid node index, so "no entry node" needs its own value.
    pipeline->entryNode = -1;
    return pipeline;
}

int PipelineDestroy(Pipeline* pipeline)
{
    if (openModule == nullptr) {
        ErrorReport(kPluginIdCore, kErrorEngineNotStarted);
        return 0;
    }
    if (pipeline == nullptr) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return 0;
    }
    for (std::int32_t i = 0; i < pipeline->nodeCount; ++i) {
        // Locking has already finalised the nodes of a locked pipeline. Doing it again would lower
        // the definitions' reference counts twice.
        if (pipeline->locked == 0) {
            PipelineFinaliseNode(&pipeline->nodes[i]);
        }
        PipelineReleaseNode(&pipeline->nodes[i]);
    }
    MemoryFree(pipeline->workBlock);
    FreeListFree(openModule->pipelines, pipeline);
    return 1;
}

// Copies the nodes into a fresh locked-layout block and then finalises them. Locking a locked
// pipeline changes nothing, and when memory fails the pipeline stays compiled as it was.
Pipeline* PipelineLock(Pipeline* pipeline)
{
    if (pipeline == nullptr) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    if (pipeline->locked != 0) {
        return pipeline;
    }
    const std::size_t size = PipelineLockedBlockSize();
    void* block = MemoryAlloc(size, kHintPipelineWorkBlock);
    if (block == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return nullptr;
    }
    for (std::int32_t i = 0; i < pipeline->nodeCount; ++i) {
        PipelinePlaceNode(block, i, pipeline->nodes[i], pipeline->nodes[i].outputs);
    }
    // The old block can go only now, because the loop above read the nodes and their output tables
    // from it.
    MemoryFree(pipeline->workBlock);
    pipeline->workBlock = block;
    pipeline->workBlockSize = size;
    pipeline->nodes = static_cast<PipelineNode*>(block);
    pipeline->packetSlotCount = 0;
    pipeline->packet = nullptr;
    pipeline->inputs = nullptr;
    pipeline->inputCount = 0;
    pipeline->locked = 1;
    // Finalisers run on the nodes at their new addresses, with the pipeline already marked locked.
    // Node pointers taken before the lock are stale by then.
    for (std::int32_t i = 0; i < pipeline->nodeCount; ++i) {
        PipelineFinaliseNode(&pipeline->nodes[i]);
    }
    return pipeline;
}

Pipeline* PipelineExecute(Pipeline* pipeline, void* data, int resetHeap)
{
    if (pipeline == nullptr) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    if (pipeline->locked != 0) {
        ErrorReport(kPluginIdCore, kErrorPipelineNotLocked);
        return nullptr;
    }
    if (pipeline->nodeCount == 0) {
        return pipeline;
    }
    // All pipelines share this one heap, so a body that runs another pipeline with resetHeap set
    // also resets the memory its own run has taken there.
    if (resetHeap != 0 && pipelineHeap != nullptr && pipelineHeap->used != 0) {
        BlockHeapReset(pipelineHeap);
    }
    // Keeping the outer pipeline lets a body run another pipeline; dispatching then resumes
    // against the right one.
    Pipeline* outer = runningPipeline;
    runningPipeline = pipeline;
    const PipelineExecutionParams params{data, pipelineHeap};
    pipeline->packetState = kPipelinePacketIdle;
    PipelineNode* entry = EntryOf(pipeline);
    const int done = entry->definition->body != nullptr ? entry->definition->body(entry, &params) : 1;
    // Only the state that says the packet holds clusters passes this test. The release happens
    // whether or not the body succeeded.
    if (pipeline->packetState > kPipelinePacketTaken) {
        PipelinePacketReleaseClusters(pipeline->packet);
    }
    pipeline->packetState = kPipelinePacketIdle;
    runningPipeline = outer;
    return done != 0 ? pipeline : nullptr;
}

// Calls the next body directly, so it returns only after everything that body dispatched has
// finished, and hands back that body's result. The node must belong to the running pipeline, as
// its output indices are looked up there.
int PipelineNodeDispatchOutput(PipelineNode* node, std::int32_t output, const PipelineExecutionParams* params)
{
    if (runningPipeline == nullptr || node == nullptr || output < 0 || output >= node->outputCount) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return 0;
    }
    const std::int32_t target = node->outputs[output];
    if (target < 0) {
        return 1;
    }
    PipelineNode* next = &runningPipeline->nodes[target];
    return next->definition->body != nullptr ? next->definition->body(next, params) : 1;
}

Pipeline* PipelineGetRunningPipeline()
{
    return runningPipeline;
}

BlockHeap* PipelineGetCurrentHeap()
{
    return pipelineHeap;
}

// Locks an empty pipeline to get an editing block, places a copy of each node in it and compiles
// the result. The source must be compiled and is not changed.
Pipeline* PipelineClone(Pipeline* pipeline)
{
    if (pipeline == nullptr || pipeline->locked != 0) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    Pipeline* copy = PipelineCreate();
    if (copy == nullptr) {
        return nullptr;
    }
    copy->kind = pipeline->kind;
    copy->ownerWord = pipeline->ownerWord;
    if (PipelineLock(copy) == nullptr) {
        PipelineDestroy(copy);
        return nullptr;
    }
    for (std::int32_t i = 0; i < pipeline->nodeCount; ++i) {
        PipelineNode node = pipeline->nodes[i];
        const bool copied = TakeOwnCopies(&node);
        PipelinePlaceNode(copy->workBlock, i, node, pipeline->nodes[i].outputs);
        // Counted before the failure check, so that PipelineDestroy also releases what a partly
        // copied node already owns.
        ++copy->nodeCount;
        if (!copied) {
            PipelineDestroy(copy);
            return nullptr;
        }
    }
    // Nodes keep their positions, so the entry index and all output indices hold for the copy
    // unchanged.
    copy->entryNode = pipeline->entryNode;
    if (PipelineUnlock(copy) == nullptr) {
        PipelineDestroy(copy);
        return nullptr;
    }
    return copy;
}

// The pointer leads into the work block and is stale once PipelineLock replaces that block.
PipelineNode* PipelineGetNode(Pipeline* pipeline, std::int32_t index)
{
    if (pipeline == nullptr || index < 0 || index >= pipeline->nodeCount) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    return &pipeline->nodes[index];
}

PipelineNode* PipelineFindNodeByName(Pipeline* pipeline, const char* name, PipelineNode* after, std::int32_t* index)
{
    if (index != nullptr) {
        *index = -1;
    }
    if (pipeline == nullptr || name == nullptr) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    std::int32_t start = 0;
    if (after != nullptr) {
        // The search resumes one past the given node: after index 2 it starts at 3. An unknown
        // node gives -1 + 1 = 0, which must stop here or the search would restart from the
        // beginning.
        start = PipelineNodeIndex(pipeline, after) + 1;
        if (start == 0) {
            return nullptr;
        }
    }
    for (std::int32_t i = start; i < pipeline->nodeCount; ++i) {
        const char* candidate = pipeline->nodes[i].definition->name;
        if (candidate != nullptr && std::strcmp(candidate, name) == 0) {
            if (index != nullptr) {
                *index = i;
            }
            return &pipeline->nodes[i];
        }
    }
    return nullptr;
}

// Gives the address of the entry itself, so writing through it changes where the output leads.
std::int32_t* PipelineNodeGetOutput(PipelineNode* node, std::int32_t index)
{
    if (node == nullptr || index < 0 || index >= node->outputCount) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    return &node->outputs[index];
}

std::int32_t* PipelineNodeFindOutputByName(PipelineNode* node, const char* name)
{
    if (node == nullptr || name == nullptr) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    for (std::int32_t k = 0; k < node->outputCount; ++k) {
        // Names come from the definition and targets from the node, so both lists must be in the
        // same order. No match gives null without an error.
        const char* candidate = node->definition->outputs[k].name;
        if (candidate != nullptr && std::strcmp(candidate, name) == 0) {
            return &node->outputs[k];
        }
    }
    return nullptr;
}

void* PipelineNodeAllocatePrivateData(PipelineNode* node, std::size_t size)
{
    if (node == nullptr) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    // The new zero-filled data is obtained before the old is freed, so a failure leaves the node's
    // data intact. Old contents are not carried over.
    void* data = MemoryCalloc(1, size, kHintPipelineObject);
    if (data == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return nullptr;
    }
    MemoryFree(node->privateData);
    node->privateData = data;
    node->privateDataSize = size;
    return data;
}

void* PipelineNodeGetPrivateData(PipelineNode* node)
{
    return node != nullptr ? node->privateData : nullptr;
}

}  // namespace ox
