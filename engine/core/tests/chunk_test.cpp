/*
 * Chunk headers, strings and chunk groups are written to memory streams and read back, and
 * hand-made byte sequences check how the readers treat foreign, short or false data. A chunk
 * starts with three words, type, size and stamp, followed by a body of the stated size.
 * StreamFindChunk leaves the stream at the body of the chunk it found, which is where the group
 * reader expects to start. Refusals are checked by return value and mostly by the error taken
 * afterwards, so an earlier error has to be taken before it can be confused with a new one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core_modules_fixture.h"
#include "engine/core/chunk.h"
#include "engine/core/chunk_group.h"
#include "engine/core/memory.h"
#include "engine/core/string_chunk.h"

namespace ox::test {

namespace {

using ChunkTest = CoreModulesTest;

// Stamping is plain arithmetic on its arguments, so this test does without the engine fixture.
TEST(ChunkStampTest, StampsPackAndUnpackByTheLibraryRules)
{
    struct Case {
        std::uint32_t stamp;
        std::uint32_t version;
        std::uint32_t build;
        bool accepted;
    };
    // The low 16 bits of a new-style stamp are the build, 0x2D = 45 in the first row. An old-style
    // stamp is the version shifted right by 8 bits, so 0x350 gives 0x35000 and build 0. The
    // refused rows lie on both sides of the accepted range: 0x34000 is too low and 0x37003 already
    // too high.
    const Case cases[] = {
        {0x1C02002D, 0x37002, 45, true},  // what the engine writes
        {0x350, 0x35000, 0, true},        // old-style stamps carry the version only
        {0x370, 0x37000, 0, true},
        {0x310, 0x31000, 0, false},
        {0x371, 0x37100, 0, false},
        {ChunkLibraryStamp(0x37003, 1), 0x37003, 1, false},
        {ChunkLibraryStamp(0x34000, 7), 0x34000, 7, false},
    };
    for (const Case& c : cases) {
        std::uint32_t version = 0;
        std::uint32_t build = 0;
        ChunkLibraryUnstamp(c.stamp, &version, &build);
        EXPECT_EQ(version, c.version) << std::hex << c.stamp;
        EXPECT_EQ(build, c.build) << std::hex << c.stamp;
        EXPECT_EQ(ChunkVersionAccepted(version), c.accepted) << std::hex << c.stamp;
    }
    EXPECT_EQ(ChunkLibraryStamp(0x37002, 45), 0x1C02002Du);
}

TEST_F(ChunkTest, HeaderRoundTripWithTheSubChunkFlag)
{
    Stream* writer = OpenWriter();
    ASSERT_EQ(StreamWriteChunkHeader(writer, kChunkFrameList, 40, kChunkWriteVersion, kChunkWriteBuild), writer);
    std::vector<std::uint8_t> bytes = CloseWriter(writer);
    std::vector<std::uint8_t> expected;
    AppendHeader(expected, kChunkFrameList, 40);
    EXPECT_EQ(bytes, expected);

    Stream* reader = OpenReader(bytes);
    ChunkHeader header{};
    ASSERT_EQ(StreamReadChunkHeader(reader, &header), reader);
    EXPECT_EQ(header.type, kChunkFrameList);
    EXPECT_EQ(header.size, 40u);
    EXPECT_EQ(header.version, 0x37002u);
    EXPECT_EQ(header.build, 45u);
    // The header bytes hold only type, size and stamp, so the reader has to work this flag out
    // instead of reading it.
    EXPECT_EQ(header.hasSubChunks, 1);
    StreamClose(reader, nullptr);
}

TEST_F(ChunkTest, ShortHeaderFailsAtTheEndOfTheData)
{
    // The data ends halfway through the size word. The outputs are all null, yet the header still
    // has to be read in full and fail.
    std::vector<std::uint8_t> bytes = {1, 0, 0, 0, 4, 0};
    Stream* reader = OpenReader(bytes);
    EXPECT_EQ(StreamReadChunkHeaderInfo(reader, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(TakeError().code, kErrorEndOfStream);
    StreamClose(reader, nullptr);
}

TEST_F(ChunkTest, FindChunkSkipsOtherChunksAndChecksTheVersion)
{
    std::vector<std::uint8_t> bytes;
    AppendHeader(bytes, kChunkString, 4);
    AppendWord(bytes, 0);
    AppendHeader(bytes, kChunkExtension, 8);
    AppendWord(bytes, 1);
    AppendWord(bytes, 2);
    Stream* reader = OpenReader(bytes);
    std::uint32_t size = 0;
    std::uint32_t version = 0;
    ASSERT_EQ(StreamFindChunk(reader, kChunkExtension, &size, &version), 1);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(version, 0x37002u);
    // The stream stands at the start of the extension's body, so this search takes its two words
    // for a header and runs out after 8 of the 12 bytes.
    EXPECT_EQ(StreamFindChunk(reader, kChunkStruct, nullptr, nullptr), 0);
    StreamClose(reader, nullptr);

    // The type and size are fine, but the stamp 0x310 unpacks to version 0x31000, below the
    // accepted range.
    std::vector<std::uint8_t> old = {3, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x03, 0, 0};
    reader = OpenReader(old);
    // Takes whatever the failed search above left behind, so the code checked next belongs to this
    // stream.
    TakeError();
    EXPECT_EQ(StreamFindChunk(reader, kChunkExtension, nullptr, nullptr), 0);
    EXPECT_EQ(TakeError().code, kErrorBadChunkVersion);
    StreamClose(reader, nullptr);
}

TEST_F(ChunkTest, FindChunkStopsAtAChunkThatRunsPastTheData)
{
    std::vector<std::uint8_t> bytes;
    // Added in 32 bits, this size would wrap round and move the stream 16 bytes back. The valid
    // extension header further on is there to catch a search that does not stop.
    AppendHeader(bytes, kChunkString, 0xFFFFFFF0);
    AppendWord(bytes, 0);
    AppendHeader(bytes, kChunkExtension, 0);
    Stream* reader = OpenReader(bytes);
    EXPECT_EQ(StreamFindChunk(reader, kChunkExtension, nullptr, nullptr), 0);
    EXPECT_EQ(TakeError().code, kErrorEndOfStream);
    StreamClose(reader, nullptr);
}

std::vector<std::uint8_t> WrittenString(const char* text)
{
    Stream* writer = StreamOpen(kStreamTypeMemory, kStreamAccessWrite, nullptr);
    // The function returns a value, so the fatal ASSERT macros cannot be used in it.
    EXPECT_NE(StreamWriteString(text, writer), nullptr);
    StreamMemory memory{nullptr, 0};
    // Closing a memory writer hands its buffer to the caller, who frees it once the bytes are
    // copied.
    StreamClose(writer, &memory);
    std::vector<std::uint8_t> bytes(memory.buffer, memory.buffer + memory.length);
    MemoryFree(memory.buffer);
    return bytes;
}

TEST_F(ChunkTest, StringChunksArePaddedToFourBytes)
{
    std::vector<std::uint8_t> expected;
    AppendHeader(expected, kChunkString, 4);
    expected.insert(expected.end(), {'a', 'b', 'c', 0});
    EXPECT_EQ(WrittenString("abc"), expected);

    std::vector<std::uint8_t> empty;
    AppendHeader(empty, kChunkString, 4);
    AppendWord(empty, 0);
    EXPECT_EQ(WrittenString(""), empty);
    // A null string is written just like an empty one: a terminator padded to 4 bytes.
    EXPECT_EQ(WrittenString(nullptr), empty);

    // Four characters and the terminator make 5 bytes, padded to 8. StringStreamGetSize counts
    // this body without the 12-byte header.
    EXPECT_EQ(WrittenString("abcd").size(), 12u + 8u);
    EXPECT_EQ(StringStreamGetSize("abcd"), 8u);
    EXPECT_EQ(StringStreamGetSize(nullptr), 4u);
}

TEST_F(ChunkTest, StringRoundTripIntoABufferAndAnAllocation)
{
    // With its terminator the long text pads to 304 bytes, which still fits the 320-byte buffer.
    const std::string long_text(300, 'q');
    for (const std::string& text : {std::string("texture"), std::string(), long_text}) {
        std::vector<std::uint8_t> bytes = WrittenString(text.c_str());
        Stream* reader = OpenReader(bytes);
        char buffer[320];
        ASSERT_EQ(StreamReadString(buffer, sizeof buffer, reader), buffer);
        EXPECT_EQ(std::string(buffer), text);
        StreamClose(reader, nullptr);

        reader = OpenReader(bytes);
        // With no buffer given, the reader allocates one and the capacity is not a limit. The
        // caller has to release it with StringFree.
        char* allocated = StreamReadString(nullptr, 0, reader);
        ASSERT_NE(allocated, nullptr);
        EXPECT_EQ(std::string(allocated), text);
        EXPECT_EQ(StringFree(allocated), 1);
        StreamClose(reader, nullptr);
    }
}

TEST_F(ChunkTest, StringReaderSkipsOtherChunksFirst)
{
    std::vector<std::uint8_t> bytes;
    AppendHeader(bytes, kChunkStruct, 4);
    AppendWord(bytes, 0xFFFFFFFF);
    const std::vector<std::uint8_t> name = WrittenString("wheel");
    bytes.insert(bytes.end(), name.begin(), name.end());
    Stream* reader = OpenReader(bytes);
    char buffer[16];
    ASSERT_NE(StreamReadString(buffer, sizeof buffer, reader), nullptr);
    EXPECT_STREQ(buffer, "wheel");
    StreamClose(reader, nullptr);
}

TEST_F(ChunkTest, WideStringsKeepTheLowBytes)
{
    std::vector<std::uint8_t> bytes;
    AppendHeader(bytes, kChunkString16, 8);
    bytes.insert(bytes.end(), {0x41, 0, 0x42, 0, 0, 0, 0, 0});
    Stream* reader = OpenReader(bytes);
    // Filled with a visible character, so the two zeros expected at the end must have been written
    // by the reader. The four 16-bit units of the body fit the buffer exactly, one byte each.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    ASSERT_EQ(StreamReadString(buffer, sizeof buffer, reader), buffer);
    EXPECT_EQ(std::memcmp(buffer, "AB\0\0", 4), 0);
    StreamClose(reader, nullptr);
}

// Bodies that must be refused, each with the read error, leaving a caller's buffer terminated.
TEST_F(ChunkTest, HostileStringBodiesAreRefused)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint32_t capacity;
        // False where the body itself is sound and merely too long for the buffer, since an
        // allocating read has no reason to refuse it.
        bool refusedWithoutBuffer = true;
    };
    std::vector<Case> cases;
    {
        std::vector<std::uint8_t> bytes;
        AppendHeader(bytes, kChunkString, 12);
        // Ten characters and two zeros make 12 bytes, against a capacity of 8.
        bytes.insert(bytes.end(), {'l', 'o', 'n', 'g', 'e', 'r', 'n', 'a', 'm', 'e', 0, 0});
        cases.push_back({"body longer than the buffer", bytes, 8, false});
    }
    {
        std::vector<std::uint8_t> bytes;
        AppendHeader(bytes, kChunkString, 4);
        bytes.insert(bytes.end(), {'a', 'b', 'c', 'd'});
        cases.push_back({"no terminator", bytes, 16});
    }
    {
        std::vector<std::uint8_t> bytes;
        AppendHeader(bytes, kChunkString16, 8);
        bytes.insert(bytes.end(), {'a', 0, 'b', 0, 'c', 0, 'd', 0});
        cases.push_back({"wide string without terminator", bytes, 16});
    }
    {
        std::vector<std::uint8_t> bytes;
        AppendHeader(bytes, kChunkString, 8);
        // The header promises 8 bytes and 3 follow. Those 3 already look like a finished string,
        // so the reader has to notice the missing rest.
        bytes.insert(bytes.end(), {'a', 'b', 0});
        cases.push_back({"truncated body", bytes, 16});
    }
    {
        std::vector<std::uint8_t> bytes;
        // An empty string still takes 4 bytes, so a body of size 0 lacks even its terminator.
        AppendHeader(bytes, kChunkString, 0);
        cases.push_back({"empty body", bytes, 16});
    }
    for (Case& c : cases) {
        char buffer[16];
        // The filler shows how far the reader wrote: the bytes from the capacity onwards must
        // still hold it afterwards.
        std::memset(buffer, '#', sizeof buffer);
        Stream* reader = OpenReader(c.bytes);
        EXPECT_EQ(StreamReadString(buffer, c.capacity, reader), nullptr) << c.what;
        EXPECT_EQ(buffer[0], '\0') << c.what;
        for (std::uint32_t i = c.capacity; i < sizeof buffer; ++i) {
            EXPECT_EQ(buffer[i], '#') << c.what << " wrote past its capacity at " << i;
        }
        const std::uint32_t code = TakeError().code;
        EXPECT_TRUE(code == kErrorRead || code == kErrorEndOfStream) << c.what;
        StreamClose(reader, nullptr);

        if (c.refusedWithoutBuffer) {
            // The first reader has been consumed, so the allocating path gets a fresh stream over
            // the same bytes.
            reader = OpenReader(c.bytes);
            EXPECT_EQ(StreamReadString(nullptr, 0, reader), nullptr) << c.what;
            StreamClose(reader, nullptr);
        }
    }
}

TEST_F(ChunkTest, LyingStringSizeDoesNotAllocateWhatTheStreamCannotHold)
{
    std::vector<std::uint8_t> bytes;
    AppendHeader(bytes, kChunkString, 0xFFFFFFFC);
    bytes.insert(bytes.end(), {'a', 0, 0, 0});
    Stream* reader = OpenReader(bytes);
    // Cleared after opening the reader, so that only allocations made by the read itself are
    // measured.
    Memory().allocSizes.clear();
    EXPECT_EQ(StreamReadString(nullptr, 0, reader), nullptr);
    EXPECT_EQ(TakeError().code, kErrorEndOfStream);
    for (std::size_t size : Memory().allocSizes) {
        // The bound leaves room for small working buffers but not for one sized by the header's
        // claim of almost 4 GB.
        EXPECT_LE(size, 4096u);
    }
    StreamClose(reader, nullptr);
}

TEST_F(ChunkTest, ChunkGroupNamesAndRoundTrip)
{
    ChunkGroup* group = ChunkGroupCreate();
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(ChunkGroupGetName(group), "");
    // A name has at most 32 bytes with its terminator: 31 characters fit and 32 are refused.
    const std::string longest(31, 'n');
    EXPECT_EQ(ChunkGroupSetName(group, std::string(32, 'n').c_str()), nullptr);
    ASSERT_EQ(ChunkGroupSetName(group, longest.c_str()), group);
    // A 4-byte word and the 12-byte string header make 16; the name and its terminator fill the
    // other 32.
    EXPECT_EQ(ChunkGroupStreamGetSize(group), 16u + 32u);

    Stream* writer = OpenWriter();
    ASSERT_EQ(ChunkGroupStreamWriteBegin(group, writer), group);
    ASSERT_EQ(ChunkGroupStreamWriteEnd(group, writer), group);
    std::vector<std::uint8_t> bytes = CloseWriter(writer);
    // The start chunk is a header with its 48-byte body, the end chunk a header alone.
    EXPECT_EQ(bytes.size(), 12u + 48u + 12u);
    ChunkGroupDestroy(group);

    Stream* reader = OpenReader(bytes);
    std::uint32_t size = 0;
    ASSERT_EQ(StreamFindChunk(reader, kChunkGroupStart, &size, nullptr), 1);
    EXPECT_EQ(size, 48u);
    ChunkGroup* read = ChunkGroupStreamRead(reader);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::string(ChunkGroupGetName(read)), longest);
    ChunkGroupDestroy(read);
    // Starts at 1 so that the zero checked below must come from the call.
    std::uint32_t endSize = 1;
    EXPECT_EQ(StreamFindChunk(reader, kChunkGroupEnd, &endSize, nullptr), 1);
    EXPECT_EQ(endSize, 0u);
    StreamClose(reader, nullptr);
}

TEST_F(ChunkTest, ChunkGroupWithANameBodyOver32BytesIsRefused)
{
    std::vector<std::uint8_t> bytes;
    // The bytes begin with the group's body, because the reader is called after its header has
    // been consumed. The word comes first, then a name of 35 characters and a terminator, 4 bytes
    // more than the longest legal body.
    AppendWord(bytes, 1);
    AppendHeader(bytes, kChunkString, 36);
    bytes.insert(bytes.end(), 35, 'n');
    bytes.push_back(0);
    Stream* reader = OpenReader(bytes);
    EXPECT_EQ(ChunkGroupStreamRead(reader), nullptr);
    EXPECT_EQ(TakeError().code, kErrorRead);
    StreamClose(reader, nullptr);
}

}  // namespace

}  // namespace ox::test
