/*
 * Checks the arena allocator on 1024 bytes of aligned memory. One test runs a table of steps and
 * compares the arena's statistics after each; the others cover moving, failing and zeroed
 * allocations and the least memory an arena accepts. The expected sizes rest on payloads in
 * 32-byte granules, with a 32-byte header in front of each block.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/arena_allocator.h"

namespace ox::test {
namespace {

// 1024 bytes on a granule boundary: the header takes the first granule, the one free block's header
// the second, which leaves 960 bytes of payload.
struct alignas(32) ArenaMemory {
    unsigned char bytes[1024];
};

// Expected statistics, which the steps list in this field order. With nothing used, both the
// largest and the smallest used size are 0.
struct Totals {
    std::size_t used;
    std::size_t free;
    std::size_t largestUsed;
    std::size_t largestFree;
    std::size_t smallestUsed;
    std::size_t smallestFree;
};

bool Matches(const Totals& a, const ArenaStatistics& b)
{
    return a.used == b.usedTotal && a.free == b.freeTotal && a.largestUsed == b.largestUsed &&
           a.largestFree == b.largestFree && a.smallestUsed == b.smallestUsed && a.smallestFree == b.smallestFree;
}

std::string Describe(const ArenaStatistics& s)
{
    return "used " + std::to_string(s.usedTotal) + " free " + std::to_string(s.freeTotal) + " largest " +
           std::to_string(s.largestUsed) + "/" + std::to_string(s.largestFree) + " smallest " +
           std::to_string(s.smallestUsed) + "/" + std::to_string(s.smallestFree);
}

TEST(ArenaAllocatorTest, BlocksSplitMergeAndGrowInPlaceAsTheStatisticsShow)
{
    ArenaMemory memory{};
    Arena* arena = ArenaInit(&memory, sizeof(memory));
    ASSERT_NE(arena, nullptr);
    void* a = nullptr;
    void* b = nullptr;
    void* c = nullptr;
    void* d = nullptr;
    struct Step {
        const char* what;
        std::function<void()> run;
        Totals totals;
    };
    // The steps share one arena and the pointers above, so each row's totals build on the rows
    // before it and their order matters.
    const Step steps[] = {
        {"a fresh arena is one free block", [] {}, {0, 960, 0, 960, 0, 960}},
        {"allocations split the free block, in granules",
         [&] {
             // 100 rounds up to 128 and 200 to 224, which with 64 makes 416 used. Each split also
             // costs a header, so 960 - 416 - 3 * 32 = 448 stays free.
             a = ArenaAlloc(arena, 100);
             b = ArenaAlloc(arena, 64);
             // This block separates the first two from the free tail. Once both are freed they
             // join, header included, to 128 + 32 + 64 = 224.
             c = ArenaAlloc(arena, 200);
         },
         {416, 448, 224, 448, 64, 448}},
        {"a block between used ones stays alone", [&] { ArenaFree(b); }, {352, 512, 224, 448, 128, 64}},
        {"a freed block merges with a free next block", [&] { ArenaFree(a); }, {224, 672, 224, 448, 224, 224}},
        {"a freed block merges with both neighbours", [&] { ArenaFree(c); }, {0, 960, 0, 960, 0, 960}},
        {"growing takes the free next block in place",
         [&] {
             d = ArenaAlloc(arena, 64);
             std::memset(d, 0x5A, 64);
             // 300 rounds up to 320, leaving 960 - 320 - 32 = 608 behind it. A failed assertion
             // leaves only the lambda, so the loop still compares the statistics.
             ASSERT_EQ(ArenaRealloc(d, 300), d);
         },
         {320, 608, 320, 608, 320, 608}},
        {"shrinking gives the rest back to the free block behind",
         [&] { ASSERT_EQ(ArenaRealloc(d, 32), d); },
         {32, 896, 32, 896, 32, 896}},
    };
    for (const Step& step : steps) {
        step.run();
        ArenaStatistics statistics{};
        ArenaGetStatistics(arena, &statistics);
        EXPECT_TRUE(Matches(step.totals, statistics)) << step.what << ": " << Describe(statistics);
    }
    // Byte 31 is the last one inside the shrunk block, so the payload came through both
    // reallocations.
    EXPECT_EQ(static_cast<unsigned char*>(d)[31], 0x5A);
    ArenaClose(arena);
}

TEST(ArenaAllocatorTest, ReallocMovesWhenTheNextBlockIsUsedAndFailsWithoutLosingThePayload)
{
    ArenaMemory memory{};
    Arena* arena = ArenaInit(&memory, sizeof(memory));
    auto* first = static_cast<unsigned char*>(ArenaAlloc(arena, 32));
    // Keeps the block behind the first one in use, so the first cannot grow in place.
    void* second = ArenaAlloc(arena, 32);
    ASSERT_NE(second, nullptr);
    std::memset(first, 7, 32);
    auto* moved = static_cast<unsigned char*>(ArenaRealloc(first, 96));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, first);
    // The last byte of the old 32-byte payload must have been copied along.
    EXPECT_EQ(moved[31], 7);
    // The old block is free again and serves the next fitting request.
    EXPECT_EQ(ArenaAlloc(arena, 20), first);
    // 2000 bytes exceed the whole arena; the failed call must leave the block and its contents as
    // they were.
    EXPECT_EQ(ArenaRealloc(moved, 2000), nullptr);
    EXPECT_EQ(moved[0], 7);
    EXPECT_EQ(ArenaAlloc(arena, 2000), nullptr);
    auto* zeroed = static_cast<unsigned char*>(ArenaCalloc(arena, 4, 8));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(zeroed, zeroed + 32), std::vector<unsigned char>(32, 0));
    // The product of count and size does not fit in size_t, and the result must be null.
    EXPECT_EQ(ArenaCalloc(arena, SIZE_MAX / 2, 4), nullptr);
}

TEST(ArenaAllocatorTest, TooLittleMemoryCannotBeSetUp)
{
    ArenaMemory memory{};
    // Header and first boundary take 32 bytes; 64 more are the least an arena needs.
    EXPECT_EQ(ArenaInit(&memory, 95), nullptr);
    EXPECT_NE(ArenaInit(&memory, 96), nullptr);
    EXPECT_EQ(ArenaInit(nullptr, 1024), nullptr);
}

}  // namespace
}  // namespace ox::test
