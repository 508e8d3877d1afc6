/*
 * Gives files, memory buffers and custom callbacks one interface for reading, writing and skipping
 * bytes. StreamInitialize records the type and access in a Stream and sets up the matching state,
 * and the later calls switch on that type to reach the helper for it. StreamOpen takes its record
 * from a free list that exists between StreamModuleOpen and StreamModuleClose, while
 * StreamInitialize also works on a record the caller supplies. Reads, writes and skips on files
 * and memory report failures through ErrorReport and return a short count or null.
 */
#include "engine/core/stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/file_function_table.h"
#include "engine/core/free_list.h"
#include "engine/core/memory.h"

namespace ox {

namespace {

constexpr MemoryHint kHintStreamList = 0x40404;
constexpr MemoryHint kHintStreamRecord = 0x30404;
constexpr MemoryHint kHintStreamBuffer = 0x30404;
constexpr MemoryHint kHintStreamBufferGrow = 0x1030404;
// Memory streams grow by at least this much, so that many small writes cost few reallocations.
constexpr std::uint32_t kMemoryGrowth = 512;
constexpr int kSeekFromStart = 0;
constexpr int kSeekToEnd = 2;

// A negative offset marks the module as closed; StreamOpen and StreamClose test for that before
// they touch the free list.
std::int32_t moduleOffset = -1;
// Kept outside the module's data so that they can be set before StreamModuleOpen, which reads
// them.
std::int32_t entriesPerBlock = 16;
std::int32_t blocksToReserve = 1;

void Report(std::uint32_t code)
{
    ErrorReport(kPluginIdCore, code);
}

StreamModule* Module()
{
    return static_cast<StreamModule*>(EnginePluginData(moduleOffset));
}

const char* FileMode(StreamAccess access)
{
    switch (access) {
    case kStreamAccessRead:
        return "rb";
    case kStreamAccessWrite:
        return "wb";
    case kStreamAccessAppend:
        return "ab";
    }
    return nullptr;
}

Stream* InitializeFileHandle(Stream* stream, const void* parameter)
{
    FileSystemFile* file = static_cast<FileSystemFile*>(const_cast<void*>(parameter));
    // A handle whose position cannot be read is refused, without an error report.
    if (FileFunctionTableGet().tell(file) == -1) {
        return nullptr;
    }
    stream->file = file;
    return stream;
}

Stream* InitializeFileName(Stream* stream, const void* parameter)
{
    const char* mode = FileMode(stream->access);
    if (!mode) {
        Report(kErrorBadStreamAccess);
        return nullptr;
    }
    stream->file = FileFunctionTableGet().open(static_cast<const char*>(parameter), mode);
    if (!stream->file) {
        Report(kErrorFileNotOpened);
        return nullptr;
    }
    return stream;
}

Stream* InitializeMemory(Stream* stream, const void* parameter)
{
    const StreamMemory* memory = static_cast<const StreamMemory*>(parameter);
    switch (stream->access) {
    case kStreamAccessRead:
        stream->memory = StreamMemoryState{0, memory->length, memory->buffer};
        return stream;
    case kStreamAccessWrite:
        // The caller's StreamMemory is not read here; the first write allocates the buffer.
        stream->memory = StreamMemoryState{0, 0, nullptr};
        return stream;
    case kStreamAccessAppend:
        // A length of 100 gives position 100 and no spare room, so the next non-empty write
        // reallocates the caller's buffer, which must therefore come from the engine's allocator.
        stream->memory = StreamMemoryState{memory->length, memory->length, memory->buffer};
        return stream;
    }
    Report(kErrorBadStreamAccess);
    return nullptr;
}

// Reports why a file delivered fewer bytes than asked for.
void ReportShortFileRead(const FileSystemFile* file)
{
    Report(FileFunctionTableGet().atEnd(file) ? kErrorEndOfStream : kErrorRead);
}

std::uint32_t ReadFile(Stream* stream, void* buffer, std::uint32_t length)
{
    // With an element size of 1 the result counts bytes, so a partial read is measured exactly.
    const std::uint32_t count =
        static_cast<std::uint32_t>(FileFunctionTableGet().read(buffer, 1, length, stream->file));
    if (count < length) {
        ReportShortFileRead(stream->file);
    }
    return count;
}

std::uint32_t ReadMemory(Stream* stream, void* buffer, std::uint32_t length)
{
    StreamMemoryState& memory = stream->memory;
    std::uint32_t count = length;
    // Comparing with the remainder avoids position + length, which could wrap. With size 10 and
    // position 8, a read of 4 reports the end and delivers 2 bytes.
    if (memory.size - memory.position < length) {
        Report(kErrorEndOfStream);
        count = memory.size - memory.position;
    }
    // Skips the copy for zero bytes, since memcpy may not be given a null pointer even then.
    if (count > 0) {
        std::memcpy(buffer, memory.buffer + memory.position, count);
    }
    memory.position += count;
    return count;
}

Stream* WriteFile(Stream* stream, const void* buffer, std::uint32_t length)
{
    if (FileFunctionTableGet().write(buffer, 1, length, stream->file) != length) {
        Report(kErrorWrite);
        return nullptr;
    }
    return stream;
}

// Makes room for length more bytes at the position; the old buffer stays intact on failure.
bool ReserveMemory(StreamMemoryState& memory, std::uint32_t length)
{
    if (!memory.buffer) {
        memory.buffer = static_cast<std::uint8_t*>(MemoryAlloc(kMemoryGrowth, kHintStreamBuffer));
        if (!memory.buffer) {
            Report(kErrorOutOfMemory);
            return false;
        }
        // While writing, size is the capacity and position the number of bytes held.
        memory.size = kMemoryGrowth;
    }
    if (memory.size - memory.position >= length) {
        return true;
    }
    // At least doubled, so that writing n bytes in small pieces copies the buffer only log n times.
    const std::uint64_t size = memory.size;
    // The sums are 64-bit so that they can't wrap. When a 10-byte write does not fit, a size of
    // 512 gives 1024 both ways; a size of 2048 needs 2560 but doubles to 4096, so 4096 is taken.
    const std::uint64_t needed = size + std::max<std::uint64_t>(length, kMemoryGrowth);
    const std::uint64_t grown = std::max(needed, std::min<std::uint64_t>(2 * size, UINT32_MAX));
    // The doubled size is capped at UINT32_MAX, so a larger value comes only from needed; size
    // could not hold it, and it counts as out of memory.
    void* buffer = grown > UINT32_MAX ? nullptr : MemoryRealloc(memory.buffer, grown, kHintStreamBufferGrow);
    if (!buffer) {
        Report(kErrorOutOfMemory);
        return false;
    }
    memory.buffer = static_cast<std::uint8_t*>(buffer);
    memory.size = static_cast<std::uint32_t>(grown);
    return true;
}

// A stream opened for reading does not own its buffer: writing into it would overwrite (or
// reallocate) the caller's data.
Stream* WriteMemory(Stream* stream, const void* buffer, std::uint32_t length)
{
    if (stream->access == kStreamAccessRead) {
        Report(kErrorBadStreamAccess);
        return nullptr;
    }
    StreamMemoryState& memory = stream->memory;
    if (!ReserveMemory(memory, length)) {
        return nullptr;
    }
    if (length > 0) {
        std::memcpy(memory.buffer + memory.position, buffer, length);
    }
    memory.position += length;
    return stream;
}

// A seek past the end of a file succeeds on this platform; the skip is refused instead and the
// stream left at the end, as a memory stream does.
Stream* SkipFile(Stream* stream, std::uint32_t length)
{
    FileSystemFile* file = stream->file;
    const long position = FileFunctionTableGet().tell(file);
    if (position < 0 || FileFunctionTableGet().seek(file, 0, kSeekToEnd) != 0) {
        Report(kErrorEndOfStream);
        return nullptr;
    }
    const long end = FileFunctionTableGet().tell(file);
    // From position 90 in a file of 100 bytes, skipping 20 is refused with the position at 100;
    // skipping 10 succeeds.
    if (end - position < static_cast<long>(length)) {
        Report(kErrorEndOfStream);
        return nullptr;
    }
    if (FileFunctionTableGet().seek(file, position + static_cast<long>(length), kSeekFromStart) != 0) {
        ReportShortFileRead(file);
        return nullptr;
    }
    return stream;
}

Stream* SkipMemory(Stream* stream, std::uint32_t length)
{
    StreamMemoryState& memory = stream->memory;
    if (memory.size - memory.position < length) {
        memory.position = memory.size;
        Report(kErrorEndOfStream);
        return nullptr;
    }
    memory.position += length;
    return stream;
}

// Returns the memory stream's buffer to the caller, or frees it when nobody will take it.
void CloseMemory(Stream* stream, StreamMemory* memory)
{
    // The buffer still belongs to the caller who supplied it.
    if (stream->access == kStreamAccessRead) {
        return;
    }
    if (memory) {
        // Ownership passes to the caller. The length is the position, not the capacity: 600 bytes
        // written into a buffer of 1024 give 600.
        memory->buffer = stream->memory.buffer;
        memory->length = stream->memory.position;
    } else if (stream->access == kStreamAccessWrite) {
        MemoryFree(stream->memory.buffer);
    }
}

}  // namespace

void* StreamModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    // Module() depends on the offset, so it is stored before the free list is.
    moduleOffset = offset;
    FreeList* streams = FreeListCreateFull(sizeof(Stream), static_cast<std::uint32_t>(entriesPerBlock), alignof(Stream),
                                           static_cast<std::uint32_t>(blocksToReserve), nullptr, kHintStreamList);
    if (!streams) {
        return nullptr;
    }
    Module()->streams = streams;
    return instance;
}

void* StreamModuleClose(void* instance, std::int32_t, std::int32_t)
{
    FreeListDestroy(Module()->streams);
    Module()->streams = nullptr;
    // Cleared last, because Module() above still needs it.
    moduleOffset = -1;
    return instance;
}

std::int32_t StreamSetFreeListParams(std::int32_t entries, std::int32_t blocks)
{
    // Takes effect at the next StreamModuleOpen; a free list that already exists is not rebuilt.
    entriesPerBlock = entries;
    blocksToReserve = blocks;
    return 1;
}

Stream* StreamOpen(StreamType type, StreamAccess access, const void* parameter)
{
    if (moduleOffset < 0) {
        return nullptr;
    }
    Stream* stream = static_cast<Stream*>(FreeListAlloc(Module()->streams, kHintStreamRecord));
    if (!stream) {
        Report(kErrorOutOfMemory);
        return nullptr;
    }
    if (!StreamInitialize(stream, 1, type, access, parameter)) {
        // Initialization failed, so the record goes back and the caller never sees it.
        FreeListFree(Module()->streams, stream);
        return nullptr;
    }
    return stream;
}

// The meaning of parameter depends on type: an open file, a file name, a StreamMemory or a
// StreamCustom. Pass a non-zero freeOnClose only for a record from the module's free list, because
// StreamClose hands it back there.
Stream* StreamInitialize(Stream* stream, std::int32_t freeOnClose, StreamType type, StreamAccess access,
                         const void* parameter)
{
    if (!stream) {
        return nullptr;
    }
    *stream = Stream{};
    stream->type = type;
    stream->access = access;
    stream->freeOnClose = freeOnClose;
    switch (type) {
    case kStreamTypeFileHandle:
        return InitializeFileHandle(stream, parameter);
    case kStreamTypeFileName:
        return InitializeFileName(stream, parameter);
    case kStreamTypeMemory:
        return InitializeMemory(stream, parameter);
    case kStreamTypeCustom:
        // The structure is copied, so the caller's own need not outlive this call.
        stream->custom = *static_cast<const StreamCustom*>(parameter);
        return stream;
    }
    Report(kErrorBadStreamType);
    return nullptr;
}

int StreamClose(Stream* stream, StreamMemory* memory)
{
    int result = 1;
    switch (stream->type) {
    case kStreamTypeFileHandle:
        // The file was opened by the caller, who remains responsible for closing it.
        break;
    case kStreamTypeFileName:
        // A failed close changes only the result; the record is still released below.
        result = FileFunctionTableGet().close(stream->file) == 0 ? 1 : 0;
        break;
    case kStreamTypeMemory:
        CloseMemory(stream, memory);
        break;
    case kStreamTypeCustom:
        if (stream->custom.close) {
            stream->custom.close(stream->custom.data);
        }
        break;
    default:
        Report(kErrorBadStreamType);
        return 0;
    }
    // After the module has closed, the free list is gone and the record must not be returned to
    // it.
    if (stream->freeOnClose && moduleOffset >= 0) {
        FreeListFree(Module()->streams, stream);
    }
    return result;
}

std::uint32_t StreamRead(Stream* stream, void* buffer, std::uint32_t length)
{
    switch (stream->type) {
    case kStreamTypeFileHandle:
    case kStreamTypeFileName:
        return ReadFile(stream, buffer, length);
    case kStreamTypeMemory:
        return ReadMemory(stream, buffer, length);
    case kStreamTypeCustom:
        // The callback's count is passed on as it is; no error is reported here for a short one.
        return stream->custom.read(stream->custom.data, buffer, length);
    }
    Report(kErrorBadStreamType);
    return 0;
}

Stream* StreamWrite(Stream* stream, const void* buffer, std::uint32_t length)
{
    switch (stream->type) {
    case kStreamTypeFileHandle:
    case kStreamTypeFileName:
        return WriteFile(stream, buffer, length);
    case kStreamTypeMemory:
        return WriteMemory(stream, buffer, length);
    case kStreamTypeCustom:
        return stream->custom.write(stream->custom.data, buffer, length) ? stream : nullptr;
    }
    Report(kErrorBadStreamType);
    return nullptr;
}

Stream* StreamSkip(Stream* stream, std::uint32_t length)
{
    // A skip of nothing succeeds at once, without a seek or a callback.
    if (length == 0) {
        return stream;
    }
    switch (stream->type) {
    case kStreamTypeFileHandle:
    case kStreamTypeFileName:
        return SkipFile(stream, length);
    case kStreamTypeMemory:
        return SkipMemory(stream, length);
    case kStreamTypeCustom:
        return stream->custom.skip(stream->custom.data, length) ? stream : nullptr;
    }
    Report(kErrorBadStreamType);
    return nullptr;
}

// Measures from the position to the end without reporting errors. When it returns false, left is
// not written.
bool StreamBytesLeft(const Stream* stream, std::uint64_t* left)
{
    switch (stream->type) {
    case kStreamTypeFileHandle:
    case kStreamTypeFileName: {
        const FileFunctionTable& files = FileFunctionTableGet();
        const long position = files.tell(stream->file);
        if (position < 0 || files.seek(stream->file, 0, kSeekToEnd) != 0) {
            return false;
        }
        const long end = files.tell(stream->file);
        // Seeking back comes first in the test, so the position is restored even when the end lies
        // before it.
        if (files.seek(stream->file, position, kSeekFromStart) != 0 || end < position) {
            return false;
        }
        *left = static_cast<std::uint64_t>(end - position);
        return true;
    }
    case kStreamTypeMemory:
        *left = std::uint64_t{stream->memory.size} - stream->memory.position;
        return true;
    // The length of a custom stream isn't known here.
    default:
        return false;
    }
}

}  // namespace ox
