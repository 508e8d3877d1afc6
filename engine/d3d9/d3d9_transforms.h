#pragma once
// The device transforms as last sent, one slot per transform index, so that an unchanged matrix
// never reaches the device.

#include "platform/d3d9/d3d9.h"

namespace ox {

struct Matrix;

constexpr DWORD kD3D9TransformCount = 260;

// Creates the matrix free list when missing and empties the cache, the world transform identity.
int D3D9TransformCacheCreate();
// Empties the cache back to an identity world transform (needs the cache created).
void D3D9TransformCacheReset();
void D3D9TransformCacheDestroy();

// Null sets identity. Skipped when equal to the cached matrix; 0 for an index beyond the cache.
int D3D9SetTransform(DWORD index, const D3DMATRIX* matrix);
// The cached matrix, or identity.
int D3D9GetTransform(DWORD index, D3DMATRIX* matrix);
// An engine matrix (or null for identity) as the world transform.
int D3D9SetWorldTransform(const Matrix* matrix);

}  // namespace ox
