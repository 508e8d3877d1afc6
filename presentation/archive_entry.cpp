/*
 * Turns raw zip entry metadata into file attributes and file times. The extra field is walked
 * record by record until the timestamp record turns up, whose times then go into the entry; times
 * that are absent keep their old values.
 */
#include "presentation/archive_entry.h"

#include "presentation/archive_time.h"

namespace gd {

namespace {

constexpr std::uint32_t kUnixDirectory = 0x40000000;   // S_IFDIR in the high half
constexpr std::uint32_t kUnixOwnerWrite = 0x00800000;  // S_IWUSR in the high half
constexpr std::size_t kRecordHeaderSize = 4;

// Starts at the last byte, the highest one: 0x34 0x12 gives 0x1234. The result holds at most 4
// bytes.
std::uint32_t ReadLittleEndian(const std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) {
        value = value << 8 | bytes[i];
    }
    return value;
}

void ReadTimestampRecord(const std::uint8_t* data, std::size_t size, SArchiveEntry& entry)
{
    if (size < 1) {
        return;
    }
    const std::uint8_t flags = data[0];
    std::uint64_t* const times[] = {&entry.modificationTime, &entry.accessTime, &entry.creationTime};
    std::size_t offset = 1;
    // Times are packed without gaps: flags 5 puts modification at offset 1 and creation at offset
    // 5.
    for (int bit = 0; bit < 3; ++bit) {
        if (!(flags & (1 << bit))) {
            continue;
        }
        // The flags may promise more times than the record holds; those already read are kept.
        if (size - offset < 4) {
            return;
        }
        // Signed, so times before 1970 come out negative.
        const auto seconds = static_cast<std::int32_t>(ReadLittleEndian(data + offset, 4));
        *times[bit] = UnixTimeToFileTime(seconds);
        offset += 4;
    }
}

}  // namespace

std::uint32_t ArchiveEntryAttributes(std::uint32_t external)
{
    std::uint32_t attributes = kFileAttributeNormal;
    if ((external & kUnixDirectory) || (external & kFileAttributeDirectory)) {
        attributes |= kFileAttributeDirectory;
    }
    if (external & kFileAttributeArchive) {
        attributes |= kFileAttributeArchive;
    }
    if (external & kFileAttributeHidden) {
        attributes |= kFileAttributeHidden;
    }
    if (!(external & kUnixOwnerWrite) || (external & kFileAttributeReadOnly)) {
        attributes |= kFileAttributeReadOnly;
    }
    if (external & kFileAttributeSystem) {
        attributes |= kFileAttributeSystem;
    }
    return attributes;
}

void ApplyExtendedTimestamp(const std::uint8_t* extraField, std::size_t size, SArchiveEntry& entry)
{
    std::size_t position = 0;
    while (size - position > kRecordHeaderSize) {
        const std::uint8_t* record = extraField + position;
        const std::size_t dataSize = ReadLittleEndian(record + 2, 2);
        if (record[0] == 'U' && record[1] == 'T') {
            const std::size_t available = size - position - kRecordHeaderSize;
            // A record that claims more data than is left is cut to what is there.
            ReadTimestampRecord(record + kRecordHeaderSize, dataSize < available ? dataSize : available, entry);
            return;
        }
        // Keeps position below size; otherwise the unsigned subtraction in the loop condition
        // would wrap round.
        if (dataSize + kRecordHeaderSize >= size - position) {
            return;
        }
        position += dataSize + kRecordHeaderSize;
    }
}

}  // namespace gd
