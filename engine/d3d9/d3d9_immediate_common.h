#pragma once
// What immediate-mode 2D and 3D drawing share: how a dynamic buffer is appended to, and the
// texture stage 0 operations of an unlit draw.

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace ox {

// Lock flags for writing count elements at the position of a buffer of the capacity: appended
// without overwrite while the room lasts, else the buffer is discarded and the position goes back
// to 0, so the device never waits for a draw still reading it.
DWORD D3D9ImmediateAppendOrDiscard(UINT* position, UINT count, UINT capacity);

// Appends the indices to the index buffer as above; answers the first one's number, or -1 when
// there is no buffer, they are more than it holds or the lock fails.
std::int64_t D3D9ImmediateWriteIndices(IDirect3DIndexBuffer9* buffer, UINT* position, UINT capacity,
                                       const std::uint16_t* indices, UINT count);

// Stage 0 takes the diffuse colour and alpha, modulated by the texture when a raster is bound.
void D3D9ImmediateSetStageZero();

}  // namespace ox
