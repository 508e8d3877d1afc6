/*
 * Saves and loads the plug-in data of an object as one extension chunk filled with sub-chunks.
 * Writing puts out the total size first and then a header and body for each plug-in with data, so
 * a getSize callback must answer the same each time it is asked during one write. Reading walks
 * the sub-chunks, finds the plug-in by id and gives its reader a bounded view instead of the real
 * stream. Skipping uses the same walk without a registry, so both apply the same length checks.
 */
#include "engine/core/plugin_registry_stream.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/chunk.h"
#include "engine/core/error.h"

namespace ox {

namespace {

// Plug-in readers take the length as a signed 32-bit value.
constexpr std::uint32_t kLargestSubChunk = INT32_MAX;

// A read-only view of the next bytes of a stream, so that a plug-in reader cannot run past its
// sub-chunk and the rest of the sub-chunk can be skipped after it.
struct BoundedStream {
    Stream* outer;
    // Bytes of the sub-chunk not yet consumed. It has to move in step with the outer stream,
    // because ReadSubChunk skips this many at the end.
    std::uint32_t remaining;
};

// Cuts the request down to what is left. Asked for 10 bytes with 6 remaining, it reports the end
// of the stream, reads 6 and returns 6.
std::uint32_t BoundedRead(void* data, void* buffer, std::uint32_t length)
{
    BoundedStream* bounded = static_cast<BoundedStream*>(data);
    const std::uint32_t wanted = std::min(length, bounded->remaining);
    if (wanted < length) {
        ErrorReport(kPluginIdCore, kErrorEndOfStream);
    }
    const std::uint32_t count = StreamRead(bounded->outer, buffer, wanted);
    // Subtracts what was really read, not what was wanted, so a short read of the outer stream
    // keeps the count right.
    bounded->remaining -= count;
    return count;
}

int BoundedWrite(void*, const void*, std::uint32_t)
{
    ErrorReport(kPluginIdCore, kErrorBadStreamAccess);
    return 0;
}

int BoundedSkip(void* data, std::uint32_t length)
{
    BoundedStream* bounded = static_cast<BoundedStream*>(data);
    // Skipping 20 bytes with 8 left moves the outer stream by 8, exactly to the sub-chunk's end,
    // and then fails.
    if (length > bounded->remaining) {
        StreamSkip(bounded->outer, bounded->remaining);
        bounded->remaining = 0;
        ErrorReport(kPluginIdCore, kErrorEndOfStream);
        return 0;
    }
    if (!StreamSkip(bounded->outer, length)) {
        // Marks the view as used up, so later reads through it ask the outer stream for nothing.
        bounded->remaining = 0;
        return 0;
    }
    bounded->remaining -= length;
    return 1;
}

const PluginEntry* FindEntry(const PluginRegistry* registry, std::uint32_t pluginId)
{
    for (const PluginEntry* entry = registry->first; entry; entry = entry->next) {
        if (entry->pluginId == pluginId) {
            return entry;
        }
    }
    return nullptr;
}

// Hands the sub-chunk's body to the plug-in's reader through a bounded view, then moves the stream
// to the sub-chunk's end.
bool ReadSubChunk(const PluginEntry* entry, Stream* stream, std::uint32_t length, void* object)
{
    // Lives on this stack frame, so a reader must not keep the stream it is given after returning.
    BoundedStream bounded{stream, length};
    const StreamCustom view{nullptr, BoundedRead, BoundedWrite, BoundedSkip, &bounded};
    Stream boundedStream;
    StreamInitialize(&boundedStream, 0, kStreamTypeCustom, kStreamAccessRead, &view);
    const bool read =
        entry->read(&boundedStream, static_cast<std::int32_t>(length), object, entry->offset, entry->size) != nullptr;
    StreamClose(&boundedStream, nullptr);
    // If the reader failed, the skip is not tried and the outer stream stays where the reader left
    // it.
    return read && StreamSkip(stream, bounded.remaining) != nullptr;
}

// Walks the sub-chunks of an extension body of the given size; with a registry the ones of its
// plug-ins are read into the object, everything else is skipped.
bool WalkSubChunks(const PluginRegistry* registry, Stream* stream, std::uint32_t size, void* object)
{
    std::uint32_t remaining = size;
    while (remaining > 0) {
        std::uint32_t type;
        std::uint32_t length;
        // The header test comes first so that the subtraction after it cannot wrap around. With 20
        // bytes remaining and a 12-byte header, a length of 8 passes and 9 is refused.
        if (remaining < kChunkHeaderSize || !StreamReadChunkHeaderInfo(stream, &type, &length, nullptr, nullptr) ||
            length > remaining - kChunkHeaderSize || length > kLargestSubChunk) {
            ErrorReport(kPluginIdCore, kErrorRead);
            return false;
        }
        const PluginEntry* entry = registry ? FindEntry(registry, type) : nullptr;
        const bool done =
            entry && entry->read ? ReadSubChunk(entry, stream, length, object) : StreamSkip(stream, length) != nullptr;
        if (!done) {
            return false;
        }
        // Cannot go below zero after the checks above. From 40 bytes, a body of 16 leaves 12, just
        // enough for an empty sub-chunk.
        remaining -= length + kChunkHeaderSize;
    }
    return true;
}

}  // namespace

const PluginRegistry* PluginRegistryWriteDataChunks(const PluginRegistry* registry, Stream* stream, const void* object)
{
    const std::int32_t size = PluginRegistryGetDataChunksSize(registry, object);
    if (!StreamWriteChunkHeader(stream, kChunkExtension, static_cast<std::uint32_t>(size), kChunkWriteVersion,
                                kChunkWriteBuild)) {
        return nullptr;
    }
    for (const PluginEntry* entry = registry->first; entry; entry = entry->next) {
        if (!entry->getSize || !entry->write) {
            continue;
        }
        const std::int32_t body = entry->getSize(object, entry->offset, entry->size);
        // No header is written either, so on loading this plug-in's reader is not called, though
        // its always callback still is.
        if (body <= 0) {
            continue;
        }
        if (!StreamWriteChunkHeader(stream, entry->pluginId, static_cast<std::uint32_t>(body), kChunkWriteVersion,
                                    kChunkWriteBuild) ||
            !entry->write(stream, body, object, entry->offset, entry->size)) {
            return nullptr;
        }
    }
    return registry;
}

const PluginRegistry* PluginRegistryReadDataChunks(const PluginRegistry* registry, Stream* stream, void* object)
{
    std::uint32_t size;
    if (!StreamFindChunk(stream, kChunkExtension, &size, nullptr) || !WalkSubChunks(registry, stream, size, object)) {
        return nullptr;
    }
    // Waits until the walk has succeeded, so the callbacks see the object with all its plug-in
    // data read. The first zero result ends the loop.
    for (const PluginEntry* entry = registry->first; entry; entry = entry->next) {
        if (entry->always && !entry->always(object, entry->offset, entry->size)) {
            return nullptr;
        }
    }
    return registry;
}

const PluginRegistry* PluginRegistrySkipDataChunks(const PluginRegistry* registry, Stream* stream)
{
    std::uint32_t size;
    if (!StreamFindChunk(stream, kChunkExtension, &size, nullptr) || !WalkSubChunks(nullptr, stream, size, nullptr)) {
        return nullptr;
    }
    return registry;
}

}  // namespace ox
