/*
 * Tests streams over memory, named files, callers' file handles and custom callbacks. The memory
 * tests open through the fixture's OpenReader and OpenWriter and look at the size and position
 * kept in the stream; the file tests go through a file-function table backed by a temp folder.
 * Success is mostly shown by the stream itself coming back, and failure by null or a short byte
 * count, with the reason left for TakeError. Closing matters to the results: it hands a memory
 * writer's buffer back and completes a written file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core_modules_fixture.h"
#include "engine/core/file_function_table.h"
#include "engine/core/memory.h"
#include "engine/core/stream.h"
#include "engine/core/stream_typed.h"
#include "temp_folder_files.h"

namespace ox::test {

namespace {

using StreamTest = CoreModulesTest;

TEST_F(StreamTest, MemoryStreamGrowsBy512AtLeastAndReportsTheWrittenLength)
{
    Stream* stream = OpenWriter();
    ASSERT_NE(stream, nullptr);
    const std::vector<std::uint8_t> small(10, 0xAB);
    const std::vector<std::uint8_t> large(600, 0xCD);
    ASSERT_EQ(StreamWrite(stream, small.data(), 10), stream);
    // Ten bytes already reserve the minimum of 512.
    EXPECT_EQ(stream->memory.size, 512u);
    ASSERT_EQ(StreamWrite(stream, large.data(), 600), stream);
    // The second write needs 610 bytes in all. Its own length exceeds the minimum step, so the
    // buffer grows by 600, from 512 to 1112.
    EXPECT_EQ(stream->memory.size, 1112u);
    const std::vector<std::uint8_t> written = CloseWriter(stream);
    // Closing reports the 610 bytes written, not the 1112 reserved.
    ASSERT_EQ(written.size(), 610u);
    EXPECT_TRUE(std::equal(small.begin(), small.end(), written.begin()));
    EXPECT_TRUE(std::equal(large.begin(), large.end(), written.begin() + 10));
}

// A megabyte written 64 bytes at a time: a buffer grown by a fixed step would be copied thousands
// of times, which makes writing a large geometry take time that grows with the square of its size.
TEST_F(StreamTest, ManySmallWritesGrowTheBufferGeometrically)
{
    constexpr MemoryHint kGrowthHint = 0x1030404;
    Stream* stream = OpenWriter();
    const std::vector<std::uint8_t> piece(64, 0x5A);
    for (int i = 0; i < 16384; ++i) {
        ASSERT_EQ(StreamWrite(stream, piece.data(), 64), stream);
    }
    const auto growths = std::count(Memory().allocHints.begin(), Memory().allocHints.end(), kGrowthHint);
    // 16384 pieces of 64 bytes make 1048576. Doubling from 512 gets there in 11 steps, well within
    // the bound, while steps of 512 would need about two thousand.
    EXPECT_LE(growths, 20);
    const std::vector<std::uint8_t> written = CloseWriter(stream);
    ASSERT_EQ(written.size(), 16384u * 64u);
    EXPECT_TRUE(std::all_of(written.begin(), written.end(), [](std::uint8_t b) { return b == 0x5A; }));
}

TEST_F(StreamTest, FailedGrowthKeepsTheBufferAndReportsOutOfMemory)
{
    Stream* stream = OpenWriter();
    const std::vector<std::uint8_t> bytes(400, 7);
    ASSERT_EQ(StreamWrite(stream, bytes.data(), 400), stream);
    // The first 400 bytes fit the initial 512; the next 400 would make 800, so this write has to
    // grow the buffer and meets the failure.
    Memory().failRealloc = true;
    EXPECT_EQ(StreamWrite(stream, bytes.data(), 400), nullptr);
    EXPECT_EQ(TakeError().code, kErrorOutOfMemory);
    Memory().failRealloc = false;
    // The refused write added nothing: the stream still closes with exactly the first 400 bytes.
    EXPECT_EQ(CloseWriter(stream), bytes);
}

TEST_F(StreamTest, ShortMemoryReadReturnsWhatRemainsAndRecordsEndOfStream)
{
    std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5};
    Stream* stream = OpenReader(bytes);
    std::uint8_t buffer[8] = {};
    // The five remaining bytes are still delivered, so a caller has to compare the count with what
    // it asked for.
    EXPECT_EQ(StreamRead(stream, buffer, 8), 5u);
    EXPECT_EQ(std::memcmp(buffer, bytes.data(), 5), 0);
    const EngineError error = TakeError();
    EXPECT_EQ(error.pluginId, kPluginIdCore);
    EXPECT_EQ(error.code, kErrorEndOfStream);
    StreamClose(stream, nullptr);
}

TEST_F(StreamTest, SkipToTheEndSucceedsAndPastItFailsAtTheEnd)
{
    std::vector<std::uint8_t> bytes(16);
    Stream* stream = OpenReader(bytes);
    EXPECT_EQ(StreamSkip(stream, 16), stream);
    EXPECT_EQ(TakeError().code, kErrorNone);
    // At the very end a skip of zero still succeeds; a single byte more is what fails.
    EXPECT_EQ(StreamSkip(stream, 0), stream);
    EXPECT_EQ(StreamSkip(stream, 1), nullptr);
    EXPECT_EQ(TakeError().code, kErrorEndOfStream);
    EXPECT_EQ(stream->memory.position, 16u);
    StreamClose(stream, nullptr);
}

TEST_F(StreamTest, HugeSkipOnAMemoryStreamDoesNotWrapAround)
{
    std::vector<std::uint8_t> bytes(16);
    Stream* stream = OpenReader(bytes);
    std::uint8_t byte;
    // Moves the position to 1, so that adding 0xFFFFFFFF wraps to 0 in 32 bits. A bounds check on
    // that sum would accept the skip and move backwards.
    StreamRead(stream, &byte, 1);
    EXPECT_EQ(StreamSkip(stream, 0xFFFFFFFFu), nullptr);
    // The failed skip leaves the position at the end, not at the 1 it started from.
    EXPECT_EQ(stream->memory.position, 16u);
    StreamClose(stream, nullptr);
}

TEST_F(StreamTest, ClosingAReaderLeavesTheCallersRecordAlone)
{
    std::vector<std::uint8_t> bytes(4);
    Stream* stream = OpenReader(bytes);
    // Recognisable junk that must survive the close. A writer returns its buffer through this
    // record, but a reader works on memory the caller already holds.
    StreamMemory record{reinterpret_cast<std::uint8_t*>(0x10), 77};
    EXPECT_EQ(StreamClose(stream, &record), 1);
    EXPECT_EQ(record.buffer, reinterpret_cast<std::uint8_t*>(0x10));
    EXPECT_EQ(record.length, 77u);
}

TEST_F(StreamTest, WritingToAMemoryStreamOpenedForReadingIsRefused)
{
    std::vector<std::uint8_t> bytes = {1, 2, 3, 4};
    Stream* stream = OpenReader(bytes);
    const std::uint8_t other[4] = {9, 9, 9, 9};
    EXPECT_EQ(StreamWrite(stream, other, 4), nullptr);
    EXPECT_EQ(TakeError().code, kErrorBadStreamAccess);
    // The refusal comes before any byte is copied, so the caller's data is unchanged.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    StreamClose(stream, nullptr);
}

TEST_F(StreamTest, AppendTakesOverTheBufferAndWritesAfterIt)
{
    // The buffer comes from the engine's allocator because the stream takes it over and may have
    // to resize it.
    auto* buffer = static_cast<std::uint8_t*>(MemoryAlloc(3, 0));
    std::memcpy(buffer, "abc", 3);
    StreamMemory memory{buffer, 3};
    Stream* stream = StreamOpen(kStreamTypeMemory, kStreamAccessAppend, &memory);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(StreamWrite(stream, "de", 2), stream);
    StreamMemory result{nullptr, 0};
    StreamClose(stream, &result);
    ASSERT_EQ(result.length, 5u);
    EXPECT_EQ(std::memcmp(result.buffer, "abcde", 5), 0);
    // Ownership is back with the caller after the close. The pointer freed is the one from the
    // result, since growth may have moved the buffer away from the original address.
    MemoryFree(result.buffer);
}

TEST_F(StreamTest, BadTypeAndAccessAreRefusedAndTheRecordReturned)
{
    std::vector<std::uint8_t> bytes(4);
    StreamMemory memory{bytes.data(), 4};
    EXPECT_EQ(StreamOpen(static_cast<StreamType>(9), kStreamAccessRead, &memory), nullptr);
    EXPECT_EQ(TakeError().code, kErrorBadStreamType);
    EXPECT_EQ(StreamOpen(kStreamTypeMemory, static_cast<StreamAccess>(4), &memory), nullptr);
    EXPECT_EQ(TakeError().code, kErrorBadStreamAccess);
    // A bad access is reported as such even for a named file, not as a file that could not be
    // opened.
    EXPECT_EQ(StreamOpen(kStreamTypeFileName, static_cast<StreamAccess>(4), "x.bin"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorBadStreamAccess);
    EXPECT_EQ(StreamInitialize(nullptr, 0, kStreamTypeMemory, kStreamAccessRead, &memory), nullptr);
}

TEST_F(StreamTest, TypedReadsFailUnlessEveryByteArrives)
{
    std::vector<std::uint8_t> bytes = {0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB, 0x00};
    Stream* stream = OpenReader(bytes);
    std::uint32_t word = 0;
    ASSERT_EQ(StreamReadInt32(stream, &word, 4), stream);
    // The bytes are stored lowest first: 78 56 34 12 reads as 0x12345678, and CD AB below as
    // 0xABCD.
    EXPECT_EQ(word, 0x12345678u);
    std::uint16_t half = 0;
    ASSERT_EQ(StreamReadInt16(stream, &half, 2), stream);
    EXPECT_EQ(half, 0xABCDu);
    float real = 0;
    // Six of the seven bytes are used up, so one is left where a real needs four. The typed read
    // returns null instead of a short count.
    EXPECT_EQ(StreamReadReal(stream, &real, 4), nullptr);
    EXPECT_EQ(TakeError().code, kErrorEndOfStream);
    EXPECT_EQ(StreamReadInt16(stream, &half, 2), nullptr);
    EXPECT_EQ(StreamReadInt32(stream, &word, 4), nullptr);
    StreamClose(stream, nullptr);
}

// A custom stream that accepts writes of at most a given size and records them.
struct PieceLog {
    std::vector<std::uint32_t> pieces;
    // The default accepts a piece of any 32-bit length.
    std::uint32_t limit = 0xFFFFFFFF;
    bool closed = false;
};

// Notes the length before testing it against the limit, so a refused piece is in the log as well.
// A zero result tells the stream that the write failed.
int LogWrite(void* data, const void*, std::uint32_t length)
{
    auto* log = static_cast<PieceLog*>(data);
    log->pieces.push_back(length);
    return length <= log->limit;
}

void LogClose(void* data)
{
    static_cast<PieceLog*>(data)->closed = true;
}

TEST_F(StreamTest, RealsAreWrittenInPiecesOf256AndStopAtTheFirstFailure)
{
    PieceLog log;
    // The log's address travels in the record and comes back as the first argument of both
    // callbacks.
    StreamCustom custom{LogClose, nullptr, LogWrite, nullptr, &log};
    Stream* stream = StreamOpen(kStreamTypeCustom, kStreamAccessWrite, &custom);
    const std::vector<float> reals(150, 1.5f);
    EXPECT_EQ(StreamWriteReal(stream, reals.data(), 600), stream);
    // 150 floats are 600 bytes, sent as 256 + 256 + 88.
    EXPECT_EQ(log.pieces, (std::vector<std::uint32_t>{256, 256, 88}));
    log.pieces.clear();
    log.limit = 100;
    EXPECT_EQ(StreamWriteReal(stream, reals.data(), 600), nullptr);
    // The first piece of 256 exceeds the limit of 100. It is the only one logged, so nothing more
    // was sent after the failure.
    EXPECT_EQ(log.pieces, (std::vector<std::uint32_t>{256}));
    // A failed write does not spoil the close, which still runs the custom callback.
    EXPECT_EQ(StreamClose(stream, nullptr), 1);
    EXPECT_TRUE(log.closed);
}

// Streams over files of a temp folder reached through an installed file-function table.
class FileStreamTest : public CoreModulesTest {
protected:
    void SetUp() override
    {
        CoreModulesTest::SetUp();
        ASSERT_TRUE(m_folder.Open("stream"));
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse, closing the folder before the engine is taken down.
        m_folder.Close();
        CoreModulesTest::TearDown();
    }

    void WriteFile(const char* name, const std::string& content) const { m_folder.Write(name, content); }

    static const FileFunctionTable& Files() { return FileFunctionTableGet(); }

    TempFolderFiles m_folder;
};

TEST_F(FileStreamTest, NamedFileRoundTrip)
{
    Stream* writer = StreamOpen(kStreamTypeFileName, kStreamAccessWrite, "data.bin");
    ASSERT_NE(writer, nullptr);
    const std::uint32_t words[2] = {0x11223344, 0x55667788};
    // The length is in bytes, so 8 covers both words.
    ASSERT_EQ(StreamWriteInt32(writer, words, 8), writer);
    // The writer is closed before the file is opened again, so that the reader finds all of the
    // data.
    EXPECT_EQ(StreamClose(writer, nullptr), 1);

    Stream* reader = StreamOpen(kStreamTypeFileName, kStreamAccessRead, "data.bin");
    ASSERT_NE(reader, nullptr);
    std::uint32_t read[2] = {};
    ASSERT_EQ(StreamReadInt32(reader, read, 8), reader);
    EXPECT_EQ(read[0], words[0]);
    EXPECT_EQ(read[1], words[1]);
    EXPECT_EQ(StreamClose(reader, nullptr), 1);
}

TEST_F(FileStreamTest, TruncatedFileGivesAShortReadWithEndOfStream)
{
    WriteFile("short.bin", "abc");
    Stream* stream = StreamOpen(kStreamTypeFileName, kStreamAccessRead, "short.bin");
    ASSERT_NE(stream, nullptr);
    std::uint32_t word = 0;
    // The file holds three bytes, so the read of four returns 3 and leaves the word only partly
    // filled.
    EXPECT_EQ(StreamRead(stream, &word, 4), 3u);
    EXPECT_EQ(TakeError().code, kErrorEndOfStream);
    StreamClose(stream, nullptr);
}

TEST_F(FileStreamTest, SkipPastTheEndOfAFileFailsAndLeavesTheStreamAtTheEnd)
{
    WriteFile("eight.bin", "12345678");
    Stream* stream = StreamOpen(kStreamTypeFileName, kStreamAccessRead, "eight.bin");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(StreamSkip(stream, 8), stream);
    EXPECT_EQ(StreamSkip(stream, 1), nullptr);
    EXPECT_EQ(TakeError().code, kErrorEndOfStream);
    // Plain C file functions allow seeking beyond the end, so the overrun has to be noticed; the
    // position reads 8 and not 9.
    EXPECT_EQ(Files().tell(stream->file), 8);
    StreamClose(stream, nullptr);
}

TEST_F(FileStreamTest, NamedFilesOpenWithTheModeOfTheirAccess)
{
    WriteFile("modes.bin", "1234");
    // The file exists beforehand because opening for reading needs it; the other two modes would
    // create it.
    for (StreamAccess access : {kStreamAccessRead, kStreamAccessWrite, kStreamAccessAppend}) {
        Stream* stream = StreamOpen(kStreamTypeFileName, access, "modes.bin");
        ASSERT_NE(stream, nullptr);
        StreamClose(stream, nullptr);
    }
    std::vector<std::string> modes;
    for (const TempFolderFiles::OpenRequest& open : TempFolderFiles::Opens()) {
        EXPECT_EQ(open.path, "modes.bin");
        modes.push_back(open.mode);
    }
    // The whole list is compared, so each stream opened its file exactly once and in this order.
    EXPECT_EQ(modes, (std::vector<std::string>{"rb", "wb", "ab"}));
}

TEST_F(StreamTest, WithoutFileFunctionsFileStreamsAreRefusedCleanly)
{
    // Takes the file functions away, so opening by name has to fail with an error instead of
    // calling through an empty table.
    FileFunctionTableInstall(nullptr);
    EXPECT_EQ(StreamOpen(kStreamTypeFileName, kStreamAccessRead, "any.bin"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorFileNotOpened);
    EXPECT_EQ(StreamOpen(kStreamTypeFileName, kStreamAccessWrite, "any.bin"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorFileNotOpened);
    // A handle the missing functions cannot tell a position of is not taken.
    int notAFile = 0;
    EXPECT_EQ(StreamOpen(kStreamTypeFileHandle, kStreamAccessRead, &notAFile), nullptr);
}

TEST_F(FileStreamTest, MissingFileIsNotOpened)
{
    EXPECT_EQ(StreamOpen(kStreamTypeFileName, kStreamAccessRead, "missing.bin"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorFileNotOpened);
}

TEST_F(FileStreamTest, CallersHandleIsUsedAndKept)
{
    WriteFile("handle.bin", "wxyz");
    FileSystemFile* file = Files().open("handle.bin", "rb");
    ASSERT_NE(file, nullptr);
    Stream* stream = StreamOpen(kStreamTypeFileHandle, kStreamAccessRead, file);
    ASSERT_NE(stream, nullptr);
    char text[4];
    EXPECT_EQ(StreamRead(stream, text, 4), 4u);
    EXPECT_EQ(std::memcmp(text, "wxyz", 4), 0);
    EXPECT_EQ(StreamClose(stream, nullptr), 1);
    // The handle still works after the stream is closed and stands at 4, where the read left it.
    // The stream used the handle itself and did not take ownership, so the test has to close it.
    EXPECT_EQ(Files().tell(file), 4);
    Files().close(file);
}

}  // namespace

}  // namespace ox::test
