#include "engine/worldbuilder/partition_plan.h"
#include "engine/worldbuilder/partition_selectors.h"
#include "engine/worldbuilder/world_builder_ids.h"

namespace ox {

namespace {

// Each extra sector a balanced split makes at a plan leaf keeps the walk in place until it is done.
constexpr std::int32_t kSectorsOfASplit = 2;

struct PlanReplay {
    GrowArray<PartitionPlanNode*> nodes;  // in pre-order
    std::int32_t at;
    std::int32_t extraSectors;  // still to be finished at the current plan leaf
};

PlanReplay replay{};

bool List(PartitionPlanNode* node)
{
    PartitionPlanNode** entry = GrowArrayAppend(&replay.nodes, kHintBuilderRecord, 64);
    if (!entry) {
        return false;
    }
    *entry = node;
    return node->type == kPlanLeaf || (List(node->left) && List(node->right));
}

}  // namespace

bool PartitionPlanReplayBegin(PartitionPlanNode* plan)
{
    PartitionPlanReplayEnd();
    if (!plan || !List(plan)) {
        PartitionPlanReplayEnd();
        return false;
    }
    return true;
}

void PartitionPlanReplayEnd()
{
    GrowArrayFree(&replay.nodes);
    replay = PlanReplay{};
}

float PartitionSelectFromPlan(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void*)
{
    if (replay.at >= replay.nodes.count) {
        replay.at = 0;
        return kNoPlane;
    }
    PartitionPlanNode* node = replay.nodes.items[replay.at];
    if (node->type != kPlanLeaf) {
        if (!WorldImportPartitionEvaluatePlane(sector, node->type, node->value, partition)) {
            return kNoPlane;
        }
        node->evaluation = *partition;
        ++replay.at;
        return 1.0f;
    }
    if (BuildSectorMeetsLimits(sector)) {
        replay.extraSectors = 0;
        ++replay.at;
        return kNoPlane;
    }
    // A sector too big for the plan's leaf: it is split further, and its two halves take its place.
    replay.extraSectors += replay.extraSectors > 0 ? kSectorsOfASplit - 1 : kSectorsOfASplit;
    return PartitionSelectBalanced(sector, depth, partition, nullptr);
}

int PartitionTerminateFromPlan(BuildSector* sector, PartitionDepth* depth, void*)
{
    if (depth->depth == 1) {
        replay.extraSectors = 0;
    }
    if (replay.extraSectors > 0 && BuildSectorMeetsLimits(sector)) {
        if (--replay.extraSectors == 0) {
            ++replay.at;
        }
        return 1;
    }
    if (depth->depth >= kPlanMostDepth) {
        ++replay.at;
        return 1;
    }
    return 0;
}

}  // namespace ox
