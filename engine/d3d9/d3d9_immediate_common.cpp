/*
 * Streams index data through a dynamic buffer and sets up stage 0 for unlit draws. The caller owns
 * the write position and passes it by pointer, so successive writes fill the buffer one after
 * another until it wraps.
 */
#include "engine/d3d9/d3d9_immediate_common.h"

#include <cstring>

#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_texture_binding.h"

namespace ox {

DWORD D3D9ImmediateAppendOrDiscard(UINT* position, UINT count, UINT capacity)
{
    // With capacity 1000 and position 900, 100 elements still append because 1000 <= 1000; 101
    // discard and restart at 0. The caller moves the position on after writing.
    if (*position + count <= capacity) {
        return D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;
    }
    *position = 0;
    return D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
}

std::int64_t D3D9ImmediateWriteIndices(IDirect3DIndexBuffer9* buffer, UINT* position, UINT capacity,
                                       const std::uint16_t* indices, UINT count)
{
    // A discard gives room for at most capacity elements, so a larger count is refused before the
    // position is touched.
    if (buffer == nullptr || count > capacity) {
        return -1;
    }
    const DWORD flags = D3D9ImmediateAppendOrDiscard(position, count, capacity);
    void* data = nullptr;
    const auto bytes = static_cast<UINT>(sizeof(std::uint16_t));
    if (FAILED(buffer->Lock(*position * bytes, count * bytes, &data, flags))) {
        return -1;
    }
    std::memcpy(data, indices, count * bytes);
    buffer->Unlock();
    const UINT first = *position;
    *position += count;
    return first;
}

void D3D9ImmediateSetStageZero()
{
    if (D3D9GetRaster(0) == nullptr) {
        // SELECTARG2 takes argument 2 alone, so argument 1 needs no value here.
        D3D9SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        D3D9SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        D3D9SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        D3D9SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    } else {
        D3D9SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        D3D9SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        D3D9SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        D3D9SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        D3D9SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        D3D9SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
}

}  // namespace ox
