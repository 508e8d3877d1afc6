/*
 * Tests locking of vertex and index buffers on the null device: what bytes survive an unlock or a
 * discard, which locks are refused and how locks nest. The tests go through the Direct3D
 * interfaces and turn to the null classes for what those do not show, such as the lock count. Each
 * test calls Open before it makes a buffer.
 */
#include "platform/d3d9/null/null_buffers.h"
#include "platform/d3d9/tests/null_device_fixture.h"

#include <cstring>

namespace d3d9::testing {
namespace {

// Writes the characters without their terminator. A failed ASSERT leaves only this helper, so the
// calling test still runs on.
void Write(IDirect3DVertexBuffer9* buffer, UINT offset, const char* text, DWORD flags)
{
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(offset, static_cast<UINT>(std::strlen(text)), &data, flags), D3D_OK);
    std::memcpy(data, text, std::strlen(text));
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
}

// Uses EXPECT because ASSERT cannot stand in a function that returns a value.
std::string Read(IDirect3DVertexBuffer9* buffer, UINT offset, UINT size)
{
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(offset, size, &data, D3DLOCK_READONLY), D3D_OK);
    std::string text(static_cast<const char*>(data), size);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    return text;
}

TEST_F(NullDeviceTest, BytesWrittenIntoALockedBufferAreThereAfterUnlock)
{
    Open();
    const Ref<IDirect3DVertexBuffer9> buffer = MakeVertexBuffer(64, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
    Write(buffer.Get(), 0, "first", 0);
    Write(buffer.Get(), 32, "second", 0);
    EXPECT_EQ(Read(buffer.Get(), 0, 5), "first");
    EXPECT_EQ(Read(buffer.Get(), 32, 6), "second");

    void* whole = nullptr;
    // Offset 0 with size 0 locks the whole buffer, so the second text must be found at byte 32 of
    // the pointer.
    ASSERT_EQ(buffer->Lock(0, 0, &whole, 0), D3D_OK);
    EXPECT_EQ(std::memcmp(static_cast<const char*>(whole) + 32, "second", 6), 0);
    buffer->Unlock();
}

TEST_F(NullDeviceTest, DiscardDropsTheOldContentsAndNoOverwriteKeepsThem)
{
    Open();
    const Ref<IDirect3DVertexBuffer9> buffer =
        MakeVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT);
    Write(buffer.Get(), 0, "kept", D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
    Write(buffer.Get(), 4, "added", D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK);
    // The two writes are adjacent, 4 + 5 = 9 bytes, so one read shows that the second kept the
    // first.
    EXPECT_EQ(Read(buffer.Get(), 0, 9), "keptadded");

    Write(buffer.Get(), 0, "new", D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
    EXPECT_EQ(Read(buffer.Get(), 0, 3), "new");
    // Bytes 4 to 8 were not written after the discard, so finding "added" there would mean that
    // the old contents were kept.
    EXPECT_NE(Read(buffer.Get(), 4, 5), "added");

    const std::vector<RecordedCall> locks = m_null->Calls().Named("IDirect3DVertexBuffer9::Lock");
    ASSERT_GE(locks.size(), 3u);
    // The first two locks are the first two writes, and argument 3 holds the flags: discard 0x2000
    // or no-overwrite 0x1000, each with no-system-lock 0x800.
    EXPECT_EQ(locks[0].arguments[3], 0x2800u);
    EXPECT_EQ(locks[1].arguments[3], 0x1800u);
}

TEST_F(NullDeviceTest, RefusesLocksThePlatformRefuses)
{
    Open();
    const Ref<IDirect3DVertexBuffer9> managed = MakeVertexBuffer(64, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
    void* data = nullptr;
    // Discard and no-overwrite are for dynamic buffers, which this one is not.
    EXPECT_EQ(managed->Lock(0, 0, &data, D3DLOCK_DISCARD), D3DERR_INVALIDCALL);
    EXPECT_EQ(managed->Lock(0, 0, &data, D3DLOCK_NOOVERWRITE), D3DERR_INVALIDCALL);
    // 60 + 8 = 68 runs past the 64 bytes, and offset 65 is already outside even with size 0.
    EXPECT_EQ(managed->Lock(60, 8, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(managed->Lock(65, 0, &data, 0), D3DERR_INVALIDCALL);
    // Also shows that none of the refused locks above was counted.
    EXPECT_EQ(managed->Unlock(), D3DERR_INVALIDCALL);

    // Locks nest: each needs its unlock.
    ASSERT_EQ(managed->Lock(0, 8, &data, 0), D3D_OK);
    ASSERT_EQ(managed->Lock(8, 8, &data, 0), D3D_OK);
    EXPECT_EQ(managed->Unlock(), D3D_OK);
    EXPECT_EQ(NullVertexBuffer::From(managed.Get())->LockCount(), 1u);
    EXPECT_EQ(managed->Unlock(), D3D_OK);
}

TEST_F(NullDeviceTest, IndexBuffersKeepTheirFormatAndBytes)
{
    Open();
    IDirect3DIndexBuffer9* raw = nullptr;
    // A depth format is no index format, so creation must fail.
    EXPECT_EQ(m_device->CreateIndexBuffer(8, D3DUSAGE_WRITEONLY, D3DFMT_D16, D3DPOOL_MANAGED, &raw, nullptr),
              D3DERR_INVALIDCALL);
    ASSERT_EQ(m_device->CreateIndexBuffer(8, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &raw, nullptr),
              D3D_OK);
    const Ref<IDirect3DIndexBuffer9> indices = Ref<IDirect3DIndexBuffer9>::Adopt(raw);
    void* data = nullptr;
    ASSERT_EQ(indices->Lock(0, 4, &data, 0), D3D_OK);
    const WORD written[2] = {7, 9};
    std::memcpy(data, written, sizeof written);
    indices->Unlock();
    D3DINDEXBUFFER_DESC desc{};
    indices->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_INDEX16);
    EXPECT_EQ(desc.Size, 8u);
    // The second index starts at byte 2, and its low byte comes first on a little-endian machine,
    // hence 9.
    EXPECT_EQ(NullIndexBuffer::From(indices.Get())->Bytes()[2], 9);
}

}  // namespace
}  // namespace d3d9::testing
