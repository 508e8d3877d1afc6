/*
 * Files opened with the async flag are driven through a poll loop: a request returns at once and
 * its result arrives as a callback during a later sync call. The callbacks are appended to a list
 * in the fixture, so comparing the whole list checks values, order and the absence of extra
 * reports. Apart from one deliberately early read, a test polls after each accepted request before
 * making the next.
 */
#include "engine/toolkits/file_functions.h"
#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/tests/file_system_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace ox {
namespace {

struct Completion {
    std::uint32_t value;
    FileSystemFileState state;
    FileSystemPendingOperation operation;

    bool operator==(const Completion& other) const
    {
        return value == other.value && state == other.state && operation == other.operation;
    }
};

using Completions = std::vector<Completion>;

// The user data must be the Completions list given along with this callback. The file is ignored,
// so the list cannot tell two files apart.
void RecordCompletion(FileSystemFile*, std::uint32_t value, FileSystemFileState state,
                      FileSystemPendingOperation operation, void* userData)
{
    static_cast<Completions*>(userData)->push_back({value, state, operation});
}

constexpr FileSystemFileState kIdle = FileSystemFileState::Idle;
constexpr FileSystemFileState kBusy = FileSystemFileState::Busy;
constexpr FileSystemPendingOperation kOpen = FileSystemPendingOperation::Open;
constexpr FileSystemPendingOperation kRead = FileSystemPendingOperation::Read;
constexpr FileSystemPendingOperation kWrite = FileSystemPendingOperation::Write;
constexpr FileSystemPendingOperation kSeek = FileSystemPendingOperation::Seek;

class FileAsyncTest : public testing::FileSystemTest {
protected:
    FileSystemFile* OpenAsync(const char* path, std::uint32_t flags)
    {
        return FileSystemFOpenEx(path, flags | kFileSystemAsync, &RecordCompletion, &m_completions);
    }

    // Files hold this list's address as user data; it outlives TearDown, so a callback made during
    // the manager's close would still find it.
    Completions m_completions;
};

TEST_F(FileAsyncTest, EachOperationCompletesAtTheNextPollAndOnlyThen)
{
    WriteFile("tune.txt", "abcdefgh");
    FileSystemFile* file = OpenAsync("tune.txt", kFileSystemRead);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->state, kBusy);
    char bytes[8] = {};
    // The early read is refused rather than queued: the next poll reports the open alone, with the
    // file's 8 bytes as its value.
    EXPECT_EQ(FileSystemFRead(bytes, 1, 5, file), 0u) << "a file still opening reads nothing";
    EXPECT_TRUE(m_completions.empty());

    FileSystemManagerSyncAll();
    EXPECT_EQ(m_completions, (Completions{{8, kIdle, kOpen}})) << "the open, not the refused read";

    EXPECT_EQ(FileSystemFRead(bytes, 1, 5, file), 0u) << "the bytes come through the completion";
    // The position moves with the completion, not the request: still 0 here, 5 after the poll.
    EXPECT_EQ(FileSystemFTell(file), 0);
    FileSystemSyncFiles(m_unc);
    // A second poll has nothing left to deliver; the final list holds the 5-byte read once.
    FileSystemSyncFiles(m_unc);
    EXPECT_EQ(std::string(bytes, 5), "abcde");
    EXPECT_EQ(FileSystemFTell(file), 5);

    EXPECT_EQ(FileSystemFSeek(file, 1, 0), 0);
    FileSystemManagerSyncAll();
    // From position 1 only 7 of the 8 requested bytes remain, so the read completes short and
    // leaves the file at its end.
    FileSystemFRead(bytes, 1, 8, file);
    FileSystemManagerSyncAll();
    EXPECT_EQ(std::string(bytes, 7), "bcdefgh");
    EXPECT_NE(FileSystemFEof(file), 0);
    // Reading at the end is no failure: it completes with 0 bytes and the file returns to idle.
    FileSystemFRead(bytes, 1, 8, file);
    FileSystemManagerSyncAll();
    EXPECT_EQ(
        m_completions,
        (Completions{{8, kIdle, kOpen}, {5, kIdle, kRead}, {1, kIdle, kSeek}, {7, kIdle, kRead}, {0, kIdle, kRead}}));
    FileSystemFClose(file);
}

TEST_F(FileAsyncTest, AWriteLandsAtThePositionAndReportsItsBytes)
{
    WriteFile("log.txt", "0123");
    FileSystemFile* file = OpenAsync("log.txt", kFileSystemWrite | kFileSystemAppend);
    ASSERT_NE(file, nullptr);
    FileSystemManagerSyncAll();
    // The 0 does not mean refusal here; the 3 written bytes are reported by the completion. Append
    // starts at 4, so the position becomes 4 + 3 = 7.
    EXPECT_EQ(FileSystemFWrite("xyz", 1, 3, file), 0u);
    FileSystemManagerSyncAll();
    EXPECT_EQ(FileSystemFTell(file), 7);
    EXPECT_NE(FileSystemFEof(file), 0);
    FileSystemFClose(file);
    EXPECT_EQ(ReadFile("log.txt"), "0123xyz");
    EXPECT_EQ(m_completions, (Completions{{4, kIdle, kOpen}, {3, kIdle, kWrite}}));
}

TEST_F(FileAsyncTest, ARefusedTransferFailsTheFileWithoutACompletion)
{
    FileSystemFile* file = OpenAsync("new.txt", kFileSystemWrite | kFileSystemCreate);
    ASSERT_NE(file, nullptr);
    FileSystemManagerSyncAll();
    char byte = 0;
    // The file is open for writing only, so this read fails inside the call, with no poll needed
    // to see the state and error.
    FileSystemFRead(&byte, 1, 1, file);
    EXPECT_EQ(file->state, FileSystemFileState::Failed);
    EXPECT_EQ(FileSystemManagerGet()->lastError, static_cast<std::uint32_t>(EBADF));
    FileSystemManagerSyncAll();
    // Failure sticks: a write the mode would allow is refused too, which is why the file ends up
    // empty.
    EXPECT_EQ(FileSystemFWrite("a", 1, 1, file), 0u);
    EXPECT_EQ(m_completions, (Completions{{0, kIdle, kOpen}}));
    FileSystemFClose(file);
    EXPECT_EQ(ReadFile("new.txt"), "");
}

TEST_F(FileAsyncTest, TheFileSystemsDefaultMakesEveryOpenAsynchronousAndCallbacksCanBeSetLater)
{
    WriteFile("a.txt", "ab");
    EXPECT_EQ(FileSystemGetAsync(m_unc), 0);
    FileSystemSetAsync(m_unc, 1);
    EXPECT_EQ(FileSystemGetAsync(m_unc), 1);
    FileSystemFile* file = FileSystemFOpen("a.txt", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->state, kBusy);
    // Set before the first poll, the callback still catches the completion of an open that was
    // requested without one.
    EXPECT_EQ(FileSystemFSetCallback(file, &RecordCompletion, &m_completions), file);
    FileSystemManagerSyncAll();
    EXPECT_EQ(m_completions, (Completions{{2, kIdle, kOpen}}));
    FileSystemFClose(file);

    // Without the default a file is synchronous: notifying it calls nothing.
    FileSystemSetAsync(m_unc, 0);
    file = FileSystemFOpenEx("a.txt", kFileSystemRead, &RecordCompletion, &m_completions);
    ASSERT_NE(file, nullptr);
    char bytes[2];
    EXPECT_EQ(FileSystemFRead(bytes, 1, 2, file), 2u);
    // Set by hand, since the finished read leaves nothing pending. The notification clears it, and
    // the list keeps its one entry from the first half.
    file->pending = kRead;
    FileSystemFNotify(file);
    EXPECT_EQ(file->pending, FileSystemPendingOperation::None);
    EXPECT_EQ(m_completions.size(), 1u);
    FileSystemFClose(file);
}

}  // namespace
}  // namespace ox
