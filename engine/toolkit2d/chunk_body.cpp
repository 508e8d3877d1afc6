/*
 * Keeps a running byte count beside a stream, so that counts and sizes found in the data are
 * tested against it before they are acted on. Opening a body sets the count from the chunk's
 * header and charges the enclosing body for the chunk; each read then lowers the count before it
 * touches the stream. Failure is sticky and passes from a nested open to the body around it, since
 * the stream's place is no longer known. A body may be moved into memory with ChunkBodyLoad, after
 * which fields are copied directly and parts can be split off.
 */
#include "engine/toolkit2d/chunk_body.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/matrix_stream.h"
#include "engine/core/memory.h"
#include "engine/core/stream_typed.h"
#include "engine/toolkit2d/toolkit2d_ids.h"
#include "engine/toolkits/file_functions.h"

namespace ox {

namespace {

// Stands for an unknown length. ChunkBodyOpen must never subtract from it, or it would turn into
// an ordinary, very large limit.
constexpr std::uint32_t kUnbounded = 0xFFFFFFFFu;
// A stream whose end is unknown is read in pieces of growing size, so that a chunk lying about its size
// costs memory only for the bytes that really come.
constexpr std::uint32_t kFirstPiece = 64 * 1024;

// Charges the body before the bytes are read. The product cannot wrap, because ChunkBodyHasRoom
// has just shown that count is at most left / size.
bool Take(ChunkBody* body, std::uint32_t count, std::uint32_t size)
{
    if (!ChunkBodyHasRoom(body, count, size)) {
        return false;
    }
    body->left -= count * size;
    return true;
}

// Always answers false, so that a caller can mark the body and return in one expression. It
// reports no error itself.
bool Fail(ChunkBody* body)
{
    body->failed = true;
    return false;
}

// The bytes the stream still holds, so that a chunk claiming more than there is can be refused
// before its counts are believed; unknown for a caller's own stream.
std::uint32_t StreamBytesLeft(Stream* stream)
{
    if (stream->type == kStreamTypeMemory) {
        return stream->memory.size - stream->memory.position;
    }
    // The length is found by seeking to the end and back, so the file's position is the same
    // afterwards. At position 100 of a 350-byte file the answer is 250.
    if ((stream->type == kStreamTypeFileHandle || stream->type == kStreamTypeFileName) && stream->file != nullptr) {
        const long at = FileSystemFTell(stream->file);
        if (at < 0 || FileSystemFSeek(stream->file, 0, 2) != 0) {
            return kUnbounded;
        }
        const long end = FileSystemFTell(stream->file);
        FileSystemFSeek(stream->file, at, 0);
        return end >= at && end - at < static_cast<long>(kUnbounded) ? static_cast<std::uint32_t>(end - at)
                                                                     : kUnbounded;
    }
    return kUnbounded;
}

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The flags word is left out of the test, since it is an integer and any bit pattern is allowed
// there.
bool IsFinite(const MatrixStreamStruct& record)
{
    return IsFinite(record.right) && IsFinite(record.up) && IsFinite(record.at) && IsFinite(record.pos);
}

// Three 32-bit words in stream order, filled by memcpy because the bytes in the buffer need not be
// aligned.
struct HeaderWords {
    std::uint32_t type;
    std::uint32_t size;
    std::uint32_t stamp;
};

// The stamp packs version and build together, so it has to be unpacked before the version can be
// judged; the build plays no part.
bool HeaderIs(const HeaderWords& header, std::uint32_t type)
{
    std::uint32_t version = 0;
    std::uint32_t build = 0;
    ChunkLibraryUnstamp(header.stamp, &version, &build);
    return header.type == type && ChunkVersionAccepted(version);
}

// The layout every writer produces, decoded in place from a body held in memory: a matrix chunk whose
// struct chunk comes first and lies within it. Anything else (other chunks first, a bad version, a
// short or non-finite struct) answers false with nothing taken, and the stream reading decides.
bool TakeMatrixFromMemory(ChunkBody* body, MatrixStreamStruct* record)
{
    const Stream* stream = body->stream;
    if (body->failed || stream->type != kStreamTypeMemory || stream->access != kStreamAccessRead) {
        return false;
    }
    // The body's count may exceed what the memory stream really holds, so the smaller of the two
    // is the limit. With 200 left in the body and 80 in the stream, 80 bytes may be looked at.
    const std::uint32_t available = std::min(body->left, stream->memory.size - stream->memory.position);
    if (available < 2 * kChunkHeaderSize + kMatrixStructSize) {
        return false;
    }
    const std::uint8_t* bytes = stream->memory.buffer + stream->memory.position;
    HeaderWords matrix;
    HeaderWords structure;
    std::memcpy(&matrix, bytes, kChunkHeaderSize);
    std::memcpy(&structure, bytes + kChunkHeaderSize, kChunkHeaderSize);
    // The order of these tests matters. The minimum tested above keeps available -
    // kChunkHeaderSize from wrapping, and matrix.size must be known to hold a header before one is
    // subtracted from it for the struct's limit.
    if (!HeaderIs(matrix, kChunkMatrix) || matrix.size > available - kChunkHeaderSize ||
        matrix.size < kChunkHeaderSize || !HeaderIs(structure, kChunkStruct) || structure.size < kMatrixStructSize ||
        structure.size > matrix.size - kChunkHeaderSize) {
        return false;
    }
    const std::uint8_t* words = bytes + 2 * kChunkHeaderSize;
    std::memcpy(&record->right, words, sizeof(Vector3));
    std::memcpy(&record->up, words + 12, sizeof(Vector3));
    std::memcpy(&record->at, words + 24, sizeof(Vector3));
    std::memcpy(&record->pos, words + 36, sizeof(Vector3));
    std::memcpy(&record->flags, words + 48, sizeof record->flags);
    // The record is already filled at this point, but neither position nor count has moved, so the
    // stream reading can start from the same byte and replace the whole record.
    if (!IsFinite(*record)) {
        return false;
    }
    // The whole matrix chunk is taken, including bytes after the struct's fields, so the stream
    // stands at the next chunk just as after the two ChunkBodyFinish calls of the slow path.
    const std::uint32_t taken = kChunkHeaderSize + matrix.size;
    body->stream->memory.position += taken;
    body->left -= taken;
    return true;
}

}  // namespace

// Walks over headers until the type matches. With 100 bytes left in the enclosing body, a 12-byte
// header and a size of 40, the new body gets 40 and the enclosing one keeps 48. The enclosing
// count is written back only on success; on failure that body is marked failed instead, as the
// stream has already moved.
bool ChunkBodyOpen(ChunkBody* body, Stream* stream, std::uint32_t type, ChunkBody* enclosing)
{
    *body = ChunkBody{stream, 0, false};
    if (stream == nullptr || (enclosing != nullptr && enclosing->failed)) {
        return Fail(body);
    }
    std::uint32_t left = enclosing != nullptr ? enclosing->left : StreamBytesLeft(stream);
    for (;;) {
        // Running out of room for another header means that the type was not found. With an
        // unknown length this test never holds, and the search ends when a header cannot be read.
        if (left < kChunkHeaderSize) {
            ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DBadData);
            break;
        }
        std::uint32_t found = 0;
        std::uint32_t size = 0;
        std::uint32_t version = 0;
        if (StreamReadChunkHeaderInfo(stream, &found, &size, &version, nullptr) == 0) {
            break;
        }
        left = left == kUnbounded ? left : left - kChunkHeaderSize;
        // Tested before the type, so even a chunk that would have been skipped stops the search
        // when its version is not accepted.
        if (!ChunkVersionAccepted(version)) {
            ErrorReport(kPluginIdCore, kErrorBadChunkVersion);
            break;
        }
        // Refused before the skip below, which would otherwise carry the stream past the end of
        // the enclosing body.
        if (left != kUnbounded && size > left) {
            ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DBadData);
            break;
        }
        left = left == kUnbounded ? left : left - size;
        if (found == type) {
            body->left = size;
            if (enclosing != nullptr) {
                enclosing->left = left;
            }
            return true;
        }
        if (StreamSkip(stream, size) == nullptr) {
            break;
        }
    }
    if (enclosing != nullptr) {
        enclosing->failed = true;
    }
    return Fail(body);
}

bool ChunkBodyOpenNested(ChunkBody* nested, ChunkBody* enclosing, std::uint32_t type)
{
    return ChunkBodyOpen(nested, enclosing->stream, type, enclosing);
}

bool ChunkBodyHasRoom(ChunkBody* body, std::uint32_t count, std::uint32_t size)
{
    if (body->failed) {
        return false;
    }
    // Divides instead of multiplying, because the product could wrap: a count of 0x40000001 with
    // size 4 would come out as 4 and pass. A size of zero needs no room and must not reach the
    // division.
    if (size != 0 && count > body->left / size) {
        ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DBadData);
        return Fail(body);
    }
    return true;
}

bool ChunkBodyReadInt32FromStream(ChunkBody* body, std::int32_t* values, std::uint32_t count)
{
    if (!Take(body, count, 4)) {
        return false;
    }
    // A count of zero succeeds without a stream call. Otherwise a failed read marks the body,
    // whose count was already lowered by Take.
    return count == 0 || StreamReadInt32(body->stream, values, count * 4) != nullptr || Fail(body);
}

bool ChunkBodyReadInt16FromStream(ChunkBody* body, std::int16_t* values, std::uint32_t count)
{
    if (!Take(body, count, 2)) {
        return false;
    }
    return count == 0 || StreamReadInt16(body->stream, values, count * 2) != nullptr || Fail(body);
}

bool ChunkBodyReadRealFromStream(ChunkBody* body, float* values, std::uint32_t count)
{
    if (!Take(body, count, 4)) {
        return false;
    }
    if (count != 0 && StreamReadReal(body->stream, values, count * 4) == nullptr) {
        return Fail(body);
    }
    // The values are in the caller's array before they are tested, so after a false return the
    // array must not be used.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            return ChunkBodyRefuse(body);
        }
    }
    return true;
}

bool ChunkBodyReadBytesFromStream(ChunkBody* body, void* bytes, std::uint32_t count)
{
    if (!Take(body, count, 1)) {
        return false;
    }
    return count == 0 || StreamRead(body->stream, bytes, count) == count || Fail(body);
}

// To be called on the inner body before the outer one. Opening the inner chunk already took its
// whole size from the outer count, so the outer finish skips only what follows it.
bool ChunkBodyFinish(ChunkBody* body)
{
    if (body->failed) {
        return false;
    }
    if (body->left > 0 && StreamSkip(body->stream, body->left) == nullptr) {
        return Fail(body);
    }
    body->left = 0;
    return true;
}

bool ChunkBodyReadMatrix(ChunkBody* body, Matrix* matrix)
{
    MatrixStreamStruct record;
    // The quick path leaves the body untouched when it declines, so the nested reading below
    // starts at the same header.
    if (!TakeMatrixFromMemory(body, &record)) {
        // Any other chunk is skipped within the matrix chunk's own bytes, which leave the body as one.
        ChunkBody matrixBody;
        ChunkBody structBody;
        float rows[12];
        std::int32_t flags = 0;
        if (!ChunkBodyOpenNested(&matrixBody, body, kChunkMatrix) ||
            !ChunkBodyOpenNested(&structBody, &matrixBody, kChunkStruct) || !ChunkBodyReadReal(&structBody, rows, 12) ||
            !ChunkBodyReadInt32(&structBody, &flags, 1) || !ChunkBodyFinish(&structBody) ||
            !ChunkBodyFinish(&matrixBody)) {
            // A failure inside the struct chunk marks only the nested bodies, so the caller's body
            // has to be marked here for its later reads to stop.
            body->failed = true;
            return false;
        }
        record = MatrixStreamStruct{{rows[0], rows[1], rows[2]},
                                    {rows[3], rows[4], rows[5]},
                                    {rows[6], rows[7], rows[8]},
                                    {rows[9], rows[10], rows[11]},
                                    static_cast<std::uint32_t>(flags)};
    }
    *matrix = Matrix{};
    MatrixFromStreamStruct(&record, matrix);
    return true;
}

ChunkBodyMemory::ChunkBodyMemory() : stream{}, owned(nullptr) {}

ChunkBodyMemory::~ChunkBodyMemory()
{
    MemoryFree(owned);
}

// The body keeps its count and only changes streams, so reading goes on as before. The body then
// points into memory, which must outlive its use; bytes used in place also need the source's
// buffer to stay.
bool ChunkBodyLoad(ChunkBody* body, ChunkBodyMemory* memory)
{
    if (body->failed) {
        return false;
    }
    Stream* source = body->stream;
    const std::uint32_t size = body->left;
    const std::uint8_t* bytes = nullptr;
    if (source->type == kStreamTypeMemory && source->access == kStreamAccessRead) {
        // Taken before the skip, which moves the position to the end of these bytes.
        bytes = source->memory.buffer + source->memory.position;
        if (StreamSkip(source, size) == nullptr) {
            return Fail(body);
        }
    } else {
        std::uint64_t known = 0;
        const bool bounded = StreamBytesLeft(source, &known) && known >= size;
        std::uint32_t filled = 0;
        while (filled < size) {
            const std::uint32_t capacity = bounded ? size : std::min(size, std::max(kFirstPiece, 2 * filled));
            auto* grown = static_cast<std::uint8_t*>(MemoryRealloc(memory->owned, capacity, kHintToolkit2DGrow));
            if (grown == nullptr) {
                ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
                return Fail(body);
            }
            // Stored at once, because the old block may have moved and the destructor has to free
            // the current one if a later step fails.
            memory->owned = grown;
            const std::uint32_t read = StreamRead(source, grown + filled, capacity - filled);
            filled += read;
            if (filled < capacity) {
                // A caller's stream says nothing of its own when it ends early.
                ErrorReport(kPluginIdCore, kErrorRead);
                return Fail(body);
            }
        }
        bytes = memory->owned;
    }
    StreamMemory view{const_cast<std::uint8_t*>(bytes), size};
    if (StreamInitialize(&memory->stream, 0, kStreamTypeMemory, kStreamAccessRead, &view) == nullptr) {
        return Fail(body);
    }
    body->stream = &memory->stream;
    return true;
}

// The part shares the buffer and copies nothing, so it is usable only while that buffer lives.
// With 100 bytes left and a length of 30, the part covers 30 and the body goes on with 70.
bool ChunkBodySplitOff(ChunkBody* body, std::uint32_t length, Stream* part)
{
    if (!ChunkBodyHasRoom(body, length, 1)) {
        return false;
    }
    Stream* whole = body->stream;
    if (whole->type != kStreamTypeMemory || whole->access != kStreamAccessRead) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return Fail(body);
    }
    // The view has to be built before the skip, while the position still marks the first byte of
    // the part.
    StreamMemory view{whole->memory.buffer + whole->memory.position, length};
    if (StreamInitialize(part, 0, kStreamTypeMemory, kStreamAccessRead, &view) == nullptr ||
        StreamSkip(whole, length) == nullptr) {
        return Fail(body);
    }
    body->left -= length;
    return true;
}

bool ChunkBodyRefuse(ChunkBody* body)
{
    ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DBadData);
    return Fail(body);
}

}  // namespace ox
