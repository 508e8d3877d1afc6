#pragma once
// The clusters a running pipeline hands from node to node in its packet, one per packet slot. Data
// a cluster allocates, or takes over, lives in the pipeline heap and goes with the packet's release;
// external data stays the caller's and is never freed: it is copied into the heap before a node
// writes to it.

#include <cstdint>

#include "engine/core/pipeline.h"

namespace ox {

// The running pipeline's packet, now taken; null when no pipeline runs.
PipelinePacket* PipelineGetPacket();
// The packet's cluster for one of the node's definition's requirements, ready for writing; null
// when the compilation gave the requirement no slot.
PipelineCluster* PipelinePacketLockCluster(PipelinePacket* packet, PipelineNode* node, std::int32_t requirement);
// Every cluster released; the packet idle again.
int PipelinePacketReleaseClusters(PipelinePacket* packet);

PipelineCluster* PipelineClusterInitFromExternalData(PipelineCluster* cluster, void* data, std::uint16_t stride,
                                                     std::int32_t count);
// Takes over data allocated from the pipeline heap.
PipelineCluster* PipelineClusterInitOverData(PipelineCluster* cluster, void* data, std::uint16_t stride,
                                             std::int32_t count);
// Room for count elements in the pipeline heap, none used yet.
PipelineCluster* PipelineClusterAllocate(PipelineCluster* cluster, std::uint16_t stride, std::int32_t count);
// A new capacity in the pipeline heap; the elements used that still fit are kept.
PipelineCluster* PipelineClusterResize(PipelineCluster* cluster, std::int32_t count);
int PipelineClusterRelease(PipelineCluster* cluster);

}  // namespace ox
