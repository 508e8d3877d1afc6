/*
 * Gives minizip its file callbacks over either a POSIX descriptor or a memory block. An Init
 * function prepares the SArchiveStream, whose address then travels through the library as its
 * opaque file and comes back to each callback. A descriptor below 0 selects the memory branch.
 * Position is kept in the stream and counts from the archive's start, not the file's, so file
 * access adds startOffset.
 */
#include "presentation/archive_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gd {

namespace {

constexpr std::uint64_t kMaxTransfer = 1u << 30;

SArchiveStream& StreamOf(voidpf stream)
{
    return *static_cast<SArchiveStream*>(stream);
}

// What the library passes as a file name is already the stream's address, so there is nothing to
// open.
voidpf ZCALLBACK OpenStream(voidpf, const void* stream, int)
{
    return const_cast<void*>(stream);
}

uLong ZCALLBACK ReadStream(voidpf, voidpf opaque, void* buffer, uLong size)
{
    SArchiveStream& stream = StreamOf(opaque);
    if (stream.descriptor < 0) {
        // A position at or past the end leaves nothing to read, without the subtraction wrapping.
        // With length 100 and position 90, a request for 32 bytes gets 10.
        const std::uint64_t available = stream.position < stream.length ? stream.length - stream.position : 0;
        const std::uint64_t count = size < available ? size : available;
        if (count > 0) {
            std::memcpy(buffer, stream.block + stream.position, count);
        }
        stream.position += count;
        return static_cast<uLong>(count);
    }
    std::uint64_t done = 0;
    while (done < size) {
        const std::uint64_t want = size - done < kMaxTransfer ? size - done : kMaxTransfer;
        // pread takes its offset as an argument, so a file position shared with a duplicated
        // descriptor does not matter.
        const ssize_t got = ::pread(stream.descriptor, static_cast<char*>(buffer) + done, want,
                                    static_cast<off_t>(stream.startOffset + stream.position));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the file and gives a short count without an error; only a negative
        // result marks the stream as failed.
        if (got < 0) {
            stream.ioFailed = true;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::uint64_t>(got);
        stream.position += static_cast<std::uint64_t>(got);
    }
    return static_cast<uLong>(done);
}

uLong ZCALLBACK WriteStream(voidpf, voidpf opaque, const void* buffer, uLong size)
{
    SArchiveStream& stream = StreamOf(opaque);
    if (stream.descriptor < 0) {
        // The position is compared first, since capacity - position would wrap if it were larger.
        // A write that does not fit is refused whole, with nothing copied.
        if (!stream.writableBlock || stream.position > stream.capacity || size > stream.capacity - stream.position) {
            stream.overflowed = true;
            return 0;
        }
        // A seek may have gone past the end. With length 10 and position 16, bytes 10 to 15 are
        // zeroed, as a gap in a file would read.
        if (stream.position > stream.length) {
            std::memset(stream.writableBlock + stream.length, 0, stream.position - stream.length);
        }
        std::memcpy(stream.writableBlock + stream.position, buffer, size);
        stream.position += size;
        if (stream.position > stream.length) {
            stream.length = stream.position;
        }
        return size;
    }
    std::uint64_t done = 0;
    while (done < size) {
        const std::uint64_t want = size - done < kMaxTransfer ? size - done : kMaxTransfer;
        const ssize_t put = ::pwrite(stream.descriptor, static_cast<const char*>(buffer) + done, want,
                                     static_cast<off_t>(stream.startOffset + stream.position));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            stream.ioFailed = true;
            break;
        }
        done += static_cast<std::uint64_t>(put);
        stream.position += static_cast<std::uint64_t>(put);
    }
    return static_cast<uLong>(done);
}

ZPOS64_T ZCALLBACK TellStream(voidpf, voidpf opaque)
{
    return StreamOf(opaque).position;
}

bool StreamLength(const SArchiveStream& stream, std::uint64_t& length)
{
    if (stream.descriptor < 0) {
        length = stream.length;
        return true;
    }
    struct stat info;
    if (::fstat(stream.descriptor, &info) != 0) {
        return false;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    // Counts from the archive's start: a file of 500 bytes with startOffset 100 gives 400.
    length = size > stream.startOffset ? size - stream.startOffset : 0;
    return true;
}

long ZCALLBACK SeekStream(voidpf, voidpf opaque, ZPOS64_T offset, int origin)
{
    SArchiveStream& stream = StreamOf(opaque);
    std::uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = stream.position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        if (!StreamLength(stream, base)) {
            return -1;
        }
        break;
    default:
        return -1;
    }
    // A relative move backwards comes as an offset that wraps around; it may not go before the start.
    const std::int64_t move = static_cast<std::int64_t>(offset);
    if (origin != ZLIB_FILEFUNC_SEEK_SET && move < 0) {
        // Adding 1 before negating avoids overflow for INT64_MIN. From base 100, a move of -30
        // gives 29 and position 100 - 29 - 1 = 70; -100 reaches 0, and -101 is refused.
        if (static_cast<std::uint64_t>(-(move + 1)) >= base) {
            return -1;
        }
        stream.position = base - static_cast<std::uint64_t>(-(move + 1)) - 1;
        return 0;
    }
    // Keeps startOffset + position within a signed 64-bit offset. The comparisons subtract rather
    // than add, so they cannot wrap themselves.
    const std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX) - stream.startOffset;
    if (offset > limit || base > limit - offset) {
        return -1;
    }
    stream.position = base + offset;
    return 0;
}

int ZCALLBACK CloseStream(voidpf, voidpf opaque)
{
    SArchiveStream& stream = StreamOf(opaque);
    int result = 0;
    if (stream.descriptor >= 0) {
        result = ::close(stream.descriptor);
    }
    // Keeps the destructor from closing the same number again, which might by then belong to
    // another file.
    stream.descriptor = -1;
    return result;
}

int ZCALLBACK StreamError(voidpf, voidpf opaque)
{
    const SArchiveStream& stream = StreamOf(opaque);
    return stream.ioFailed || stream.overflowed ? 1 : 0;
}

}  // namespace

SArchiveStream::~SArchiveStream()
{
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

void InitFileArchiveStream(SArchiveStream& stream, int descriptor)
{
    stream.descriptor = descriptor;
    const off_t start = ::lseek(descriptor, 0, SEEK_CUR);
    // A descriptor without a position makes lseek return -1, and the start is then taken as 0.
    stream.startOffset = start > 0 ? static_cast<std::uint64_t>(start) : 0;
}

void InitReadArchiveStream(SArchiveStream& stream, const void* block, std::uint64_t length)
{
    stream.block = static_cast<const std::uint8_t*>(block);
    stream.length = length;
}

// The length is not set here: it is the extent written so far, which WriteStream raises as data
// arrives.
void InitWriteArchiveStream(SArchiveStream& stream, std::uint8_t* block, std::uint64_t capacity)
{
    stream.block = block;
    stream.writableBlock = block;
    stream.capacity = capacity;
}

zlib_filefunc64_def ArchiveStreamFunctions()
{
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenStream;
    functions.zread_file = ReadStream;
    functions.zwrite_file = WriteStream;
    functions.ztell64_file = TellStream;
    functions.zseek64_file = SeekStream;
    functions.zclose_file = CloseStream;
    functions.zerror_file = StreamError;
    return functions;
}

}  // namespace gd
