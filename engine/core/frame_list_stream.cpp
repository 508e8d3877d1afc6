#include <algorithm>
#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/frame_links.h"
#include "engine/core/frame_list.h"
#include "engine/core/memory.h"
#include "engine/core/plugin_registry_stream.h"
#include "engine/core/stream_typed.h"

namespace ox {

namespace {

constexpr MemoryHint kHintFrameListRead = 0x3000E;

// One record: the four modelling rows, the parent index, the modelling matrix's flags word.
constexpr std::uint32_t kRecordWords = 14;
constexpr std::uint32_t kRecordSize = kRecordWords * 4;
constexpr std::uint32_t kParentWord = 12;
constexpr std::uint32_t kFlagsWord = 13;
constexpr std::uint32_t kCountSize = 4;
constexpr std::int32_t kFirstCapacity = 64;

// A read matrix is trusted as orthonormal only when it is a proper rotation: a mirrored one keeps
// no flags. The stored flags word is not trusted at all.
constexpr float kReadTolerance = 0.01f;
constexpr float kSmallestProperDeterminant = 0.99f;

std::int32_t readMode = 1;

void PutRecord(std::uint32_t* words, const Frame* frame, std::int32_t parentIndex)
{
    const Matrix& m = frame->modelling;
    std::memcpy(words, &m.right, sizeof(Vector3));
    std::memcpy(words + 3, &m.up, sizeof(Vector3));
    std::memcpy(words + 6, &m.at, sizeof(Vector3));
    std::memcpy(words + 9, &m.pos, sizeof(Vector3));
    std::memcpy(words + kParentWord, &parentIndex, 4);
    words[kFlagsWord] = m.flags;
}

void TakeRecord(Frame* frame, const std::uint32_t* words)
{
    Matrix& m = frame->modelling;
    std::memcpy(&m.right, words, sizeof(Vector3));
    std::memcpy(&m.up, words + 3, sizeof(Vector3));
    std::memcpy(&m.at, words + 6, sizeof(Vector3));
    std::memcpy(&m.pos, words + 9, sizeof(Vector3));
    const bool proper = MatrixNormalError(&m) <= kReadTolerance && MatrixOrthogonalError(&m) <= kReadTolerance &&
                        MatrixDeterminant(&m) >= kSmallestProperDeterminant;
    m.flags = proper ? kMatrixFlagOrthonormal : 0;
}

std::int32_t ParentIndexOf(const FrameList* list, const Frame* frame)
{
    std::int32_t index;
    const Frame* parent = FrameParent(frame);
    return parent && FrameListFindFrame(list, parent, &index) ? index : -1;
}

// Children come after their parents, so destroying from the last frame made back to the first
// only ever destroys frames that have no children left.
FrameList* Abandon(Frame** frames, std::int32_t made)
{
    for (std::int32_t i = made - 1; i >= 0; --i) {
        FrameDestroy(frames[i]);
    }
    MemoryFree(frames);
    return nullptr;
}

// Room for the entry at the index. The array grows as records arrive, so that a count that lies
// cannot claim a large allocation for a few bytes of file.
bool MakeRoom(Frame*** frames, std::int32_t* capacity, std::int32_t index, std::int32_t count)
{
    if (index < *capacity) {
        return true;
    }
    const std::int32_t wanted = std::min(count, *capacity == 0 ? kFirstCapacity : *capacity * 2);
    const std::size_t bytes = sizeof(Frame*) * static_cast<std::size_t>(wanted);
    void* grown = *frames ? MemoryRealloc(*frames, bytes, kHintFrameListRead | kMemoryHintGrow)
                          : MemoryAlloc(bytes, kHintFrameListRead);
    if (!grown) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return false;
    }
    *frames = static_cast<Frame**>(grown);
    *capacity = wanted;
    return true;
}

// Reads a record into a new frame linked under its parent; false when the record does not arrive,
// the frame cannot be made or the parent index is not an earlier record.
bool ReadRecord(Stream* stream, Frame** frames, std::int32_t index)
{
    std::uint32_t words[kRecordWords];
    if (!StreamReadInt32(stream, words, kRecordSize)) {
        return false;
    }
    std::int32_t parentIndex;
    std::memcpy(&parentIndex, words + kParentWord, 4);
    if (parentIndex >= index) {
        ErrorReport(kPluginIdCore, kErrorRead);
        return false;
    }
    Frame* frame = FrameCreate();
    if (!frame) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return false;
    }
    frames[index] = frame;
    TakeRecord(frame, words);
    if (parentIndex >= 0) {
        if (readMode == 1) {
            FrameAddChild(frames[parentIndex], frame);
        } else {
            FrameAddChildNoUpdate(frames[parentIndex], frame);
        }
    }
    return true;
}

}  // namespace

int FrameListSetReadMode(std::int32_t mode)
{
    readMode = mode;
    return 1;
}

std::uint32_t FrameListStreamGetSize(const FrameList* list)
{
    std::uint32_t size = kChunkHeaderSize + kCountSize + kRecordSize * static_cast<std::uint32_t>(list->count);
    for (std::int32_t i = 0; i < list->count; ++i) {
        size += kChunkHeaderSize +
                static_cast<std::uint32_t>(PluginRegistryGetDataChunksSize(FrameRegistry(), list->frames[i]));
    }
    return size;
}

const FrameList* FrameListStreamWrite(const FrameList* list, Stream* stream)
{
    const std::uint32_t structSize = kCountSize + kRecordSize * static_cast<std::uint32_t>(list->count);
    if (!StreamWriteChunkHeader(stream, kChunkFrameList, FrameListStreamGetSize(list), kChunkWriteVersion,
                                kChunkWriteBuild) ||
        !StreamWriteChunkHeader(stream, kChunkStruct, structSize, kChunkWriteVersion, kChunkWriteBuild) ||
        !StreamWriteInt32(stream, &list->count, kCountSize)) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < list->count; ++i) {
        std::uint32_t words[kRecordWords];
        PutRecord(words, list->frames[i], ParentIndexOf(list, list->frames[i]));
        if (!StreamWriteInt32(stream, words, kRecordSize)) {
            return nullptr;
        }
    }
    for (std::int32_t i = 0; i < list->count; ++i) {
        if (!PluginRegistryWriteDataChunks(FrameRegistry(), stream, list->frames[i])) {
            return nullptr;
        }
    }
    return list;
}

FrameList* FrameListStreamRead(Stream* stream, FrameList* list)
{
    std::uint32_t structSize;
    if (!StreamFindChunk(stream, kChunkStruct, &structSize, nullptr)) {
        return nullptr;
    }
    std::int32_t count;
    if (structSize < kCountSize || !StreamReadInt32(stream, &count, kCountSize)) {
        ErrorReport(kPluginIdCore, kErrorRead);
        return nullptr;
    }
    // The records must fit in the struct chunk that announces them.
    const std::uint32_t recordBytes = structSize - kCountSize;
    if (count < 0 || static_cast<std::uint32_t>(count) > recordBytes / kRecordSize) {
        ErrorReport(kPluginIdCore, kErrorRead);
        return nullptr;
    }
    Frame** frames = nullptr;
    std::int32_t capacity = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!MakeRoom(&frames, &capacity, i, count) || !ReadRecord(stream, frames, i)) {
            return Abandon(frames, i);
        }
    }
    if (!StreamSkip(stream, recordBytes - kRecordSize * static_cast<std::uint32_t>(count))) {
        return Abandon(frames, count);
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (!PluginRegistryReadDataChunks(FrameRegistry(), stream, frames[i])) {
            return Abandon(frames, count);
        }
    }
    if (readMode == 1) {
        for (std::int32_t i = 0; i < count; ++i) {
            if (frames[i]->root == frames[i]) {
                FrameMarkDirty(frames[i]);
            }
        }
    }
    list->frames = frames;
    list->count = count;
    return list;
}

}  // namespace ox
