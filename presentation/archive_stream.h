#pragma once

#include <minizip/ioapi.h>

#include <cstdint>
#include <memory>

namespace gd {

// The bytes under an archive that the zip library reads and writes: an open file, or a memory block.
// Archive offsets count from the file position at which the archive starts, so an archive embedded
// in a larger file reads as well as one on its own. Reads never go past the end of a block and
// writes never past its capacity.
struct SArchiveStream {
    int descriptor = -1;            // the open file, owned; -1 for a memory block
    std::uint64_t startOffset = 0;  // file position where the archive starts
    std::uint64_t position = 0;     // next byte to read or write, counted from the start
    bool ioFailed = false;          // a read or write of the file failed

    const std::uint8_t* block = nullptr;  // the memory block being read, or the one being written
    std::uint8_t* writableBlock = nullptr;
    std::uint64_t length = 0;    // bytes in the block
    std::uint64_t capacity = 0;  // bytes a written block may grow to
    bool overflowed = false;     // a write did not fit into the block
    std::unique_ptr<std::uint8_t[]> ownedBlock;

    ~SArchiveStream();
};

// A stream over a file, starting at its current position; takes the descriptor over.
void InitFileArchiveStream(SArchiveStream& stream, int descriptor);
// A stream reading a memory block in place.
void InitReadArchiveStream(SArchiveStream& stream, const void* block, std::uint64_t length);
// A stream writing into a memory block of the given capacity.
void InitWriteArchiveStream(SArchiveStream& stream, std::uint8_t* block, std::uint64_t capacity);

// The zip library's file functions over archive streams; the stream's address is passed where the
// library expects a file name.
zlib_filefunc64_def ArchiveStreamFunctions();

}  // namespace gd
