/*
 * Checks the block heap through its internals: the free table, the segment list and the header of
 * each block. The fixture makes one heap per test and demands at the end that the engine's live
 * memory count is back where it was. The expected sizes follow from payloads in 32-byte steps, a
 * 32-byte header per block and 96 bytes of overhead per segment.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/block_heap.h"
#include "engine_fixture.h"

namespace ox::test {
namespace {

// The header lies directly in front of the payload, so one step back from the payload reaches it.
const BlockHeapBlock* HeaderOf(const void* payload)
{
    return static_cast<const BlockHeapBlock*>(payload) - 1;
}

// A heap of the smallest initial size, one segment whose free block holds 928 bytes.
class BlockHeapTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        BringUpTo(kEngineStateInitialised);
        // Taken after the engine is up, so that its own allocations are not charged to the heap.
        m_liveBefore = Memory().live;
        // 1000 is raised to an initial size of 1024, of which 1024 - 96 = 928 bytes can be handed
        // out.
        m_heap = BlockHeapCreate(1000);
        ASSERT_NE(m_heap, nullptr);
    }

    void TearDown() override
    {
        // Must come before the count is compared. Blocks a test still holds go with the heap, so
        // the tests need not free them.
        BlockHeapDestroy(m_heap);
        EXPECT_EQ(Memory().live, m_liveBefore);
        EngineTest::TearDown();
    }

    BlockHeap* m_heap = nullptr;
    std::int64_t m_liveBefore = 0;
};

TEST_F(BlockHeapTest, OneByteTakesAGranuleAndComesBackAtTheSameAddress)
{
    EXPECT_EQ(m_heap->initialSize, 1024u);
    ASSERT_EQ(m_heap->tableCount, 1);
    EXPECT_EQ(m_heap->freeTable[0].size, 928u);
    void* first = BlockHeapAlloc(m_heap, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(HeaderOf(first)->size, 32u);
    EXPECT_EQ(m_heap->used, 1);
    BlockHeapFree(m_heap, first);
    // The freed block has merged with the rest behind it, regaining the header between them: 32 +
    // 32 + 864 = 928.
    EXPECT_EQ(m_heap->tableCount, 1);
    EXPECT_EQ(m_heap->freeTable[0].size, 928u);
    EXPECT_EQ(BlockHeapAlloc(m_heap, 1), first);
}

TEST_F(BlockHeapTest, AllocationLargerThanAnyFreeBlockAddsASegment)
{
    auto* large = static_cast<unsigned char*>(BlockHeapAlloc(m_heap, 5000));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(m_heap->segmentCount, 2);
    std::memset(large, 1, 5000);
    // The new segment fits the request exactly; the first one is untouched.
    EXPECT_EQ(m_heap->segments->size, 5024u + 96u);
    // The second segment is full, so this comes from the 928 free bytes of the first and needs no
    // third.
    void* small = BlockHeapAlloc(m_heap, 100);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(m_heap->segmentCount, 2);
}

TEST_F(BlockHeapTest, ResetMakesEverySegmentOneFreeBlock)
{
    ASSERT_NE(BlockHeapAlloc(m_heap, 100), nullptr);
    ASSERT_NE(BlockHeapAlloc(m_heap, 300), nullptr);
    // This rounds up to 2016, more than the first segment can hold, so a second one is added.
    ASSERT_NE(BlockHeapAlloc(m_heap, 2000), nullptr);
    ASSERT_NE(BlockHeapAlloc(m_heap, 64), nullptr);
    ASSERT_EQ(m_heap->segmentCount, 2);
    BlockHeapReset(m_heap);
    EXPECT_EQ(m_heap->used, 0);
    ASSERT_EQ(m_heap->tableCount, 2);
    const BlockHeapSegment* segment = m_heap->segments;
    for (std::int32_t i = 0; i < 2; ++i, segment = segment->next) {
        // The table must list the segments in their list order, and each entry and its block must
        // point at each other.
        const BlockHeapFreeEntry& entry = m_heap->freeTable[i];
        EXPECT_EQ(entry.size, segment->size - 96) << i;
        // The free block starts one header into the segment's area.
        EXPECT_EQ(entry.block, segment->area + 1) << i;
        EXPECT_EQ(entry.block->freeEntry, &entry) << i;
    }
    // Everything fits again without a third segment.
    ASSERT_NE(BlockHeapAlloc(m_heap, 2000), nullptr);
    // 900 rounds up to 928, exactly what the first segment offers after the reset.
    ASSERT_NE(BlockHeapAlloc(m_heap, 900), nullptr);
    EXPECT_EQ(m_heap->segmentCount, 2);
}

TEST_F(BlockHeapTest, FreedBlocksMergeWithBothNeighbours)
{
    void* a = BlockHeapAlloc(m_heap, 64);
    void* b = BlockHeapAlloc(m_heap, 64);
    void* c = BlockHeapAlloc(m_heap, 64);
    ASSERT_EQ(m_heap->tableCount, 1);
    BlockHeapFree(m_heap, a);
    EXPECT_EQ(m_heap->tableCount, 2);
    BlockHeapFree(m_heap, c);
    // The third block joins the free tail instead of adding an entry, so only the middle one still
    // separates two free blocks.
    EXPECT_EQ(m_heap->tableCount, 2);
    BlockHeapFree(m_heap, b);
    ASSERT_EQ(m_heap->tableCount, 1);
    EXPECT_EQ(m_heap->freeTable[0].size, 928u);
    EXPECT_EQ(m_heap->freeTable[0].block, HeaderOf(a));
}

TEST_F(BlockHeapTest, ReallocGrowsIntoTheNextFreeBlockShrinksBySplittingAndOtherwiseMoves)
{
    auto* grown = static_cast<unsigned char*>(BlockHeapAlloc(m_heap, 64));
    std::memset(grown, 3, 64);
    EXPECT_EQ(BlockHeapRealloc(m_heap, grown, 500), grown);
    EXPECT_EQ(HeaderOf(grown)->size, 512u);
    EXPECT_EQ(m_heap->freeTable[0].size, 928u - 512u - 32u);
    // Giving back less than 256 bytes keeps the block; more splits it off to the free block behind.
    EXPECT_EQ(BlockHeapRealloc(m_heap, grown, 300), grown);
    // 300 needs 320 bytes, and the 192 left over are below the limit. Going down to 64 frees 448,
    // which is enough to split.
    EXPECT_EQ(HeaderOf(grown)->size, 512u);
    EXPECT_EQ(BlockHeapRealloc(m_heap, grown, 64), grown);
    EXPECT_EQ(HeaderOf(grown)->size, 64u);
    ASSERT_EQ(m_heap->tableCount, 1);
    EXPECT_EQ(m_heap->freeTable[0].size, 928u - 64u - 32u);

    // Occupies the space right behind the grown block, so the next growth has to move it.
    void* neighbour = BlockHeapAlloc(m_heap, 32);
    ASSERT_NE(neighbour, nullptr);
    auto* moved = static_cast<unsigned char*>(BlockHeapRealloc(m_heap, grown, 128));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, grown);
    EXPECT_EQ(moved[63], 3);
    // With null in place of a block, reallocating acts as a plain allocation.
    EXPECT_NE(BlockHeapRealloc(m_heap, nullptr, 10), nullptr);
}

TEST_F(BlockHeapTest, BlockIsTakenWholeWhenLittleWouldRemain)
{
    // 700 rounds up to 704; the remaining 224 bytes are too few to split off, so the block keeps
    // all 928 and the free table runs empty.
    void* most = BlockHeapAlloc(m_heap, 700);
    ASSERT_NE(most, nullptr);
    EXPECT_EQ(HeaderOf(most)->size, 928u);
    EXPECT_EQ(m_heap->tableCount, 0);
    BlockHeapFree(m_heap, most);
    EXPECT_EQ(m_heap->tableCount, 1);
}

}  // namespace
}  // namespace ox::test
