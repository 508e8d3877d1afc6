/*
 * The stdio-like file calls run here against real files in a temp folder, and their return values,
 * positions, errors and resulting content are compared. A path's root picks the file system, and
 * paths without a known root fall to the fixture's default one. Mode strings are checked through a
 * fake file system that captures the flags instead of touching the disk. Written content is read
 * back from disk after the file is closed.
 */
#include "engine/core/file_function_table.h"
#include "engine/toolkits/file_functions.h"
#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/posix_file_system.h"
#include "engine/toolkits/tests/file_system_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace ox {
namespace {

using FileFunctionsTest = testing::FileSystemTest;

// A file system whose open records what it was asked and succeeds without touching any file.
struct RecordingFileSystem {
    // The open operation is a plain function pointer without room for a context, so its arguments
    // are kept in statics that each open overwrites. The string holds a copy, valid after the
    // call.
    static inline std::uint32_t lastFlags = 0;
    static inline std::string lastPath;

    static FileSystemFile* GetFile(FileSystem* fileSystem, std::int32_t index)
    {
        // The negative test has to come before the cast, which would turn -1 into a huge index.
        bool inPool = index >= 0 && index < fileSystem->slotCount;
        return inPool ? &fileSystem->files[static_cast<std::size_t>(index)] : nullptr;
    }
    static int Open(FileSystem*, FileSystemFile* file, const char* path, std::uint32_t flags)
    {
        lastFlags = flags;
        lastPath = path;
        // Idle marks the slot as taken and ready; CloseFile turns it back to Free, so thirteen
        // opens in a row fit in two slots.
        file->state = FileSystemFileState::Idle;
        return kFileSystemOpenDone;
    }
    static void CloseFile(FileSystemFile* file) { file->state = FileSystemFileState::Free; }

    // Builds the operations, slots and owner links before FileSystemInit sees the object. On
    // failure the object is deleted here, so the caller gets either a usable file system or null.
    // The slot count given to Init must stay equal to the vector's size, because GetFile bounds
    // its index by slotCount.
    static FileSystem* Create(const char* name, const char* root)
    {
        FileSystem* fileSystem = new FileSystem;
        fileSystem->operations = {&GetFile, [](FileSystem*) {}};
        fileSystem->fileOperations.open = &Open;
        fileSystem->fileOperations.close = &CloseFile;
        fileSystem->files.resize(2);
        for (FileSystemFile& file : fileSystem->files) {
            // File calls such as FileSystemFClose receive only the file, so this link is their way
            // back to the file system.
            file.owner = fileSystem;
        }
        if (FileSystemInit(fileSystem, 2, name, root) != kFileSystemInitDone) {
            delete fileSystem;
            return nullptr;
        }
        return fileSystem;
    }
};

TEST_F(FileFunctionsTest, ModeStringsGiveTheirFlags)
{
    FileSystem* recording = RecordingFileSystem::Create("rec", "R:");
    ASSERT_EQ(FileSystemManagerRegister(recording), 1);
    struct Case {
        const char* mode;
        std::uint32_t flags;
    };
    // The letter b changes nothing for r and w but adds 0x4 to the append modes: 0xA becomes 0xE
    // and 0xB becomes 0xF. r+ and a+ share 0xB. Without r, w or a the flags are 0, and the open
    // still reaches the file system.
    const Case cases[] = {
        {"r", 0x1}, {"rb", 0x1}, {"r+", 0xB}, {"rb+", 0xB}, {"w", 0x6}, {"wb", 0x6}, {"w+", 0x7},
        {"a", 0xA}, {"ab", 0xE}, {"a+", 0xB}, {"a+b", 0xF}, {"b", 0x0}, {"", 0x0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileSystemModeFlags(c.mode), c.flags) << c.mode;
        // The lower-case "r:" finds the root "R:", yet the path arrives whole, with its prefix and
        // backslash unchanged.
        FileSystemFile* file = FileSystemFOpen("r:data\\x", c.mode);
        ASSERT_NE(file, nullptr) << c.mode;
        EXPECT_EQ(RecordingFileSystem::lastFlags, c.flags) << c.mode;
        EXPECT_EQ(RecordingFileSystem::lastPath, "r:data\\x");
        // Open does not set this status, so it shows what the calling layer records after a
        // successful open.
        EXPECT_EQ(file->openStatus, kFileSystemFileOpened);
        FileSystemFClose(file);
    }
}

TEST_F(FileFunctionsTest, InitReportsNameInUse)
{
    // The fixture already registered the name "unc"; the root "U:" is free, so the name alone
    // causes the refusal.
    EXPECT_EQ(RecordingFileSystem::Create("unc", "U:"), nullptr);
    EXPECT_EQ(Notifications().back(), kFileSystemNotifyNameInUse);
}

// The size counts the terminating zero, as in fgets. The position counts bytes in the file, so a
// dropped carriage return is included in it.
struct LineCase {
    const char* content;
    int size;
    std::vector<std::string> lines;
    long positionAfterFirst;
};

TEST_F(FileFunctionsTest, GetsReadsLinesForEachBufferSize)
{
    // A carriage return is dropped only when the newline follows it within the same call. With
    // size 100, "ab\r\n" gives "ab\n" and position 4; with size 4 the three bytes "ab\r" fill the
    // buffer, so the return stays and "\n" comes alone. Of two returns only the one next to the
    // newline goes, and one at the end of the file stays. Sizes of 1 or less have no room for a
    // character and give null without moving.
    const LineCase cases[] = {
        {"ab\r\ncd", 100, {"ab\n", "cd"}, 4},
        {"ab\r\ncd", 3, {"ab", "\n", "cd"}, 2},
        {"ab\r\ncd", 4, {"ab\r", "\n", "cd"}, 3},
        {"ab\r\ncd", 2, {"a", "b", "\r", "\n", "c", "d"}, 1},
        {"x\r\r\ny\n\nz\r", 100, {"x\r\n", "y\n", "\n", "z\r"}, 4},
        {"", 100, {}, 0},
        {"ab", 1, {}, 0},
        {"ab", 0, {}, 0},
        {"ab", -5, {}, 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "size " << c.size << ", content " << ::testing::PrintToString(std::string(c.content)));
        WriteFile("lines.txt", c.content);
        FileSystemFile* file = FileSystemFOpen("lines.txt", "rb");
        ASSERT_NE(file, nullptr);
        // Eight marked bytes follow the usable part, so a write past the size changes a '#'
        // instead of foreign memory. For sizes of 0 or less even the first byte must stay marked.
        std::vector<char> buffer(static_cast<std::size_t>(c.size > 0 ? c.size : 1) + 8, '#');
        std::vector<std::string> lines;
        while (const char* line = FileSystemFGets(buffer.data(), c.size, file)) {
            lines.push_back(line);
            if (lines.size() == 1) {
                EXPECT_EQ(FileSystemFTell(file), c.positionAfterFirst);
            }
            // Stops a loop that would never end if null did not come; the longest case has six
            // lines.
            ASSERT_LT(lines.size(), 20u);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(buffer[static_cast<std::size_t>(c.size > 0 ? c.size : 0)], '#') << "written past the buffer";
        if (c.lines.empty()) {
            EXPECT_EQ(FileSystemFTell(file), 0);
        }
        FileSystemFClose(file);
    }
}

TEST_F(FileFunctionsTest, ReadsWritesSeeksAndTellsTheEnd)
{
    FileSystemFile* file = FileSystemFOpen("data\\notes.txt", "wb");
    ASSERT_EQ(file, nullptr) << "no folder \"data\" yet";
    std::filesystem::create_directory(m_folder + "data");
    file = FileSystemFOpen(".//data//notes.txt", "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FileSystemFWrite("hello world", 1, 11, file), 11u);
    EXPECT_EQ(FileSystemFPuts("!", file), 1);
    // Zero bytes written gives 0, the same answer a failed file gives, so callers cannot tell the
    // two apart by it.
    EXPECT_EQ(FileSystemFPuts("", file), 0);
    // A zero item size transfers nothing, so the position is 11 + 1 = 12.
    EXPECT_EQ(FileSystemFWrite("zzz", 0, 3, file), 0u);
    EXPECT_EQ(FileSystemFTell(file), 12);
    FileSystemFClose(file);
    EXPECT_EQ(ReadFile("data/notes.txt"), "hello world!");

    // Letter case is ignored when looking a path up: this opens the data/notes.txt written above.
    file = FileSystemFOpen("DATA/Notes.TXT", "rb");
    ASSERT_NE(file, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(FileSystemFRead(buffer, 5, 2, file), 2u);
    EXPECT_EQ(std::string(buffer, 10), "hello worl");
    EXPECT_EQ(FileSystemFRead(buffer, 0, 4, file), 0u);
    // Two times SIZE_MAX does not fit in size_t. The request is refused before any byte is read:
    // the position stays at 10 and the file remains usable.
    EXPECT_EQ(FileSystemFRead(buffer, 2, SIZE_MAX, file), 0u);
    EXPECT_EQ(FileSystemFTell(file), 10);
    EXPECT_EQ(FileSystemFEof(file), 0);
    // The last two bytes are consumed although no whole item is counted, which moves the position
    // from 10 to 12.
    EXPECT_EQ(FileSystemFRead(buffer, 5, 1, file), 0u) << "two bytes are not a whole item";
    EXPECT_EQ(FileSystemFTell(file), 12);
    EXPECT_NE(FileSystemFEof(file), 0);

    // Origins are 0 for the start, 1 for the position and 2 for the end; any other one, like a
    // target before the start, gives -1 and leaves the position alone.
    EXPECT_EQ(FileSystemFSeek(file, 3, 3), -1);
    EXPECT_EQ(FileSystemFTell(file), 12);
    EXPECT_EQ(FileSystemFSeek(file, 6, 0), 0);
    EXPECT_EQ(FileSystemFTell(file), 6);
    // 6 - 2 = 4 from the position, then 12 - 1 = 11 from the end.
    EXPECT_EQ(FileSystemFSeek(file, -2, 1), 0);
    EXPECT_EQ(FileSystemFTell(file), 4);
    EXPECT_EQ(FileSystemFSeek(file, -1, 2), 0);
    EXPECT_EQ(FileSystemFTell(file), 11);
    EXPECT_EQ(FileSystemFSeek(file, -100, 0), -1);
    EXPECT_EQ(FileSystemFTell(file), 11);
    FileSystemFClose(file);
}

// Small reads are served from bytes read ahead: positions, seeks within and beyond them, reads across
// their edge, a large read and writes between reads must all land where the unbuffered file put them.
TEST_F(FileFunctionsTest, SmallReadsSeeksAndWritesOfALargeFileKeepTheirPlaces)
{
    std::string content(100000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        // The product alone repeats every 256 bytes; the slowly growing second term shifts it, so
        // a read from the wrong block does not match by chance.
        content[i] = static_cast<char>(i * 7 + i / 251);
    }
    FileSystemFile* file = FileSystemFOpen("large.bin", "w+");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(FileSystemFWrite(content.data(), 1, content.size(), file), content.size());
    ASSERT_EQ(FileSystemFSeek(file, 0, 0), 0);

    char buffer[40000];
    // An ASSERT leaves only this lambda, not the test, so later reads still run after a mismatch.
    // Checking the position on both sides catches a read that returns the right bytes but leaves
    // the file elsewhere.
    const auto expectRead = [&](std::size_t bytes, long at) {
        SCOPED_TRACE(at);
        ASSERT_EQ(FileSystemFTell(file), at);
        ASSERT_EQ(FileSystemFRead(buffer, 1, bytes, file), bytes);
        EXPECT_EQ(std::string(buffer, bytes), content.substr(static_cast<std::size_t>(at), bytes));
        EXPECT_EQ(FileSystemFTell(file), at + static_cast<long>(bytes));
    };
    // Forty rounds of 12 + 1000 bytes end at 40480, moving the edges of the requests to ever new
    // places relative to the bytes read ahead.
    for (long at = 0; at < 40 * 1012; at += 1012) {
        expectRead(12, at);
        expectRead(1000, at + 12);
    }
    // 40480 - 5000 = 35480, a step back over bytes already served.
    ASSERT_EQ(FileSystemFSeek(file, -5000, 1), 0);
    expectRead(7, 35480);
    ASSERT_EQ(FileSystemFSeek(file, 70000, 0), 0);
    expectRead(3, 70000);
    // The offset counts from the caller's position: 70003 + 20 = 70023, however far the read-ahead
    // has gone.
    ASSERT_EQ(FileSystemFSeek(file, 20, 1), 0);
    expectRead(20000, 70023);
    ASSERT_EQ(FileSystemFSeek(file, 1, 0), 0);
    expectRead(sizeof buffer, 1);
    ASSERT_EQ(FileSystemFSeek(file, -10, 2), 0);
    expectRead(10, 99990);
    EXPECT_EQ(FileSystemFRead(buffer, 1, 1, file), 0u);
    EXPECT_NE(FileSystemFEof(file), 0);

    // A write after small reads goes at the position, not where the read-ahead left the system.
    ASSERT_EQ(FileSystemFSeek(file, 500, 0), 0);
    expectRead(4, 500);
    ASSERT_EQ(FileSystemFWrite("XYZ", 1, 3, file), 3u);
    content.replace(504, 3, "XYZ");
    expectRead(5, 507);
    // These eight bytes run from 502 to 509 and take in old bytes, the new "XYZ" and old ones
    // again, so stale read-ahead would show.
    ASSERT_EQ(FileSystemFSeek(file, 502, 0), 0);
    expectRead(8, 502);
    FileSystemFClose(file);
    // The file was opened without b, yet every byte comes back unchanged: there is no newline
    // translation on disk.
    EXPECT_EQ(ReadFile("large.bin"), content);
}

TEST_F(FileFunctionsTest, WrittenFileReadsBackBeforeItsEnd)
{
    FileSystemFile* file = FileSystemFOpen("both.txt", "w+");
    ASSERT_NE(file, nullptr);
    FileSystemFPuts("line\n", file);
    FileSystemFSeek(file, 0, 0);
    EXPECT_EQ(FileSystemFEof(file), 0);
    char buffer[16];
    EXPECT_STREQ(FileSystemFGets(buffer, sizeof buffer, file), "line\n");
    // The end is judged by the position: it is reported once the last byte is read, where C's feof
    // would wait for a read that fails.
    EXPECT_NE(FileSystemFEof(file), 0);
    FileSystemFClose(file);
}

TEST_F(FileFunctionsTest, OpenModesCreateTruncateAndAppend)
{
    FileSystemFile* file = FileSystemFOpen("missing.txt", "r");
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(FileSystemManagerGet()->lastError, static_cast<std::uint32_t>(ENOENT));
    // A failed open has to give its slot back, or repeated misses would use up the pool.
    for (const FileSystemFile& slot : m_unc->files) {
        EXPECT_EQ(slot.state, FileSystemFileState::Free);
    }

    WriteFile("log.txt", "old");
    file = FileSystemFOpen("log.txt", "a");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FileSystemFTell(file), 3);
    FileSystemFPuts("+new", file);
    FileSystemFClose(file);
    EXPECT_EQ(ReadFile("log.txt"), "old+new");

    file = FileSystemFOpen("LOG.txt", "r+");
    ASSERT_NE(file, nullptr);
    // r+ starts at the end, 7 for "old+new", unlike C's r+, which starts at 0.
    EXPECT_EQ(FileSystemFTell(file), 7);
    FileSystemFClose(file);

    file = FileSystemFOpen("fresh.txt", "r+");
    ASSERT_NE(file, nullptr) << "r+ creates a missing file";
    FileSystemFClose(file);
    EXPECT_TRUE(std::filesystem::exists(m_folder + "fresh.txt"));

    file = FileSystemFOpen("Log.TXT", "w");
    ASSERT_NE(file, nullptr);
    FileSystemFClose(file);
    EXPECT_EQ(ReadFile("log.txt"), "") << "w empties the existing file of another letter case";
    EXPECT_FALSE(std::filesystem::exists(m_folder + "Log.TXT"));
}

TEST_F(FileFunctionsTest, FoldersDoNotOpenAsFiles)
{
    std::filesystem::create_directory(m_folder + "data");
    // A folder counts as existing but cannot be opened, so a positive FileSystemFExists does not
    // promise a successful open.
    EXPECT_EQ(FileSystemFOpen("data", "rb"), nullptr);
    EXPECT_EQ(FileSystemFExists("data"), 1);
}

TEST_F(FileFunctionsTest, TwentyFirstOpenFindsNoSlot)
{
    WriteFile("x.txt", "x");
    std::vector<FileSystemFile*> files;
    for (int i = 0; i < 20; ++i) {
        files.push_back(FileSystemFOpen("x.txt", "rb"));
        ASSERT_NE(files.back(), nullptr);
    }
    EXPECT_EQ(FileSystemFOpen("x.txt", "rb"), nullptr);
    EXPECT_EQ(FileSystemManagerGet()->lastError, kFileSystemErrorNoFreeSlot);
    EXPECT_EQ(Notifications(), std::vector<int>{kFileSystemNotifyNoFreeSlot});
    // The file exists, but probing needs a free slot too and answers 0 while all 20 are taken.
    EXPECT_EQ(FileSystemProbeFile(m_unc, "x.txt"), 0);

    FileSystemFClose(files[7]);
    EXPECT_EQ(FileSystemProbeFile(m_unc, "x.txt"), 1);
    // The probe gave its slot back, so this open gets it. The pointer in files[7] is thereby valid
    // again and the loop below closes it once.
    EXPECT_EQ(FileSystemFOpen("x.txt", "rb"), files[7]) << "the freed slot is taken again";
    for (FileSystemFile* file : files) {
        FileSystemFClose(file);
    }
}

TEST_F(FileFunctionsTest, ReleaseClosesTheHandle)
{
    WriteFile("x.txt", "x");
    // The count includes the descriptor used for listing the folder, but it does so in every call,
    // so comparisons hold.
    std::size_t before = OpenDescriptorCount();
    FileSystemFile* file = FileSystemFOpen("x.txt", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FileSystemFRelease(file), 1);
    EXPECT_EQ(file->state, FileSystemFileState::Free);
    EXPECT_EQ(OpenDescriptorCount(), before);
    // Closing after a release must not close a second descriptor. The pointer can still be used
    // because slots belong to the file system and are not freed with the file.
    FileSystemFClose(file);
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_F(FileFunctionsTest, FailedTransferStopsTheFile)
{
    FileSystemFile* file = FileSystemFOpen("out.txt", "wb");
    ASSERT_NE(file, nullptr);
    char buffer[4];
    // Reading a write-only file fails it for good: the following write is refused although the
    // mode allows it, and the file stays empty.
    EXPECT_EQ(FileSystemFRead(buffer, 1, 4, file), 0u);
    EXPECT_EQ(file->state, FileSystemFileState::Failed);
    EXPECT_EQ(FileSystemManagerGet()->lastError, static_cast<std::uint32_t>(EBADF));
    EXPECT_EQ(FileSystemFPuts("data", file), 0);
    FileSystemFClose(file);
    EXPECT_EQ(ReadFile("out.txt"), "");
}

TEST_F(FileFunctionsTest, ExistsAnswersForFilesFoldersAndCase)
{
    WriteFile("Data/X.txt", "x");
    EXPECT_EQ(FileSystemFExists("data\\x.TXT"), 1);
    // No file system has the root "zz:", so the default one serves the path and the prefix does
    // not count as part of the name.
    EXPECT_EQ(FileSystemFExists("zz:DATA"), 1);
    EXPECT_EQ(FileSystemFExists("data/y.txt"), 0);
}

TEST_F(FileFunctionsTest, NamesTooLongForTheSystemAreRefused)
{
    // PATH_MAX includes the terminating zero on POSIX, so this name is too long even before the
    // folder is put in front.
    std::string name(PATH_MAX, 'n');
    EXPECT_EQ(FileSystemFOpen(name.c_str(), "wb"), nullptr);
    EXPECT_EQ(FileSystemFExists(name.c_str()), 0);
    for (const FileSystemFile& slot : m_unc->files) {
        EXPECT_EQ(slot.state, FileSystemFileState::Free);
    }
}

// A file system rooted at a bare device serves the current folder.
TEST_F(FileFunctionsTest, DeviceRootServesTheCurrentFolder)
{
    FileSystem* drive = PosixFileSystemCreate(20, "C:", "C");
    ASSERT_EQ(FileSystemManagerRegister(drive), 1);
    WriteFile("data/x.png", "png");
    std::filesystem::path previous = std::filesystem::current_path();
    // The folder changes after the file system was created, so the open succeeds only if the root
    // is resolved at open time. The current folder is process-wide; it is restored before the
    // assertion, which could leave the test early.
    std::filesystem::current_path(m_folder + "data");

    FileSystemFile* file = FileSystemFOpen("c:/x.png", "rb");
    std::filesystem::current_path(previous);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->owner, drive);
    char buffer[4] = {};
    EXPECT_EQ(FileSystemFRead(buffer, 1, 3, file), 3u);
    EXPECT_STREQ(buffer, "png");
    FileSystemFClose(file);
}

TEST_F(FileFunctionsTest, EmptyRootTakesAbsolutePathsAsTheyStand)
{
    FileSystem* dropped = PosixFileSystemCreate(20, "", "uncd");
    ASSERT_EQ(FileSystemManagerRegister(dropped), 1);
    // An absolute path has no device prefix to match, so it reaches this file system only as the
    // default.
    FileSystemManagerSetDefault(dropped);
    WriteFile("Dropped.lua", "x");
    std::string path = m_folder + "dropped.lua";

    FileSystemFile* file = FileSystemFOpen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->owner, dropped);
    FileSystemFClose(file);
}

// The engine core opens its files through its file-function table: these functions while the
// manager is open, none once it is closed.
TEST_F(FileFunctionsTest, TheOpenManagerServesTheEngineCoresFiles)
{
    WriteFile("core.txt", "core");
    const FileFunctionTable& files = FileFunctionTableGet();
    EXPECT_EQ(files.exists("core.txt"), 1);
    FileSystemFile* file = files.open("core.txt", "rb");
    ASSERT_NE(file, nullptr);
    char text[4] = {};
    EXPECT_EQ(files.read(text, 1, sizeof text, file), sizeof text);
    EXPECT_EQ(std::string(text, sizeof text), "core");
    EXPECT_NE(files.atEnd(file), 0);
    EXPECT_EQ(files.close(file), 0);

    FileSystemManagerClose();
    // The table is fetched again after the close. Its entries can still be called and answer 0 or
    // null.
    EXPECT_EQ(FileFunctionTableGet().exists("core.txt"), 0);
    EXPECT_EQ(FileFunctionTableGet().open("core.txt", "rb"), nullptr);
}

}  // namespace
}  // namespace ox
