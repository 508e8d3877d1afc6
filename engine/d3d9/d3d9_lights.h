#pragma once
// The device lights as last sent, one entry per light index, grown as indexes are used.

#include "platform/d3d9/d3d9.h"

namespace ox {

// Skipped when the whole cached light is equal; 0 when the cache cannot grow.
int D3D9SetLight(DWORD index, const D3DLIGHT9* light);
// Indexes beyond the cache are ignored (answer 1); skipped when unchanged.
int D3D9EnableLight(DWORD index, BOOL enable);
// Sends every cached light and its enable flag again (after a reset).
int D3D9RestoreLights();
void D3D9LightCacheFree();

}  // namespace ox
