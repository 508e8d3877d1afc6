#pragma once
// Partition plans: a tree of planes that a build replays, made by hand, from the tree of a built
// world or from a plan file. The plan file has no header: one record a node in pre-order (the node,
// its left subtree, its right subtree), each a signed 32-bit plane type (-1 for a leaf) and a
// 32-bit float value, little-endian. A reader takes only the plane types -1, 0, 4 and 8 and no tree
// deeper than kPlanMostDepth.

#include <cstdint>

#include "engine/core/bounding_box.h"
#include "engine/core/stream.h"
#include "engine/worldbuilder/partition.h"

namespace ox {

struct SectorNode;

constexpr std::int32_t kPlanLeaf = -1;
// The deepest plan a file may hold, the root at depth 1: the deepest tree a world may hold.
constexpr std::int32_t kPlanMostDepth = 64;

struct PartitionPlanNode {
    std::int32_t type;  // kPlanLeaf, or the plane type
    float value;
    float upper;  // band limits; -1.0 in a fresh leaf
    float lower;
    PartitionEvaluation evaluation;  // stored by the replay
    BoundingBox box;
    PartitionPlanNode* parent;
    std::int32_t side;  // 0 left child, 1 right child
    PartitionPlanNode* left;
    PartitionPlanNode* right;
};

// A plan of one leaf with that box; null with {0x181, out of memory}.
PartitionPlanNode* PartitionPlanCreate(const BoundingBox* box);
// Frees the node and its subtrees.
void PartitionPlanDestroy(PartitionPlanNode* plan);
// Gives a leaf the plane and two leaf children: the left with the node's box cut at the upper band
// limit, the right with it cut at the lower one. Null, the node unchanged, when the node is no leaf,
// the value lies outside its box on that axis or the children cannot be had.
PartitionPlanNode* PartitionPlanSplit(PartitionPlanNode* node, std::int32_t type, float value);
// Copies the planes of a built world's tree into the plan, recursively; null when a split fails.
PartitionPlanNode* PartitionPlanFromTree(PartitionPlanNode* plan, const SectorNode* tree);
// Bottom up, every node whose children are both leaves becomes a leaf again.
PartitionPlanNode* PartitionPlanPrune(PartitionPlanNode* plan);

// The plan file. Writers answer the plan, or null when the file cannot be opened or written;
// readers a new plan for the box, or null with the error recorded.
PartitionPlanNode* PartitionPlanWrite(PartitionPlanNode* plan, const char* path);
PartitionPlanNode* PartitionPlanRead(const char* path, const BoundingBox* box);
PartitionPlanNode* PartitionPlanStreamWrite(PartitionPlanNode* plan, Stream* stream);
PartitionPlanNode* PartitionPlanStreamRead(Stream* stream, const BoundingBox* box);

// The replay: the plan's nodes listed in pre-order, walked by the plan selector and terminator as the
// builder walks the sectors. Begin lists the plan (false when the list cannot be had); end frees the
// list.
bool PartitionPlanReplayBegin(PartitionPlanNode* plan);
void PartitionPlanReplayEnd();
float PartitionSelectFromPlan(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);
int PartitionTerminateFromPlan(BuildSector* sector, PartitionDepth* depth, void* data);

}  // namespace ox
