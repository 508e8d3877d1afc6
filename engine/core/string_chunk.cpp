/*
 * Writes a C string as a padded chunk and reads one back from a narrow or a wide chunk. A read
 * runs in a fixed order: find the chunk, choose the target, compare the text size with the buffer,
 * copy the body in pieces, then look for a terminating zero. Both body readers fill the same
 * target record, and a failure after its text exists goes through one exit that frees or empties
 * it.
 */
#include "engine/core/string_chunk.h"

#include <algorithm>
#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/memory.h"

namespace ox {

namespace {

constexpr MemoryHint kHintString = 0x30002;
constexpr std::uint32_t kNarrowPiece = 64;
// Counted in stream bytes, so a full piece yields 64 characters; being even, it keeps a 16-bit
// unit from straddling two pieces.
constexpr std::uint32_t kWidePiece = 128;
// A string allocated by the reader starts at most this large and grows with the data that
// arrives, so that a lying body size cannot make it allocate more than the stream holds.
constexpr std::uint32_t kFirstAllocation = 256;

// Where a string body lands: the caller's buffer, or an allocation of the reader's own.
struct StringTarget {
    char* text;
    std::uint32_t capacity;
    // Characters stored so far: the next piece lands at this index, and the search for the
    // terminator covers only these.
    std::uint32_t length;
    // Decides whether the text may be reallocated and whether a refusal frees it.
    bool owned;
};

bool Reserve(StringTarget& target, std::uint32_t needed, std::uint32_t total)
{
    if (needed <= target.capacity) {
        return true;
    }
    if (!target.owned) {
        return false;
    }
    // Doubling in 64 bits cannot wrap, and the cap at the total keeps the last step from
    // overshooting: for a 1000-byte narrow body the capacity goes 256, 512, 1000.
    const std::uint64_t wanted = std::max<std::uint64_t>(needed, 2ull * target.capacity);
    const std::uint32_t grown = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, wanted));
    void* text = MemoryRealloc(target.text, grown, kHintString | kMemoryHintGrow);
    if (!text) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return false;
    }
    // Assigned only after the null check, so a failed call leaves the old pointer in the target
    // for Refuse.
    target.text = static_cast<char*>(text);
    target.capacity = grown;
    return true;
}

bool ReadNarrowBody(Stream* stream, StringTarget& target, std::uint32_t bodySize)
{
    for (std::uint32_t done = 0; done < bodySize;) {
        const std::uint32_t piece = std::min(kNarrowPiece, bodySize - done);
        if (!Reserve(target, target.length + piece, bodySize)) {
            return false;
        }
        if (StreamRead(stream, target.text + target.length, piece) != piece) {
            return false;
        }
        target.length += piece;
        done += piece;
    }
    return true;
}

// Keeps the low byte of each little-endian 16-bit unit.
bool ReadWideBody(Stream* stream, StringTarget& target, std::uint32_t bodySize)
{
    std::uint8_t units[kWidePiece];
    for (std::uint32_t done = 0; done < bodySize;) {
        const std::uint32_t piece = std::min(kWidePiece, bodySize - done);
        if (!Reserve(target, target.length + piece / 2, bodySize / 2)) {
            return false;
        }
        if (StreamRead(stream, units, piece) != piece) {
            return false;
        }
        // A trailing odd byte is read but makes no character: a body of 5 bytes gives 2.
        for (std::uint32_t i = 0; i < piece / 2; ++i) {
            target.text[target.length + i] = static_cast<char>(units[2 * i]);
        }
        target.length += piece / 2;
        done += piece;
    }
    return true;
}

// The chunk header of the next string chunk; other chunks before it are skipped.
bool FindStringChunk(Stream* stream, std::uint32_t* type, std::uint32_t* size)
{
    for (;;) {
        std::uint32_t version;
        if (!StreamReadChunkHeaderInfo(stream, type, size, &version, nullptr)) {
            return false;
        }
        // Checked before the type, so a chunk whose version is not accepted ends the search even
        // if it would only have been skipped.
        if (!ChunkVersionAccepted(version)) {
            ErrorReport(kPluginIdCore, kErrorBadChunkVersion);
            return false;
        }
        if (*type == kChunkString || *type == kChunkString16) {
            return true;
        }
        // The header is already consumed, so skipping the body lands on the next header; with no
        // string chunk left, a failing header read or skip ends the loop.
        if (!StreamSkip(stream, *size)) {
            return false;
        }
    }
}

StringTarget MakeTarget(char* buffer, std::uint32_t capacity, std::uint32_t textSize)
{
    if (buffer) {
        return StringTarget{buffer, capacity, 0, false};
    }
    const std::uint32_t first = std::min(textSize, kFirstAllocation);
    // An empty body still asks for one byte, so a request for zero bytes never reaches the
    // allocator; the recorded capacity stays 0.
    char* text = static_cast<char*>(MemoryAlloc(first == 0 ? 1 : first, kHintString));
    if (!text) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
    }
    // Returned even when the allocation failed, so the caller must test the text before using the
    // target.
    return StringTarget{text, first, 0, true};
}

// Returns null for the caller to pass straight on. The capacity test keeps the zero from being
// written into a buffer of size 0.
char* Refuse(StringTarget& target)
{
    if (target.owned) {
        MemoryFree(target.text);
    } else if (target.capacity > 0) {
        target.text[0] = '\0';
    }
    return nullptr;
}

}  // namespace

std::uint32_t StringStreamGetSize(const char* string)
{
    const std::uint32_t length = string ? static_cast<std::uint32_t>(std::strlen(string)) : 0;
    // Adds the terminating zero and rounds up to 4 in one step: length 3 gives 4, length 4 gives
    // 8.
    return (length + 4) & ~3u;
}

const char* StreamWriteString(const char* string, Stream* stream)
{
    const char* text = string ? string : "";
    const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(text));
    const std::uint32_t bodySize = StringStreamGetSize(text);
    static const char kPadding[4] = {};
    // The padding is 1 to 4 zeros and the first of them is the terminator, so the text goes out
    // without its own. A failure midway leaves an incomplete chunk in the stream.
    if (!StreamWriteChunkHeader(stream, kChunkString, bodySize, kChunkWriteVersion, kChunkWriteBuild) ||
        !StreamWrite(stream, text, length) || !StreamWrite(stream, kPadding, bodySize - length)) {
        return nullptr;
    }
    return text;
}

char* StreamReadString(char* buffer, std::uint32_t capacity, Stream* stream)
{
    std::uint32_t type;
    std::uint32_t bodySize;
    if (!FindStringChunk(stream, &type, &bodySize)) {
        if (buffer && capacity > 0) {
            buffer[0] = '\0';
        }
        return nullptr;
    }
    const bool wide = type == kChunkString16;
    const std::uint32_t textSize = wide ? bodySize / 2 : bodySize;
    StringTarget target = MakeTarget(buffer, capacity, textSize);
    if (!target.text) {
        return nullptr;
    }
    // The padding counts too: a 5-character string in a narrow chunk needs a buffer of 8. On this
    // refusal the body is still unread, so the stream stands at its start and not at the next
    // chunk.
    if (!target.owned && textSize > capacity) {
        ErrorReport(kPluginIdCore, kErrorRead);
        return Refuse(target);
    }
    const bool read = wide ? ReadWideBody(stream, target, bodySize) : ReadNarrowBody(stream, target, bodySize);
    if (!read) {
        ErrorReport(kPluginIdCore, kErrorRead);
        return Refuse(target);
    }
    // Limited to the stored characters, since what lies behind them did not come from the stream.
    // An empty body has no zero and is refused here as well.
    if (!std::memchr(target.text, '\0', target.length)) {
        ErrorReport(kPluginIdCore, kErrorRead);
        return Refuse(target);
    }
    return target.text;
}

int StringFree(char* string)
{
    MemoryFree(string);
    return 1;
}

}  // namespace ox
