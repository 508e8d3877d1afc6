/*
 * Exercises an arena that holds entries for owners and evicts older entries when a new one finds
 * no room. Entries are mostly made through Put, and their end shows in three places: the caller's
 * reference becomes null, RecordDestroy adds the owner to destroyedOwners, and the module's byte
 * counters change. ResourcesNextFrame parts the entries used in the current frame from older ones,
 * which decides both the victim and what counts as this frame's usage. The last test uses a
 * separate fixture to set the size before the engine starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core_modules_fixture.h"
#include "engine/core/memory.h"
#include "engine/core/resources.h"

namespace ox::test {
namespace {

// These two hints tell arena allocations apart in the memory log: the first marks the one made
// when the module opens, the second the one made when a running module is resized.
constexpr MemoryHint kHintArenaAtOpen = 0x4040B;
constexpr MemoryHint kHintArenaResized = 0x3040B;
// Room for exactly two entries of kEntryBytes: each takes 160 bytes of the arena, and what is left
// beside two of them is less than a third.
constexpr std::int32_t kTwoEntryArena = 467;
// Two entries at 160 bytes take 320 of the 467, leaving at most 147 for a third.
constexpr std::size_t kEntryBytes = 80;

// Owners in the order their entries were destroyed. It is global because the destroy callback
// receives nothing but the entry, so SetUp has to clear it between tests.
std::vector<void*> destroyedOwners;

void RecordDestroy(ResourceEntry* entry)
{
    destroyedOwners.push_back(entry->owner);
}

// Makes a distinct pointer value from a letter, 'a' giving 0x61 in ASCII. The tests only compare
// it, as there is no object behind it.
void* Owner(char name)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(name));
}

bool HintWasUsed(MemoryHint hint)
{
    return std::find(Memory().allocHints.begin(), Memory().allocHints.end(), hint) != Memory().allocHints.end();
}

class ResourcesTest : public CoreModulesTest {
protected:
    void SetUp() override
    {
        destroyedOwners.clear();
        CoreModulesTest::SetUp();
        ASSERT_EQ(ResourcesSetArenaSize(kTwoEntryArena), 1);
    }

    // The reference is the caller's variable that is set to null when the entry goes, which is how
    // the tests see an eviction.
    ResourceEntry* Put(char owner, ResourceEntry** reference, std::size_t bytes = kEntryBytes)
    {
        return ResourcesAllocateEntry(Owner(owner), reference, bytes, &RecordDestroy);
    }
};

TEST_F(ResourcesTest, ThirdEntryInOneFrameEvictsTheOlderOfTwoAndCountsItAgainstTheFrame)
{
    EXPECT_TRUE(HintWasUsed(kHintArenaResized));
    ResourceEntry* a = nullptr;
    ResourceEntry* b = nullptr;
    ResourceEntry* c = nullptr;
    ASSERT_NE(Put('a', &a), nullptr);
    ASSERT_NE(Put('b', &b), nullptr);
    // Each has room for its bytes behind its header.
    std::memset(ResourceEntryData(a), 0xA, kEntryBytes);
    std::memset(ResourceEntryData(b), 0xB, kEntryBytes);
    EXPECT_EQ(ResourcesModuleData()->bytesInUse, 2 * kEntryBytes);
    ASSERT_NE(Put('c', &c), nullptr);
    EXPECT_EQ(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(destroyedOwners, std::vector<void*>{Owner('a')});
    // The last byte of b is intact, so placing c did not spill over its neighbour.
    EXPECT_EQ(static_cast<unsigned char*>(ResourceEntryData(b))[kEntryBytes - 1], 0xB);
    // The victim a belonged to the current frame, so its 80 bytes still count: 80 evicted plus 160
    // in use gives the usage of 240.
    EXPECT_EQ(ResourcesModuleData()->bytesEvicted, kEntryBytes);
    EXPECT_EQ(ResourcesGetArenaUsage(), 3 * kEntryBytes);
    EXPECT_EQ(ResourcesModuleData()->bytesInUse, 2 * kEntryBytes);
}

TEST_F(ResourcesTest, EntryReusedInTheNewFrameOutlivesOneThatWasNot)
{
    ResourceEntry* a = nullptr;
    ResourceEntry* b = nullptr;
    ResourceEntry* c = nullptr;
    ASSERT_NE(Put('a', &a), nullptr);
    ASSERT_NE(Put('b', &b), nullptr);
    ASSERT_EQ(ResourcesNextFrame(), 1);
    EXPECT_EQ(ResourcesGetArenaUsage(), 0u);
    // Using a brings it into the new frame and leaves b as the only entry of an older one. Without
    // this call a, the older of the two, would be the natural victim.
    EXPECT_EQ(ResourcesUseEntry(a), a);
    ASSERT_NE(Put('c', &c), nullptr);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(destroyedOwners, std::vector<void*>{Owner('b')});
    // The victim came from the frames gone by: nothing counts against this one.
    EXPECT_EQ(ResourcesModuleData()->bytesEvicted, 0u);
    // The reused a and the new c, 80 bytes each; b was not used in this frame and adds nothing.
    EXPECT_EQ(ResourcesGetArenaUsage(), 2 * kEntryBytes);
}

TEST_F(ResourcesTest, RequestsThatCanNeverFitFailWithErrorTwelveAndTheReferenceCleared)
{
    ResourceEntry* a = nullptr;
    // Starts as a non-null junk value, so that a null afterwards proves the failed call cleared
    // it.
    ResourceEntry* hopeless = reinterpret_cast<ResourceEntry*>(0x1);
    ASSERT_NE(Put('a', &a), nullptr);
    TakeError();
    // Everything is evicted in the attempt.
    EXPECT_EQ(Put('h', &hopeless, 10000), nullptr);
    EXPECT_EQ(TakeError().code, kErrorResourcesArena);
    EXPECT_EQ(hopeless, nullptr);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(destroyedOwners, std::vector<void*>{Owner('a')});

    // Size zero is a valid setting that leaves no arena at all, so even a request for one byte
    // fails.
    ASSERT_EQ(ResourcesSetArenaSize(0), 1);
    EXPECT_EQ(ResourcesModuleData()->arena, nullptr);
    hopeless = reinterpret_cast<ResourceEntry*>(0x1);
    EXPECT_EQ(Put('h', &hopeless, 1), nullptr);
    EXPECT_EQ(TakeError().code, kErrorResourcesArena);
    EXPECT_EQ(hopeless, nullptr);
}

TEST_F(ResourcesTest, EmptyingTheArenaDestroysEveryEntryOfBothLists)
{
    ASSERT_EQ(ResourcesSetArenaSize(4096), 1);
    ResourceEntry* references[3] = {};
    ASSERT_NE(Put('a', &references[0]), nullptr);
    // Leaves a in an older frame while b and c join the new one, so that emptying has to go
    // through both lists.
    ASSERT_EQ(ResourcesNextFrame(), 1);
    ASSERT_NE(Put('b', &references[1]), nullptr);
    ASSERT_NE(Put('c', &references[2]), nullptr);
    ASSERT_EQ(ResourcesEmptyArena(), 1);
    EXPECT_EQ(destroyedOwners.size(), 3u);
    for (ResourceEntry* reference : references) {
        EXPECT_EQ(reference, nullptr);
    }
    EXPECT_EQ(ResourcesModuleData()->bytesInUse, 0u);
    EXPECT_EQ(ResourcesGetArenaUsage(), 0u);
    // The whole arena is free again.
    ResourceEntry* large = nullptr;
    EXPECT_NE(Put('l', &large, 3000), nullptr);
}

TEST_F(ResourcesTest, ArenaTooSmallToSetUpLeavesSizeZero)
{
    EXPECT_EQ(ResourcesSetArenaSize(40), 0);
    EXPECT_EQ(TakeError().code, kErrorResourcesArena);
    // The failed resize does not fall back to the earlier 467 bytes; the size reads zero.
    EXPECT_EQ(ResourcesGetArenaSize(), 0);
    EXPECT_EQ(ResourcesSetArenaSize(-1), 0);
}

TEST_F(ResourcesTest, EntryOutsideTheArenaIsReleasedWithTheEngineFreeFunction)
{
    const std::int64_t live = Memory().live;
    auto* outside = static_cast<ResourceEntry*>(MemoryAlloc(sizeof(ResourceEntry), 0x3040B));
    ResourceEntry* reference = outside;
    *outside = ResourceEntry{{nullptr, nullptr}, 8, Owner('o'), &reference, &RecordDestroy};
    EXPECT_EQ(ResourcesUseEntry(outside), outside);
    EXPECT_EQ(ResourcesFreeEntry(outside), 1);
    EXPECT_EQ(reference, nullptr);
    EXPECT_EQ(destroyedOwners, std::vector<void*>{Owner('o')});
    // The count of live allocations is back where it began, so the entry's memory was released as
    // well as its owner told.
    EXPECT_EQ(Memory().live, live);
}

// Built on the plain engine fixture so that the test can stop between opening and starting the
// engine.
class ResourcesSettingTest : public EngineTest {};

TEST_F(ResourcesSettingTest, SizeSetBeforeStartOnlyChangesTheSettingUntilTheModuleOpens)
{
    BringUpTo(kEngineStateOpened);
    // The two logs run in parallel and are cleared together, because the position of a hint is
    // used below to look up its size.
    Memory().allocHints.clear();
    Memory().allocSizes.clear();
    ASSERT_EQ(ResourcesSetArenaSize(2048), 1);
    EXPECT_EQ(ResourcesGetArenaSize(), 2048);
    // Before the start the call only stores the number and allocates nothing.
    EXPECT_TRUE(Memory().allocHints.empty());
    ASSERT_EQ(EngineStart(), 1);
    const auto at = std::find(Memory().allocHints.begin(), Memory().allocHints.end(), kHintArenaAtOpen);
    ASSERT_NE(at, Memory().allocHints.end());
    EXPECT_EQ(Memory().allocSizes[static_cast<std::size_t>(at - Memory().allocHints.begin())], 2048u);
    EXPECT_EQ(ResourcesModuleData()->arenaSize, 2048u);
}

}  // namespace
}  // namespace ox::test
