/*
 * Feeds raw zip attribute words, packed DOS times and hand-built extra fields to the conversion
 * functions and compares the results, without opening an archive. The extended timestamp tests
 * start from an entry whose three times are 1, so a time that still reads 1 afterwards was not
 * taken from the field. Their expected values go through UnixTimeToFileTime, which the time test
 * pins to a constant.
 */
#include "presentation/archive_entry.h"
#include "presentation/archive_time.h"

#include <gtest/gtest.h>

#include <string>

namespace gd {
namespace {

TEST(ArchiveEntry, AttributesFromExternalAttributes)
{
    // The upper 16 bits hold the Unix mode, the low byte the DOS bits. 0100444 lacks the owner's
    // write bit 0200, so 0x01 joins 0x80. An external value of 0 has no write bit either and reads
    // 0x81.
    const struct {
        std::uint32_t external;
        std::uint32_t attributes;
    } table[] = {
        {0100644u << 16, 0x80},                // a plain Unix file
        {0100444u << 16, 0x81},                // no owner write: read-only
        {0040755u << 16, 0x90},                // a Unix folder
        {0x10, 0x91},                          // a DOS folder, without Unix bits read-only too
        {0100644u << 16 | 0x20, 0xA0},         // archive bit
        {0100644u << 16 | 0x01, 0x81},         // DOS read-only
        {0100644u << 16 | 0x02 | 0x04, 0x86},  // hidden and system
        {0, 0x81},
    };
    for (const auto& row : table) {
        EXPECT_EQ(ArchiveEntryAttributes(row.external), row.attributes) << std::hex << row.external;
    }
}

TEST(ArchiveEntry, DosTimesAndUnixTimesBecomeFileTimes)
{
    // 2025-01-01 12:00:00 is Unix time 1735732800.
    EXPECT_EQ(DosDateTimeToFileTime(0x5A216000), UnixTimeToFileTime(1735732800));
    // File times count 100 ns steps from 1601, and 1970 lies 11644473600 seconds later.
    EXPECT_EQ(UnixTimeToFileTime(0), 116444736000000000ull);
    EXPECT_EQ(FileTimeToUnixTime(UnixTimeToFileTime(1600000000)), 1600000000);
    EXPECT_EQ(DosDateTimeToFileTime(0x5A006000), 0u);  // month 0
    EXPECT_EQ(DosDateTimeToFileTime(0x5A21C000), 0u);  // hour 24
}

SArchiveEntry EntryWithTimes()
{
    // 1 differs from the 0 of a failed conversion and from the times the tests apply.
    SArchiveEntry entry;
    entry.modificationTime = entry.accessTime = entry.creationTime = 1;
    return entry;
}

std::string Le32(std::uint32_t value)
{
    return std::string{static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                       static_cast<char>(value >> 24)};
}

void Apply(const std::string& field, SArchiveEntry& entry)
{
    ApplyExtendedTimestamp(reinterpret_cast<const std::uint8_t*>(field.data()), field.size(), entry);
}

TEST(ArchiveEntry, ExtendedTimestampReplacesTheTimesItCarries)
{
    // The explicit lengths keep the zero bytes, at which a plain literal would end. This record of
    // another kind must be stepped over.
    const std::string other = std::string("ux\x03\x00", 4) + "abc";
    SArchiveEntry entry = EntryWithTimes();
    // Length 0x0d is 13: one flag byte and three times of four bytes. Flags 7 announce
    // modification, access and creation.
    Apply(other + std::string("UT\x0d\x00\x07", 5) + Le32(100) + Le32(200) + Le32(300), entry);
    EXPECT_EQ(entry.modificationTime, UnixTimeToFileTime(100));
    EXPECT_EQ(entry.accessTime, UnixTimeToFileTime(200));
    EXPECT_EQ(entry.creationTime, UnixTimeToFileTime(300));

    // Only the flagged times follow, in order: here access then creation.
    entry = EntryWithTimes();
    Apply(std::string("UT\x09\x00\x06", 5) + Le32(200) + Le32(300), entry);
    EXPECT_EQ(entry.modificationTime, 1u);
    EXPECT_EQ(entry.accessTime, UnixTimeToFileTime(200));
    EXPECT_EQ(entry.creationTime, UnixTimeToFileTime(300));
}

TEST(ArchiveEntry, ShortOrLyingFieldsChangeOnlyWhatTheyHold)
{
    // A length of 0xffff does not hide a time whose four bytes are present, but on the "ab" record
    // it carries the walk past the "UT" behind it, so the 9 is not applied.
    const struct {
        const char* what;
        std::string field;
        std::uint64_t modification;
    } table[] = {
        {"four bytes are no record", std::string("UT\x05\x00", 4), 1},
        {"time cut short", std::string("UT\x05\x00\x01\x10\x00", 7), 1},
        {"record longer than the field", std::string("UT\xff\xff\x01", 5) + Le32(100), UnixTimeToFileTime(100)},
        {"data length past the end of the field",
         std::string("ab\xff\xff", 4) + "UT" + std::string("\x05\x00\x01", 3) + Le32(9), 1},
        {"negative time before 1970", std::string("UT\x05\x00\x01", 5) + Le32(static_cast<std::uint32_t>(-86400)),
         UnixTimeToFileTime(-86400)},
    };
    for (const auto& row : table) {
        SArchiveEntry entry = EntryWithTimes();
        Apply(row.field, entry);
        EXPECT_EQ(entry.modificationTime, row.modification) << row.what;
        // No row sets the access flag.
        EXPECT_EQ(entry.accessTime, 1u) << row.what;
    }
}

}  // namespace
}  // namespace gd
