/*
 * Grows, copies, collapses and streams trees of planes. A plan starts as one leaf, and both
 * splitting and reading turn leaves into planes through Divide, which makes the two children
 * before it touches the node. Each node owns its children, so destroying the root frees the plan.
 * Child boxes are derived from the parent's: a split cuts them at the band limits so that they
 * overlap, while the reader cuts both at the plane itself.
 */
#include "engine/worldbuilder/partition_plan.h"

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/core/stream_typed.h"
#include "engine/world/world.h"
#include "engine/worldbuilder/world_builder_ids.h"

namespace ox {

namespace {

// The zeroed allocation leaves both child pointers null, which PartitionPlanDestroy relies on to
// end its recursion. A root also gets side 0, so only its null parent tells it from a left child.
PartitionPlanNode* MakeLeaf(const BoundingBox& box, PartitionPlanNode* parent, std::int32_t side)
{
    auto* node = static_cast<PartitionPlanNode*>(MemoryCalloc(1, sizeof(PartitionPlanNode), kHintBuilderRecord));
    if (!node) {
        ErrorReport(kPluginIdWorldBuilder, kErrorOutOfMemory);
        return nullptr;
    }
    node->type = kPlanLeaf;
    node->value = -1.0f;
    node->upper = -1.0f;
    node->lower = -1.0f;
    node->box = box;
    node->parent = parent;
    node->side = side;
    return node;
}

bool IsPlaneType(std::int32_t type)
{
    return type == kPlaneX || type == kPlaneY || type == kPlaneZ;
}

// Gives a leaf the plane and two leaves with the boxes given; false, the node unchanged, when they
// cannot be had.
bool Divide(PartitionPlanNode* node, std::int32_t type, float value, const BoundingBox& leftBox,
            const BoundingBox& rightBox)
{
    PartitionPlanNode* left = MakeLeaf(leftBox, node, 0);
    PartitionPlanNode* right = left ? MakeLeaf(rightBox, node, 1) : nullptr;
    if (!right) {
        MemoryFree(left);
        return false;
    }
    // The node changes only now that both children exist, so a failed allocation leaves the caller
    // with an intact leaf.
    node->type = type;
    node->value = value;
    PartitionBandLimits(node->box, type, value, &node->upper, &node->lower);
    node->left = left;
    node->right = right;
    return true;
}

// Leaves write their value of -1.0 too, which keeps each record at eight bytes: a plane with two
// leaves takes 24. The first failed write ends the recursion, and records already written stay in
// the stream.
bool WriteNode(const PartitionPlanNode* node, Stream* stream)
{
    const std::int32_t type = node->type;
    const float value = node->value;
    if (!StreamWriteInt32(stream, &type, sizeof(type)) || !StreamWriteReal(stream, &value, sizeof(value))) {
        return false;
    }
    return node->type == kPlanLeaf || (WriteNode(node->left, stream) && WriteNode(node->right, stream));
}

// Reads the node's record and its subtrees into the leaf; false with the error recorded.
bool ReadNode(Stream* stream, PartitionPlanNode* node, std::int32_t depth)
{
    // The node must be a leaf with its box set, since the box limits the plane's value.
    std::int32_t type = 0;
    float value = 0.0f;
    if (!StreamReadInt32(stream, &type, sizeof(type)) || !StreamReadReal(stream, &value, sizeof(value))) {
        return false;
    }
    // The value of a leaf record is read to advance the stream and then dropped.
    if (type == kPlanLeaf) {
        return true;
    }
    // The type selects an axis below, so it is checked first. A node at depth 64 may be a leaf but
    // not a plane, whose children would be at depth 65; this also bounds the recursion.
    if (!IsPlaneType(type) || depth >= kPlanMostDepth) {
        ErrorReport(kPluginIdWorldBuilder, kErrorInvalidValue);
        return false;
    }
    const float lowest = AxisValue(node->box.inf, type);
    const float highest = AxisValue(node->box.sup, type);
    // Written as a negation so that NaN is caught as well. In a box from 0 to 10 a value of 12
    // becomes 5.
    if (!(value >= lowest && value <= highest)) {
        value = (lowest + highest) * 0.5f;
    }
    BoundingBox leftBox = node->box;
    BoundingBox rightBox = node->box;
    AxisValue(leftBox.sup, type) = value;
    AxisValue(rightBox.inf, type) = value;
    // The left subtree must be read in full before the right one, as the stream holds them in that
    // order. After a failure the part already read stays attached for the caller to free.
    return Divide(node, type, value, leftBox, rightBox) && ReadNode(stream, node->left, depth + 1) &&
           ReadNode(stream, node->right, depth + 1);
}

}  // namespace

PartitionPlanNode* PartitionPlanCreate(const BoundingBox* box)
{
    return MakeLeaf(*box, nullptr, 0);
}

// Frees the children before the node that points to them. The parent's pointer is not cleared, so
// whoever destroys a subtree has to do that.
void PartitionPlanDestroy(PartitionPlanNode* plan)
{
    if (!plan) {
        return;
    }
    PartitionPlanDestroy(plan->left);
    PartitionPlanDestroy(plan->right);
    MemoryFree(plan);
}

PartitionPlanNode* PartitionPlanSplit(PartitionPlanNode* node, std::int32_t type, float value)
{
    if (node->type != kPlanLeaf || !IsPlaneType(type)) {
        return nullptr;
    }
    // A value on a face is accepted, while NaN fails the test.
    if (!(value >= AxisValue(node->box.inf, type) && value <= AxisValue(node->box.sup, type))) {
        return nullptr;
    }
    float upper = 0.0f;
    float lower = 0.0f;
    PartitionBandLimits(node->box, type, value, &upper, &lower);
    BoundingBox leftBox = node->box;
    BoundingBox rightBox = node->box;
    // In a box from 0 to 10, a plane at 4 with an overlap fraction of 0.1 gives a left box from 0
    // to 4.6 and a right box from 3.6 to 10.
    AxisValue(leftBox.sup, type) = upper;
    AxisValue(rightBox.inf, type) = lower;
    return Divide(node, type, value, leftBox, rightBox) ? node : nullptr;
}

// The plan passed in must be a leaf, or the split refuses it. On failure the planes copied so far
// remain, and the caller still owns the plan.
PartitionPlanNode* PartitionPlanFromTree(PartitionPlanNode* plan, const SectorNode* tree)
{
    if (tree->type == kSectorTypeWorldSector) {
        return plan;
    }
    const auto* plane = static_cast<const PlaneSector*>(tree);
    if (!PartitionPlanSplit(plan, plane->type, plane->value) || !PartitionPlanFromTree(plan->left, plane->left) ||
        !PartitionPlanFromTree(plan->right, plane->right)) {
        return nullptr;
    }
    return plan;
}

// Both children are leaves after the recursive calls, whatever they were before, so a plan of any
// depth collapses into its root. The node keeps its box, parent, side and evaluation.
PartitionPlanNode* PartitionPlanPrune(PartitionPlanNode* plan)
{
    if (plan->type == kPlanLeaf) {
        return plan;
    }
    PartitionPlanPrune(plan->left);
    PartitionPlanPrune(plan->right);
    PartitionPlanDestroy(plan->left);
    PartitionPlanDestroy(plan->right);
    plan->left = nullptr;
    plan->right = nullptr;
    plan->type = kPlanLeaf;
    plan->value = -1.0f;
    plan->upper = -1.0f;
    plan->lower = -1.0f;
    return plan;
}

PartitionPlanNode* PartitionPlanStreamWrite(PartitionPlanNode* plan, Stream* stream)
{
    return WriteNode(plan, stream) ? plan : nullptr;
}

PartitionPlanNode* PartitionPlanStreamRead(Stream* stream, const BoundingBox* box)
{
    PartitionPlanNode* plan = PartitionPlanCreate(box);
    // The root counts as depth 1. Destroying it on failure also frees the nodes read up to that
    // point.
    if (plan && !ReadNode(stream, plan, 1)) {
        PartitionPlanDestroy(plan);
        return nullptr;
    }
    return plan;
}

PartitionPlanNode* PartitionPlanWrite(PartitionPlanNode* plan, const char* path)
{
    Stream* stream = StreamOpen(kStreamTypeFileName, kStreamAccessWrite, path);
    if (!stream) {
        return nullptr;
    }
    PartitionPlanNode* written = PartitionPlanStreamWrite(plan, stream);
    // Closed whether or not the write succeeded, and only then is the result passed on.
    StreamClose(stream, nullptr);
    return written;
}

PartitionPlanNode* PartitionPlanRead(const char* path, const BoundingBox* box)
{
    Stream* stream = StreamOpen(kStreamTypeFileName, kStreamAccessRead, path);
    if (!stream) {
        return nullptr;
    }
    PartitionPlanNode* plan = PartitionPlanStreamRead(stream, box);
    StreamClose(stream, nullptr);
    return plan;
}

}  // namespace ox
