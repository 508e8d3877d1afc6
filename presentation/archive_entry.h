#pragma once

#include <cstddef>
#include <cstdint>

namespace gd {

// File attributes of entry records, with the platform's values.
constexpr std::uint32_t kFileAttributeReadOnly = 0x01;
constexpr std::uint32_t kFileAttributeHidden = 0x02;
constexpr std::uint32_t kFileAttributeSystem = 0x04;
constexpr std::uint32_t kFileAttributeDirectory = 0x10;
constexpr std::uint32_t kFileAttributeArchive = 0x20;
constexpr std::uint32_t kFileAttributeNormal = 0x80;

constexpr std::size_t kArchiveEntryNameSize = 260;

// What the archive says about one item. Times are FILETIME values (100 ns ticks since 1601 UTC).
struct SArchiveEntry {
    std::int32_t index = -1;
    char name[kArchiveEntryNameSize] = {};
    std::uint32_t attributes = 0;
    std::uint64_t accessTime = 0;
    std::uint64_t creationTime = 0;
    std::uint64_t modificationTime = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
};

// The entry's attributes from the item's external attributes, which carry DOS attribute bits in the
// low byte and a Unix mode in the high 16 bits.
std::uint32_t ArchiveEntryAttributes(std::uint32_t externalAttributes);

// Replaces the entry's times by those of the first extended-timestamp ("UT") record of a local extra
// field, where present; records that claim more bytes than the field holds are read no further.
void ApplyExtendedTimestamp(const std::uint8_t* extraField, std::size_t size, SArchiveEntry& entry);

}  // namespace gd
