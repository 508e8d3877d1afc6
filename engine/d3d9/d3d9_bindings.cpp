/*
 * Sets streams, shaders, vertex layouts, index buffers and render targets on the Direct3D 9
 * device, passing a call on only when it differs from the cached binding. The cache holds bare
 * pointers and takes no references. It is correct only while changes go through these setters;
 * after the device's bindings change in another way, D3D9ForgetBindings marks each entry unset so
 * that the next setter call reaches the device.
 */
#include "engine/d3d9/d3d9_bindings.h"

#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_lights.h"
#include "engine/d3d9/d3d9_raster_access.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_result.h"
#include "engine/d3d9/d3d9_transforms.h"

namespace ox {

D3D9BindingCache d3d9Bindings;

namespace {

D3D9BindingCache& cache = d3d9Bindings;

IDirect3DDevice9* Device()
{
    return d3d9Device.device;
}

// The cache holds the value only when the device took it.
template <typename T> int SetKeptOnSuccess(T** cached, T* value, HRESULT (IDirect3DDevice9::*set)(T*))
{
    if (*cached == value) {
        return 1;
    }
    // A refused value leaves the entry unset rather than at the old value, so the next call goes
    // to the device whatever it asks for.
    const int result = D3D9Succeeded((Device()->*set)(value));
    *cached = result ? value : D3D9Unset<T>();
    return result;
}

}  // namespace

void D3D9ForgetBindings()
{
    for (D3D9StreamBinding& stream : cache.streams) {
        stream = D3D9StreamBinding{D3D9Unset<IDirect3DVertexBuffer9>(), 0, 0};
    }
    cache.vertexFormat = kD3D9VertexFormatUnset;
    cache.declaration = D3D9Unset<IDirect3DVertexDeclaration9>();
    cache.vertexShader = D3D9Unset<IDirect3DVertexShader9>();
    cache.pixelShader = D3D9Unset<IDirect3DPixelShader9>();
    cache.indexBuffer = D3D9Unset<IDirect3DIndexBuffer9>();
    for (IDirect3DSurface9*& target : cache.renderTargets) {
        target = D3D9Unset<IDirect3DSurface9>();
    }
    cache.depthStencil = D3D9Unset<IDirect3DSurface9>();
}

// Works on the device directly and clears the cached stage rasters along with the textures. The
// binding cache is not changed here; resetting it is left to D3D9ForgetBindings.
void D3D9UnbindDeviceResources()
{
    for (DWORD stage = 0; stage < static_cast<DWORD>(kD3D9StageCount); ++stage) {
        Device()->SetTexture(stage, nullptr);
        d3d9RenderStateCache.stages[stage].raster = nullptr;
    }
    Device()->SetIndices(nullptr);
    for (UINT stream = 0; stream < static_cast<UINT>(kD3D9CachedStreams); ++stream) {
        Device()->SetStreamSource(stream, nullptr, 0, 0);
    }
    Device()->SetPixelShader(nullptr);
    Device()->SetVertexDeclaration(nullptr);
    Device()->SetVertexShader(nullptr);
}

int D3D9SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    if (stream >= static_cast<UINT>(kD3D9CachedStreams)) {
        return 0;
    }
    D3D9StreamBinding& binding = cache.streams[stream];
    // Buffer, offset and stride must all match: the same buffer with stride 24 after stride 32 is
    // sent to the device again.
    if (binding.buffer == buffer && binding.offset == offset && binding.stride == stride) {
        return 1;
    }
    binding = D3D9StreamBinding{buffer, offset, stride};
    return D3D9Succeeded(Device()->SetStreamSource(stream, buffer, offset, stride));
}

int D3D9SetStreams(const D3D9StreamEntry* entries, int withOffsets)
{
    int result = 1;
    for (UINT stream = 0; stream < 2; ++stream) {
        const D3D9StreamEntry& entry = entries[stream];
        if (entry.buffer != nullptr) {
            // Combining with &= still attempts stream 1 when stream 0 failed, and the answer
            // reports failure if either did.
            result &= D3D9SetStreamSource(stream, entry.buffer, withOffsets ? entry.offset : 0, entry.stride);
        } else if (cache.streams[stream].buffer != nullptr) {
            // An unset entry is not null either, so after D3D9ForgetBindings an empty stream is
            // explicitly unbound once; from then on the cached null skips it.
            result &= D3D9SetStreamSource(stream, nullptr, 0, 0);
        }
    }
    return result;
}

int D3D9SetVertexFormat(DWORD format)
{
    if (cache.vertexFormat == format) {
        return 1;
    }
    // In Direct3D 9 SetFVF replaces the current vertex declaration, so the cached one no longer
    // holds and the next D3D9SetVertexDeclaration must reach the device.
    cache.declaration = D3D9Unset<IDirect3DVertexDeclaration9>();
    const int result = D3D9Succeeded(Device()->SetFVF(format));
    cache.vertexFormat = result ? format : kD3D9VertexFormatUnset;
    return result;
}

int D3D9SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    // The counterpart of D3D9SetVertexFormat: a new declaration displaces the format. Between
    // them, setting one kind always leaves the other unset.
    if (cache.declaration != declaration) {
        cache.vertexFormat = kD3D9VertexFormatUnset;
    }
    return SetKeptOnSuccess(&cache.declaration, declaration, &IDirect3DDevice9::SetVertexDeclaration);
}

int D3D9SetVertexShader(IDirect3DVertexShader9* shader)
{
    return SetKeptOnSuccess(&cache.vertexShader, shader, &IDirect3DDevice9::SetVertexShader);
}

int D3D9SetPixelShader(IDirect3DPixelShader9* shader)
{
    return SetKeptOnSuccess(&cache.pixelShader, shader, &IDirect3DDevice9::SetPixelShader);
}

int D3D9SetIndices(IDirect3DIndexBuffer9* indices)
{
    if (cache.indexBuffer == indices) {
        return 1;
    }
    cache.indexBuffer = indices;
    return D3D9Succeeded(Device()->SetIndices(indices));
}

int D3D9SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    if (cache.depthStencil == surface) {
        return 1;
    }
    cache.depthStencil = surface;
    return D3D9Succeeded(Device()->SetDepthStencilSurface(surface));
}

int D3D9SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    // Valid indices are 0 to 3; index 4 answers 0 with neither cache nor device touched.
    if (index >= static_cast<DWORD>(kD3D9CachedRenderTargets)) {
        return 0;
    }
    if (cache.renderTargets[index] == surface) {
        return 1;
    }
    cache.renderTargets[index] = surface;
    return D3D9Succeeded(Device()->SetRenderTarget(index, surface));
}

int D3D9SetRenderTargetRaster(DWORD index, const Raster* raster)
{
    const D3D9RasterView* view = D3D9GetRasterView(raster);
    IDirect3DSurface9* surface = nullptr;
    // A null raster, or one without a texture, keeps the surface null, and that null is then set
    // as the target.
    if (view != nullptr && view->texture != nullptr) {
        if (view->cube) {
            static_cast<IDirect3DCubeTexture9*>(view->texture)->GetCubeMapSurface(view->face, 0, &surface);
        } else {
            static_cast<IDirect3DTexture9*>(view->texture)->GetSurfaceLevel(0, &surface);
        }
    }
    const int result = D3D9SetRenderTarget(index, surface);
    // GetSurfaceLevel and GetCubeMapSurface add a reference for the caller, which is given back
    // once the target is set; the device keeps its own while the surface is bound.
    if (surface != nullptr) {
        surface->Release();
    }
    return result;
}

// Adds no reference, so the caller must not release the result. After D3D9ForgetBindings it can be
// the unset marker, which is neither null nor a usable surface.
IDirect3DSurface9* D3D9GetRenderTarget(DWORD index)
{
    return index < static_cast<DWORD>(kD3D9CachedRenderTargets) ? cache.renderTargets[index] : nullptr;
}

IDirect3DDevice9* D3D9ForgetDeviceCache()
{
    D3D9ForgetBindings();
    D3D9TransformCacheReset();
    D3D9LightCacheFree();
    return Device();
}

}  // namespace ox
