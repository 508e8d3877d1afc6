#pragma once
// A frame hierarchy flattened into an array, every parent before its children, and its chunk
// (type 14), which model files embed to carry their frame hierarchies.

#include <cstdint>

#include "engine/core/frame.h"
#include "engine/core/stream.h"

namespace ox {

struct FrameList {
    Frame** frames;
    std::int32_t count;
};

// Fills the list from the hierarchy: a frame is followed by its following siblings and their
// subtrees before its own children. Null with error 0x80000013 when memory fails.
FrameList* FrameListInitialize(FrameList* list, Frame* root);
// 1 and the index when the frame is in the list, else 0.
int FrameListFindFrame(const FrameList* list, const Frame* frame, std::int32_t* index);
// Frees the array; the frames stay.
FrameList* FrameListDeinitialize(FrameList* list);

// How FrameListStreamRead links the frames it reads: 1 (the default) attaches each frame with
// FrameAddChild and marks every root dirty, 0 attaches without any dirty-list handling.
int FrameListSetReadMode(std::int32_t mode);

// The body size of the list's chunk.
std::uint32_t FrameListStreamGetSize(const FrameList* list);
const FrameList* FrameListStreamWrite(const FrameList* list, Stream* stream);
// Reads a chunk body (its header already consumed) into new frames and fills the list record.
// A record whose parent index is not an earlier record of the same list is refused, so that a
// file can never make a frame its own ancestor. On any failure every frame read is destroyed,
// the record is left as it was and null is returned.
FrameList* FrameListStreamRead(Stream* stream, FrameList* list);

}  // namespace ox
