#pragma once
// The thirty engine render states the device record sets and gets, and the rules that keep the
// device's depth, blending, alpha-test and fog states consistent with them.

#include <cstdint>

#include "engine/core/engine_render_state.h"

namespace ox {

// The device record's setter and getter: 1 when the code is handled, else 0. The value is a number
// carried in the pointer, except fog density, which points to an f32; the getter writes 32 bits.
int D3D9SetEngineRenderState(std::int32_t state, void* value);
int D3D9GetEngineRenderState(std::int32_t state, void* out);

// The alpha rule: blending is on when vertex alpha or the stage-0 raster's alpha is on.
void D3D9SetTextureAlpha(bool on);
void D3D9SetVertexAlpha(bool on);
bool D3D9GetVertexAlpha();
void D3D9SetSourceBlend(std::uint32_t blend);
void D3D9SetDestinationBlend(std::uint32_t blend);

// Queues every device state that follows from the engine-state mirrors (fog, shading, depth,
// stencil, blending, alpha test, culling).
void D3D9QueueEngineStateMirrors();

}  // namespace ox
