/*
 * Tests the block allocator behind FreeList by counting live allocations in the test memory
 * functions, so a block opened or given back shows up as a change of one. The fixture takes its
 * baseline after the engine is up, and Blocks() subtracts that and the list's own record. Address
 * arithmetic then shows which block an entry came from. A second fixture starts the engine with
 * plain allocation, where entries are separate allocations, and the last test leaves a list for
 * engine shutdown to destroy.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/free_list.h"
#include "engine_fixture.h"

namespace ox::test {
namespace {

std::uintptr_t Address(const void* entry)
{
    return reinterpret_cast<std::uintptr_t>(entry);
}

class FreeListTest : public EngineTest {
protected:
    // The baseline must be read after BringUpTo, or the engine's own start-up allocations would be
    // counted as blocks.
    void SetUp() override
    {
        EngineTest::SetUp();
        BringUpTo(kEngineStateInitialised);
        m_liveBefore = Memory().live;
    }

    // Blocks the free list owns: live allocations made since the fixture was set up, less the record.
    std::int64_t Blocks(bool recordFromPool = true) const
    {
        // Right only while a single list is alive, because a second list's record and blocks would
        // be counted too. Pass false when the caller supplies the record's storage.
        return Memory().live - m_liveBefore - (recordFromPool ? 1 : 0);
    }

    std::int64_t m_liveBefore = 0;
};

TEST_F(FreeListTest, FiveEntriesPerBlockUseOneBitmapByteAndASixthEntryOpensANewBlock)
{
    FreeList* list = FreeListCreate(24, 5, 8, 0x4000E);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->bitmapBytes, 1u);
    std::vector<void*> entries;
    for (int i = 0; i < 5; ++i) {
        entries.push_back(FreeListAlloc(list, 0x3000E));
        ASSERT_NE(entries.back(), nullptr);
        EXPECT_EQ(Address(entries.back()) % 8, 0u);
        if (i > 0) {
            // Entries are handed out in rising address order with no gap, so neighbours differ by
            // exactly the entry size.
            EXPECT_EQ(Address(entries[i]) - Address(entries[i - 1]), 24u);
        }
    }
    const std::int64_t oneBlock = Blocks();
    void* sixth = FreeListAlloc(list, 0x3000E);
    EXPECT_EQ(Blocks(), oneBlock + 1);
    // The sixth entry comes from another allocation, so its address cannot lie between the first
    // and last entries of the first block.
    const bool insideFirstBlock = Address(sixth) >= Address(entries[0]) && Address(sixth) <= Address(entries[4]);
    EXPECT_FALSE(insideFirstBlock);
    // The newest block is searched first, so a hole in the old block is filled only once it is full.
    ASSERT_EQ(FreeListFree(list, entries[2]), list);
    void* seventh = FreeListAlloc(list, 0x3000E);
    EXPECT_EQ(Address(seventh), Address(sixth) + 24);
    FreeListDestroy(list);
}

TEST_F(FreeListTest, HolesAcrossManyBlocksAreRefilledBeforeANewBlockOpens)
{
    FreeList* list = FreeListCreate(16, 3, 8, 0x40000);
    std::vector<void*> entries;
    // With three entries per block, entries 3k to 3k + 2 share block k, so 30 entries fill ten
    // blocks.
    for (int i = 0; i < 30; ++i) {
        entries.push_back(FreeListAlloc(list, 0x30000));
    }
    const std::int64_t tenBlocks = Blocks();
    // Filling a hole in the oldest block, then holes in newer blocks: the search must come back to them.
    ASSERT_EQ(FreeListFree(list, entries[1]), list);
    EXPECT_EQ(FreeListAlloc(list, 0x30000), entries[1]);
    std::set<void*> holes;
    // Six distinct entries are released. Blocks 0, 1, 4 and 9 each keep at least one used entry
    // (2, 3, 12 and 14, 27 and 28), so no block is freed.
    for (int i : {29, 1, 13, 4, 5, 1, 0}) {
        ASSERT_EQ(FreeListFree(list, entries[i]), list);
        holes.insert(entries[i]);
    }
    // The second release of entry 1 counts once: its block still holds entry 2 and stays.
    EXPECT_EQ(Blocks(), tenBlocks);
    std::set<void*> refilled;
    for (int i = 0; i < 6; ++i) {
        refilled.insert(FreeListAlloc(list, 0x30000));
    }
    // Compared as sets, because the order in which holes are refilled is not part of the rule.
    EXPECT_EQ(refilled, holes);
    EXPECT_EQ(Blocks(), tenBlocks);
    EXPECT_EQ(FreeListPurge(list), 0);
    // The six allocations closed every hole, so this one has to open an eleventh block.
    void* next = FreeListAlloc(list, 0x30000);
    EXPECT_EQ(holes.count(next), 0u);
    EXPECT_EQ(Blocks(), tenBlocks + 1);
    FreeListDestroy(list);
    EXPECT_EQ(Memory().live, m_liveBefore);
}

TEST_F(FreeListTest, EntrySizeIsRoundedToTheAlignment)
{
    FreeList* list = FreeListCreate(12, 4, 16, 0x40000);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->entrySize, 16u);
    void* first = FreeListAlloc(list, 0x30000);
    void* second = FreeListAlloc(list, 0x30000);
    EXPECT_EQ(Address(first) % 16, 0u);
    EXPECT_EQ(Address(second) - Address(first), 16u);
    // Alignment 0 selects the default of 8, and 12 bytes then round up to 16.
    FreeList* defaulted = FreeListCreate(12, 4, 0, 0x40000);
    EXPECT_EQ(defaulted->alignment, 8u);
    EXPECT_EQ(defaulted->entrySize, 16u);
    FreeListDestroy(defaulted);
    FreeListDestroy(list);
}

TEST_F(FreeListTest, ReleasingTheLastUsedEntryFreesItsBlock)
{
    FreeList* list = FreeListCreate(16, 8, 8, 0x40000);
    // Creation already reserves one block, which the first allocation uses without opening
    // another.
    const std::int64_t reserved = Blocks();
    EXPECT_EQ(reserved, 1);
    void* entry = FreeListAlloc(list, 0x30000);
    EXPECT_EQ(Blocks(), 1);
    ASSERT_EQ(FreeListFree(list, entry), list);
    // Even the block reserved at creation goes once its last entry is released; the next
    // allocation opens a new one.
    EXPECT_EQ(Blocks(), 0);
    EXPECT_NE(FreeListAlloc(list, 0x30000), nullptr);
    EXPECT_EQ(Blocks(), 1);
    FreeListDestroy(list);
    EXPECT_EQ(Memory().live, m_liveBefore);
}

TEST_F(FreeListTest, ReleasingAnAddressOutsideEveryBlockChangesNothing)
{
    FreeList* list = FreeListCreate(16, 8, 8, 0x40000);
    void* entry = FreeListAlloc(list, 0x30000);
    int local = 0;
    EXPECT_EQ(FreeListFree(list, &local), nullptr);
    EXPECT_EQ(FreeListFree(list, static_cast<char*>(entry) + 16 * 8), nullptr);  // just past the last entry
    EXPECT_EQ(FreeListFree(list, static_cast<char*>(entry) - 1), nullptr);       // in the bitmap
    EXPECT_EQ(Blocks(), 1);
    // The refused releases must leave the entry marked as used, otherwise the same address would
    // be handed out again.
    EXPECT_NE(FreeListAlloc(list, 0x30000), entry);
    FreeListDestroy(list);
}

TEST_F(FreeListTest, PurgeFreesOnlyBlocksWithNoEntryInUse)
{
    // The record lives on the stack here, so the list must be destroyed before the test body ends.
    FreeList full{};
    ASSERT_EQ(FreeListCreateFull(16, 2, 8, 1, &full, 0x40000), &full);
    FreeListAlloc(&full, 0x30000);
    FreeListAlloc(&full, 0x30000);
    EXPECT_EQ(FreeListPurge(&full), 0);

    FreeList* reserved = FreeListCreateFull(16, 2, 8, 3, nullptr, 0x40000);
    ASSERT_NE(reserved, nullptr);
    void* used = FreeListAlloc(reserved, 0x30000);
    // Three blocks are reserved and one holds the entry in use, so two can go. The expected total
    // counts 16 for each of them, and the full list adds nothing.
    EXPECT_EQ(FreeListPurgeAll(), 2 * 16);
    EXPECT_EQ(FreeListFree(reserved, used), reserved);
    FreeListDestroy(reserved);
    FreeListDestroy(&full);
    EXPECT_EQ(Memory().live, m_liveBefore);
}

// The second argument is the data pointer passed to FreeListForAllUsed, here the set to fill
// rather than a free list.
void CollectEntry(void* entry, void* list)
{
    static_cast<std::set<void*>*>(list)->insert(entry);
}

TEST_F(FreeListTest, ForAllUsedVisitsEveryUsedEntryAndAllowsItsRelease)
{
    FreeList* list = FreeListCreate(16, 3, 8, 0x40000);
    std::set<void*> allocated;
    for (int i = 0; i < 7; ++i) {
        allocated.insert(FreeListAlloc(list, 0x30000));
    }
    void* released = *allocated.begin();
    FreeListFree(list, released);
    allocated.erase(released);
    std::set<void*> visited;
    EXPECT_EQ(FreeListForAllUsed(list, &CollectEntry, &visited), list);
    EXPECT_EQ(visited, allocated);

    // The callback releases the very entry it is given, so the walk must survive a block being
    // freed under it once that block's last entry goes.
    struct Release {
        static void Entry(void* entry, void* data) { FreeListFree(static_cast<FreeList*>(data), entry); }
    };
    EXPECT_EQ(FreeListForAllUsed(list, &Release::Entry, list), list);
    EXPECT_EQ(Blocks(), 0);
    FreeListDestroy(list);
}

TEST_F(FreeListTest, ShapesThatCannotHoldEntriesAreRefused)
{
    EXPECT_EQ(FreeListCreate(0, 8, 8, 0x40000), nullptr);
    EXPECT_EQ(FreeListCreate(16, 0, 8, 0x40000), nullptr);
    // 0x10000000 times 0x100 is 2^36 bytes, which does not fit in 32 bits.
    EXPECT_EQ(FreeListCreate(0x10000000, 0x100, 8, 0x40000), nullptr);
    EXPECT_EQ(Memory().live, m_liveBefore);
}

TEST_F(FreeListTest, FailedReservationReleasesWhatWasMade)
{
    Memory().failAlloc = true;
    EXPECT_EQ(FreeListCreateFull(16, 8, 8, 2, nullptr, 0x40000), nullptr);
    Memory().failAlloc = false;
    // Back at the baseline, so neither a record nor a block is left from the failed creation.
    EXPECT_EQ(Memory().live, m_liveBefore);
}

// Derives from EngineTest directly, because FreeListTest's SetUp would already have started the
// engine without the plain allocation flag.
class PlainFreeListTest : public EngineTest {};

TEST_F(PlainFreeListTest, EveryEntryIsItsOwnAllocationAndNoBlockIsReserved)
{
    BringUpTo(kEngineStateInitialised, kEngineInitPlainAllocation);
    const std::int64_t before = Memory().live;
    FreeList* list = FreeListCreate(24, 50, 8, 0x4000E);
    EXPECT_EQ(Memory().live, before + 1);  // the record only
    void* a = FreeListAlloc(list, 0x3000E);
    void* b = FreeListAlloc(list, 0x3000E);
    // The record plus one allocation for each of the two entries. Each is exactly 24 bytes and
    // carries the hint given to FreeListAlloc, not the one given at creation.
    EXPECT_EQ(Memory().live, before + 3);
    EXPECT_EQ(Memory().allocSizes.back(), 24u);
    EXPECT_EQ(Memory().allocHints.back(), 0x3000Eu);
    EXPECT_EQ(FreeListFree(list, a), list);
    EXPECT_EQ(FreeListFree(list, b), list);
    FreeListDestroy(list);
    EXPECT_EQ(Memory().live, before);
}

TEST_F(FreeListTest, MemoryCloseDestroysEveryRemainingFreeList)
{
    FreeList* list = FreeListCreate(16, 4, 8, 0x40000);
    FreeListAlloc(list, 0x30000);
    ASSERT_EQ(EngineTerm(), 1);
    // Compared with zero rather than the baseline, since shutdown must also return what the engine
    // itself allocated. The entry still in use does not keep its list alive.
    EXPECT_EQ(Memory().live, 0);
}

}  // namespace
}  // namespace ox::test
