// Opens arbitrary bytes as an archive in memory, lists every item, finds one by name and unpacks
// each into memory, asking for the item count once midway (which ends the unpacking, so that it
// starts again): nothing may read or write outside the input and the blocks.
#include "presentation/archive_reader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace gd;

namespace {

constexpr std::uint32_t kLargestBlock = 1 << 16;
constexpr int kMostItems = 64;
constexpr int kMostCallsPerItem = 64;

void UnpackItem(SArchiveHandle* handle, std::int32_t index, std::uint32_t size)
{
    std::vector<std::uint8_t> block(size < kLargestBlock ? size : kLargestBlock);
    for (int call = 0; call < kMostCallsPerItem; ++call) {
        const std::uint32_t code =
            UnzipArchiveItem(handle, index, block.data(), static_cast<std::uint32_t>(block.size()), kArchiveMemory);
        if (code != kArchiveMore) {
            return;
        }
        if (call == 0) {
            SArchiveEntry count;
            GetArchiveItem(handle, -1, &count);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SArchiveHandle* handle = OpenArchive(data, static_cast<std::uint32_t>(size), kArchiveMemory);
    if (!handle) {
        return 0;
    }
    SArchiveEntry entry;
    GetArchiveItem(handle, -1, &entry);
    const std::int32_t count = entry.index < kMostItems ? entry.index : kMostItems;
    for (std::int32_t i = 0; i < count; ++i) {
        if (GetArchiveItem(handle, i, &entry) != kArchiveOk) {
            continue;
        }
        std::int32_t found = -1;
        FindArchiveItem(handle, entry.name, true, &found, nullptr);
        UnpackItem(handle, i, entry.uncompressedSize);
    }
    CloseArchive(handle);
    return 0;
}
