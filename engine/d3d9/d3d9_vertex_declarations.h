#pragma once
// Vertex declarations shared by everything that asks for the same elements: one device declaration
// per distinct element list, counted by its users, re-created from its stored elements after its
// last user released it.

#include "platform/d3d9/d3d9.h"

namespace ox {

// The elements end with the terminating element (type 17) within 64 elements; else 0.
int D3D9VertexDeclarationCreate(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration);
// The users left.
ULONG D3D9VertexDeclarationRelease(IDirect3DVertexDeclaration9* declaration);
// Releases the references of every user left and frees the cache (device stop, after the unbinding).
void D3D9VertexDeclarationCacheDestroy();

}  // namespace ox
