#pragma once
// The device bindings as the driver last set them: each setter skips the device when the cache
// already holds the value. An unset entry (after start or a reset) matches nothing.

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace ox {

struct Raster;

constexpr int kD3D9CachedStreams = 4;
constexpr int kD3D9CachedRenderTargets = 4;
constexpr DWORD kD3D9VertexFormatUnset = 0xFFFFFFFFu;

// The value of an unset pointer entry.
template <typename T> T* D3D9Unset()
{
    return reinterpret_cast<T*>(~std::uintptr_t{0});
}

struct D3D9StreamBinding {
    IDirect3DVertexBuffer9* buffer;
    UINT offset;
    UINT stride;
};

// What D3D9SetStreams reads of each entry: buffer, byte offset, stride and a word it leaves alone.
struct D3D9StreamEntry {
    IDirect3DVertexBuffer9* buffer;
    UINT offset;
    UINT stride;
    UINT unused;
};

struct D3D9BindingCache {
    D3D9StreamBinding streams[kD3D9CachedStreams];
    DWORD vertexFormat;
    IDirect3DVertexDeclaration9* declaration;
    IDirect3DVertexShader9* vertexShader;
    IDirect3DPixelShader9* pixelShader;
    IDirect3DIndexBuffer9* indexBuffer;
    IDirect3DSurface9* renderTargets[kD3D9CachedRenderTargets];
    IDirect3DSurface9* depthStencil;
};

extern D3D9BindingCache d3d9Bindings;

// Every entry unset; the device is not told.
void D3D9ForgetBindings();
// Unbinds textures from stages 0 to 7, the index buffer, streams 0 to 3, the pixel shader, the
// vertex declaration and the vertex shader on the device.
void D3D9UnbindDeviceResources();

int D3D9SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride);
// Streams 0 and 1 from the entries, at their offsets or at 0; a null buffer unbinds a bound stream.
int D3D9SetStreams(const D3D9StreamEntry* entries, int withOffsets);
int D3D9SetVertexFormat(DWORD format);
int D3D9SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration);
int D3D9SetVertexShader(IDirect3DVertexShader9* shader);
int D3D9SetPixelShader(IDirect3DPixelShader9* shader);
int D3D9SetIndices(IDirect3DIndexBuffer9* indices);
int D3D9SetDepthStencilSurface(IDirect3DSurface9* surface);
int D3D9SetRenderTarget(DWORD index, IDirect3DSurface9* surface);
// The raster's level-0 surface (or cube face), or none for a null raster.
int D3D9SetRenderTargetRaster(DWORD index, const Raster* raster);
IDirect3DSurface9* D3D9GetRenderTarget(DWORD index);

// Forgets every cached binding, the transforms (back to an identity world) and the light cache;
// answers the device.
IDirect3DDevice9* D3D9ForgetDeviceCache();

}  // namespace ox
