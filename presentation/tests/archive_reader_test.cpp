/*
 * Lists, finds and unpacks the items of a small four-item archive, then covers the ways to open
 * one and the calls that must be refused. Unpacking keeps its place in the handle: an item stays
 * open while kArchiveMore comes back, and reaching its end or asking for a record closes it. Tests
 * that work on items build the same archive and address them by their position in it. Failed
 * openings return null, so their reason is read through the last result.
 */
#include "presentation/archive_file.h"
#include "presentation/archive_time.h"
#include "presentation/tests/archive_test_support.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

namespace gd {
namespace {

const std::string kLevelData = "heights and normals of a small level, heights and normals again and again";

// The order fixes the indices the tests use as plain numbers: 0 is the level, 1 the ten digits, 2
// the empty file and 3 the folder.
std::vector<std::uint8_t> LevelArchive()
{
    return MakeArchive({{"Level_01/World.bsp", kLevelData},
                        {"Level_01/Grid.bin", "0123456789"},
                        {"empty.txt", ""},
                        {"scripts", "", true}});
}

TEST(ArchiveReader, ListsItemsWithTheirRecords)
{
    const std::vector<std::uint8_t> archive = LevelArchive();
    SArchiveHandle* handle = OpenMemoryArchive(archive);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(IsArchiveReader(handle));

    SArchiveEntry count;
    // Index -1 asks for no item: the number of items comes back in the index field, with an empty
    // name and size 0.
    ASSERT_EQ(GetArchiveItem(handle, -1, &count), kArchiveOk);
    EXPECT_EQ(count.index, 4);
    EXPECT_STREQ(count.name, "");
    EXPECT_EQ(count.uncompressedSize, 0u);

    struct SExpected {
        const char* name;
        std::uint32_t size;
        std::uint32_t attributes;
    };
    // The folder was added as "scripts" but is listed with a closing slash, and it has the
    // directory attribute in place of the archive one.
    const SExpected expected[] = {
        {"Level_01/World.bsp", static_cast<std::uint32_t>(kLevelData.size()),
         kFileAttributeNormal | kFileAttributeArchive},
        {"Level_01/Grid.bin", 10, kFileAttributeNormal | kFileAttributeArchive},
        {"empty.txt", 0, kFileAttributeNormal | kFileAttributeArchive},
        {"scripts/", 0, kFileAttributeNormal | kFileAttributeDirectory},
    };
    // Asked backwards, so the reader has to go back to the first item each time.
    for (int i = 3; i >= 0; --i) {
        SArchiveEntry entry;
        ASSERT_EQ(GetArchiveItem(handle, i, &entry), kArchiveOk) << i;
        EXPECT_EQ(entry.index, i);
        EXPECT_STREQ(entry.name, expected[i].name);
        EXPECT_EQ(entry.uncompressedSize, expected[i].size);
        EXPECT_EQ(entry.attributes, expected[i].attributes);
        EXPECT_NE(entry.modificationTime, 0u);
    }
    SArchiveEntry entry;
    // With four items the valid indices run from -1 to 3, so 4 and -2 are the nearest values
    // outside at either end.
    EXPECT_EQ(GetArchiveItem(handle, 4, &entry), kArchiveArguments);
    EXPECT_EQ(GetArchiveItem(handle, -2, &entry), kArchiveArguments);
    EXPECT_EQ(GetArchiveItem(handle, 0, nullptr), kArchiveArguments);
    EXPECT_EQ(CloseArchive(handle), kArchiveOk);
}

TEST(ArchiveReader, FindsNamesWithOrWithoutLetterCase)
{
    const std::vector<std::uint8_t> archive = LevelArchive();
    SArchiveHandle* handle = OpenMemoryArchive(archive);
    ASSERT_NE(handle, nullptr);
    // 99 is no item's index, so the 1 after the first search must have been written by the call.
    std::int32_t index = 99;
    SArchiveEntry entry;

    EXPECT_EQ(FindArchiveItem(handle, "level_01/grid.BIN", true, &index, &entry), kArchiveOk);
    EXPECT_EQ(index, 1);
    EXPECT_STREQ(entry.name, "Level_01/Grid.bin");
    EXPECT_EQ(entry.uncompressedSize, 10u);

    // A failed search overwrites what the search before it left, so a caller that ignores the code
    // does not go on with item 1.
    EXPECT_EQ(FindArchiveItem(handle, "level_01/grid.BIN", false, &index, &entry), kArchiveNotFound);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(entry.index, -1);
    EXPECT_STREQ(entry.name, "");

    // The record may be left out when just the index is wanted.
    EXPECT_EQ(FindArchiveItem(handle, "Level_01/World.bsp", false, &index, nullptr), kArchiveOk);
    EXPECT_EQ(index, 0);
    // A name is matched whole, never by its beginning.
    EXPECT_EQ(FindArchiveItem(handle, "Level_01/World", true, &index, nullptr), kArchiveNotFound);
    EXPECT_EQ(FindArchiveItem(handle, nullptr, true, &index, nullptr), kArchiveArguments);
    CloseArchive(handle);
}

TEST(ArchiveReader, UnpacksIntoABlockOfTheItemsSizeThenFindsTheEnd)
{
    const std::vector<std::uint8_t> archive = LevelArchive();
    SArchiveHandle* handle = OpenMemoryArchive(archive);
    ASSERT_NE(handle, nullptr);

    std::string block(kLevelData.size(), '\0');
    // The block is filled to its last byte, yet the answer is kArchiveMore: the reader reports the
    // end on a call that finds no more data. A caller has to repeat the call even when the block
    // has the item's exact size.
    EXPECT_EQ(UnzipArchiveItem(handle, 0, block.data(), static_cast<std::uint32_t>(block.size()), kArchiveMemory),
              kArchiveMore);
    EXPECT_EQ(block, kLevelData);
    EXPECT_EQ(UnzipArchiveItem(handle, 0, block.data(), static_cast<std::uint32_t>(block.size()), kArchiveMemory),
              kArchiveOk);
    // Closed: the next call starts the item again.
    EXPECT_EQ(UnzipArchiveItem(handle, 0, block.data(), static_cast<std::uint32_t>(block.size()), kArchiveMemory),
              kArchiveMore);
    EXPECT_EQ(block, kLevelData);
    CloseArchive(handle);
}

TEST(ArchiveReader, UnpacksInPiecesThatContinueWhereTheLastStopped)
{
    const std::vector<std::uint8_t> archive = LevelArchive();
    SArchiveHandle* handle = OpenMemoryArchive(archive);
    ASSERT_NE(handle, nullptr);
    // Ten bytes in blocks of four come as 4, 4 and 2. The last call leaves the rest of the block
    // alone, and its code does not tell how many bytes were written; the caller works that out
    // from the item's size.
    const char* pieces[] = {"0123", "4567", "89##"};
    for (const char* piece : pieces) {
        char block[4] = {'#', '#', '#', '#'};
        ASSERT_EQ(UnzipArchiveItem(handle, 1, block, 4, kArchiveMemory), kArchiveMore);
        EXPECT_EQ(std::string(block, 4), piece);
    }
    char block[4];
    // The third call delivered the last two bytes but still said kArchiveMore, so a fourth is
    // needed to end the item.
    EXPECT_EQ(UnzipArchiveItem(handle, 1, block, 4, kArchiveMemory), kArchiveOk);
    CloseArchive(handle);
}

TEST(ArchiveReader, AskingForAnyRecordClosesAnItemLeftOpen)
{
    const std::vector<std::uint8_t> archive = LevelArchive();
    SArchiveHandle* handle = OpenMemoryArchive(archive);
    ASSERT_NE(handle, nullptr);
    // The item count (-1), the open item's own record and another item's record.
    for (const std::int32_t asked : {-1, 1, 0}) {
        char block[4];
        // Leaves item 1 open after four of its ten bytes. If the request below did not close it,
        // the next piece would be "4567".
        ASSERT_EQ(UnzipArchiveItem(handle, 1, block, 4, kArchiveMemory), kArchiveMore);
        SArchiveEntry entry;
        ASSERT_EQ(GetArchiveItem(handle, asked, &entry), kArchiveOk);
        // Closed: the item is read again from its start.
        ASSERT_EQ(UnzipArchiveItem(handle, 1, block, 4, kArchiveMemory), kArchiveMore);
        EXPECT_EQ(std::string(block, 4), "0123") << "after asking for " << asked;
        // Closes item 1 again, so the next round starts with no item open.
        ASSERT_EQ(GetArchiveItem(handle, 2, &entry), kArchiveOk);
    }
    CloseArchive(handle);
}

TEST(ArchiveReader, EmptyItemEndsAtOnce)
{
    const std::vector<std::uint8_t> archive = LevelArchive();
    SArchiveHandle* handle = OpenMemoryArchive(archive);
    ASSERT_NE(handle, nullptr);
    char block[8];
    // With no data to deliver, the first call already finds the end and kArchiveMore never
    // appears.
    EXPECT_EQ(UnzipArchiveItem(handle, 2, block, sizeof(block), kArchiveMemory), kArchiveOk);
    EXPECT_EQ(UnzipArchiveItem(handle, 4, block, sizeof(block), kArchiveMemory), kArchiveArguments);
    // Here -1 is an error; it asks for the item count in GetArchiveItem but has no meaning when
    // unpacking.
    EXPECT_EQ(UnzipArchiveItem(handle, -1, block, sizeof(block), kArchiveMemory), kArchiveArguments);
    EXPECT_EQ(UnzipArchiveItem(handle, 0, nullptr, 8, kArchiveMemory), kArchiveArguments);
    // 7 is not one of the destination kinds.
    EXPECT_EQ(UnzipArchiveItem(handle, 0, block, sizeof(block), 7), kArchiveArguments);
    CloseArchive(handle);
}

TEST(ArchiveReader, UnpacksIntoFilesUnderTheFolderItWasOpenedIn)
{
    CArchiveTempFolder folder;
    // The folder has to exist so that "inner/../grid.bin" would lead to a real place; the refusal
    // then comes from the name and not from a missing folder.
    std::filesystem::create_directory(folder.Path("inner"));
    const std::vector<std::uint8_t> archive = LevelArchive();
    SArchiveHandle* handle = OpenMemoryArchive(archive);
    ASSERT_NE(handle, nullptr);

    // Two folder levels are made, first the outer one; backslashes name folders too.
    EXPECT_EQ(UnzipArchiveItem(handle, 0, const_cast<char*>("out\\maps\\world.bsp"), 0, kArchiveFileName), kArchiveOk);
    // The file is looked up with forward slashes, which proves that the backslashes were taken as
    // separators and not as part of one long file name.
    EXPECT_EQ(ReadTestFile(folder.Path("out/maps/world.bsp")), kLevelData);

    // A name with a ".." component is refused, even one that would stay inside, and makes no folder.
    EXPECT_EQ(UnzipArchiveItem(handle, 1, const_cast<char*>("inner/../grid.bin"), 0, kArchiveFileName), kArchiveNoFile);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("grid.bin")));
    EXPECT_EQ(UnzipArchiveItem(handle, 1, const_cast<char*>("inner/new/../grid2.bin"), 0, kArchiveFileName),
              kArchiveNoFile);
    // The new folder stands before the ".." in the name, so it would be left behind if folders
    // were made while the name was still being checked.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("inner/new")));

    // A folder item only makes the folder.
    EXPECT_EQ(UnzipArchiveItem(handle, 3, const_cast<char*>("made/here"), 0, kArchiveFileName), kArchiveOk);
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("made/here")));

    EXPECT_EQ(UnzipArchiveItem(handle, 2, const_cast<char*>("empty.txt"), 0, kArchiveFileName), kArchiveOk);
    EXPECT_TRUE(std::filesystem::exists(folder.Path("empty.txt")));
    EXPECT_EQ(std::filesystem::file_size(folder.Path("empty.txt")), 0u);

    // The file takes the item's modification time.
    SArchiveEntry entry;
    ASSERT_EQ(GetArchiveItem(handle, 0, &entry), kArchiveOk);
    struct stat info;
    ASSERT_EQ(::stat(folder.Path("out/maps/world.bsp").c_str(), &info), 0);
    // The file system's time is in Unix seconds and the record's in file time, so one is converted
    // before they are compared.
    EXPECT_EQ(UnixTimeToFileTime(info.st_mtime), entry.modificationTime);
    CloseArchive(handle);
}

TEST(ArchiveReader, UnpacksIntoAnOpenFileAndLeavesItOpen)
{
    CArchiveTempFolder folder;
    const std::vector<std::uint8_t> archive = LevelArchive();
    SArchiveHandle* handle = OpenMemoryArchive(archive);
    ASSERT_NE(handle, nullptr);
    const int descriptor = ::open(folder.Path("target").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(descriptor, 0);
    // The marks before and after the item show that it is written at the descriptor's current
    // position, that the position ends up behind the data and that the descriptor is still open.
    ASSERT_EQ(::write(descriptor, ">", 1), 1);
    EXPECT_EQ(UnzipArchiveItem(handle, 1, ArchiveFileHandle(descriptor), 0, kArchiveOpenFile), kArchiveOk);
    EXPECT_EQ(::write(descriptor, "<", 1), 1);
    ::close(descriptor);
    EXPECT_EQ(ReadTestFile(folder.Path("target")), ">0123456789<");
    CloseArchive(handle);
}

TEST(ArchiveReader, OpensFromANameAndFromAnOpenFileAtItsPosition)
{
    CArchiveTempFolder folder;
    const std::vector<std::uint8_t> archive = LevelArchive();
    const std::string prefix = "a header that comes before the archive";
    WriteTestFile(folder.Path("Level.zip"), std::string(archive.begin(), archive.end()));
    WriteTestFile(folder.Path("embedded"), prefix + std::string(archive.begin(), archive.end()));

    // Names from data are Windows-style and may differ in letter case.
    SArchiveHandle* byName = OpenArchive(".\\level.ZIP", 0, kArchiveFileName);
    ASSERT_NE(byName, nullptr);
    std::uint32_t code = 0;
    EXPECT_EQ(UnzipToString(byName, 1, &code), "0123456789");
    EXPECT_EQ(code, kArchiveOk);
    EXPECT_EQ(CloseArchive(byName), kArchiveOk);

    const int descriptor = ::open(folder.Path("embedded").c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    // Offsets inside a zip count from its own start. The prefix is 38 bytes long, so the local
    // header at offset 0 lies at position 38 of the file, and the reader must take the position it
    // is given as its base.
    ASSERT_EQ(::lseek(descriptor, static_cast<off_t>(prefix.size()), SEEK_SET), static_cast<off_t>(prefix.size()));
    SArchiveHandle* byHandle = OpenArchive(ArchiveFileHandle(descriptor), 0, kArchiveOpenFile);
    ::close(descriptor);  // the reader works on its own copy
    ASSERT_NE(byHandle, nullptr);
    EXPECT_EQ(UnzipToString(byHandle, 0, &code), kLevelData);
    EXPECT_EQ(code, kArchiveOk);
    EXPECT_EQ(CloseArchive(byHandle), kArchiveOk);
}

TEST(ArchiveReader, RefusesWhatItCannotOpen)
{
    CArchiveTempFolder folder;
    EXPECT_EQ(OpenArchive("no-such.zip", 0, kArchiveFileName), nullptr);
    // A null buffer of size 0 returns just the length of the text, which is enough to recognise it
    // here.
    EXPECT_EQ(GetArchiveResultText(kArchiveLastResult, nullptr, 0), std::strlen("Couldn't create/open file"));

    WriteTestFile(folder.Path("text.zip"), "this is plain text and no archive at all");
    EXPECT_EQ(OpenArchive("text.zip", 0, kArchiveFileName), nullptr);
    char text[64];
    GetArchiveResultText(kArchiveLastResult, text, sizeof(text));
    EXPECT_STREQ(text, "Zipfile is corrupt or not a zipfile");

    // A pipe cannot seek, and the reader has to, because a zip's directory stands at its end.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_EQ(OpenArchive(ArchiveFileHandle(pipeEnds[0]), 0, kArchiveOpenFile), nullptr);
    GetArchiveResultText(kArchiveLastResult, text, sizeof(text));
    EXPECT_STREQ(text, "Zip-bug: trying to seek the unseekable");
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);

    EXPECT_EQ(OpenArchive(nullptr, 10, kArchiveMemory), nullptr);
    // 4 is not a source kind. This failure follows the null block above, and the text checked next
    // is that of the later call.
    EXPECT_EQ(OpenArchive("x", 1, 4), nullptr);
    GetArchiveResultText(kArchiveLastResult, text, sizeof(text));
    EXPECT_STREQ(text, "Caller: faulty arguments");
}

TEST(ArchiveReader, NullAndWriterHandlesAreRefused)
{
    SArchiveEntry entry;
    std::int32_t index = 0;
    char block[4];
    EXPECT_EQ(CloseArchive(nullptr), kArchiveArguments);
    EXPECT_EQ(GetArchiveItem(nullptr, 0, &entry), kArchiveArguments);
    EXPECT_EQ(FindArchiveItem(nullptr, "a", true, &index, &entry), kArchiveArguments);
    EXPECT_EQ(UnzipArchiveItem(nullptr, 0, block, 4, kArchiveMemory), kArchiveArguments);
    // A null handle counts as a reader, so this answer does not prove that a handle can be used.
    EXPECT_TRUE(IsArchiveReader(nullptr));

    SArchiveHandle* writer = CreateArchiveWriter(nullptr, 4096, kArchiveMemory);
    ASSERT_NE(writer, nullptr);
    EXPECT_FALSE(IsArchiveReader(writer));
    EXPECT_EQ(GetArchiveItem(writer, -1, &entry), kArchiveMixedKinds);
    EXPECT_EQ(FindArchiveItem(writer, "a", true, &index, &entry), kArchiveMixedKinds);
    EXPECT_EQ(UnzipArchiveItem(writer, 0, block, 4, kArchiveMemory), kArchiveMixedKinds);
    // Closing a writer with the reader's function is refused and must leave it alive, since the
    // next line still closes it properly.
    EXPECT_EQ(CloseArchive(writer), kArchiveMixedKinds);
    EXPECT_EQ(CloseArchiveWriter(writer), kArchiveOk);
}

}  // namespace
}  // namespace gd
