#pragma once
// The readers of paths and brushes whose chunks lie inside another 2D chunk's body: their chunks are
// counted against the bytes that body has left, so that a nested chunk can never reach past it.

#include "engine/toolkit2d/chunk_body.h"

namespace ox {

struct Brush2D;
struct Path2D;

Path2D* Path2DStreamReadWithin(ChunkBody* enclosing);
Brush2D* Brush2DStreamReadWithin(ChunkBody* enclosing);

}  // namespace ox
