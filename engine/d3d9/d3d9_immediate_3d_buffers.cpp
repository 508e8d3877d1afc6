/*
 * Makes, releases and carries across a device reset the index buffer and three vertex declarations
 * that immediate 3D drawing uses. They live and die as one set in a global record: its made flag
 * turns a repeated creation into a no-op, and its remake flag remembers over a reset that the set
 * is owed. The release has to run before the reset and the restore after it.
 */
#include <cstdint>

#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_immediate_3d.h"
#include "engine/d3d9/d3d9_vertex_declarations.h"

namespace ox {

D3D9Immediate3DBuffers d3d9Immediate3D{};

namespace {

// The offsets follow the caller's vertex: 12 bytes of position, 12 of normal, 4 of colour and 8 of
// coordinates make 36.
const D3DVERTEXELEMENT9 kFullElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 28, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

// No normal here: 12 + 4 + 8 gives the textured stride of 24. The order must match what the submit
// node writes into the stream.
const D3DVERTEXELEMENT9 kTexturedElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

// The same layout cut off after the colour, which gives the plain stride of 16.
const D3DVERTEXELEMENT9 kPlainElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    D3DDECL_END(),
};

// Null is accepted, so a set that was only partly made can be released.
void ReleaseDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    if (declaration == nullptr) {
        return;
    }
    // A bound declaration keeps a reference on the device, and the cache forgets a declaration only
    // when its last reference goes.
    if (d3d9Bindings.declaration == declaration) {
        D3D9SetVertexDeclaration(nullptr);
    }
    D3D9VertexDeclarationRelease(declaration);
}

}  // namespace

int D3D9Immediate3DCreateBuffers()
{
    D3D9Immediate3DBuffers& buffers = d3d9Immediate3D;
    if (buffers.made) {
        return 1;
    }
    // Also drops a pending remake, since this creation settles it.
    buffers = D3D9Immediate3DBuffers{};
    // Without hardware transform the device reads the indices on the processor.
    const D3DPOOL pool = D3D9HasHardwareTransform() ? D3DPOOL_DEFAULT : D3DPOOL_SYSTEMMEM;
    if (FAILED(d3d9Device.device->CreateIndexBuffer(kD3D9Immediate3DIndexCapacity * sizeof(std::uint16_t),
                                                    D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, pool,
                                                    &buffers.indices, nullptr))) {
        buffers.indices = nullptr;
        return 0;
    }
    buffers.made = true;
    // The chain stops at the first failure and leaves the later pointers null, so the destroy call
    // releases just what exists.
    if (!D3D9VertexDeclarationCreate(kFullElements, &buffers.fullDeclaration) ||
        !D3D9VertexDeclarationCreate(kTexturedElements, &buffers.texturedDeclaration) ||
        !D3D9VertexDeclarationCreate(kPlainElements, &buffers.plainDeclaration)) {
        D3D9Immediate3DDestroyBuffers();
        return 0;
    }
    return 1;
}

// Does not look at the made flag but at each pointer, and wipes the whole record at the end, the
// remake flag included.
void D3D9Immediate3DDestroyBuffers()
{
    D3D9Immediate3DBuffers& buffers = d3d9Immediate3D;
    ReleaseDeclaration(buffers.fullDeclaration);
    ReleaseDeclaration(buffers.texturedDeclaration);
    ReleaseDeclaration(buffers.plainDeclaration);
    if (buffers.indices != nullptr) {
        // Unbound first, so that neither the device nor the bindings record still refers to the
        // buffer once it is released.
        if (d3d9Bindings.indexBuffer == buffers.indices) {
            D3D9SetIndices(nullptr);
        }
        buffers.indices->Release();
    }
    buffers = D3D9Immediate3DBuffers{};
}

void D3D9Immediate3DReleaseForReset()
{
    // A reset refused before the buffers came back is tried again: they are still owed.
    const bool remake = d3d9Immediate3D.made || d3d9Immediate3D.remakeAfterReset;
    D3D9Immediate3DDestroyBuffers();
    // Has to follow the destroy call, which has just cleared the flag.
    d3d9Immediate3D.remakeAfterReset = remake;
}

void D3D9Immediate3DRestoreAfterReset()
{
    if (d3d9Immediate3D.remakeAfterReset) {
        // Cleared first, so one release leads to at most one attempt to make the set again.
        d3d9Immediate3D.remakeAfterReset = false;
        D3D9Immediate3DCreateBuffers();
    }
}

}  // namespace ox
