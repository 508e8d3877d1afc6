/*
 * Moves integers and floats between a stream and memory as raw bytes, with no conversion. The
 * three reads share one helper that turns a short read into null. The integer writes are single
 * stream writes, while the real write goes out in pieces, so a failure there can come after
 * earlier pieces were already written.
 */
#include "engine/core/stream_typed.h"

#include <algorithm>

#include "engine/core/error.h"

namespace ox {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "stream data is copied unchanged from a little-endian host");

namespace {

constexpr std::uint32_t kRealPiece = 256;

Stream* ReadWhole(Stream* stream, void* buffer, std::uint32_t length)
{
    // Bytes that did arrive may already be in the buffer, so its contents must not be used after
    // null.
    if (StreamRead(stream, buffer, length) != length) {
        ErrorReport(kPluginIdCore, kErrorRead);
        return nullptr;
    }
    return stream;
}

}  // namespace

Stream* StreamReadInt32(Stream* stream, void* buffer, std::uint32_t length)
{
    return ReadWhole(stream, buffer, length);
}

Stream* StreamReadInt16(Stream* stream, void* buffer, std::uint32_t length)
{
    return ReadWhole(stream, buffer, length);
}

Stream* StreamReadReal(Stream* stream, void* buffer, std::uint32_t length)
{
    return ReadWhole(stream, buffer, length);
}

Stream* StreamWriteInt32(Stream* stream, const void* buffer, std::uint32_t length)
{
    return StreamWrite(stream, buffer, length);
}

Stream* StreamWriteInt16(Stream* stream, const void* buffer, std::uint32_t length)
{
    return StreamWrite(stream, buffer, length);
}

Stream* StreamWriteReal(Stream* stream, const void* buffer, std::uint32_t length)
{
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(buffer);
    // A length of 600 goes out as 256, 256 and 88 bytes; a length of 0 writes nothing and
    // succeeds.
    for (std::uint32_t done = 0; done < length;) {
        const std::uint32_t piece = std::min(kRealPiece, length - done);
        if (!StreamWrite(stream, bytes + done, piece)) {
            return nullptr;
        }
        done += piece;
    }
    return stream;
}

}  // namespace ox
