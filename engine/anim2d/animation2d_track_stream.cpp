/*
 * Turns tracks and their keyframes into nested chunks and back, and copies tracks by sending them
 * through memory. A chunk header states its body size before the body follows, so the size
 * functions, the writers and the readers must agree on the length and order of the parts. Reading
 * goes from track to keyframe to record through a ChunkBody, and a failure at any level unwinds to
 * the top, where the half-read track is released. The caller's track is replaced only after the
 * whole body has been read. Speed, flags and playing position are not stored.
 */
#include "engine/anim2d/animation2d_ids.h"
#include "engine/anim2d/animation2d_track.h"
#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/matrix_stream.h"
#include "engine/core/memory.h"
#include "engine/core/stream_typed.h"
#include "engine/toolkit2d/chunk_body.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

constexpr std::int32_t kKeyframeBodyMark = 1;
constexpr std::uint32_t kRecordHeaderSize = 8;
// A keyframe entry in a track: its time and a keyframe chunk with its three-word body at least.
constexpr std::uint32_t kSmallestKeyframeEntry = 4 + kChunkHeaderSize + 12;

// Must count exactly what WriteRecord writes for the same parts, since the sum goes into the chunk
// header ahead of the records. A record with only an offset and visibility takes 8 + 16 + 8 = 32
// bytes; one without parts takes its 8-byte header alone.
std::uint32_t RecordSize(const Animation2DKeyframeRecord& record)
{
    std::uint32_t size = kRecordHeaderSize;
    if ((record.parts & kAnimation2DPartMatrix) != 0) {
        size += kChunkHeaderSize + MatrixStreamGetSize(&record.matrix);
    }
    if ((record.parts & kAnimation2DPartOffset) != 0) {
        size += 16;
    }
    if ((record.parts & kAnimation2DPartMultiplier) != 0) {
        size += 16;
    }
    if ((record.parts & kAnimation2DPartVisibility) != 0) {
        size += 8;
    }
    if ((record.parts & kAnimation2DPartPair) != 0) {
        size += 16;
    }
    return size;
}

// Takes the parts in the order WriteRecord puts them: matrix, offset, multiplier, visibility,
// pair. Apart from the matrix, which has a chunk header, nothing in the stream marks where a part
// begins, so the two functions can only be reordered together.
bool ReadRecord(ChunkBody* body, Animation2DKeyframeRecord* record)
{
    *record = Animation2DKeyframeRecord{};
    // One is the neutral multiplier, so a record without that part does not hold zeros, which
    // would black out a colour.
    record->multiplier = Brush2DColour{1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t header[2];
    if (!ChunkBodyReadInt32(body, header, 2)) {
        return false;
    }
    record->parts = static_cast<std::uint32_t>(header[0]);
    // Kept as read, even when negative or too large: there is no binding here to compare it with,
    // so that check falls to whoever has one.
    record->child = header[1];
    // A part carries no length of its own, so the bytes of an unknown one, such as 0x20, could not
    // be skipped and the following records would be read from the wrong place.
    if ((record->parts & ~kAnimation2DPartsKnown) != 0) {
        return ChunkBodyRefuse(body);
    }
    if ((record->parts & kAnimation2DPartMatrix) != 0 && !ChunkBodyReadMatrix(body, &record->matrix)) {
        return false;
    }
    if ((record->parts & kAnimation2DPartOffset) != 0 && !ChunkBodyReadReal(body, &record->offset.r, 4)) {
        return false;
    }
    if ((record->parts & kAnimation2DPartMultiplier) != 0 && !ChunkBodyReadReal(body, &record->multiplier.r, 4)) {
        return false;
    }
    if ((record->parts & kAnimation2DPartVisibility) != 0) {
        std::int32_t words[2];
        if (!ChunkBodyReadInt32(body, words, 2)) {
            return false;
        }
        // Any nonzero word counts as visible: a stored 5 becomes 1, and is written back as 1.
        record->visible = words[0] != 0 ? 1 : 0;
        record->depth = words[1];
    }
    return (record->parts & kAnimation2DPartPair) == 0 || ChunkBodyReadInt32(body, record->pair, 4);
}

// The body of a keyframe chunk, read to its end; null when it is short or lies.
Animation2DKeyframe* ReadKeyframeBody(ChunkBody* body)
{
    std::int32_t head[3];
    // The sign is tested before the cast, because -1 as unsigned would be 4294967295. Each record
    // is reckoned at its smallest size, 8 bytes, so a count of ten needs at least 80 bytes in the
    // body, and the allocation below stays in proportion to the bytes really there.
    if (!ChunkBodyReadInt32(body, head, 3) || (head[0] != kKeyframeBodyMark && !ChunkBodyRefuse(body)) ||
        ((head[2] < 0 || !ChunkBodyHasRoom(body, static_cast<std::uint32_t>(head[2]), kRecordHeaderSize)) &&
         !ChunkBodyRefuse(body))) {
        return nullptr;
    }
    Animation2DKeyframe* keyframe = Animation2DKeyframeCreate(head[1]);
    // The records are counted before they are read: one block holds them all.
    if (keyframe != nullptr && head[2] > 0) {
        keyframe->records = static_cast<Animation2DKeyframeRecord*>(
            MemoryAlloc(static_cast<std::size_t>(head[2]) * sizeof(Animation2DKeyframeRecord), kHintToolkit2DGrow));
        if (keyframe->records == nullptr) {
            ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
            // The loop below then meets the null block at its first record and destroys the
            // keyframe.
            body->failed = true;
        }
    }
    for (std::int32_t r = 0; keyframe != nullptr && r < head[2]; ++r) {
        if (keyframe->records == nullptr || !ReadRecord(body, &keyframe->records[r])) {
            Animation2DKeyframeDestroy(keyframe);
            keyframe = nullptr;
        } else {
            // The count covers only records already read, so a keyframe destroyed halfway through
            // never claims an unread one.
            keyframe->count = r + 1;
        }
    }
    if (keyframe == nullptr || !ChunkBodyFinish(body)) {
        Animation2DKeyframeDestroy(keyframe);
        return nullptr;
    }
    return keyframe;
}

Animation2DKeyframe* ReadKeyframe(ChunkBody* track)
{
    ChunkBody body;
    if (!ChunkBodyOpenNested(&body, track, kChunkAnimation2DKeyframe)) {
        return nullptr;
    }
    Animation2DKeyframe* keyframe = ReadKeyframeBody(&body);
    // The nested body has a failed mark of its own, so the failure is passed on to the enclosing
    // track body by hand.
    if (keyframe == nullptr) {
        track->failed = true;
    }
    return keyframe;
}

bool WriteRecord(const Animation2DKeyframeRecord& record, Stream* stream)
{
    const std::int32_t header[2] = {static_cast<std::int32_t>(record.parts), record.child};
    if (StreamWriteInt32(stream, header, sizeof(header)) == nullptr) {
        return false;
    }
    if ((record.parts & kAnimation2DPartMatrix) != 0 && MatrixStreamWrite(&record.matrix, stream) == nullptr) {
        return false;
    }
    if ((record.parts & kAnimation2DPartOffset) != 0 && StreamWriteReal(stream, &record.offset.r, 16) == nullptr) {
        return false;
    }
    if ((record.parts & kAnimation2DPartMultiplier) != 0 &&
        StreamWriteReal(stream, &record.multiplier.r, 16) == nullptr) {
        return false;
    }
    const std::int32_t visibility[2] = {record.visible, record.depth};
    if ((record.parts & kAnimation2DPartVisibility) != 0 &&
        StreamWriteInt32(stream, visibility, sizeof(visibility)) == nullptr) {
        return false;
    }
    return (record.parts & kAnimation2DPartPair) == 0 || StreamWriteInt32(stream, record.pair, 16) != nullptr;
}

}  // namespace

// The body only, without the chunk header. One record with just visibility gives 12 + 8 + 8 = 28
// bytes; an empty keyframe gives 12.
std::uint32_t Animation2DKeyframeStreamGetSize(const Animation2DKeyframe* keyframe)
{
    std::uint32_t size = 12;
    for (std::int32_t r = 0; r < keyframe->count; ++r) {
        size += RecordSize(keyframe->records[r]);
    }
    return size;
}

// For a caller that has already consumed the chunk header and passes on the body size from it. The
// returned keyframe belongs to the caller.
Animation2DKeyframe* Animation2DKeyframeStreamRead(Stream* stream, std::uint32_t bodySize)
{
    if (stream == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    ChunkBody body{stream, bodySize, false};
    return ReadKeyframeBody(&body);
}

const Animation2DKeyframe* Animation2DKeyframeStreamWrite(const Animation2DKeyframe* keyframe, Stream* stream)
{
    if (keyframe == nullptr || stream == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    const std::int32_t head[3] = {kKeyframeBodyMark, keyframe->id, keyframe->count};
    if (StreamWriteChunkHeader(stream, kChunkAnimation2DKeyframe, Animation2DKeyframeStreamGetSize(keyframe),
                               kChunkWriteVersion, kChunkWriteBuild) == nullptr ||
        StreamWriteInt32(stream, head, sizeof(head)) == nullptr) {
        return nullptr;
    }
    // A failed write returns at once and leaves the header and the earlier records in the stream,
    // so the caller should discard that output.
    for (std::int32_t r = 0; r < keyframe->count; ++r) {
        if (!WriteRecord(keyframe->records[r], stream)) {
            return nullptr;
        }
    }
    return keyframe;
}

// The nested keyframe headers are counted here, the track's own is not. A track without keyframes
// takes 4 bytes; each entry adds 4 for its time, a chunk header and the keyframe body.
std::uint32_t Animation2DTrackStreamGetSize(const Animation2DTrack* track)
{
    std::uint32_t size = 4;
    for (std::int32_t i = 0; i < track->count; ++i) {
        size += 4 + kChunkHeaderSize + Animation2DKeyframeStreamGetSize(track->entries[i].keyframe);
    }
    return size;
}

const Animation2DTrack* Animation2DTrackStreamWrite(const Animation2DTrack* track, Stream* stream)
{
    if (track == nullptr || stream == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    if (StreamWriteChunkHeader(stream, kChunkAnimation2DTrack, Animation2DTrackStreamGetSize(track), kChunkWriteVersion,
                               kChunkWriteBuild) == nullptr ||
        StreamWriteInt32(stream, &track->count, 4) == nullptr) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < track->count; ++i) {
        if (StreamWriteReal(stream, &track->entries[i].time, 4) == nullptr ||
            Animation2DKeyframeStreamWrite(track->entries[i].keyframe, stream) == nullptr) {
            return nullptr;
        }
    }
    return track;
}

// The track must be initialised beforehand, as its flags are read and its old keyframes released.
// On success it has the new keyframes, its old flags and the speed of a fresh track; on failure it
// is left as it was.
Animation2DTrack* Animation2DTrackStreamRead(Animation2DTrack* track, Stream* stream, std::uint32_t bodySize)
{
    if (track == nullptr || stream == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    ChunkBody body{stream, bodySize, false};
    std::int32_t count = 0;
    // Bounding the count by the smallest possible entry refuses an impossible one before any
    // keyframe is made.
    if (!ChunkBodyReadInt32(&body, &count, 1) ||
        ((count < 0 || !ChunkBodyHasRoom(&body, static_cast<std::uint32_t>(count), kSmallestKeyframeEntry)) &&
         !ChunkBodyRefuse(&body))) {
        return nullptr;
    }
    Animation2DTrack read;
    Animation2DTrackInitialize(&read);
    read.flags = track->flags;
    for (std::int32_t i = 0; i < count; ++i) {
        float time = 0.0f;
        Animation2DKeyframe* keyframe = ChunkBodyReadReal(&body, &time, 1) ? ReadKeyframe(&body) : nullptr;
        // The added keyframe belongs to the track only once adding succeeds; until then it has to
        // be destroyed here, apart from the ones the track already holds.
        if (keyframe == nullptr || Animation2DTrackAddKeyframe(&read, keyframe, time) == nullptr) {
            Animation2DKeyframeDestroy(keyframe);
            Animation2DTrackRelease(&read);
            return nullptr;
        }
    }
    if (!ChunkBodyFinish(&body)) {
        Animation2DTrackRelease(&read);
        return nullptr;
    }
    // The old keyframes go first, then the plain assignment hands over the new entries. From there
    // on the local track must not be released, as both point to the same array.
    Animation2DTrackRelease(track);
    *track = read;
    return track;
}

// The destination must be initialised, and keeps its old content if writing or reading fails.
Animation2DTrack* Animation2DTrackCopy(Animation2DTrack* dst, const Animation2DTrack* src)
{
    if (dst == nullptr || src == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    StreamMemory memory{nullptr, 0};
    Stream* stream = StreamOpen(kStreamTypeMemory, kStreamAccessWrite, &memory);
    const bool written = stream != nullptr && Animation2DTrackStreamWrite(src, stream) != nullptr;
    if (stream != nullptr) {
        // Closing also happens after a failed write, so that the stream itself is not leaked; the
        // same memory record then serves the reader.
        StreamClose(stream, &memory);
    }
    Animation2DTrack* copied = nullptr;
    if (written) {
        Stream* reader = StreamOpen(kStreamTypeMemory, kStreamAccessRead, &memory);
        std::uint32_t size = 0;
        if (reader != nullptr && StreamFindChunk(reader, kChunkAnimation2DTrack, &size, nullptr) != 0) {
            copied = Animation2DTrackStreamRead(dst, reader, size);
        }
        if (reader != nullptr) {
            StreamClose(reader, nullptr);
        }
    }
    // Freed only after the reader is closed, since the reader works on this buffer.
    MemoryFree(memory.buffer);
    if (copied != nullptr) {
        // The chunk holds neither of these, so they are carried over by hand.
        copied->speed = src->speed;
        copied->flags = src->flags;
    }
    return copied;
}

Animation2DTrack* Animation2DTrackClone(const Animation2DTrack* src)
{
    Animation2DTrack* clone = src != nullptr ? Animation2DTrackCreate() : nullptr;
    if (clone != nullptr && Animation2DTrackCopy(clone, src) == nullptr) {
        Animation2DTrackDestroy(clone);
        return nullptr;
    }
    return clone;
}

}  // namespace ox
