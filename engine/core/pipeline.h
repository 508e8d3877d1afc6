#pragma once
// Render pipelines (engine plug-in 0x409): a graph of nodes, each an instance of a node definition
// whose body does the work. A pipeline is edited while locked and compiled when unlocked: its nodes
// are put into dependency order (the entry node first, every node behind all nodes feeding it), the
// clusters (data arrays) each node holds and hands on are worked out into packet slots, and the
// node and definition initialisers run. Running a pipeline calls the entry node's body with the
// caller's data and the pipeline heap; a body hands on to the node behind one of its outputs with
// PipelineNodeDispatchOutput.
//
// Each pipeline keeps its nodes in one work block. Locked, the block holds a slot of the most nodes
// per pipeline for every node (its record and 32 output entries); compiled, it holds the node
// records, their output tables, their cluster tables and the execution tables, and nothing else.

#include <cstddef>
#include <cstdint>

#include "engine/core/list_link.h"

namespace ox {

struct BlockHeap;
struct FreeList;
struct Pipeline;
struct PipelineNode;
struct PipelineNodeDefinition;
struct Raster;

// What every body receives: the caller's data and the pipeline heap.
struct PipelineExecutionParams {
    void* data;
    BlockHeap* heap;
};

using PipelineNodeBody = int (*)(PipelineNode* node, const PipelineExecutionParams* params);
using PipelineDefinitionCallback = int (*)(PipelineNodeDefinition* definition);
using PipelineNodeCallback = int (*)(PipelineNode* node);
using PipelineNodeConfigurer = int (*)(PipelineNode* node, Pipeline* pipeline);

// How a definition wants a cluster.
enum PipelineClusterKind : std::int32_t {
    kPipelineClusterUnwanted = 0,
    kPipelineClusterRequired = 1,
    kPipelineClusterOptional = 2,
};

// What an output does to a cluster on its way to the next node.
enum PipelineClusterFlag : std::int32_t {
    kPipelineClusterPassedOn = 0,  // unchanged: the node must hold it itself
    kPipelineClusterMade = 1,      // the node makes it for the next node
    kPipelineClusterDropped = 2,   // the next node does not get it
};

struct PipelineClusterRequirement {
    std::uint32_t clusterId;  // never 0, never twice in one definition
    std::int32_t kind;
};

struct PipelineNodeOutput {
    const char* name;
    const std::int32_t* clusterFlags;  // one per requirement of the definition
    std::int32_t defaultFlag;          // for the clusters the definition does not list
};

constexpr std::int32_t kPipelineMostOutputs = 32;
constexpr std::int32_t kPipelineMostRequirements = 32;

// Every entry may be left out; an absent callback is skipped.
struct PipelineNodeDefinition {
    const char* name = nullptr;  // compared exactly
    PipelineNodeBody body = nullptr;
    PipelineDefinitionCallback initialise = nullptr;  // when the first compiled node starts using it
    PipelineDefinitionCallback finalise = nullptr;    // when the last one stops
    PipelineNodeCallback nodeInitialise = nullptr;    // at each compilation; 0 is failure
    PipelineNodeCallback nodeFinalise = nullptr;      // when the pipeline is locked again or destroyed
    PipelineNodeConfigurer nodeConfigure = nullptr;   // after every node initialiser; 0 is failure
    PipelineNodeCallback query = nullptr;
    std::int32_t requirementCount = 0;
    const PipelineClusterRequirement* requirements = nullptr;
    const std::uint32_t* requirementFlags = nullptr;  // one value per requirement
    std::int32_t outputCount = 0;
    const PipelineNodeOutput* outputs = nullptr;
    std::int32_t scratchSize = 0;     // bytes the compiled layout keeps for each node of the definition
    std::int32_t engineMade = 0;      // a copy made by the engine, freed with the node that uses it
    std::int32_t referenceCount = 0;  // compiled nodes using it
};

// One cluster a compiled node holds.
struct PipelineClusterEntry {
    std::uint32_t clusterId;
    std::int32_t required;
    std::uint32_t definitionValue;  // the definition's requirement flags value, 0 when it does not list it
    std::int32_t flowGroup;
    std::int32_t slot;         // packet slot, -1 when the cluster is dropped before it reaches the node
    std::uint32_t outputMask;  // outputs through which it is handed on
};

// What a compiled node needs while it runs.
struct PipelineNodeExecution {
    std::int32_t slotCount;
    const std::int32_t* slots;             // the slots of its clusters, in the order of its cluster table
    std::uint32_t commonOutputMask;        // bits shared by every slot's output mask
    const std::uint32_t* outputMasks;      // one per slot
    const std::int32_t* requirementSlots;  // per requirement of the definition, -1 when absent
    void* scratch;                         // the definition's scratch size
};

// Used while compiling; the cluster table stays with the compiled node.
struct PipelineNodeCounters {
    std::int32_t inputs;
    std::int32_t visits;
    PipelineClusterEntry* clusterTable;
    std::int32_t clusterCount;
    std::int32_t lockedSlot;  // the node's slot in the locked layout it was compiled from
};

struct PipelineNode {
    PipelineNodeDefinition* definition;
    std::int32_t outputCount;
    std::int32_t* outputs;  // node indices, -1 for an unconnected output
    PipelineNodeCounters counters;
    void* privateData;
    std::size_t privateDataSize;
    PipelineNodeExecution* execution;  // compiled pipelines only
};

// A cluster: data that nodes hand on. Heap-owned data is freed with the packet; external data never.
struct PipelineCluster {
    std::uint32_t flags;
    std::uint16_t stride;
    void* data;
    void* cursor;
    std::int32_t capacity;  // elements
    std::int32_t used;      // elements
};

constexpr std::uint32_t kPipelineClusterHeapData = 0x1;
constexpr std::uint32_t kPipelineClusterExternalData = 0x2;

// The clusters a running pipeline hands from node to node, one per slot.
struct PipelinePacket {
    std::int32_t slotCount;
    Pipeline* pipeline;
    PipelineCluster* clusters;
};

// A cluster the entry node takes from outside.
struct PipelineClusterInput {
    std::uint32_t clusterId;
    std::int32_t kind;
    std::int32_t slot;
};

enum PipelinePacketState : std::int32_t {
    kPipelinePacketIdle = 0,
    kPipelinePacketTaken = 1,
    kPipelinePacketHoldingClusters = 2,
};

enum PipelineKind : std::int32_t {
    kPipelineKindImmediate = 1,
    kPipelineKindObject = 2,  // atomics and world sectors
};

struct Pipeline {
    std::int32_t locked;
    std::int32_t nodeCount;
    PipelineNode* nodes;  // inside the work block
    std::int32_t packetSlotCount;
    std::int32_t packetState;
    PipelinePacket* packet;
    const PipelineClusterInput* inputs;  // sorted by cluster id
    std::int32_t inputCount;
    void* workBlock;
    std::size_t workBlockSize;
    std::int32_t entryNode;  // -1 while there is none
    std::int32_t kind;
    std::uint32_t ownerWord;
};

// Render flags of PipelineRenderSettings.
constexpr std::uint32_t kPipelineRenderPerspective = 0x1;
constexpr std::uint32_t kPipelineRenderDepthTest = 0x2;
constexpr std::uint32_t kPipelineRenderDepthWrite = 0x4;
constexpr std::uint32_t kPipelineRenderVertexAlpha = 0x8;

struct PipelineRenderSettings {
    std::uint32_t flags;
    std::uint32_t shadeMode;
    std::uint32_t sourceBlend;
    std::uint32_t destinationBlend;
    Raster* textureRaster;
    std::uint32_t addressU;
    std::uint32_t addressV;
    std::uint32_t filter;
    std::uint32_t borderColour;
    std::uint32_t fogType;
    std::uint32_t fogColour;
};

// How PipelineRenderSettingsCreate fills the record.
enum PipelineRenderSettingsSource : std::int32_t {
    kPipelineRenderSettingsDefaults = 0,
    kPipelineRenderSettingsFromDevice = 1,
};

// The module's area in the engine instance.
struct PipelineModule {
    FreeList* pipelines;
    PipelineRenderSettings defaultRenderSettings;
    std::int32_t mostNodes;
};

// Module life, and the settings taken at the next open.
void* PipelineModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* PipelineModuleClose(void* instance, std::int32_t offset, std::int32_t size);
// Null while the module is closed.
PipelineModule* PipelineModuleData();
std::int32_t PipelineSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);

// Pipelines: create, lock for editing, compile, run, destroy.
Pipeline* PipelineCreate();
int PipelineDestroy(Pipeline* pipeline);
Pipeline* PipelineLock(Pipeline* pipeline);
Pipeline* PipelineUnlock(Pipeline* pipeline);
Pipeline* PipelineExecute(Pipeline* pipeline, void* data, int resetHeap);
// A compiled copy with the same kind and nodes.
Pipeline* PipelineClone(Pipeline* pipeline);

// Editing a locked pipeline. The definitions list ends with null; each new node's first output
// leads to the next new node.
Pipeline* PipelineAddNodes(Pipeline* pipeline, std::int32_t* firstIndex, ...);
Pipeline* PipelineRemoveNode(Pipeline* pipeline, PipelineNode* node);
Pipeline* PipelineReplaceNode(Pipeline* pipeline, PipelineNode* node, PipelineNodeDefinition* definition);
Pipeline* PipelineSetEntryNode(Pipeline* pipeline, PipelineNode* node);
PipelineNode* PipelineGetEntryNode(Pipeline* pipeline);
Pipeline* PipelineConnectOutput(Pipeline* pipeline, std::int32_t* output, PipelineNode* target);
Pipeline* PipelineDisconnectOutput(Pipeline* pipeline, std::int32_t* output, PipelineNode* target);
// Routes the from node's output that leads to the to node through a new node of the definition and
// compiles again; without a from node the to node must be the first, without a to node the from
// node must have no connected output. On any failure the pipeline stays compiled as it was.
Pipeline* PipelineInsertNode(Pipeline* pipeline, PipelineNode* from, PipelineNode* to,
                             PipelineNodeDefinition* definition);

// Finding nodes and outputs.
PipelineNode* PipelineGetNode(Pipeline* pipeline, std::int32_t index);
// The first node after `after` (or from the start) whose definition has the name; null and -1 when none.
PipelineNode* PipelineFindNodeByName(Pipeline* pipeline, const char* name, PipelineNode* after, std::int32_t* index);
std::int32_t* PipelineNodeGetOutput(PipelineNode* node, std::int32_t index);
std::int32_t* PipelineNodeFindOutputByName(PipelineNode* node, const char* name);

// Node private data (hint 0x30409), kept with the node until it is removed.
void* PipelineNodeAllocatePrivateData(PipelineNode* node, std::size_t size);
void* PipelineNodeGetPrivateData(PipelineNode* node);

// Engine-owned copies of a locked pipeline's node definition: one more requirement (every output
// passes the cluster on), or one cluster id replaced.
PipelineNodeDefinition* PipelineNodeDefinitionAddRequirement(Pipeline* pipeline, PipelineNode* node,
                                                             std::uint32_t clusterId, std::int32_t kind);
PipelineNodeDefinition* PipelineNodeDefinitionReplaceCluster(Pipeline* pipeline, PipelineNode* node,
                                                             std::uint32_t oldClusterId, std::uint32_t newClusterId);

// While a pipeline runs.
BlockHeap* PipelineGetCurrentHeap();
// Runs the body of the node behind the output; 1 when the output is unconnected.
int PipelineNodeDispatchOutput(PipelineNode* node, std::int32_t output, const PipelineExecutionParams* params);

// Render settings: the module's defaults, or a record read back from the device's render states.
int PipelineGetDefaultRenderSettings(PipelineRenderSettings* settings);
PipelineRenderSettings* PipelineRenderSettingsCreate(std::int32_t source);
int PipelineRenderSettingsDestroy(PipelineRenderSettings* settings);

}  // namespace ox
