#pragma once
// The one D3DX matrix call the program uses: the product that the engine's shader constants and the
// gl back end's transforms share.

#include "platform/d3d9/d3d9_types.h"

// out = m1 x m2 in the platform's row-vector order (a point is multiplied by m1 first); out may be m1
// or m2.
D3DMATRIX* D3DXMatrixMultiply(D3DMATRIX* out, const D3DMATRIX* m1, const D3DMATRIX* m2);
