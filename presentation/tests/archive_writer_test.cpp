/*
 * Checks the archive writer from the outside: items are added from memory, by file name or from an
 * open descriptor, and the result is read back with the archive reader or the system's unzip. The
 * calls follow one order: create, add, optionally take the memory, close. Taking the memory ends
 * the archive, and the tests pin which errors leave a writer usable and which stop it. Readers and
 * writers share one handle type, so mixing them up is tested too.
 */
#include "presentation/archive_file.h"
#include "presentation/archive_time.h"
#include "presentation/tests/archive_test_support.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

namespace gd {
namespace {

// One repeated character deflates to far less than 4000 bytes, so equal packed and unpacked sizes
// can only mean that the item was stored.
const std::string kCompressible(4000, 'c');

// Bytes with no pattern for deflate to use, and the same ones on every run because the start value
// is fixed.
std::string Incompressible(std::size_t size)
{
    std::string data(size, '\0');
    std::uint32_t state = 12345;
    for (char& c : data) {
        state = state * 1103515245 + 12345;
        // The low bits of such a generator repeat after a few steps, so the byte is taken from
        // bits 16 to 23. The unsigned state simply wraps at 32 bits.
        c = static_cast<char>(state >> 16);
    }
    return data;
}

TEST(ArchiveWriter, StoresCompressedFormatsAndDeflatesTheRest)
{
    // The names cover the rewriting as well: backslashes become slashes, letter case is kept, the
    // extension is matched in upper case too, and a folder gets a closing slash whether or not it
    // was given one.
    const std::vector<std::uint8_t> archive = MakeArchive({{"data\\levels\\Grid.bin", kCompressible},
                                                           {"music.GZ", kCompressible},
                                                           {"textures\\", "", true},
                                                           {"maps", "", true}});
    SArchiveHandle* handle = OpenMemoryArchive(archive);
    ASSERT_NE(handle, nullptr);
    struct SExpected {
        const char* name;
        bool stored;
        bool folder;
    };
    const SExpected expected[] = {
        {"data/levels/Grid.bin", false, false},
        {"music.GZ", true, false},
        {"textures/", true, true},
        {"maps/", true, true},
    };
    for (int i = 0; i < 4; ++i) {
        SArchiveEntry entry;
        ASSERT_EQ(GetArchiveItem(handle, i, &entry), kArchiveOk);
        EXPECT_STREQ(entry.name, expected[i].name);
        // The entry is judged by its sizes alone. Folders have no data, 0 bytes both ways, and so
        // count as stored.
        EXPECT_EQ(entry.compressedSize == entry.uncompressedSize, expected[i].stored) << entry.name;
        EXPECT_EQ((entry.attributes & kFileAttributeDirectory) != 0, expected[i].folder) << entry.name;
    }
    std::uint32_t code = 0;
    EXPECT_EQ(UnzipToString(handle, 1, &code), kCompressible);
    EXPECT_EQ(code, kArchiveOk);
    CloseArchive(handle);
}

TEST(ArchiveWriter, WritesFilesByNameAndFromOpenFilesThatTheZipToolAccepts)
{
    CArchiveTempFolder folder;
    WriteTestFile(folder.Path("source.txt"), "from a file by name");
    WriteTestFile(folder.Path("open.txt"), "skip:from an open file");
    SArchiveHandle* writer = CreateArchiveWriter(const_cast<char*>(".\\Out.zip"), 0, kArchiveFileName);
    ASSERT_NE(writer, nullptr);
    // The file on disk is source.txt, so this passes only if the name is found regardless of case
    // and with a backslash as the separator.
    EXPECT_EQ(AddArchiveItem(writer, "named.txt", ".\\SOURCE.TXT", 0, kArchiveFileName), kArchiveOk);
    const int descriptor = ::open(folder.Path("open.txt").c_str(), O_RDONLY);
    // Moves past the five characters of "skip:". The item must begin at the descriptor's current
    // position, not at the start of the file.
    ASSERT_EQ(::lseek(descriptor, 5, SEEK_SET), 5);
    EXPECT_EQ(AddArchiveItem(writer, "open.txt", ArchiveFileHandle(descriptor), 0, kArchiveOpenFile), kArchiveOk);
    ::close(descriptor);
    // A missing source fails this one item only: the close below still succeeds, and the archive
    // holds the two items added before.
    EXPECT_EQ(AddArchiveItem(writer, "absent.txt", "absent.txt", 0, kArchiveFileName), kArchiveNoFile);
    EXPECT_EQ(CloseArchiveWriter(writer), kArchiveOk);

    // A reader that shares no code with the writer must accept the archive. unzip also returns a
    // non-zero status for mere warnings, so 0 is a strict check.
    ASSERT_EQ(std::system(("unzip -qq -d '" + folder.Path("x") + "' '" + folder.Path("Out.zip") + "'").c_str()), 0);
    EXPECT_EQ(ReadTestFile(folder.Path("x/named.txt")), "from a file by name");
    EXPECT_EQ(ReadTestFile(folder.Path("x/open.txt")), "from an open file");
}

TEST(ArchiveWriter, ItemsCarryTheSourceFilesTimesToTheSecond)
{
    CArchiveTempFolder folder;
    WriteTestFile(folder.Path("timed.txt"), "timed");
    // Odd seconds: the two-second DOS time cannot hold them, only the timestamp field can.
    const timespec times[2] = {{1500000003, 0}, {1500000001, 0}};
    // The first of the two times is the access time and the second the modification time, which is
    // why the larger value is expected in accessTime below.
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.Path("timed.txt").c_str(), times, 0), 0);
    SArchiveHandle* writer = CreateArchiveWriter(nullptr, 4096, kArchiveMemory);
    ASSERT_EQ(AddArchiveItem(writer, "timed.txt", "timed.txt", 0, kArchiveFileName), kArchiveOk);
    void* block = nullptr;
    std::uint32_t length = 0;
    ASSERT_EQ(GetArchiveMemory(writer, &block, &length), kArchiveOk);
    // The reader works on the writer's own block, so the writer is closed last.
    SArchiveHandle* reader = OpenArchive(block, length, kArchiveMemory);
    ASSERT_NE(reader, nullptr);
    SArchiveEntry entry;
    ASSERT_EQ(GetArchiveItem(reader, 0, &entry), kArchiveOk);
    EXPECT_EQ(entry.modificationTime, UnixTimeToFileTime(1500000001));
    EXPECT_EQ(entry.accessTime, UnixTimeToFileTime(1500000003));
    CloseArchive(reader);
    CloseArchiveWriter(writer);
}

TEST(ArchiveWriter, RefusesWhatItCannotDo)
{
    // With neither a block nor a size there is nothing to write into.
    EXPECT_EQ(CreateArchiveWriter(nullptr, 0, kArchiveMemory), nullptr);
    EXPECT_EQ(CreateArchiveWriter(nullptr, 100, 9), nullptr);

    SArchiveHandle* writer = CreateArchiveWriter(nullptr, 4096, kArchiveMemory);
    ASSERT_NE(writer, nullptr);
    // Refused arguments do not put the writer into an error state: after these four calls the
    // valid item is still accepted.
    EXPECT_EQ(AddArchiveItem(writer, "", "x", 1, kArchiveMemory), kArchiveArguments);
    EXPECT_EQ(AddArchiveItem(writer, nullptr, "x", 1, kArchiveMemory), kArchiveArguments);
    EXPECT_EQ(AddArchiveItem(writer, "x", nullptr, 1, kArchiveMemory), kArchiveArguments);
    EXPECT_EQ(AddArchiveItem(writer, "x", "x", 1, 7), kArchiveArguments);
    EXPECT_EQ(AddArchiveItem(writer, "ok.txt", "x", 1, kArchiveMemory), kArchiveOk);
    void* block = nullptr;
    std::uint32_t length = 0;
    EXPECT_EQ(GetArchiveMemory(writer, &block, &length), kArchiveOk);
    // Fetching the memory finished the archive, so a later item is refused, while closing still
    // succeeds.
    EXPECT_EQ(AddArchiveItem(writer, "late.txt", "x", 1, kArchiveMemory), kArchiveEnded);
    EXPECT_EQ(CloseArchiveWriter(writer), kArchiveOk);

    SArchiveHandle* reader = OpenMemoryArchive(MakeArchive({{"a", "b"}}));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(AddArchiveItem(reader, "x", "x", 1, kArchiveMemory), kArchiveMixedKinds);
    EXPECT_EQ(GetArchiveMemory(reader, &block, &length), kArchiveMixedKinds);
    // The refused close leaves the reader open, so it still has to be closed with CloseArchive.
    EXPECT_EQ(CloseArchiveWriter(reader), kArchiveMixedKinds);
    CloseArchive(reader);
}

TEST(ArchiveWriter, FullMemoryBlockIsReportedAndStopsTheWriter)
{
    // The writer is told of 100 bytes out of 200. The other half keeps the 0xEE filling and shows
    // any write past the stated size.
    std::vector<std::uint8_t> block(200, 0xEE);
    SArchiveHandle* writer = CreateArchiveWriter(block.data(), 100, kArchiveMemory);
    ASSERT_NE(writer, nullptr);
    const std::string data = Incompressible(4000);
    // The data must resist deflate: 4000 equal characters could shrink enough to fit into 100
    // bytes, and the block would not run full.
    EXPECT_EQ(AddArchiveItem(writer, "big.bin", data.data(), 4000, kArchiveMemory), kArchiveMemorySize);
    // Unlike a missing file, a full block is remembered. Even a one-byte item and the request for
    // the memory now fail with kArchivePreviousError.
    EXPECT_EQ(AddArchiveItem(writer, "next.bin", "x", 1, kArchiveMemory), kArchivePreviousError);
    void* memory = nullptr;
    std::uint32_t length = 0;
    EXPECT_EQ(GetArchiveMemory(writer, &memory, &length), kArchivePreviousError);
    CloseArchiveWriter(writer);
    for (std::size_t i = 100; i < block.size(); ++i) {
        ASSERT_EQ(block[i], 0xEE) << i;
    }
}

TEST(ArchiveWriter, OnlyAMemoryArchiveGivesItsMemory)
{
    CArchiveTempFolder folder;
    SArchiveHandle* writer = CreateArchiveWriter(const_cast<char*>("file.zip"), 0, kArchiveFileName);
    ASSERT_NE(writer, nullptr);
    void* memory = nullptr;
    std::uint32_t length = 0;
    EXPECT_EQ(GetArchiveMemory(writer, &memory, &length), kArchiveNotMemoryWriter);
    EXPECT_EQ(CloseArchiveWriter(writer), kArchiveOk);
}

}  // namespace
}  // namespace gd
