/*
 * Builds one-item zip archives byte by byte, with fields that may contradict the contents, and
 * checks that the reader answers with a result code and stays inside the block or folder it was
 * given. SRawItem says what to falsify, and RawArchive turns it into a local header, data, a
 * directory entry and an end record. UnpackGuarded and UnpackUnderItsOwnName then open the
 * archive, read the record of item 0, unpack it and close the handle. The name test also depends
 * on the process's current folder, which it sets before opening an archive.
 */
#include "presentation/archive_time.h"
#include "presentation/tests/archive_test_support.h"

#include <zlib.h>

#include <cstring>

namespace gd {
namespace {

// One item, laid out by hand so that a test can make any field lie.
struct SRawItem {
    std::string name = "item.bin";
    std::string data = "0123456789";
    std::string stored;  // the bytes in the archive; the data itself when empty
    std::uint16_t method = 0;
    // Because 0 means "compute it", a stated checksum of 0 cannot be asked for.
    std::uint32_t crc = 0;                        // 0: the data's own checksum
    std::uint32_t compressedSize = UINT32_MAX;    // UINT32_MAX: the stored bytes' length
    std::uint32_t uncompressedSize = UINT32_MAX;  // UINT32_MAX: the data's length
    // Goes into the local header alone; the directory entry states an extra length of 0.
    std::string localExtra;
    // Written to both counts of the end record, while the directory holds one entry whatever this
    // says.
    std::uint16_t countInDirectory = 1;
    bool breakLocalSignature = false;
};

// Appends the lowest bytes of the value, low byte first, as zip stores numbers: Put(out, 0x5A21,
// 2) appends 21 5A.
void Put(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>(value >> (8 * i));
    }
}

// Checksum and sizes go into both headers alike, so a false value is not given away by a
// difference between the two. With the default item the result is 124 bytes: 48 for the local
// header, name and data, 54 for the directory and 22 for the end record.
std::vector<std::uint8_t> RawArchive(const SRawItem& item)
{
    const std::string stored = item.stored.empty() ? item.data : item.stored;
    // Zip takes the checksum over the unpacked data, so it comes from data even when stored holds
    // a deflated stream.
    const std::uint32_t crc =
        item.crc ? item.crc
                 : static_cast<std::uint32_t>(
                       crc32(0, reinterpret_cast<const Bytef*>(item.data.data()), static_cast<uInt>(item.data.size())));
    const std::uint32_t compressed =
        item.compressedSize == UINT32_MAX ? static_cast<std::uint32_t>(stored.size()) : item.compressedSize;
    const std::uint32_t uncompressed =
        item.uncompressedSize == UINT32_MAX ? static_cast<std::uint32_t>(item.data.size()) : item.uncompressedSize;
    // The run of fields that the local header and the directory entry share in the same order,
    // from the version needed to the length of the name.
    const auto common = [&](std::string& out) {
        Put(out, 20, 2);
        Put(out, 0, 2);
        Put(out, item.method, 2);
        Put(out, 0x6000, 2);  // 12:00:00
        Put(out, 0x5A21, 2);  // 2025-01-01
        Put(out, crc, 4);
        Put(out, compressed, 4);
        Put(out, uncompressed, 4);
        Put(out, static_cast<std::uint32_t>(item.name.size()), 2);
    };
    std::string archive;
    Put(archive, item.breakLocalSignature ? 0x04034b51 : 0x04034b50, 4);
    common(archive);
    Put(archive, static_cast<std::uint32_t>(item.localExtra.size()), 2);
    archive += item.name + item.localExtra + stored;

    const std::size_t directoryStart = archive.size();
    Put(archive, 0x02014b50, 4);
    // The high byte 3 names Unix as the host system, which fits the file mode in the upper half of
    // the external attributes below.
    Put(archive, 3u << 8 | 20, 2);
    common(archive);
    Put(archive, 0, 2);  // extra
    Put(archive, 0, 2);  // comment
    Put(archive, 0, 2);  // disk
    Put(archive, 0, 2);  // internal attributes
    Put(archive, 0100644u << 16, 4);
    // The archive starts with the local header, so its offset is 0.
    Put(archive, 0, 4);  // local header offset
    archive += item.name;
    const std::size_t directorySize = archive.size() - directoryStart;

    Put(archive, 0x06054b50, 4);
    Put(archive, 0, 2);
    Put(archive, 0, 2);
    Put(archive, item.countInDirectory, 2);
    Put(archive, item.countInDirectory, 2);
    Put(archive, static_cast<std::uint32_t>(directorySize), 4);
    Put(archive, static_cast<std::uint32_t>(directoryStart), 4);
    // The archive comment is empty, which makes the end record 22 bytes, the number the truncation
    // test relies on.
    Put(archive, 0, 2);
    return std::vector<std::uint8_t>(archive.begin(), archive.end());
}

std::string Deflated(const std::string& data)
{
    // Negative window bits give a bare deflate stream without zlib's header and trailer, the form
    // a zip item holds.
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound leaves room for the whole result, so the single Z_FINISH call below can
    // complete; the string is cut to the real length afterwards.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Unpacks item 0 into a block of its stated size with guard bytes around it, and checks the guards.
std::uint32_t UnpackGuarded(const std::vector<std::uint8_t>& archive, std::string* data = nullptr)
{
    SArchiveHandle* handle = OpenMemoryArchive(archive);
    if (!handle) {
        ADD_FAILURE() << "the archive did not open";
        return UINT32_MAX;
    }
    SArchiveEntry entry;
    std::uint32_t code = GetArchiveItem(handle, 0, &entry);
    if (code == kArchiveOk) {
        // Eight guard bytes lie on either side of the block. A stated size of 10 gives 26 bytes,
        // of which the reader may write 8 to 17.
        std::string block(entry.uncompressedSize + 16, '#');
        // A complete item needs two calls, one for the data and one that finds the end. The limit
        // stops a reader that keeps answering kArchiveMore; that code is then returned and fails
        // the caller's check.
        for (int call = 0; call < 100; ++call) {
            code = UnzipArchiveItem(handle, 0, block.data() + 8, entry.uncompressedSize, kArchiveMemory);
            if (code != kArchiveMore) {
                break;
            }
        }
        EXPECT_EQ(block.substr(0, 8), "########");
        EXPECT_EQ(block.substr(block.size() - 8), "########");
        if (data) {
            *data = block.substr(8, entry.uncompressedSize);
        }
    }
    CloseArchive(handle);
    return code;
}

// The baseline for the other tests: with nothing falsified the layout reads correctly, stored and
// deflated, so their failures come from the field they change.
TEST(ArchiveHostile, WellFormedHandMadeArchiveReads)
{
    std::string data;
    EXPECT_EQ(UnpackGuarded(RawArchive({}), &data), kArchiveOk);
    EXPECT_EQ(data, "0123456789");
    SRawItem deflated;
    deflated.method = Z_DEFLATED;
    deflated.stored = Deflated(deflated.data);
    EXPECT_EQ(UnpackGuarded(RawArchive(deflated), &data), kArchiveOk);
    EXPECT_EQ(data, "0123456789");
}

TEST(ArchiveHostile, DamagedItemsAreCorruptNeverComplete)
{
    const std::string large(1000, 'z');
    struct SCase {
        const char* what;
        SRawItem item;
    };
    std::vector<SCase> cases;
    SRawItem item;
    item.crc = 0x12345678;
    cases.push_back({"checksum does not match", item});
    item = SRawItem{};
    // Ten bytes are stored, so the data ends 90 bytes before the stated size.
    item.uncompressedSize = 100;
    cases.push_back({"stated size larger than the data", item});
    item = SRawItem{};
    item.method = Z_DEFLATED;
    item.data = large;
    item.stored = Deflated(large);
    // The stream yields 1000 bytes but the block is sized for 10, so a reader that trusted the
    // stream would run into the guard bytes.
    item.uncompressedSize = 10;
    cases.push_back({"inflates to more than its stated size", item});
    item = SRawItem{};
    item.method = Z_DEFLATED;
    item.stored = Deflated(item.data).substr(0, 4);
    // Agrees with the four bytes kept, so the missing end of the stream is the one thing wrong.
    item.compressedSize = 4;
    cases.push_back({"deflated stream cut short", item});
    for (const SCase& c : cases) {
        const std::uint32_t code = UnpackGuarded(RawArchive(c.item));
        // Damage may show while inflating or in the checks at the end, so either code will do.
        EXPECT_TRUE(code == kArchiveCorrupt || code == kArchiveFlateFailed) << c.what << ": " << std::hex << code;
    }
}

TEST(ArchiveHostile, LyingCompressedSizeReadsNoFurtherThanTheBlock)
{
    SRawItem item;
    // Both sizes claim 1 MiB, far past the end of the 124-byte archive, so the reader has to stop
    // where the memory block ends.
    item.compressedSize = 1 << 20;
    item.uncompressedSize = 1 << 20;
    const std::uint32_t code = UnpackGuarded(RawArchive(item));
    EXPECT_TRUE(code == kArchiveCorrupt || code == kArchiveFlateFailed) << std::hex << code;
}

TEST(ArchiveHostile, NameLongerThanTheEntryRecordIsCutAndStillFoundWhole)
{
    SRawItem item;
    item.name = std::string(300, 'n') + ".bin";
    const std::vector<std::uint8_t> archive = RawArchive(item);
    SArchiveHandle* handle = OpenMemoryArchive(archive);
    ASSERT_NE(handle, nullptr);
    SArchiveEntry entry;
    ASSERT_EQ(GetArchiveItem(handle, 0, &entry), kArchiveOk);
    // The last byte of the field is left for the terminating zero.
    EXPECT_EQ(std::strlen(entry.name), kArchiveEntryNameSize - 1);
    EXPECT_EQ(std::string(entry.name), item.name.substr(0, kArchiveEntryNameSize - 1));
    std::int32_t index = -1;
    // The search compares with the full 304 characters in the archive, not with the cut copy in
    // the record. That is why the cut name finds nothing below.
    EXPECT_EQ(FindArchiveItem(handle, item.name.c_str(), false, &index, nullptr), kArchiveOk);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(FindArchiveItem(handle, entry.name, false, &index, nullptr), kArchiveNotFound);
    CloseArchive(handle);
}

TEST(ArchiveHostile, BrokenStructuresGiveTheirCodes)
{
    const std::vector<std::uint8_t> good = RawArchive({});
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        // The copy holds just the bytes that are kept, so a read past them leaves the vector's
        // data.
        const std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        SArchiveHandle* handle =
            OpenArchive(truncated.data(), static_cast<std::uint32_t>(truncated.size()), kArchiveMemory);
        // Cuts 0 to 101 of the 124 bytes remove the whole end record, without which nothing may
        // open.
        if (cut < good.size() - 22) {
            EXPECT_EQ(handle, nullptr) << cut;
        }
        if (!handle) {
            continue;
        }
        // Cut inside the end record the archive may still open; nothing reads past the bytes that are left.
        SArchiveEntry entry;
        char block[16];
        if (GetArchiveItem(handle, 0, &entry) == kArchiveOk) {
            UnzipArchiveItem(handle, 0, block, sizeof(block), kArchiveMemory);
        }
        CloseArchive(handle);
    }

    SRawItem brokenLocal;
    // The directory is intact, so opening succeeds and the fault appears when the item's own
    // header is read.
    brokenLocal.breakLocalSignature = true;
    const std::vector<std::uint8_t> local = RawArchive(brokenLocal);
    SArchiveHandle* handle = OpenMemoryArchive(local);
    ASSERT_NE(handle, nullptr);
    SArchiveEntry entry;
    EXPECT_EQ(GetArchiveItem(handle, 0, &entry), kArchiveCorrupt);
    CloseArchive(handle);

    SRawItem manyItems;
    // Index 3 is within the stated count of 5, but the directory ends after one entry. The search
    // for an absent name meets the same end and must report corruption, not that the name was not
    // found.
    manyItems.countInDirectory = 5;
    const std::vector<std::uint8_t> lying = RawArchive(manyItems);
    handle = OpenMemoryArchive(lying);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetArchiveItem(handle, 0, &entry), kArchiveOk);
    EXPECT_EQ(GetArchiveItem(handle, 3, &entry), kArchiveCorrupt);
    std::int32_t index = 0;
    EXPECT_EQ(FindArchiveItem(handle, "absent", true, &index, nullptr), kArchiveCorrupt);
    CloseArchive(handle);
}

// Unpacks item 0 of the archive into a file of the item's own name, as a tool that unpacks whole
// archives would.
std::uint32_t UnpackUnderItsOwnName(const std::vector<std::uint8_t>& archive)
{
    SArchiveHandle* handle = OpenMemoryArchive(archive);
    if (!handle) {
        ADD_FAILURE() << "the archive did not open";
        return UINT32_MAX;
    }
    SArchiveEntry entry;
    std::uint32_t code = GetArchiveItem(handle, 0, &entry);
    if (code == kArchiveOk) {
        // The archive's name is handed over unfiltered, so refusing it is left to the reader.
        code = UnzipArchiveItem(handle, 0, entry.name, 0, kArchiveFileName);
    }
    CloseArchive(handle);
    return code;
}

std::vector<std::uint8_t> ItemNamed(const std::string& name)
{
    SRawItem item;
    item.name = name;
    item.data = "planted";
    return RawArchive(item);
}

TEST(ArchiveHostile, UnpackedNamesStayInsideTheFolderTheArchiveWasOpenedIn)
{
    CArchiveTempFolder folder;
    const std::filesystem::path outside = folder.Path("outside");
    const std::filesystem::path target = folder.Path("target");
    std::filesystem::create_directories(outside);
    std::filesystem::create_directories(target / "real");
    WriteTestFile((outside / "victim.txt").string(), "untouched");
    // Two links lead outside, one to a folder and one to a file; inlink stays within target and
    // must go on working.
    std::filesystem::create_directory_symlink(outside, target / "link");
    std::filesystem::create_symlink(outside / "victim.txt", target / "linked.txt");
    std::filesystem::create_directory_symlink(target / "real", target / "inlink");
    // Has to precede the first opening, since the folder the archive was opened in bounds where
    // its items may go.
    std::filesystem::current_path(target);

    // "sub/../inside.txt" would end up inside and is refused for its ".." all the same. "LINK"
    // differs from the link in letter case alone, so the check has to hold regardless of case.
    const std::string refused[] = {
        "../escape.txt",
        "..\\escape.txt",
        "sub/../../escape.txt",
        "sub\\..\\..\\escape.txt",
        "sub/../inside.txt",
        "dev:../escape.txt",
        (outside / "absolute.txt").string(),
        "\\absolute.txt",
        "C:\\absolute.txt",
        "link/escape.txt",
        "LINK/sub/escape.txt",
        "linked.txt",
    };
    for (const std::string& name : refused) {
        EXPECT_EQ(UnpackUnderItsOwnName(ItemNamed(name)), kArchiveNoFile) << name;
    }
    // Folder items have no data to write but would still make a folder, so they follow the same
    // rules.
    EXPECT_EQ(UnpackUnderItsOwnName(MakeArchive({{"../made", "", true}})), kArchiveNoFile);
    EXPECT_EQ(UnpackUnderItsOwnName(MakeArchive({{"link/made", "", true}})), kArchiveNoFile);

    // Nothing was written or made outside, nor any folder for a refused name.
    EXPECT_EQ(ReadTestFile((outside / "victim.txt").string()), "untouched");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), {}), 1);
    // The temporary folder holds just outside and target; a written "../escape.txt" would make the
    // count 3.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("")), {}), 2);
    // It would exist if folders were made before the whole name was checked.
    EXPECT_FALSE(std::filesystem::exists(target / "sub"));

    // Ordinary names unpack, through a link that stays inside too.
    EXPECT_EQ(UnpackUnderItsOwnName(ItemNamed("a/b/c.txt")), kArchiveOk);
    EXPECT_EQ(ReadTestFile((target / "a/b/c.txt").string()), "planted");
    EXPECT_EQ(UnpackUnderItsOwnName(ItemNamed("inlink/d.txt")), kArchiveOk);
    // Read through the real folder, which shows that the link was followed and not replaced.
    EXPECT_EQ(ReadTestFile((target / "real/d.txt").string()), "planted");
    EXPECT_EQ(UnpackUnderItsOwnName(MakeArchive({{"./e/f", "", true}})), kArchiveOk);
    EXPECT_TRUE(std::filesystem::is_directory(target / "e/f"));
}

TEST(ArchiveHostile, TimestampFieldThatClaimsMoreThanItHoldsIsReadSafely)
{
    SRawItem item;
    // The record claims 255 bytes and flags three times, but two bytes follow the flags. Reading
    // on would take the item's data, which comes next in the archive, for a time.
    item.localExtra = std::string("UT\xff\x00\x07\x01\x02", 7);
    const std::vector<std::uint8_t> archive = RawArchive(item);
    SArchiveHandle* handle = OpenMemoryArchive(archive);
    ASSERT_NE(handle, nullptr);
    SArchiveEntry entry;
    ASSERT_EQ(GetArchiveItem(handle, 0, &entry), kArchiveOk);
    // The record is too short for any time: the DOS time stays.
    EXPECT_EQ(entry.modificationTime, DosDateTimeToFileTime(0x5A216000));
    CloseArchive(handle);
}

}  // namespace
}  // namespace gd
