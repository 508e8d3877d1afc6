/*
 * Moves cluster data between caller-owned memory and the running pipeline's heap. A node takes the
 * packet, then locks the cluster behind one of its requirements; locking first copies external
 * data into the heap, so the node writes to a copy. Ownership rests on the cluster's flags: data
 * is freed or reallocated only under the heap flag. Taking, locking and releasing also record
 * their progress in the pipeline's packet state.
 */
#include "engine/core/pipeline_cluster.h"

#include <algorithm>
#include <cstring>

#include "engine/core/block_heap.h"
#include "engine/core/error.h"
#include "engine/core/pipeline_module.h"

namespace ox {

namespace {

// A negative count gives 0 bytes instead of wrapping to a huge size. Widening before the
// multiplication lets 100000 elements of 40000 bytes come to 4000000000 without overflowing an
// int.
std::size_t Bytes(const PipelineCluster* cluster, std::int32_t count)
{
    return static_cast<std::size_t>(std::max(count, 0)) * cluster->stride;
}

std::size_t CursorOffset(const PipelineCluster* cluster)
{
    return static_cast<std::size_t>(static_cast<char*>(cluster->cursor) - static_cast<char*>(cluster->data));
}

// Overwrites every field and frees nothing, so a cluster that still owns heap data has to be
// released before it is set again.
PipelineCluster* Set(PipelineCluster* cluster, std::uint32_t flags, void* data, std::uint16_t stride,
                     std::int32_t capacity, std::int32_t used)
{
    *cluster = PipelineCluster{flags, stride, data, data, capacity, used};
    return cluster;
}

// Moves the data into a heap block of the new capacity, keeping what still fits.
PipelineCluster* MoveIntoHeap(PipelineCluster* cluster, std::int32_t count)
{
    // Needed because the release below clears the cluster while its stride, used count and data
    // are still wanted.
    const PipelineCluster old = *cluster;
    // With stride 12, 10 elements used and a new count of 4, min(120, 48) keeps 48 bytes; a cursor
    // at byte 60 is pulled back to 48, the end of the new block.
    const std::size_t kept = std::min(Bytes(&old, old.used), Bytes(&old, count));
    const std::size_t cursor = std::min(CursorOffset(&old), Bytes(&old, count));
    auto* data = static_cast<char*>(BlockHeapAlloc(PipelineGetCurrentHeap(), Bytes(&old, count)));
    if (data == nullptr) {
        return nullptr;
    }
    if (kept != 0) {
        std::memcpy(data, old.data, kept);
    }
    PipelineClusterRelease(cluster);
    *cluster =
        PipelineCluster{kPipelineClusterHeapData, old.stride, data, data + cursor, count, std::min(old.used, count)};
    return cluster;
}

}  // namespace

PipelinePacket* PipelineGetPacket()
{
    Pipeline* pipeline = PipelineGetRunningPipeline();
    if (pipeline == nullptr) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    // The maximum never lowers the state, so taking the packet again does not undo a higher one.
    pipeline->packetState = std::max<std::int32_t>(pipeline->packetState, kPipelinePacketTaken);
    return pipeline->packet;
}

PipelineCluster* PipelinePacketLockCluster(PipelinePacket* packet, PipelineNode* node, std::int32_t requirement)
{
    if (packet == nullptr || node == nullptr || node->execution == nullptr || requirement < 0 ||
        requirement >= node->definition->requirementCount) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    const std::int32_t slot = node->execution->requirementSlots[requirement];
    // No slot is an ordinary outcome, so no error is reported.
    if (slot < 0) {
        return nullptr;
    }
    PipelineCluster* cluster = &packet->clusters[slot];
    // The move swaps the external flag for the heap flag, so locking the same cluster again copies
    // nothing.
    if ((cluster->flags & kPipelineClusterExternalData) != 0 && MoveIntoHeap(cluster, cluster->capacity) == nullptr) {
        return nullptr;
    }
    packet->pipeline->packetState = kPipelinePacketHoldingClusters;
    return cluster;
}

int PipelinePacketReleaseClusters(PipelinePacket* packet)
{
    if (packet == nullptr) {
        return 0;
    }
    for (std::int32_t slot = 0; slot < packet->slotCount; ++slot) {
        PipelineClusterRelease(&packet->clusters[slot]);
    }
    packet->pipeline->packetState = kPipelinePacketIdle;
    return 1;
}

PipelineCluster* PipelineClusterInitFromExternalData(PipelineCluster* cluster, void* data, std::uint16_t stride,
                                                     std::int32_t count)
{
    return Set(cluster, kPipelineClusterExternalData, data, stride, count, count);
}

PipelineCluster* PipelineClusterInitOverData(PipelineCluster* cluster, void* data, std::uint16_t stride,
                                             std::int32_t count)
{
    return Set(cluster, kPipelineClusterHeapData, data, stride, count, count);
}

PipelineCluster* PipelineClusterAllocate(PipelineCluster* cluster, std::uint16_t stride, std::int32_t count)
{
    if (count < 0) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    void* data = BlockHeapAlloc(PipelineGetCurrentHeap(), static_cast<std::size_t>(count) * stride);
    if (data == nullptr) {
        return nullptr;
    }
    return Set(cluster, kPipelineClusterHeapData, data, stride, count, 0);
}

PipelineCluster* PipelineClusterResize(PipelineCluster* cluster, std::int32_t count)
{
    if (count < 0) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    if ((cluster->flags & kPipelineClusterHeapData) == 0) {
        return MoveIntoHeap(cluster, count);
    }
    // The cursor is saved as an offset because reallocation may move the data.
    const std::size_t cursor = std::min(CursorOffset(cluster), Bytes(cluster, count));
    void* data = BlockHeapRealloc(PipelineGetCurrentHeap(), cluster->data, Bytes(cluster, count));
    if (data == nullptr) {
        return nullptr;
    }
    cluster->data = data;
    cluster->cursor = static_cast<char*>(data) + cursor;
    cluster->capacity = count;
    cluster->used = std::min(cluster->used, count);
    return cluster;
}

int PipelineClusterRelease(PipelineCluster* cluster)
{
    // External data is merely forgotten. The reset that follows makes a second release harmless.
    if ((cluster->flags & kPipelineClusterHeapData) != 0 && cluster->data != nullptr) {
        BlockHeapFree(PipelineGetCurrentHeap(), cluster->data);
    }
    *cluster = PipelineCluster{};
    return 1;
}

}  // namespace ox
