#include "world/level_archive_entry.h"

#include "presentation/archive_reader.h"

#include <array>
#include <memory>
#include <new>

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

bool ReadLevelArchiveEntry(const std::string& archivePath, const std::string& extension, std::uint32_t size,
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

    // The archive's claim is checked against what the caller needs before anything is allocated: a
    // few bytes of archive may claim 4 GiB.
    if (entry.uncompressedSize < size) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::uint32_t code = UnzipArchiveItem(archive.get(), index, bytes.data(), size, kArchiveMemory);
    // The rest is read through but not kept, so that a damaged end still fails the read; the reader
    // stops at the size the archive claims.
    std::array<std::uint8_t, 4096> rest{};
    while (code == kArchiveMore) {
        code = UnzipArchiveItem(archive.get(), index, rest.data(), static_cast<std::uint32_t>(rest.size()),
                                kArchiveMemory);
    }
    if (code != kArchiveOk) {
        return false;
    }
    data = std::move(bytes);
    return true;
}

}  // namespace gd
