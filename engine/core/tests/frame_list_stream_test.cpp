/*
 * Checks that frame hierarchies survive being written to a stream and read back, and that damaged
 * chunks are refused without leaving frames behind. Chunk builds the bytes of a frame-list chunk
 * by hand, with a count or struct size that may be false, and ReadChunk feeds such bytes to the
 * reader. The fixture adds a four-byte tag to each frame, streamed as plug-in data in the frame's
 * extension chunk. A test that reads successfully must destroy the frames and also deinitialize
 * the list, since the list owns only its array.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/frame.h"
#include "engine/core/frame_list.h"
#include "engine/core/stream_typed.h"
#include "frame_camera_fixture.h"

namespace ox::test {

namespace {

constexpr std::uint32_t kTagPlugin = 0x1F1;
// Stays -1 until the plug-in is registered, so Tag must not be used before the fixture has set up
// the engine.
std::int32_t tagOffset = -1;

std::uint32_t& Tag(Frame* frame)
{
    return *reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(frame) + tagOffset);
}

// Frames carry a tag that is streamed when it is not zero.
class FrameListStreamTest : public FrameCameraTest {
protected:
    void RegisterObjectPlugins() override
    {
        // No constructor is passed, so nothing here clears the tag of a new frame. A test that
        // writes frames has to set the tag of each one first.
        tagOffset = FrameRegisterPlugin(4, kTagPlugin, nullptr, nullptr, nullptr);
        ASSERT_GE(tagOffset, 0);
        FrameRegisterPluginStream(
            kTagPlugin,
            [](Stream* stream, std::int32_t, void* object, std::int32_t offset, std::int32_t) {
                return StreamReadInt32(stream, static_cast<char*>(object) + offset, 4);
            },
            [](Stream* stream, std::int32_t, const void* object, std::int32_t offset, std::int32_t) {
                return StreamWriteInt32(stream, static_cast<const char*>(object) + offset, 4);
            },
            [](const void* object, std::int32_t offset, std::int32_t) -> std::int32_t {
                // A size of 0 keeps the tag out of the stream altogether, its sub-chunk header
                // included.
                return *reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(object) + offset) ? 4 : 0;
            });
    }

    void TearDown() override
    {
        // One test switches the read mode to 0. It is put back here so that the tests that run
        // afterwards still get their dirty roots.
        FrameListSetReadMode(1);
        FrameCameraTest::TearDown();
    }

    // Reads a frame-list chunk from the bytes, its header first.
    static FrameList* ReadChunk(std::vector<std::uint8_t>& bytes, FrameList* list)
    {
        // FrameListStreamRead expects the stream to stand just behind the chunk header, so the
        // header is consumed here. A header that can't be read or has another type gives null, and
        // the stream is closed in either case.
        Stream* stream = OpenReader(bytes);
        ChunkHeader header;
        FrameList* result = nullptr;
        if (StreamReadChunkHeader(stream, &header) && header.type == kChunkFrameList) {
            result = FrameListStreamRead(stream, list);
        }
        StreamClose(stream, nullptr);
        return result;
    }

    static void DestroyRead(FrameList* list)
    {
        // A record's parent index is lower than its own, so going backwards destroys children
        // before their parents. The other way round, each destroyed parent would turn its children
        // into new dirty roots.
        for (std::int32_t i = list->count - 1; i >= 0; --i) {
            FrameDestroy(list->frames[i]);
        }
        FrameListDeinitialize(list);
    }
};

struct Record {
    float rows[12];
    std::int32_t parent;
};

constexpr Record Identity(std::int32_t parent)
{
    return Record{{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, parent};
}

// Marks an argument as "use the real value". It lies outside the 32-bit range of counts and sizes,
// so even a false value such as -5 can't be mistaken for it.
constexpr std::int64_t kTrue = INT64_MIN;

// A frame-list chunk from records; the struct size and count may lie, and the extension chunks
// may be left out.
std::vector<std::uint8_t> Chunk(const std::vector<Record>& records, std::int64_t count = kTrue,
                                std::int64_t structSize = kTrue, bool extensions = true)
{
    std::vector<std::uint8_t> body;
    // Four bytes of count, then 56 per record: 12 floats make 48, and the parent index and one
    // more word add 8. Three records give 4 + 168 = 172.
    const std::uint32_t realStruct = 4 + 56 * static_cast<std::uint32_t>(records.size());
    AppendHeader(body, kChunkStruct, structSize == kTrue ? realStruct : static_cast<std::uint32_t>(structSize));
    AppendWord(body, static_cast<std::uint32_t>(count == kTrue ? records.size() : count));
    for (const Record& record : records) {
        for (float value : record.rows) {
            AppendFloat(body, value);
        }
        AppendWord(body, static_cast<std::uint32_t>(record.parent));
        // This word is the same whatever the rows hold, so flags that differ after a read must
        // come from the rows.
        AppendWord(body, 0x20003);
    }
    if (extensions) {
        for (std::size_t i = 0; i < records.size(); ++i) {
            AppendHeader(body, kChunkExtension, 0);
        }
    }
    std::vector<std::uint8_t> bytes;
    // The outer size is taken from the finished body, so it is true even when the struct size or
    // the count inside is not.
    AppendHeader(bytes, kChunkFrameList, static_cast<std::uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

TEST_F(FrameListStreamTest, RoundTripKeepsHierarchyMatricesAndPluginData)
{
    Frame* root = FrameCreate();
    Frame* b = FrameCreate();
    Frame* c = FrameCreate();
    Frame* d = FrameCreate();
    const Vector3 axis{0.0f, 1.0f, 0.0f};
    const Vector3 shift{1.0f, 2.0f, 3.0f};
    FrameRotate(b, &axis, 30.0f, kCombineReplace);
    FrameTranslate(c, &shift, kCombineReplace);
    FrameTranslate(root, &shift, kCombineReplace);
    FrameAddChild(root, d);
    FrameAddChild(root, b);
    FrameAddChild(b, c);
    for (Frame* frame : {root, b, d}) {
        // The tag area has no constructor, so the zeros are written by hand; they make c the only
        // frame with plug-in data in the stream.
        Tag(frame) = 0;
    }
    Tag(c) = 0xC0FFEE;
    FrameSyncDirtyList();
    FrameList written;
    ASSERT_EQ(FrameListInitialize(&written, root), &written);

    Stream* writer = OpenWriter();
    ASSERT_EQ(FrameListStreamWrite(&written, writer), &written);
    std::vector<std::uint8_t> bytes = CloseWriter(writer);
    EXPECT_EQ(bytes.size(), 12u + FrameListStreamGetSize(&written));
    // The struct header and count take 16 bytes, the four records 224, the four extension headers
    // 48, and c's tag 16 with its own header: 304 in all.
    EXPECT_EQ(FrameListStreamGetSize(&written), 16u + 56u * 4 + 4 * 12u + 16u);

    FrameList read{nullptr, 0};
    ASSERT_EQ(ReadChunk(bytes, &read), &read);
    ASSERT_EQ(read.count, written.count);
    // Only the root is listed after the read. The world matrices are not streamed, so the sync
    // below has to compute them before they are compared.
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{read.frames[0]});
    FrameSyncDirtyList();
    for (std::int32_t i = 0; i < read.count; ++i) {
        const Frame* original = written.frames[i];
        const Frame* copy = read.frames[i];
        // Modelling rows are stored as raw floats and must come back bit for bit, while the world
        // positions are recomputed and only need to be close.
        EXPECT_EQ(std::memcmp(&copy->modelling.right, &original->modelling.right, 12), 0);
        EXPECT_EQ(std::memcmp(&copy->modelling.pos, &original->modelling.pos, 12), 0);
        EXPECT_NEAR(copy->world.pos.x, original->world.pos.x, 1e-5f);
        EXPECT_NEAR(copy->world.pos.y, original->world.pos.y, 1e-5f);
        EXPECT_NEAR(copy->world.pos.z, original->world.pos.z, 1e-5f);
        // Frames have new addresses after a read, so parents are compared by their index in each
        // list; -1 stands for no parent.
        std::int32_t originalParent = -1;
        std::int32_t copyParent = -1;
        if (original->header.parent) {
            FrameListFindFrame(&written, static_cast<Frame*>(original->header.parent), &originalParent);
        }
        if (copy->header.parent) {
            FrameListFindFrame(&read, static_cast<Frame*>(copy->header.parent), &copyParent);
        }
        EXPECT_EQ(copyParent, originalParent);
        EXPECT_EQ(FrameGetRoot(copy), read.frames[0]);
        EXPECT_EQ(copy->modelling.flags, kMatrixFlagOrthonormal);
    }
    std::int32_t cIndex;
    ASSERT_TRUE(FrameListFindFrame(&written, c, &cIndex));
    EXPECT_EQ(Tag(read.frames[cIndex]), 0xC0FFEEu);
    FrameListDeinitialize(&written);
    FrameDestroyHierarchy(read.frames[0]);
    FrameListDeinitialize(&read);
    FrameDestroyHierarchy(root);
    EXPECT_EQ(LiveFrames(), 0);
}

TEST_F(FrameListStreamTest, ReadFlagsTrustOnlyProperRotations)
{
    // The rows are still unit length and perpendicular, but the determinant is -1, so this is a
    // reflection and must not be flagged orthonormal. The next record fails because its first row
    // has length 2.
    const Record mirrored{{-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, -1};
    const Record scaled{{2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, -1};
    std::vector<std::uint8_t> bytes = Chunk({Identity(-1), mirrored, scaled});
    FrameList list{nullptr, 0};
    ASSERT_EQ(ReadChunk(bytes, &list), &list);
    EXPECT_EQ(list.frames[0]->modelling.flags, kMatrixFlagOrthonormal);
    EXPECT_EQ(list.frames[1]->modelling.flags, 0u);
    EXPECT_EQ(list.frames[2]->modelling.flags, 0u);
    // All three records have parent -1, so each becomes a root of its own.
    EXPECT_EQ(DirtyRoots().size(), 3u);
    DestroyRead(&list);
}

TEST_F(FrameListStreamTest, ReadModeZeroLinksWithoutTheDirtyList)
{
    FrameListSetReadMode(0);
    std::vector<std::uint8_t> bytes = Chunk({Identity(-1), Identity(0), Identity(1)});
    FrameList list{nullptr, 0};
    ASSERT_EQ(ReadChunk(bytes, &list), &list);
    // In this mode the parent links and root pointers are still set, but the caller has to mark
    // the hierarchy dirty if it wants a sync.
    EXPECT_TRUE(DirtyRoots().empty());
    EXPECT_EQ(FrameGetRoot(list.frames[2]), list.frames[0]);
    EXPECT_EQ(FrameCount(list.frames[0]), 3);
    DestroyRead(&list);
}

TEST_F(FrameListStreamTest, ExtraStructBytesAreSkipped)
{
    // The struct announces 68 bytes where one record needs 60, so the reader must skip 8 to find
    // the extension chunk.
    std::vector<std::uint8_t> bytes = Chunk({Identity(-1)}, kTrue, 4 + 56 + 8);
    // The extra bytes sit between the records and the extension chunks.
    bytes.insert(bytes.begin() + 12 + 12 + 4 + 56, 8, 0xAB);
    FrameList list{nullptr, 0};
    ASSERT_EQ(ReadChunk(bytes, &list), &list);
    EXPECT_EQ(list.count, 1);
    DestroyRead(&list);
}

TEST_F(FrameListStreamTest, EmptyListReadsAsNoFrames)
{
    std::vector<std::uint8_t> bytes = Chunk({});
    // The count starts at 7 to show that the reader overwrites it even when there are no records.
    FrameList list{nullptr, 7};
    ASSERT_EQ(ReadChunk(bytes, &list), &list);
    EXPECT_EQ(list.count, 0);
    FrameListDeinitialize(&list);
}

struct HostileCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint32_t error;  // 0: any error
};

std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> bytes, std::size_t cut)
{
    // The cut must not exceed the size, because the unsigned subtraction would wrap to a huge
    // length.
    bytes.resize(bytes.size() - cut);
    return bytes;
}

std::vector<std::uint8_t> WithOldStructVersion()
{
    std::vector<std::uint8_t> bytes = Chunk({Identity(-1)});
    // The struct header's stamp: version 0x34000.
    const std::uint32_t stamp = 0x340;
    // Skips the outer header (12 bytes) and the type and size of the struct header (8) to reach
    // its third word.
    std::memcpy(bytes.data() + 12 + 8, &stamp, 4);
    return bytes;
}

std::vector<std::uint8_t> WithLyingExtension()
{
    std::vector<std::uint8_t> bytes = Chunk({Identity(-1)}, kTrue, kTrue, false);
    // The extension has room for just the sub-chunk's own header, yet that header claims 1000
    // bytes of data.
    AppendHeader(bytes, kChunkExtension, 12);
    AppendHeader(bytes, kTagPlugin, 1000);
    return bytes;
}

TEST_F(FrameListStreamTest, HostileChunksAreRefusedWithoutLeavingFrames)
{
    // Cutting 30 bytes leaves two whole records and 26 bytes of the third, so frames already exist
    // when the read fails. For the huge count, 0x7FFFFFFF * 56 wraps to 4294967240 in 32 bits and
    // would seem to fit the struct; the size check needs wider arithmetic.
    const HostileCase cases[] = {
        {"records cut short", Truncated(Chunk({Identity(-1), Identity(0), Identity(1)}, kTrue, kTrue, false), 30), 0},
        {"extension chunks missing", Chunk({Identity(-1), Identity(0)}, kTrue, kTrue, false), 0},
        {"parent index forward", Chunk({Identity(1), Identity(-1)}), kErrorRead},
        {"parent index itself", Chunk({Identity(-1), Identity(1)}), kErrorRead},
        {"parent index far out", Chunk({Identity(-1), Identity(0x7FFFFFFF)}), kErrorRead},
        {"negative count", Chunk({Identity(-1)}, -5), kErrorRead},
        {"count beyond the struct", Chunk({Identity(-1)}, 1000), kErrorRead},
        {"huge count and struct size", Chunk({Identity(-1)}, 0x7FFFFFFF, 0xFFFFFFFF), 0},
        {"struct smaller than the count", Chunk({Identity(-1)}, kTrue, 2), kErrorRead},
        {"struct version too old", WithOldStructVersion(), kErrorBadChunkVersion},
        {"extension sub-chunk lying about its size", WithLyingExtension(), kErrorRead},
    };
    for (const HostileCase& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        std::vector<std::uint8_t> bytes = hostile.bytes;
        FrameList list{nullptr, 0};
        EXPECT_EQ(ReadChunk(bytes, &list), nullptr);
        EXPECT_EQ(list.frames, nullptr);
        // The slot keeps the first error until it is read, so it is taken in each round; otherwise
        // one case would hide the error of the next.
        const EngineError error = TakeError();
        if (hostile.error != 0) {
            EXPECT_EQ(error.code, hostile.error);
        } else {
            EXPECT_NE(error.code, 0u);
        }
        EXPECT_EQ(LiveFrames(), 0);
        EXPECT_TRUE(DirtyRoots().empty());
    }
}

TEST_F(FrameListStreamTest, ArrayGrowsWithTheRecordsThatArrive)
{
    std::vector<Record> records{Identity(-1)};
    for (std::int32_t i = 1; i < 300; ++i) {
        // Halving the index keeps each parent before its child and joins all records into one
        // tree; record 299 hangs under 149.
        records.push_back(Identity(i / 2));
    }
    std::vector<std::uint8_t> bytes = Chunk(records);
    FrameList list{nullptr, 0};
    ASSERT_EQ(ReadChunk(bytes, &list), &list);
    EXPECT_EQ(list.count, 300);
    EXPECT_EQ(FrameCount(list.frames[0]), 300);
    EXPECT_EQ(list.frames[299]->header.parent, list.frames[149]);
    FrameDestroyHierarchy(list.frames[0]);
    FrameListDeinitialize(&list);

    // Seventy million records announced, one present.
    std::vector<std::uint8_t> lying = Chunk({Identity(-1)}, 70000000, 0xFFFFFFFF);
    // 70000000 records need 3920000004 bytes, which the announced struct size allows, so only the
    // end of the data stops this read. Clearing the log limits the check to this read: an array
    // sized from the count would show up as a request far above 1 MiB.
    Memory().allocSizes.clear();
    EXPECT_EQ(ReadChunk(lying, &list), nullptr);
    EXPECT_NE(TakeError().code, 0u);
    for (std::size_t size : Memory().allocSizes) {
        EXPECT_LT(size, 1u << 20);
    }
    EXPECT_EQ(LiveFrames(), 0);
}

TEST_F(FrameListStreamTest, FailedWriteReturnsNull)
{
    Frame* root = FrameCreate();
    FrameList list;
    FrameListInitialize(&list, root);
    // The write callback reports 0 for every call, so the very first write fails and the null
    // result has to travel up to the caller.
    StreamCustom failing{nullptr, nullptr, [](void*, const void*, std::uint32_t) { return 0; }, nullptr, nullptr};
    Stream* stream = StreamOpen(kStreamTypeCustom, kStreamAccessWrite, &failing);
    EXPECT_EQ(FrameListStreamWrite(&list, stream), nullptr);
    StreamClose(stream, nullptr);
    FrameListDeinitialize(&list);
    FrameDestroy(root);
}

}  // namespace

}  // namespace ox::test
