/*
 * Checks how an untyped array grows, shrinks, fails and hands over its data, using four-byte
 * integers on a started engine with logged memory functions. Fill writes ascending numbers, so a
 * value tells which position an element came from, and At reads it back. A test that detaches the
 * data must set m_array to null, or TearDown would destroy the array a second time.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/dynamic_array.h"
#include "engine/core/error.h"
#include "engine_fixture.h"

namespace ox::test {
namespace {

class DynamicArrayTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        BringUpTo(kEngineStateStarted);
        m_array = DynamicArrayCreate(sizeof(std::int32_t), 0x3001A);
        ASSERT_NE(m_array, nullptr);
    }

    void TearDown() override
    {
        // The array goes while the engine still runs, since the base class shuts the engine down.
        if (m_array != nullptr) {
            DynamicArrayDestroy(m_array);
        }
        EngineTest::TearDown();
    }

    // Numbering restarts at 0 on each call: Fill(20) and then Fill(1) leave 19 at index 19 and 0
    // at index 20.
    void Fill(std::int32_t n)
    {
        for (std::int32_t i = 0; i < n; ++i) {
            *static_cast<std::int32_t*>(DynamicArrayAdd(m_array, 0x3001A)) = i;
        }
    }

    std::int32_t At(std::int32_t index) const
    {
        return *static_cast<std::int32_t*>(DynamicArrayGetItem(m_array, index));
    }

    DynamicArray* m_array = nullptr;
};

TEST_F(DynamicArrayTest, StartsWithRoomForTwentyAndGrowsByAQuarter)
{
    EXPECT_EQ(m_array->capacity, 20);
    // The allocator receives the hint given at creation, 0x3001A, with 0x1000000 added.
    EXPECT_EQ(Memory().allocHints.back(), 0x103001Au);
    Fill(20);
    EXPECT_EQ(m_array->capacity, 20);
    Fill(1);
    // The twenty-first element finds the array full, and the capacity becomes 20 + 20 / 4 = 25.
    EXPECT_EQ(m_array->capacity, 25);
    EXPECT_EQ(At(19), 19);  // kept across the move
    EXPECT_EQ(At(20), 0);
    EXPECT_EQ(At(0), 0);
    EXPECT_EQ(DynamicArrayGetCount(m_array), 21);
    EXPECT_EQ(DynamicArrayGetEnd(m_array), DynamicArrayGetItem(m_array, 21));
}

TEST_F(DynamicArrayTest, AddManyGrowsWhenTheBatchReachesTheCapacity)
{
    Fill(10);
    void* first = DynamicArrayAddMany(m_array, 10, 0x3001A);
    ASSERT_NE(first, nullptr);
    // 10 used and 10 added only equal the capacity of 20, yet the array grows, by a quarter of the
    // old capacity (5) plus the batch (10).
    EXPECT_EQ(m_array->capacity, 20 + 5 + 10);
    EXPECT_EQ(first, DynamicArrayGetItem(m_array, 10));
    EXPECT_EQ(DynamicArrayGetCount(m_array), 20);
}

TEST_F(DynamicArrayTest, FailedGrowthLeavesTheArrayAndRecordsOutOfMemory)
{
    Fill(20);
    void* storage = DynamicArrayGetStorage(m_array);
    Memory().failRealloc = true;
    EXPECT_EQ(DynamicArrayAdd(m_array, 0x3001A), nullptr);
    EXPECT_EQ(DynamicArrayGetCount(m_array), 20);
    EXPECT_EQ(m_array->capacity, 20);
    EXPECT_EQ(DynamicArrayGetStorage(m_array), storage);
    EngineError error{};
    ErrorGet(&error);
    EXPECT_EQ(error.code, kErrorOutOfMemory);
}

TEST_F(DynamicArrayTest, RemoveAtMovesTheLaterElementsDown)
{
    Fill(5);
    EXPECT_EQ(DynamicArrayRemoveAt(m_array, 1), 1);
    EXPECT_EQ(DynamicArrayGetCount(m_array), 4);
    EXPECT_EQ(At(1), 2);
    // 0 1 2 3 4 has become 0 2 3 4, so the old last element now sits at index 3.
    EXPECT_EQ(At(3), 4);
    DynamicArrayRemoveLast(m_array, 2);
    EXPECT_EQ(DynamicArrayGetCount(m_array), 2);
}

TEST_F(DynamicArrayTest, EmptyArrayHasNoDataButKeepsItsStorage)
{
    Fill(3);
    DynamicArrayEmpty(m_array);
    EXPECT_EQ(DynamicArrayGetData(m_array), nullptr);
    EXPECT_NE(DynamicArrayGetStorage(m_array), nullptr);
    EXPECT_EQ(DynamicArrayDetachData(m_array), nullptr);
    // Detaching ends the array even when there is no data to return, so TearDown must not see it.
    m_array = nullptr;
}

TEST_F(DynamicArrayTest, DetachedDataBelongsToTheCaller)
{
    Fill(3);
    auto* data = static_cast<std::int32_t*>(DynamicArrayDetachData(m_array));
    m_array = nullptr;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[2], 2);
    EXPECT_EQ(DynamicArrayFreeData(data), 1);
}

TEST_F(DynamicArrayTest, CreationFailureFreesTheRecordAndRecordsOutOfMemory)
{
    Memory().failAlloc = true;
    // The count already includes the blocks of the engine and of the fixture's own array, so an
    // equal count afterwards means the failed creation left none behind.
    const std::int64_t before = Memory().live;
    EXPECT_EQ(DynamicArrayCreate(4, 0x30000), nullptr);
    EXPECT_EQ(Memory().live, before);
    Memory().failAlloc = false;
    EngineError error{};
    ErrorGet(&error);
    EXPECT_EQ(error.code, kErrorOutOfMemory);
}

}  // namespace
}  // namespace ox::test
