/*
 * Writes small zip archives into a fresh temporary folder and loads them into a surface grid, or
 * reads single entries from them. An entry holds all heights first, then all normals, then one
 * type byte per point, which makes 17 bytes a point. Level paths are relative, so the fixture
 * moves the process into its folder before anything is written. Other tests patch the sizes in the
 * zip headers or cap the address space, to show that a claimed size is not believed and that a
 * failed read changes nothing.
 */
#include "presentation/archive_writer.h"
#include "world/level_archive_entry.h"
#include "world/surface_grid.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace gd {

namespace {

// The level path form: a 21-character folder part, a 19-character base name, ".zip".
const std::string kFolderPart = "./data/levels/lvl_01/";
const std::string kBaseName = "skarnholm_valley_01";
const std::string kArchivePath = kFolderPart + kBaseName + ".zip";

void PutFloat(std::string& out, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>(bits >> (8 * i));
    }
}

// The ".bin" entry of an N x N grid: heights 100 + i, normals (0, 1, i), surface types i.
std::string GridEntry(int n)
{
    // For n = 3 this gives 36 bytes of heights, 108 of normals and 9 of types: 153 in all, or 3 *
    // 3 * 17.
    std::string bytes;
    for (int i = 0; i < n * n; ++i) {
        PutFloat(bytes, 100.0f + static_cast<float>(i));
    }
    for (int i = 0; i < n * n; ++i) {
        PutFloat(bytes, 0.0f);
        PutFloat(bytes, 1.0f);
        PutFloat(bytes, static_cast<float>(i));
    }
    for (int i = 0; i < n * n; ++i) {
        // One byte per type, so the values repeat after 256 points; grids up to 16 x 16 keep them
        // distinct.
        bytes += static_cast<char>(i);
    }
    return bytes;
}

SLevelDefinition GridLevel(int n)
{
    SLevelDefinition level;
    level.iNumTerrainCells = n;
    level.fCellSize = 10.0f;
    // n points span n - 1 cells, so 3 points with a cell size of 10 end at 20.
    level.vHighWorldBBox = Vec3(10.0f * (n - 1), 100.0f, 10.0f * (n - 1));
    return level;
}

// Gives each test its own folder as the current directory, with the level folder already in it.
class SurfaceGridLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string and not a
        // literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "grid-load-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
        // Saved before the move, because TearDown has to return to it.
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        std::filesystem::create_directories(kFolderPart);
        // Entry names are cut out of the path by position, so a changed constant of another length
        // would make the tests below check the wrong characters.
        ASSERT_EQ(kFolderPart.size(), 21u);
        ASSERT_EQ(kBaseName.size(), 19u);
    }
    void TearDown() override
    {
        // The process leaves the folder before it is deleted; otherwise its current directory
        // would be gone and later relative paths would fail.
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }

    // A failed ASSERT returns from this helper only, and the calling test carries on with its
    // failure recorded.
    static void WriteArchive(const std::string& path, const std::string& entryName, const std::string& data)
    {
        gd::SArchiveHandle* writer = gd::CreateArchiveWriter(const_cast<char*>(path.c_str()), 0, gd::kArchiveFileName);
        ASSERT_NE(writer, nullptr);
        ASSERT_EQ(gd::AddArchiveItem(writer, entryName.c_str(), data.data(), static_cast<std::uint32_t>(data.size()),
                                     gd::kArchiveMemory),
                  gd::kArchiveOk);
        ASSERT_EQ(gd::CloseArchiveWriter(writer), gd::kArchiveOk);
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
};

TEST_F(SurfaceGridLoad, FillsTheGridFromTheBinEntryFoundIgnoringCase)
{
    // The upper-case entry name differs from the path's lower-case base name, so only a search
    // that ignores case finds it.
    WriteArchive(kArchivePath, "SKARNHOLM_VALLEY_01.BIN", GridEntry(3));
    CSurfaceGrid grid(GridLevel(3));
    ASSERT_TRUE(grid.Load(kArchivePath));
    EXPECT_EQ(grid.heights[4], 104.0f);
    EXPECT_EQ(grid.normals[5].z, 5.0f);
    EXPECT_EQ(grid.surfaceTypes[8], 8);
    // x = 20 and z = 10 are column 2 of row 1, index 1 * 3 + 2 = 5, hence 105. Below, column 1 of
    // row 2 is index 7.
    EXPECT_EQ(grid.GetCellHeight(Vec3(20, 0, 10)), 105.0f);
    EXPECT_EQ(grid.GetSurfaceType(Vec3(10, 0, 20)), 7);
}

TEST_F(SurfaceGridLoad, BadArchivesFailAndLeaveTheGridAsItWas)
{
    const std::string entry = kBaseName + ".bin";
    const std::string full = GridEntry(3);
    struct SCase {
        const char* what;
        std::string archive;  // written to kArchivePath when not empty
        std::string entryName;
        std::string data;
        std::string loadPath;
    };
    // An empty entryName with an archive path writes plain text in place of a zip. "short.zip" has
    // 9 characters, fewer than the 21 that are skipped before the entry name.
    const SCase cases[] = {
        {"no archive", "", "", "", kArchivePath},
        {"no .bin entry", kArchivePath, kBaseName + ".bsp", full, kArchivePath},
        {"entry one byte short", kArchivePath, entry, full.substr(0, full.size() - 1), kArchivePath},
        {"empty entry", kArchivePath, entry, "", kArchivePath},
        {"path too short for the entry name", kArchivePath, entry, full, "short.zip"},
        {"not an archive", kArchivePath, "", "", kArchivePath},
    };
    for (const SCase& c : cases) {
        // Without this a case could load the archive left by the case before it. Removing a file
        // that does not exist is no error.
        std::filesystem::remove(kArchivePath);
        if (!c.archive.empty() && !c.entryName.empty()) {
            WriteArchive(c.archive, c.entryName, c.data);
        }
        if (!c.archive.empty() && c.entryName.empty()) {
            std::ofstream(c.archive) << "not a zip";
        }
        CSurfaceGrid grid(GridLevel(3));
        // Both marks differ from what a good entry would store at point 0, height 100 and type 0,
        // so even a partial load would show.
        grid.heights[0] = 42.0f;
        grid.surfaceTypes[0] = 7;
        EXPECT_FALSE(grid.Load(c.loadPath)) << c.what;
        EXPECT_EQ(grid.heights[0], 42.0f) << c.what;
        EXPECT_EQ(grid.surfaceTypes[0], 7) << c.what;
    }
}

TEST_F(SurfaceGridLoad, GridSmallerThanTheEntryReadsItsShareOnly)
{
    // The entry has 153 bytes and a 2 x 2 grid needs 4 * 17 = 68. Its last height is the fourth
    // float, 103.
    WriteArchive(kArchivePath, kBaseName + ".bin", GridEntry(3));
    CSurfaceGrid grid(GridLevel(2));
    // The level script's size decides the layout; a 3 x 3 entry read as 2 x 2 is taken as it comes.
    ASSERT_TRUE(grid.Load(kArchivePath));
    EXPECT_EQ(grid.heights[3], 103.0f);
}

// Rewrites the uncompressed size that the archive's headers give its one entry.
void ClaimUncompressedSize(const std::string& path, std::uint32_t size)
{
    std::string bytes;
    {
        // The inner scope closes the input stream before the same file is opened again for
        // writing.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Zip headers store numbers with the lowest byte first. Exactly four bytes are overwritten, so
    // nothing after them moves.
    const auto put = [&bytes, size](std::size_t at) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>(size >> (8 * i));
        }
    };
    // Both offsets count from the start of the header's signature. The central header has one more
    // two-byte field ahead of the size, hence 24 and not 22.
    constexpr std::size_t kLocalSizeOffset = 22;
    constexpr std::size_t kCentralSizeOffset = 24;
    ASSERT_EQ(bytes.compare(0, 4, "PK\3\4"), 0);
    put(kLocalSizeOffset);
    // The archive has a single entry, so the first central header is the one to change. Local and
    // central sizes must agree, as a reader may use either.
    const std::size_t central = bytes.find("PK\1\2");
    ASSERT_NE(central, std::string::npos);
    put(central + kCentralSizeOffset);
    std::ofstream(path, std::ios::binary) << bytes;
}

// Lets the process's address space grow by `room` bytes at most while it lives: an allocation
// beyond that fails.
class CAddressSpaceRoom {
public:
    explicit CAddressSpaceRoom(rlim_t room)
    {
        getrlimit(RLIMIT_AS, &m_previous);
        std::ifstream status("/proc/self/status");
        std::string field;
        rlim_t usedKiB = 0;
        // Reads word by word up to the label; the next word is the size in KiB.
        while (status >> field && field != "VmSize:") {
        }
        status >> usedKiB;
        rlimit limited = m_previous;
        // Only the soft limit is lowered. The hard limit stays, which lets the destructor raise
        // the soft one again without privileges.
        limited.rlim_cur = usedKiB * 1024 + room;
        setrlimit(RLIMIT_AS, &limited);
    }
    ~CAddressSpaceRoom() { setrlimit(RLIMIT_AS, &m_previous); }
    CAddressSpaceRoom(const CAddressSpaceRoom&) = delete;
    CAddressSpaceRoom& operator=(const CAddressSpaceRoom&) = delete;

private:
    rlimit m_previous{};
};

TEST_F(SurfaceGridLoad, AnEntryClaimingFourGibibytesIsCheckedAtTheSizeTheGridNeeds)
{
    WriteArchive(kArchivePath, kBaseName + ".bin", GridEntry(3));
    ClaimUncompressedSize(kArchivePath, 0xFFFFFF00u);
    CSurfaceGrid grid(GridLevel(3));
    // Starts as true, so the expected false can only come from Load.
    bool loaded = true;
    testing::internal::CaptureStderr();
    {
        // 256 MiB of room is far below the claimed 4 GiB, so allocating by the claim would fail.
        // The scope restores the limit before the checks run.
        CAddressSpaceRoom room(std::uint64_t{256} << 20);
        loaded = grid.Load(kArchivePath);
    }
    testing::internal::GetCapturedStderr();
    // The entry ends long before the size it claims: it is damaged, and the grid stays as it was.
    EXPECT_FALSE(loaded);
    EXPECT_EQ(grid.heights[4], 0.0f);
}

// A whole-entry read grows with what is unpacked: the claim alone allocates nothing, and the entry,
// ending long before it, is damaged.
TEST_F(SurfaceGridLoad, AWholeEntryClaimingFourGibibytesAllocatesOnlyWhatItHolds)
{
    const std::string entry = GridEntry(3);
    WriteArchive(kArchivePath, kBaseName + ".bsp", entry);
    std::vector<std::uint8_t> whole;
    // Shows that the archive reads well before it is altered, and fills the buffer that the failed
    // read must leave alone.
    ASSERT_TRUE(ReadLevelArchiveEntry(kArchivePath, ".bsp", whole));
    EXPECT_EQ(std::string(whole.begin(), whole.end()), entry);

    ClaimUncompressedSize(kArchivePath, 0xFFFFFF00u);
    bool read = true;
    {
        CAddressSpaceRoom room(std::uint64_t{256} << 20);
        read = ReadLevelArchiveEntry(kArchivePath, ".bsp", whole);
    }
    EXPECT_FALSE(read);
    EXPECT_EQ(std::string(whole.begin(), whole.end()), entry) << "a failed read leaves the buffer as it was";
}

TEST_F(SurfaceGridLoad, AnEntryClaimingLessThanTheGridNeedsIsRefused)
{
    WriteArchive(kArchivePath, kBaseName + ".bin", GridEntry(3));
    // Claims 152 bytes where the grid needs 153. The data itself is still whole, so the claim
    // alone causes the refusal.
    ClaimUncompressedSize(kArchivePath, 3 * 3 * 17 - 1);
    CSurfaceGrid grid(GridLevel(3));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(grid.Load(kArchivePath));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(grid.heights[4], 0.0f);
}

// The name is characters 21 to 39 of the path, or as many of them as exist, plus the extension. A
// path of exactly 21 characters still gives a name, the bare ".bin"; one of 20 does not.
TEST(LevelArchiveEntryName, TakesNineteenCharactersAfterTheFirstTwentyOne)
{
    const struct {
        std::string path;
        bool formed;
        std::string name;
    } table[] = {
        {kArchivePath, true, kBaseName + ".bin"},
        // A 17-character base name takes the first two characters of ".zip" too.
        {kFolderPart + "skarnholm_valley" + "_.zip", true, "skarnholm_valley_.z.bin"},
        {kFolderPart, true, ".bin"},
        {kFolderPart.substr(0, 20), false, ""},
        {"", false, ""},
    };
    for (const auto& row : table) {
        // A known start value shows that a refused path leaves the output string unchanged.
        std::string name = "untouched";
        EXPECT_EQ(LevelArchiveEntryName(row.path, ".bin", name), row.formed) << row.path;
        EXPECT_EQ(name, row.formed ? row.name : "untouched") << row.path;
    }
}

}  // namespace

}  // namespace gd
