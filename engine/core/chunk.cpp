/*
 * Reads and writes the 12-byte headers that frame chunks in a stream, and searches a stream for a
 * chunk of a given type. A header is three 32-bit words, the last of which packs version and build
 * into one stamp. Reading unpacks that stamp but does not judge it; only StreamFindChunk applies
 * the accepted version range.
 */
#include "engine/core/chunk.h"

#include "engine/core/error.h"
#include "engine/core/stream_typed.h"

namespace ox {

namespace {

constexpr std::uint32_t kVersionBase = 0x30000;
constexpr std::uint32_t kVersionMinorMask = 0x3F;
constexpr std::uint32_t kBuildMask = 0xFFFF;

}  // namespace

// Packs the version above 0x30000 into bits 22 to 31, its low six bits into bits 16 to 21, and the
// build into the low 16. Version 0x37002 with build 45 gives 0x70 << 22 | 2 << 16 | 0x2D, which is
// 0x1C02002D.
std::uint32_t ChunkLibraryStamp(std::uint32_t version, std::uint32_t build)
{
    return ((((version >> 8) - 0x300) & 0x3FF) << 22) | ((version & kVersionMinorMask) << 16) | (build & kBuildMask);
}

void ChunkLibraryUnstamp(std::uint32_t stamp, std::uint32_t* version, std::uint32_t* build)
{
    // An old-style stamp such as 0x310 becomes version 0x31000 with build 0.
    if ((stamp >> 16) == 0) {
        *version = stamp << 8;
        *build = 0;
        return;
    }
    *version = (((stamp >> 22) << 8) + kVersionBase) | ((stamp >> 16) & kVersionMinorMask);
    *build = stamp & kBuildMask;
}

bool ChunkVersionAccepted(std::uint32_t version)
{
    return version >= kChunkOldestVersion && version <= kChunkNewestVersion;
}

Stream* StreamWriteChunkHeader(Stream* stream, std::uint32_t type, std::uint32_t size, std::uint32_t version,
                               std::uint32_t build)
{
    const std::uint32_t words[3] = {type, size, ChunkLibraryStamp(version, build)};
    return StreamWriteInt32(stream, words, sizeof words);
}

int StreamReadChunkHeaderInfo(Stream* stream, std::uint32_t* type, std::uint32_t* size, std::uint32_t* version,
                              std::uint32_t* build)
{
    // Read into locals first, so a short read leaves the caller's outs untouched.
    std::uint32_t words[3];
    if (!StreamReadInt32(stream, words, sizeof words)) {
        return 0;
    }
    std::uint32_t unstampedVersion;
    std::uint32_t unstampedBuild;
    ChunkLibraryUnstamp(words[2], &unstampedVersion, &unstampedBuild);
    if (type) {
        *type = words[0];
    }
    if (size) {
        *size = words[1];
    }
    if (version) {
        *version = unstampedVersion;
    }
    if (build) {
        *build = unstampedBuild;
    }
    return 1;
}

Stream* StreamReadChunkHeader(Stream* stream, ChunkHeader* header)
{
    if (!StreamReadChunkHeaderInfo(stream, &header->type, &header->size, &header->version, &header->build)) {
        return nullptr;
    }
    // Derived from the type just read; it is not stored in the stream.
    header->hasSubChunks = ChunkTypeHasSubChunks(header);
    return stream;
}

std::int32_t ChunkTypeHasSubChunks(const ChunkHeader* header)
{
    switch (header->type) {
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 14:
    case 15:
    case 16:
    case 18:
    case 20:
    case 26:
        return 1;
    }
    return 0;
}

// The stream must stand at a chunk header on entry, since each pass takes the next 12 bytes as
// one.
int StreamFindChunk(Stream* stream, std::uint32_t type, std::uint32_t* size, std::uint32_t* version)
{
    for (;;) {
        std::uint32_t foundType;
        std::uint32_t foundSize;
        std::uint32_t foundVersion;
        if (!StreamReadChunkHeaderInfo(stream, &foundType, &foundSize, &foundVersion, nullptr)) {
            return 0;
        }
        if (foundType == type) {
            // Only the matching chunk has its version checked. A bad one ends the search instead
            // of moving on to a later chunk of the same type.
            if (!ChunkVersionAccepted(foundVersion)) {
                ErrorReport(kPluginIdCore, kErrorBadChunkVersion);
                return 0;
            }
            if (size) {
                *size = foundSize;
            }
            if (version) {
                *version = foundVersion;
            }
            return 1;
        }
        // The size excludes the header, so skipping it lands on the next chunk's header.
        if (!StreamSkip(stream, foundSize)) {
            return 0;
        }
    }
}

}  // namespace ox
