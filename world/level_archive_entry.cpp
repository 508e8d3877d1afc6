#include "world/level_archive_entry.h"

#include "presentation/archive_reader.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <optional>

namespace gd {

namespace {

constexpr std::size_t kEntryNameStart = 21;
constexpr std::size_t kEntryNameLength = 19;

struct SArchiveCloser {
    void operator()(SArchiveHandle* handle) const { CloseArchive(handle); }
};

using ArchivePointer = std::unique_ptr<SArchiveHandle, SArchiveCloser>;

}  // namespace

bool LevelArchiveEntryName(const std::string& archivePath, const std::string& extension, std::string& name)
{
    if (archivePath.size() < kEntryNameStart) {
        return false;
    }
    name = archivePath.substr(kEntryNameStart, kEntryNameLength) + extension;
    return true;
}

namespace {

constexpr std::uint32_t kUnpackPiece = 64 * 1024;

// Unpacks the first `size` bytes of the item a piece at a time, then reads the rest through without
// keeping it, so that a damaged or short item still fails: the reader reports an item complete only
// when its length and checksum match.
bool UnpackItem(SArchiveHandle* archive, std::int32_t index, std::uint32_t size, std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> bytes;
    std::uint32_t code = kArchiveMore;
    while (bytes.size() < size && code == kArchiveMore) {
        const std::size_t at = bytes.size();
        const auto piece = static_cast<std::uint32_t>(std::min<std::size_t>(kUnpackPiece, size - at));
        try {
            bytes.resize(at + piece);
        } catch (const std::bad_alloc&) {
            return false;
        }
        code = UnzipArchiveItem(archive, index, bytes.data() + at, piece, kArchiveMemory);
    }
    std::array<std::uint8_t, 4096> rest{};
    while (code == kArchiveMore) {
        code = UnzipArchiveItem(archive, index, rest.data(), static_cast<std::uint32_t>(rest.size()), kArchiveMemory);
    }
    if (code != kArchiveOk) {
        return false;
    }
    data = std::move(bytes);
    return true;
}

// Opens the archive, finds the entry and unpacks its first `size` bytes, or all of it without a size.
bool ReadEntry(const std::string& archivePath, const std::string& extension, std::optional<std::uint32_t> size,
               std::vector<std::uint8_t>& data)
{
    std::string entryName;
    if (!LevelArchiveEntryName(archivePath, extension, entryName)) {
        return false;
    }
    ArchivePointer archive(OpenArchive(archivePath.c_str(), 0, kArchiveFileName));
    if (!archive) {
        return false;
    }
    std::int32_t index = -1;
    SArchiveEntry entry;
    if (FindArchiveItem(archive.get(), entryName.c_str(), true, &index, &entry) != kArchiveOk) {
        return false;
    }
    // The archive's claim is checked against what the caller needs before anything is unpacked.
    if (size && entry.uncompressedSize < *size) {
        return false;
    }
    return UnpackItem(archive.get(), index, size.value_or(entry.uncompressedSize), data);
}

}  // namespace

bool ReadLevelArchiveEntry(const std::string& archivePath, const std::string& extension, std::uint32_t size,
                           std::vector<std::uint8_t>& data)
{
    return ReadEntry(archivePath, extension, size, data);
}

bool ReadLevelArchiveEntry(const std::string& archivePath, const std::string& extension,
                           std::vector<std::uint8_t>& data)
{
    return ReadEntry(archivePath, extension, std::nullopt, data);
}

}  // namespace gd
