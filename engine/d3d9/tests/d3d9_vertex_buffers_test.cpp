/*
 * Checks the driver's two sources of vertex buffers over the null back end: managed ranges cut
 * from pooled buffers, and four rotating dynamic buffers that successive locks append to. The
 * fixture starts the engine and then clears the recorded calls, so each test sees the creations
 * and locks that follow. The tests judge the result both by those recorded calls and by the
 * driver's own state in d3d9VertexBufferPools and d3d9DynamicVertexBuffers, which some of them
 * also set by hand to fake a filled buffer.
 */
#include "engine/d3d9/d3d9_device_reset.h"
#include "engine/d3d9/d3d9_dynamic_vertex_buffers.h"
#include "engine/d3d9/d3d9_vertex_buffer_pools.h"
#include "engine/d3d9/tests/d3d9_driver_fixture.h"

namespace ox::testing {
namespace {

class D3D9VertexBufferTest : public D3D9DriverTest {
protected:
    void SetUp() override
    {
        D3D9DriverTest::SetUp();
        Start();
        // The start creates vertex buffers of its own, which would otherwise be counted with those
        // of the test.
        Null().ClearRecords();
    }

    struct Lock {
        int result;
        IDirect3DVertexBuffer9* buffer;
        UINT first;
    };

    // Locks room for count vertices and unlocks it at once, so a test can make several locks in a
    // row. The first member is a vertex index and not a byte offset. A refused lock comes back
    // with result 0 and is not unlocked.
    Lock LockVertices(UINT stride, UINT count)
    {
        Lock lock{0, nullptr, 0};
        void* data = nullptr;
        lock.result = D3D9DynamicVertexBufferLock(stride, count, &lock.buffer, &data, &lock.first);
        if (lock.result) {
            EXPECT_NE(data, nullptr);
            EXPECT_EQ(D3D9VertexBufferUnlock(lock.buffer), 1);
        }
        return lock;
    }

    // The flags of the last vertex-buffer lock the device saw: {offset, size, flags}.
    static std::vector<std::uint64_t> LastLock()
    {
        const auto locks = Null().Calls().Named("IDirect3DVertexBuffer9::Lock");
        if (locks.empty()) {
            // An empty list equals no expected triple, so a missing lock fails the comparison
            // instead of reading past the start of the arguments.
            return {};
        }
        const auto& arguments = locks.back().arguments;  // the buffer, then offset, size and flags
        return {arguments.end() - 3, arguments.end()};
    }

    // Returns a reference, so a test can set a slot's used count without really filling the
    // buffer.
    static D3D9RotatingSlot& Slot(int index) { return d3d9DynamicVertexBuffers.slots[index]; }
};

TEST_F(D3D9VertexBufferTest, StartFillsFourRotatingBuffersInTheDefaultPool)
{
    for (int slot = 0; slot < kD3D9RotatingSlots; ++slot) {
        EXPECT_NE(Slot(slot).buffer, nullptr);
        EXPECT_EQ(Slot(slot).size, kD3D9RotatingBufferSize);
    }
    // The four rotating buffers and the index buffers of immediate 2D and 3D.
    EXPECT_EQ(Null().DefaultPoolResources(), 6u);
}

TEST_F(D3D9VertexBufferTest, ManagedRangesAreCutFromOneBufferAndMergeWhenFreed)
{
    IDirect3DVertexBuffer9* buffers[3] = {};
    UINT offsets[3] = {};
    for (int index = 0; index < 3; ++index) {
        // The second argument is in bytes: 240 is ten vertices of 24, so the ranges start at 0,
        // 240 and 480.
        ASSERT_EQ(D3D9VertexBufferAlloc(24, 240, &buffers[index], &offsets[index]), 1);
    }
    EXPECT_EQ(Count("CreateVertexBuffer"), 1u);
    EXPECT_EQ(buffers[1], buffers[0]);
    EXPECT_EQ(offsets[1], 240u);
    // 0x20000 is 131072, which 24 does not divide; rounding up gives 5462 vertices or 131088
    // bytes.
    EXPECT_EQ(offsets[2], 480u);
    // The buffer holds the default size rounded up to the stride.
    EXPECT_EQ(Null().Calls().Named("CreateVertexBuffer").at(0).arguments.at(0), (0x20000u + 23) / 24 * 24);

    // The outer ranges go first, so freeing the middle one has to join it with free neighbours on
    // both sides. Only then is a single range left that covers the whole buffer.
    D3D9VertexBufferFree(24, 240, buffers[0], offsets[0]);
    D3D9VertexBufferFree(24, 240, buffers[2], offsets[2]);
    D3D9VertexBufferFree(24, 240, buffers[1], offsets[1]);
    const D3D9VertexBufferPool* pool = d3d9VertexBufferPools.pools;
    ASSERT_NE(pool, nullptr);
    ASSERT_NE(pool->ranges, nullptr);
    EXPECT_EQ(pool->ranges->next, nullptr);
    EXPECT_EQ(pool->ranges->offset, 0u);
    EXPECT_EQ(pool->ranges->size, (0x20000u + 23) / 24 * 24);
}

TEST_F(D3D9VertexBufferTest, OversizedManagedRequestGetsABufferOfExactlyItsSize)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    // Starts at a value other than 0, so that the 0 below proves the call wrote it.
    UINT offset = 7;
    ASSERT_EQ(D3D9VertexBufferAlloc(16, 0x30000, &buffer, &offset), 1);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(Null().Calls().Named("CreateVertexBuffer").at(0).arguments.at(0), 0x30000u);
    // Wholly used: no free range is left in the pool.
    EXPECT_EQ(d3d9VertexBufferPools.pools->ranges, nullptr);
}

TEST_F(D3D9VertexBufferTest, FailedManagedCreationLeavesThePoolUnchanged)
{
    Null().FailNextCalls("CreateVertexBuffer", E_OUTOFMEMORY);
    IDirect3DVertexBuffer9* buffer = nullptr;
    UINT offset = 0;
    EXPECT_EQ(D3D9VertexBufferAlloc(16, 64, &buffer, &offset), 0);
    // The pool's record stays after the failure, but with neither a buffer nor a range. The
    // scripted failure is used up by then, so the same request succeeds below.
    ASSERT_NE(d3d9VertexBufferPools.pools, nullptr);
    EXPECT_EQ(d3d9VertexBufferPools.pools->ranges, nullptr);
    EXPECT_EQ(d3d9VertexBufferPools.pools->buffers, nullptr);
    EXPECT_EQ(D3D9VertexBufferAlloc(16, 64, &buffer, &offset), 1);
}

TEST_F(D3D9VertexBufferTest, DynamicLocksAppendWithoutOverwriteAndDiscardOnWrap)
{
    const Lock first = LockVertices(32, 100);
    ASSERT_EQ(first.result, 1);
    EXPECT_EQ(first.first, 0u);
    // 100 vertices of 32 bytes make 3200. The first lock of a buffer discards its old contents,
    // since nothing in them is needed any more.
    EXPECT_EQ(LastLock(), (std::vector<std::uint64_t>{0, 3200, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK}));
    // A second stride starts at the next multiple of it.
    const Lock second = LockVertices(24, 10);
    ASSERT_EQ(second.result, 1);
    EXPECT_EQ(second.buffer, first.buffer);
    // The first lock ended at 3200, which 24 does not divide, so the offset moves up to 134 * 24 =
    // 3216 and the first vertex is 134. The no-overwrite flag promises the device that the earlier
    // vertices stay untouched.
    EXPECT_EQ(second.first, 3216u / 24);
    EXPECT_EQ(LastLock(), (std::vector<std::uint64_t>{3216, 240, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK}));
    // Filling the other slots makes the next lock wrap to a fresh discard.
    for (int slot = 1; slot < kD3D9RotatingSlots; ++slot) {
        Slot(slot).used = kD3D9RotatingBufferSize;
    }
    // Asks for a whole buffer. Slot 0 already holds 3456 bytes and the others are marked full, so
    // no slot has room and the driver moves on to slot 1 and starts it afresh.
    const Lock wrapped = LockVertices(32, kD3D9RotatingBufferSize / 32);
    ASSERT_EQ(wrapped.result, 1);
    EXPECT_EQ(d3d9DynamicVertexBuffers.current, 1);
    EXPECT_EQ(wrapped.first, 0u);
    EXPECT_EQ(LastLock().back(), D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
}

TEST_F(D3D9VertexBufferTest, FullSlotMovesToALaterSlotWithRoomBeforeWrapping)
{
    // The lock needs 1600 bytes and the first two slots have 64 left, so slot 2 is the first with
    // room. Its 1000 used bytes round up to 1008, which makes the first vertex 63.
    Slot(0).used = kD3D9RotatingBufferSize - 64;
    Slot(1).used = kD3D9RotatingBufferSize - 64;
    Slot(2).used = 1000;
    const Lock lock = LockVertices(16, 100);
    ASSERT_EQ(lock.result, 1);
    EXPECT_EQ(d3d9DynamicVertexBuffers.current, 2);
    EXPECT_EQ(lock.first, 1008u / 16);
}

TEST_F(D3D9VertexBufferTest, RotationAfterPresentEmptiesTheSlotsAndAdvances)
{
    ASSERT_EQ(LockVertices(16, 10).result, 1);
    // Moves on by one slot and resets the used count of the slot it leaves. With four slots, three
    // more turns come back to slot 0.
    D3D9DynamicVertexBuffersRotate();
    EXPECT_EQ(d3d9DynamicVertexBuffers.current, 1);
    EXPECT_EQ(Slot(0).used, 0u);
    for (int turn = 0; turn < 3; ++turn) {
        D3D9DynamicVertexBuffersRotate();
    }
    EXPECT_EQ(d3d9DynamicVertexBuffers.current, 0);
}

TEST_F(D3D9VertexBufferTest, LargerLockReplacesTheSlotsBufferWithOneOfItsSize)
{
    // One vertex more than a rotating buffer holds, so the slot's buffer has to be replaced by one
    // 16 bytes larger.
    const Lock lock = LockVertices(16, kD3D9RotatingBufferSize / 16 + 1);
    ASSERT_EQ(lock.result, 1);
    EXPECT_EQ(Slot(d3d9DynamicVertexBuffers.current).size, kD3D9RotatingBufferSize + 16);
    EXPECT_EQ(Null().Calls().Named("CreateVertexBuffer").back().arguments.at(0), kD3D9RotatingBufferSize + 16);
}

TEST_F(D3D9VertexBufferTest, FailedReplacementRefusesTheLockAndLeavesTheSlotEmpty)
{
    Null().FailNextCalls("CreateVertexBuffer", E_OUTOFMEMORY);
    const Lock refused = LockVertices(16, kD3D9RotatingBufferSize / 16 + 1);
    EXPECT_EQ(refused.result, 0);
    const int slot = d3d9DynamicVertexBuffers.current;
    // The old buffer is gone by the time the creation fails. The size must drop to 0 with it, so
    // that the slot does not claim room it no longer has.
    EXPECT_EQ(Slot(slot).buffer, nullptr);
    EXPECT_EQ(Slot(slot).size, 0u);
    EXPECT_EQ(Count("IDirect3DVertexBuffer9::Lock"), 0u);
    // The next lock in that slot makes a buffer again.
    const Lock retried = LockVertices(16, 10);
    ASSERT_EQ(retried.result, 1);
    EXPECT_NE(Slot(d3d9DynamicVertexBuffers.current).buffer, nullptr);
}

TEST_F(D3D9VertexBufferTest, ReleasedDynamicBufferIsReusedForTheSameSize)
{
    IDirect3DVertexBuffer9* first = nullptr;
    ASSERT_EQ(D3D9DynamicVertexBufferCreate(1024, &first), 1);
    // Release keeps the buffer for later instead of giving it back to the device, so the next
    // request for 1024 bytes gets the same one without a second creation.
    D3D9DynamicVertexBufferRelease(first);
    IDirect3DVertexBuffer9* second = nullptr;
    ASSERT_EQ(D3D9DynamicVertexBufferCreate(1024, &second), 1);
    EXPECT_EQ(second, first);
    EXPECT_EQ(Count("CreateVertexBuffer"), 1u);
    EXPECT_EQ(Null().Calls().Named("CreateVertexBuffer").at(0).arguments.at(1), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
}

TEST_F(D3D9VertexBufferTest, WithoutHardwareLightingOnlySlotZeroIsFilledInSystemMemory)
{
    // The caps count at the start, so the engine is stopped, scripted and started again.
    ASSERT_EQ(EngineStop(), 1);
    Adapter().caps.DevCaps = 0;
    ASSERT_EQ(EngineStart(), 1);
    EXPECT_NE(Slot(0).buffer, nullptr);
    EXPECT_EQ(Slot(1).buffer, nullptr);
    EXPECT_EQ(Slot(1).size, 0u);
    // Only the 2D back end's own vertex buffer and its index buffer.
    EXPECT_EQ(Null().DefaultPoolResources(), 2u);
    const Lock lock = LockVertices(16, 10);
    ASSERT_EQ(lock.result, 1);
    const Lock second = LockVertices(16, 10);
    // An appending lock would have returned vertex 10 here.
    EXPECT_EQ(second.first, 0u);  // always at the start of the current slot
}

}  // namespace
}  // namespace ox::testing
