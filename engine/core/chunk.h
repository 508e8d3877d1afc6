#pragma once
// The chunk format of every engine file: a 12-byte header (type, body size, library stamp), then
// the body, which may itself be a sequence of chunks.

#include <cstdint>

#include "engine/core/stream.h"

namespace ox {

enum ChunkType : std::uint32_t {
    kChunkStruct = 1,
    kChunkString = 2,
    kChunkExtension = 3,
    kChunkCamera = 5,
    kChunkTexture = 6,
    kChunkMatrix = 13,
    kChunkFrameList = 14,
    kChunkString16 = 19,
    kChunkNativeTexture = 21,
    kChunkTextureDictionary = 22,
    kChunkImage = 24,
    kChunkGroupStart = 41,
    kChunkGroupEnd = 42,
};

constexpr std::uint32_t kChunkHeaderSize = 12;
// What the engine stamps into every header it writes.
constexpr std::uint32_t kChunkWriteVersion = 0x37002;
constexpr std::uint32_t kChunkWriteBuild = 45;
// The library versions readers accept.
constexpr std::uint32_t kChunkOldestVersion = 0x35000;
constexpr std::uint32_t kChunkNewestVersion = 0x37002;

struct ChunkHeader {
    std::uint32_t type;
    std::uint32_t size;  // body bytes, the header not included
    std::uint32_t version;
    std::uint32_t build;
    std::int32_t hasSubChunks;
};

std::uint32_t ChunkLibraryStamp(std::uint32_t version, std::uint32_t build);
// Old-style stamps (upper 16 bits zero) carry only a version, in its upper bits.
void ChunkLibraryUnstamp(std::uint32_t stamp, std::uint32_t* version, std::uint32_t* build);
bool ChunkVersionAccepted(std::uint32_t version);

Stream* StreamWriteChunkHeader(Stream* stream, std::uint32_t type, std::uint32_t size, std::uint32_t version,
                               std::uint32_t build);
// The outs may be null; the version is not checked. 0 with a read error when 12 bytes do not arrive.
int StreamReadChunkHeaderInfo(Stream* stream, std::uint32_t* type, std::uint32_t* size, std::uint32_t* version,
                              std::uint32_t* build);
Stream* StreamReadChunkHeader(Stream* stream, ChunkHeader* header);
std::int32_t ChunkTypeHasSubChunks(const ChunkHeader* header);

// Skips other chunks up to one of the type and leaves the stream at its body. 0 when a header or a
// body does not arrive, or when the chunk found has a version outside the accepted range.
int StreamFindChunk(Stream* stream, std::uint32_t type, std::uint32_t* size, std::uint32_t* version);

}  // namespace ox
