// Partition plans: splitting, copying a built world's tree, pruning, the plan file with its
// refusals, and replaying a plan.

#include <cstring>
#include <vector>

#include "builder_fixture.h"
#include "engine/world/world_tree.h"
#include "engine/worldbuilder/partition_plan.h"
#include "engine/worldbuilder/world_builder.h"

namespace ox::test {
namespace {

// Exercises partition plans, binary trees of planes and leaves, as objects, as files and as input
// to a build. PlanBytes and ReadPlan carry a plan through a memory stream, and Records makes files
// by hand, including ones that must be refused. The last two tests select a plan as the partition
// mode, build with it, and clear the mode before they destroy the plan. This box, upper corner
// first, is the root box for the plans created or read here.
const BoundingBox kBox{Vector3{10.0f, 10.0f, 10.0f}, Vector3{0.0f, 0.0f, 0.0f}};

// Answers an empty vector when the write fails, so callers can tell that apart from a written
// plan, which has at least one record.
std::vector<std::uint8_t> PlanBytes(PartitionPlanNode* plan)
{
    StreamMemory block{nullptr, 0};
    Stream* stream = StreamOpen(kStreamTypeMemory, kStreamAccessWrite, &block);
    const bool written = PartitionPlanStreamWrite(plan, stream) != nullptr;
    // The block receives its buffer and length through this close, so the bytes can only be copied
    // afterwards.
    StreamClose(stream, &block);
    std::vector<std::uint8_t> bytes;
    if (written) {
        bytes.assign(block.buffer, block.buffer + block.length);
    }
    MemoryFree(block.buffer);
    return bytes;
}

// The stream reads straight from the caller's vector, which must outlive the call. The cast is
// needed only because the block's pointer is not const. A refused file gives null.
PartitionPlanNode* ReadPlan(const std::vector<std::uint8_t>& bytes)
{
    StreamMemory block{const_cast<std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size())};
    Stream* stream = StreamOpen(kStreamTypeMemory, kStreamAccessRead, &block);
    PartitionPlanNode* plan = PartitionPlanStreamRead(stream, &kBox);
    StreamClose(stream, nullptr);
    return plan;
}

// A record is 8 bytes, a 32-bit type and then a float. Records stand in the order node, left
// subtree, right subtree, so a plane is followed by everything on its left.
std::vector<std::uint8_t> Records(const std::vector<std::pair<std::int32_t, float>>& records)
{
    std::vector<std::uint8_t> bytes(records.size() * 8);
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::memcpy(bytes.data() + i * 8, &records[i].first, 4);
        std::memcpy(bytes.data() + i * 8 + 4, &records[i].second, 4);
    }
    return bytes;
}

TEST_F(BuilderTest, PlanSplitOutsideTheNodeBoxIsRefusedAndLeavesTheNode)
{
    PartitionPlanNode* plan = PartitionPlanCreate(&kBox);
    EXPECT_EQ(PartitionPlanSplit(plan, kPlaneX, 12.0f), nullptr);
    EXPECT_EQ(plan->type, kPlanLeaf);
    EXPECT_EQ(plan->left, nullptr);
    // The refused split must leave the fields as they were in a fresh leaf, with -1 for the bound.
    EXPECT_EQ(plan->upper, -1.0f);
    ASSERT_EQ(PartitionPlanSplit(plan, kPlaneX, 4.0f), plan);
    // The children's boxes overlap by the band: up to 4 + 6 / 4 on the left, down to 4 - 4 / 4 on the right.
    EXPECT_FLOAT_EQ(plan->left->box.sup.x, 5.5f);
    EXPECT_FLOAT_EQ(plan->right->box.inf.x, 3.0f);
    EXPECT_EQ(plan->right->side, 1);
    EXPECT_EQ(plan->right->parent, plan);
    PartitionPlanDestroy(plan);
}

TEST_F(BuilderTest, PlanFileReadsBackTheTreeOfABuiltWorld)
{
    WorldImport* import = MakeTerrainImport(9);
    WorldImportParameters parameters;
    WorldImportParametersInit(&parameters);
    parameters.mostPolygons = 16;
    World* world = WorldImportCreateWorld(import, &parameters);
    ASSERT_NE(world, nullptr);
    PartitionPlanNode* plan = PartitionPlanCreate(&kBox);
    // The terrain has 9 × 9 × 2 = 162 triangles against a limit of 16, so the root must be a
    // plane, as the two checks below require.
    ASSERT_EQ(PartitionPlanFromTree(plan, world->root), plan);
    EXPECT_EQ(plan->type, AsPlaneSector(world->root)->type);
    EXPECT_EQ(plan->value, AsPlaneSector(world->root)->value);
    const std::vector<std::uint8_t> bytes = PlanBytes(plan);
    // At least 11 leaves are needed for 162 triangles, and a tree of 11 leaves has 21 nodes, or
    // 168 bytes, well above the 120 asked for.
    EXPECT_GT(bytes.size(), 8u * 15);
    PartitionPlanNode* read = ReadPlan(bytes);
    ASSERT_NE(read, nullptr);
    // Writing the plan again compares the whole tree at once; a plane moved while reading would
    // change the bytes.
    EXPECT_EQ(PlanBytes(read), bytes);
    EXPECT_EQ(PartitionPlanPrune(read), read);
    EXPECT_EQ(read->type, kPlanLeaf);
    EXPECT_EQ(read->left, nullptr);
    PartitionPlanDestroy(read);
    PartitionPlanDestroy(plan);
    WorldDestroy(world);
    WorldImportDestroy(import);
}

TEST_F(BuilderTest, PlanFileWithABadPlaneTypeTooDeepOrCutShortIsRefused)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::int32_t, float>> records;
    };
    // 64 planes nested to the left with their 65 leaves form a complete tree, so only its depth
    // can be the reason for the refusal.
    std::vector<std::pair<std::int32_t, float>> tooDeep(64, {kPlaneX, 1.0f});
    tooDeep.insert(tooDeep.end(), 65, {kPlanLeaf, -1.0f});
    // Valid types are offsets of an axis: 2 falls between two of them and 12 lies past z. Where
    // leaves follow the bad type they complete the tree, so the type alone is at fault.
    const Case cases[] = {
        {"type between offsets", {{2, 1.0f}, {kPlanLeaf, -1.0f}, {kPlanLeaf, -1.0f}}},
        {"type past z", {{12, 1.0f}, {kPlanLeaf, -1.0f}, {kPlanLeaf, -1.0f}}},
        {"negative type", {{-2, 1.0f}}},
        {"huge type", {{0x40000000, 1.0f}, {kPlanLeaf, -1.0f}, {kPlanLeaf, -1.0f}}},
        {"missing right child", {{kPlaneY, 1.0f}, {kPlanLeaf, -1.0f}}},
        {"65 levels", tooDeep},
    };
    for (const Case& c : cases) {
        const std::int64_t before = BuilderBlocks();
        EXPECT_EQ(ReadPlan(Records(c.records)), nullptr) << c.name;
        EXPECT_NE(TakeError().code, kErrorNone) << c.name;
        // Nodes made before the refusal must be released, such as the plane and left leaf when the
        // right child is missing.
        EXPECT_EQ(BuilderBlocks(), before) << c.name;
    }
    std::vector<std::uint8_t> half = Records({{kPlanLeaf, -1.0f}});
    // Six bytes hold the whole type but only half of the value.
    half.resize(6);
    EXPECT_EQ(ReadPlan(half), nullptr);
    EXPECT_EQ(ReadPlan({}), nullptr);
}

TEST_F(BuilderTest, PlanFileOf64LevelsIsReadAndValuesOutsideTheBoxGoToTheMiddle)
{
    // One plane fewer than in the refused file: 63 planes and the leaves below them make exactly
    // 64 levels.
    std::vector<std::pair<std::int32_t, float>> deepest(63, {kPlaneX, 0.5f});
    deepest.insert(deepest.end(), 64, {kPlanLeaf, -1.0f});
    PartitionPlanNode* deep = ReadPlan(Records(deepest));
    ASSERT_NE(deep, nullptr);
    PartitionPlanDestroy(deep);

    PartitionPlanNode* plan = ReadPlan(Records({{kPlaneZ, 99.0f}, {kPlanLeaf, -1.0f}, {kPlanLeaf, -1.0f}}));
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->type, kPlaneZ);
    EXPECT_EQ(plan->value, 5.0f);
    // The children read from this file meet at the plane, whereas PartitionPlanSplit lets their
    // boxes overlap by a band.
    EXPECT_EQ(plan->left->box.sup.z, 5.0f);
    EXPECT_EQ(plan->right->box.inf.z, 5.0f);
    PartitionPlanDestroy(plan);
}

TEST_F(BuilderTest, PlanOfOneLeafReplaysAsOneSectorUnlessTheRootBreaksTheLimits)
{
    WorldImport* import = MakeTerrainImport(8);
    // The grid has 8 × 8 × 2 = 128 triangles. A limit of 1024 lets the single leaf stand; a limit
    // of 16 overrules it and needs at least 8 sectors.
    for (const std::int32_t most : {1024, 16}) {
        PartitionPlanNode* plan = ReadPlan(Records({{kPlanLeaf, -1.0f}}));
        ASSERT_NE(plan, nullptr);
        ASSERT_TRUE(WorldImportSetPartitionMode(kPartitionModePlan, plan));
        WorldImportParameters parameters;
        WorldImportParametersInit(&parameters);
        parameters.mostPolygons = most;
        World* world = WorldImportCreateWorld(import, &parameters);
        ASSERT_NE(world, nullptr);
        if (most == 1024) {
            EXPECT_EQ(CountSectors(world), 1);
        } else {
            EXPECT_GE(CountSectors(world), 8);
            WorldWalkSectors(world->root, [most](WorldSector* sector) {
                EXPECT_LE(sector->triangleCount, most);
                return true;
            });
        }
        WorldDestroy(world);
        // Cleared before the plan is destroyed, so that the partition mode no longer refers to it.
        WorldImportSetPartitionCallbacks(nullptr, nullptr);
        PartitionPlanDestroy(plan);
    }
    WorldImportDestroy(import);
}

TEST_F(BuilderTest, ReplayedPlanOfABuiltWorldGivesTheSameTree)
{
    WorldImport* import = MakeTerrainImport(12);
    WorldImportParameters parameters;
    WorldImportParametersInit(&parameters);
    parameters.mostPolygons = 32;
    World* world = WorldImportCreateWorld(import, &parameters);
    ASSERT_NE(world, nullptr);
    PartitionPlanNode* plan = PartitionPlanCreate(&kBox);
    // The grid is 12 units wide and kBox only 10, so the copied planes must not be fitted to kBox,
    // or the replay would differ.
    ASSERT_NE(PartitionPlanFromTree(plan, world->root), nullptr);
    ASSERT_TRUE(WorldImportSetPartitionMode(kPartitionModePlan, plan));
    World* replayed = WorldImportCreateWorld(import, &parameters);
    ASSERT_NE(replayed, nullptr);
    // Equal bytes ask for more than the same planes: the contents of the sectors must agree as
    // well.
    EXPECT_EQ(WorldBytes(replayed), WorldBytes(world));
    WorldImportSetPartitionCallbacks(nullptr, nullptr);
    WorldDestroy(replayed);
    WorldDestroy(world);
    PartitionPlanDestroy(plan);
    WorldImportDestroy(import);
}

}  // namespace
}  // namespace ox::test
