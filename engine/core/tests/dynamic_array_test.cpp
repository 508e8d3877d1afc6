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
        array_ = DynamicArrayCreate(sizeof(std::int32_t), 0x3001A);
        ASSERT_NE(array_, nullptr);
    }

    void TearDown() override
    {
        if (array_ != nullptr) {
            DynamicArrayDestroy(array_);
        }
        EngineTest::TearDown();
    }

    void Fill(std::int32_t n)
    {
        for (std::int32_t i = 0; i < n; ++i) {
            *static_cast<std::int32_t*>(DynamicArrayAdd(array_, 0x3001A)) = i;
        }
    }

    std::int32_t At(std::int32_t index) const
    {
        return *static_cast<std::int32_t*>(DynamicArrayGetItem(array_, index));
    }

    DynamicArray* array_ = nullptr;
};

TEST_F(DynamicArrayTest, StartsWithRoomForTwentyAndGrowsByAQuarter)
{
    EXPECT_EQ(array_->capacity, 20);
    EXPECT_EQ(Memory().allocHints.back(), 0x103001Au);
    Fill(20);
    EXPECT_EQ(array_->capacity, 20);
    Fill(1);
    EXPECT_EQ(array_->capacity, 25);
    EXPECT_EQ(At(19), 19);  // kept across the move
    EXPECT_EQ(At(20), 0);
    EXPECT_EQ(At(0), 0);
    EXPECT_EQ(DynamicArrayGetCount(array_), 21);
    EXPECT_EQ(DynamicArrayGetEnd(array_), DynamicArrayGetItem(array_, 21));
}

TEST_F(DynamicArrayTest, AddManyGrowsWhenTheBatchReachesTheCapacity)
{
    Fill(10);
    void* first = DynamicArrayAddMany(array_, 10, 0x3001A);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(array_->capacity, 20 + 5 + 10);
    EXPECT_EQ(first, DynamicArrayGetItem(array_, 10));
    EXPECT_EQ(DynamicArrayGetCount(array_), 20);
}

TEST_F(DynamicArrayTest, FailedGrowthLeavesTheArrayAndRecordsOutOfMemory)
{
    Fill(20);
    void* storage = DynamicArrayGetStorage(array_);
    Memory().failRealloc = true;
    EXPECT_EQ(DynamicArrayAdd(array_, 0x3001A), nullptr);
    EXPECT_EQ(DynamicArrayGetCount(array_), 20);
    EXPECT_EQ(array_->capacity, 20);
    EXPECT_EQ(DynamicArrayGetStorage(array_), storage);
    EngineError error{};
    ErrorGet(&error);
    EXPECT_EQ(error.code, kErrorOutOfMemory);
}

TEST_F(DynamicArrayTest, RemoveAtMovesTheLaterElementsDown)
{
    Fill(5);
    EXPECT_EQ(DynamicArrayRemoveAt(array_, 1), 1);
    EXPECT_EQ(DynamicArrayGetCount(array_), 4);
    EXPECT_EQ(At(1), 2);
    EXPECT_EQ(At(3), 4);
    DynamicArrayRemoveLast(array_, 2);
    EXPECT_EQ(DynamicArrayGetCount(array_), 2);
}

TEST_F(DynamicArrayTest, EmptyArrayHasNoDataButKeepsItsStorage)
{
    Fill(3);
    DynamicArrayEmpty(array_);
    EXPECT_EQ(DynamicArrayGetData(array_), nullptr);
    EXPECT_NE(DynamicArrayGetStorage(array_), nullptr);
    EXPECT_EQ(DynamicArrayDetachData(array_), nullptr);
    array_ = nullptr;
}

TEST_F(DynamicArrayTest, DetachedDataBelongsToTheCaller)
{
    Fill(3);
    auto* data = static_cast<std::int32_t*>(DynamicArrayDetachData(array_));
    array_ = nullptr;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[2], 2);
    EXPECT_EQ(DynamicArrayFreeData(data), 1);
}

TEST_F(DynamicArrayTest, CreationFailureFreesTheRecordAndRecordsOutOfMemory)
{
    Memory().failAlloc = true;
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
