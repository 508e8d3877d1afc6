/*
 * Reads archives that the system's zip tool made, so the reader is checked against a producer
 * other than the project's own writer. SetUp lays out a small source tree, packs it and loads the
 * archive into memory; each test then opens those bytes, finds items by name and unpacks them to
 * memory or to disk. The file times set before packing are the ones expected back from the entries
 * and from the unpacked file.
 */
#include "presentation/archive_time.h"
#include "presentation/tests/archive_test_support.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

namespace gd {
namespace {

// Archives made by the system's zip tool, which writes extended-timestamp fields of its own.
class ArchiveFromZipTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder.Path("src/maps"));
        // The size is 5000 + 3 = 5003 bytes. The long run makes the item deflate well, and the
        // different tail shows that unpacking reached the end.
        WriteTestFile(m_folder.Path("src/maps/Terrain.bin"), std::string(5000, 'h') + "end");
        WriteTestFile(m_folder.Path("src/readme.txt"), "stored as it is");
        WriteTestFile(m_folder.Path("src/empty.dat"), "");
        const timespec times[2] = {{kAccessed, 0}, {kModified, 0}};
        ::utimensat(AT_FDCWD, m_folder.Path("src/maps/Terrain.bin").c_str(), times, 0);
        // readme.txt is stored (-n .txt), the rest deflated; maps/ comes as a folder entry.
        const std::string command = "cd src && zip -q -n .txt ../tool.zip maps/ maps/Terrain.bin readme.txt empty.dat";
        // The folder changes happen in the shell that system starts, so the test's own current
        // folder stays the same. Running zip inside src makes the item names start at maps/ and
        // not at src/.
        ASSERT_EQ(std::system(("cd '" + m_folder.Path("") + "' && " + command).c_str()), 0);
        m_archive = Bytes(ReadTestFile(m_folder.Path("tool.zip")));
    }

    // Odd seconds, which the two-second DOS time cannot hold: only the timestamp field gives them.
    static constexpr std::time_t kModified = 1600000001;
    // This one is even, but the DOS fields hold a modification time only, so an access time can
    // come from nowhere but the timestamp field.
    static constexpr std::time_t kAccessed = 1600000100;
    CArchiveTempFolder m_folder;
    std::vector<std::uint8_t> m_archive;
};

TEST_F(ArchiveFromZipTool, ListsFindsAndUnpacksEveryKindOfItem)
{
    SArchiveHandle* handle = OpenMemoryArchive(m_archive);
    ASSERT_NE(handle, nullptr);
    SArchiveEntry entry;
    // Index -1 asks about the archive as a whole, and entry.index then holds the number of items:
    // the maps/ folder and three files make 4.
    ASSERT_EQ(GetArchiveItem(handle, -1, &entry), kArchiveOk);
    EXPECT_EQ(entry.index, 4);

    std::int32_t index = -1;
    // The flag makes the search ignore case, so MAPS/ finds maps/. The searches below that pass
    // false use the exact spelling.
    ASSERT_EQ(FindArchiveItem(handle, "MAPS/", true, &index, &entry), kArchiveOk);
    EXPECT_EQ(entry.attributes & kFileAttributeDirectory, kFileAttributeDirectory);

    ASSERT_EQ(FindArchiveItem(handle, "maps/terrain.bin", true, &index, &entry), kArchiveOk);
    // A smaller packed size shows that the item was deflated, so the unpacking below goes through
    // the inflating path; readme.txt takes the stored one.
    EXPECT_LT(entry.compressedSize, entry.uncompressedSize);
    EXPECT_EQ(entry.modificationTime, UnixTimeToFileTime(kModified));
    EXPECT_EQ(entry.accessTime, UnixTimeToFileTime(kAccessed));
    EXPECT_EQ(entry.attributes & (kFileAttributeDirectory | kFileAttributeReadOnly), 0u);
    std::uint32_t code = 0;
    EXPECT_EQ(UnzipToString(handle, index, &code), std::string(5000, 'h') + "end");
    EXPECT_EQ(code, kArchiveOk);

    ASSERT_EQ(FindArchiveItem(handle, "readme.txt", false, &index, &entry), kArchiveOk);
    EXPECT_EQ(entry.compressedSize, entry.uncompressedSize);
    EXPECT_EQ(UnzipToString(handle, index, &code), "stored as it is");
    EXPECT_EQ(code, kArchiveOk);

    ASSERT_EQ(FindArchiveItem(handle, "empty.dat", false, &index, &entry), kArchiveOk);
    EXPECT_EQ(entry.uncompressedSize, 0u);
    // With an empty item the block has no bytes at all, and unpacking must still report a proper
    // end.
    EXPECT_EQ(UnzipToString(handle, index, &code), "");
    EXPECT_EQ(code, kArchiveOk);
    CloseArchive(handle);
}

TEST_F(ArchiveFromZipTool, UnpackedFileTakesTheItemsTimes)
{
    SArchiveHandle* handle = OpenMemoryArchive(m_archive);
    ASSERT_NE(handle, nullptr);
    std::int32_t index = -1;
    // The entry may be null when only the index is wanted.
    ASSERT_EQ(FindArchiveItem(handle, "maps/Terrain.bin", false, &index, nullptr), kArchiveOk);
    // No folder named copy exists yet, so unpacking has to create it. The relative target lands in
    // the temporary folder, which is the current one.
    ASSERT_EQ(UnzipArchiveItem(handle, index, const_cast<char*>("copy/Terrain.bin"), 0, kArchiveFileName), kArchiveOk);
    struct stat info;
    ASSERT_EQ(::stat(m_folder.Path("copy/Terrain.bin").c_str(), &info), 0);
    // The times are read with stat alone; opening the file to compare its contents first could
    // move the access time.
    EXPECT_EQ(info.st_mtime, kModified);
    EXPECT_EQ(info.st_atime, kAccessed);
    EXPECT_EQ(info.st_size, 5003);
    CloseArchive(handle);
}

}  // namespace
}  // namespace gd
