#pragma once
// Binary streams (engine plug-in 0x404): one set of operations over a file the caller opened, a
// file opened by name, a block of memory, or caller callbacks. Files go through the installed file
// functions (file_function_table.h). Stream data is little-endian.

#include <cstdint>

namespace ox {

struct FileSystemFile;

enum StreamType : std::int32_t {
    kStreamTypeFileHandle = 1,
    kStreamTypeFileName = 2,
    kStreamTypeMemory = 3,
    kStreamTypeCustom = 4,
};

enum StreamAccess : std::int32_t {
    kStreamAccessRead = 1,
    kStreamAccessWrite = 2,
    kStreamAccessAppend = 3,
};

// The block a memory stream reads, or takes over for appending, and where StreamClose reports the
// buffer and length of a written stream.
struct StreamMemory {
    std::uint8_t* buffer;
    std::uint32_t length;
};

// Caller callbacks of a custom stream, all given the data pointer.
struct StreamCustom {
    void (*close)(void* data);
    std::uint32_t (*read)(void* data, void* buffer, std::uint32_t length);  // bytes read
    int (*write)(void* data, const void* buffer, std::uint32_t length);     // non-zero on success
    int (*skip)(void* data, std::uint32_t length);                          // non-zero on success
    void* data;
};

// Size holds the bytes valid for reading, or the allocated capacity when writing; the position of
// a written stream is the length of the data.
struct StreamMemoryState {
    std::uint32_t position;
    std::uint32_t size;
    std::uint8_t* buffer;
};

struct Stream {
    StreamType type;
    StreamAccess access;
    FileSystemFile* file;  // types 1 and 2
    StreamMemoryState memory;
    StreamCustom custom;
    std::int32_t freeOnClose;
};

// The module's area in the engine instance.
struct StreamModule {
    struct FreeList* streams;
};

void* StreamModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* StreamModuleClose(void* instance, std::int32_t offset, std::int32_t size);
// Takes effect at the next module open.
std::int32_t StreamSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);

// The parameter is a FileSystemFile* (type 1), a file name (type 2), a StreamMemory* (type 3) or
// a StreamCustom* (type 4).
Stream* StreamOpen(StreamType type, StreamAccess access, const void* parameter);
Stream* StreamInitialize(Stream* stream, std::int32_t freeOnClose, StreamType type, StreamAccess access,
                         const void* parameter);
// A written memory stream hands its buffer (the caller frees it through the engine's free function)
// and length to the record.
int StreamClose(Stream* stream, StreamMemory* memory);

// The bytes read; fewer than asked for records end of stream (5) or a read error.
std::uint32_t StreamRead(Stream* stream, void* buffer, std::uint32_t length);
Stream* StreamWrite(Stream* stream, const void* buffer, std::uint32_t length);
// Skipping past the end of the data leaves the stream at its end and fails with error 5.
Stream* StreamSkip(Stream* stream, std::uint32_t length);
// The bytes from the read position to the end of a file or memory stream, the position left where it
// was; false for a custom stream or a file whose end cannot be found.
bool StreamBytesLeft(const Stream* stream, std::uint64_t* left);

}  // namespace ox
