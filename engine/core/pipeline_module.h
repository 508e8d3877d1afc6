#pragma once
// What the pipeline module's files share: the running pipeline, the locked layout of a work block
// (the node records of every slot at its front, then 32 output entries per slot, node i always in
// slot i) and the life of a node's hold on its definition and private data.

#include <cstddef>
#include <cstdint>

#include "engine/core/memory.h"
#include "engine/core/pipeline.h"

namespace ox {

constexpr MemoryHint kHintPipelineWorkBlock = 0x1030409;
constexpr MemoryHint kHintPipelineObject = 0x30409;

// The pipeline whose nodes are running, or null.
Pipeline* PipelineGetRunningPipeline();

// The most nodes per pipeline of the open module.
std::int32_t PipelineMostNodes();
std::size_t PipelineLockedBlockSize();

// Writes the node into the slot of a locked block with the given outputs (the rest unconnected),
// its counters cleared.
void PipelinePlaceNode(void* block, std::int32_t slot, const PipelineNode& node, const std::int32_t* outputs);

// Answers with 0x80000016 for a null pipeline and error 52 for one that is not locked.
bool PipelineRequireLocked(const Pipeline* pipeline);
// The node's index in the pipeline, or -1 (with 0x80000016) when it is not one of its nodes.
std::int32_t PipelineNodeIndex(const Pipeline* pipeline, const PipelineNode* node);

// A compiled node stops using its definition: node finaliser, reference count, definition finaliser.
void PipelineFinaliseNode(PipelineNode* node);
void PipelineDefinitionStopUsing(PipelineNodeDefinition* definition);
// A node goes: its private data, and its definition when the engine made it for the node.
void PipelineReleaseNode(PipelineNode* node);

// An engine-made copy of the definition, with one more requirement when one is given (passed on
// unchanged by every output); null with 0x80000013.
PipelineNodeDefinition* PipelineCopyDefinition(const PipelineNodeDefinition* definition,
                                               const PipelineClusterRequirement* extra);

}  // namespace ox
