/*
 * Turns one build sector into a subtree by recursion: each call either places the sector as a leaf
 * or splits it by a plane and calls itself for both halves. A call consumes its sector whatever
 * the outcome, so the caller must not touch it afterwards. On success the slot holds a leaf or a
 * node; on failure it is null and what was built below it has been freed.
 */
#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/worldbuilder/build_tree.h"
#include "engine/worldbuilder/partition.h"
#include "engine/worldbuilder/partition_selectors.h"
#include "engine/worldbuilder/world_builder_ids.h"
#include "engine/worldbuilder/world_import_parameters.h"
#include "engine/worldbuilder/world_import_progress.h"

namespace ox {

namespace {

// Terminators see at most this depth; deeper sectors stop whatever the terminator says.
constexpr std::int32_t kTerminatorMostDepth = 63;

bool FitsWorldSector(const BuildSector* sector)
{
    return sector->polygonCount <= kSectorMostPolygons && sector->vertices.count <= kSectorMostVertices;
}

// The plane for the sector, or false when it becomes a leaf.
bool ChoosePlane(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition)
{
    const PartitionTable& table = WorldImportPartitionTable();
    const bool stops =
        table.terminator(sector, depth, table.terminatorData) != 0 || depth->depth > kTerminatorMostDepth;
    const bool limitsMet = WorldImportGetCurrentParameters()->enforceLimits == 0 || BuildSectorMeetsLimits(sector);
    const bool fits = FitsWorldSector(sector);
    // A stop is honoured only for a sector that meets the limits and fits; otherwise a plane is
    // still sought.
    if (stops && limitsMet && fits) {
        return false;
    }
    const float cost = table.selector(sector, depth, partition, table.selectorData);
    if (cost != kNoPlane && fits) {
        return true;
    }
    if (cost == kNoPlane && limitsMet && fits) {
        return false;
    }
    // Reached when the selector found no plane for a sector that misses the limits, or when the
    // sector exceeds the 16-bit counts, in which case the selector's plane is passed over.
    std::int32_t ignoreAvoidBoxes = 1;
    return PartitionSelectFallback(sector, depth, partition, &ignoreAvoidBoxes) != kNoPlane;
}

void PlaceLeaf(BuildSector* sector, BuildNode** slot)
{
    *slot = sector;
    WorldImportBuildState& state = WorldImportState();
    state.polygonsPlaced += sector->polygonCount;
    WorldImportReportProgress(kStagePartitioning, WorldImportPercentOf(state.polygonsPlaced));
}

}  // namespace

bool BuildPartitionSector(BuildSector* sector, std::int32_t depth, BuildNode** slot)
{
    *slot = nullptr;
    if (WorldImportState().aborted) {
        BuildSectorDestroy(sector);
        return false;
    }
    if (depth > kBuildMostDepth) {
        ErrorReport(kPluginIdWorldBuilder, kErrorBuilderTooDeep);
        BuildSectorDestroy(sector);
        return false;
    }
    PartitionDepth depthRecord{depth};
    PartitionEvaluation partition{};
    if (!ChoosePlane(sector, &depthRecord, &partition)) {
        PlaceLeaf(sector, slot);
        return true;
    }
    BuildSector* left = nullptr;
    BuildSector* right = nullptr;
    // Zeroed, so both children start as null and BuildTreeDestroy can free a half-built node.
    auto* node = static_cast<PartitionNode*>(MemoryCalloc(1, sizeof(PartitionNode), kHintBuilderRecord));
    const bool split = node && BuildSplitSector(sector, partition.type, partition.value, &left, &right);
    BuildSectorDestroy(sector);
    if (!split) {
        if (!node) {
            ErrorReport(kPluginIdWorldBuilder, kErrorOutOfMemory);
        }
        MemoryFree(node);
        return false;
    }
    node->kind = partition.type;
    node->value = partition.value;
    // With the plane at 10, a left overhang of 1.5 and a right one of 2, these become 11.5 and 8.
    // They are read before the recursion, which consumes both children.
    node->leftValue = partition.value + left->overhang;
    node->rightValue = partition.value - right->overhang;
    *slot = node;
    const bool madeLeft = BuildPartitionSector(left, depth + 1, &node->left);
    if (!madeLeft) {
        // The right half has not been handed to a call yet and node->right is still null, so it is
        // freed separately.
        BuildSectorDestroy(right);
        BuildTreeDestroy(node);
        *slot = nullptr;
        return false;
    }
    if (!BuildPartitionSector(right, depth + 1, &node->right)) {
        BuildTreeDestroy(node);
        *slot = nullptr;
        return false;
    }
    return true;
}

}  // namespace ox
