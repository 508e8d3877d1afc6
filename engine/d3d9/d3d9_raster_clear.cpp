/*
 * Fills a rectangle of the current raster context with a pixel value; clearing the whole context
 * takes the same path with the context's own size. The rectangle is shifted by the context's
 * offsets into the top raster, and the raster type then picks the means: a device Clear for
 * z-buffers and cameras, ColorFill for camera textures and default-pool textures, and a locked
 * write by the processor for other textures. The value arrives in the raster's own pixel format,
 * so it is converted where Direct3D wants a colour and stored raw by the locked write.
 */
#include "engine/d3d9/d3d9_raster_clear.h"

#include <algorithm>
#include <cstring>

#include "engine/core/error.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_pixel_formats.h"
#include "engine/d3d9/d3d9_raster_lock.h"

namespace ox {

namespace {

int Refuse()
{
    ErrorReport(kPluginIdCore, kErrorImageFormatNotSupportedByDriver);
    return 0;
}

// The value as an A8R8G8B8 colour, read through the raster's own format.
D3DCOLOR AsColour(const Raster* raster, std::uint32_t value)
{
    ColorRGBA colour{};
    std::uint32_t pixel = 0;
    // The raster keeps the format bits in one byte; the shift puts them back where the pixel
    // converters expect them.
    const std::int32_t word = static_cast<std::int32_t>(raster->format) << 8;
    if (D3D9PixelToRGBA(&colour, &value, word) == 0 || D3D9RGBAToPixel(&pixel, &colour, kD3D9Format8888) == 0) {
        return value;
    }
    return pixel;
}

// Picks the entry with the smallest sum of squared differences over four bytes, read from the
// value in memory order as red, green, blue and flags. Among equal entries the lowest index wins,
// and an exact match ends the search. The largest sum, 4 * 255 * 255 = 260100, fits easily.
std::uint8_t NearestPaletteIndex(const D3D9PaletteRecord* record, std::uint32_t value)
{
    std::uint8_t wanted[4];
    std::memcpy(wanted, &value, sizeof(wanted));
    std::uint32_t best = ~0u;
    std::uint8_t index = 0;
    for (std::uint32_t i = 0; i < kD3D9PaletteEntryCount; ++i) {
        const PALETTEENTRY& entry = record->entries[i];
        const std::uint8_t have[4] = {entry.peRed, entry.peGreen, entry.peBlue, entry.peFlags};
        std::uint32_t distance = 0;
        for (int c = 0; c < 4; ++c) {
            const int d = int{wanted[c]} - int{have[c]};
            distance += static_cast<std::uint32_t>(d * d);
        }
        if (distance < best) {
            best = distance;
            index = static_cast<std::uint8_t>(i);
            if (distance == 0) {
                break;
            }
        }
    }
    return index;
}

int FillByLock(Raster* context, const RECT& rect, std::uint32_t value)
{
    const std::int32_t bytes = context->depth / 8;
    if (bytes != 1 && bytes != 2 && bytes != 4) {
        return Refuse();
    }
    Raster* top = D3D9TopRaster(context);
    // A palettised raster stores the nearest entry; other 8-bit formats (luminance, alpha) are given
    // their pixel value itself.
    const D3D9PaletteRecord* palette = D3D9RasterData(top)->palette;
    if (bytes == 1 && palette != nullptr) {
        value = NearestPaletteIndex(palette, value);
    }
    std::uint8_t* pixels = nullptr;
    if (D3D9NativeRasterLock(&pixels, top, kRasterLockWrite) == 0) {
        return Refuse();
    }
    // The lock covers the top raster, so the rectangle is clipped to it: -4 to 10 on a raster 8
    // wide fills columns 0 to 7.
    const LONG right = std::min<LONG>(rect.right, top->width);
    const LONG bottom = std::min<LONG>(rect.bottom, top->height);
    for (LONG y = std::max<LONG>(rect.top, 0); y < bottom; ++y) {
        for (LONG x = std::max<LONG>(rect.left, 0); x < right; ++x) {
            // Copies the low bytes of the value, as the platform is little-endian: 0xF800 at 16
            // bits is stored as 00 F8.
            std::memcpy(pixels + y * top->stride + x * bytes, &value, static_cast<std::size_t>(bytes));
        }
    }
    D3D9NativeRasterUnlock(nullptr, top, 0);
    return 1;
}

int ColourFill(Raster* context, const RECT& rect, D3DCOLOR colour)
{
    IDirect3DSurface9* surface = D3D9RasterLevelSurface(D3D9RasterData(D3D9TopRaster(context)), 0);
    if (surface == nullptr) {
        return Refuse();
    }
    const HRESULT result = d3d9Device.device->ColorFill(surface, &rect, colour);
    // The reference to the level surface is given back before the result is looked at, so a failed
    // fill does not leak it.
    surface->Release();
    return SUCCEEDED(result) ? 1 : Refuse();
}

int FillTexture(Raster* context, const RECT& rect, std::uint32_t value)
{
    const D3D9NativeRaster* data = D3D9RasterData(D3D9TopRaster(context));
    // GetLevelDesc below needs an existing two-dimensional texture, which neither a cube nor a
    // raster without an object can offer.
    if (data->object == nullptr || D3D9RasterDataIsCube(data)) {
        return ColourFill(context, rect, AsColour(context, value));
    }
    D3DSURFACE_DESC desc{};
    if (FAILED(D3D9RasterTexture(data)->GetLevelDesc(0, &desc))) {
        return Refuse();
    }
    // ColorFill works on default-pool surfaces, while textures in other pools are filled through a
    // lock.
    return desc.Pool == D3DPOOL_DEFAULT ? ColourFill(context, rect, AsColour(context, value))
                                        : FillByLock(context, rect, value);
}

int FillRect(const RasterRect& area, std::uint32_t value)
{
    Raster* context = D3D9RasterContext();
    if (context == nullptr) {
        return Refuse();
    }
    // Offsets of 16, 8 and an area at 4, 4 sized 10 by 10 give the corners 20, 12 and 30, 22.
    const RECT rect{context->offsetX + area.x, context->offsetY + area.y, context->offsetX + area.x + area.width,
                    context->offsetY + area.y + area.height};
    const D3DRECT deviceRect{rect.left, rect.top, rect.right, rect.bottom};
    const D3DCOLOR colour = context->depth == 32 ? value : AsColour(context, value);
    switch (context->type) {
    case kRasterTypeNormal:
    case kRasterTypeTexture:
        return FillTexture(context, rect, value);
    case kRasterTypeZBuffer:
        // Clear acts on the bound depth surface, so the raster's own is bound for the call and the
        // device's is put back after it. Depth is set to 1.0 whatever pixel value was passed.
        D3D9SetDepthStencilSurface(D3D9RasterSurface(D3D9RasterData(D3D9TopRaster(context))));
        d3d9Device.device->Clear(1, &deviceRect, D3DCLEAR_ZBUFFER, 0, 1.0F, 0);
        D3D9SetDepthStencilSurface(d3d9Device.depthStencil);
        return 1;
    case kRasterTypeCamera:
        // These bindings stay in place after the clear.
        D3D9SetRenderTarget(0, d3d9Device.backBuffer);
        D3D9SetDepthStencilSurface(d3d9Device.depthStencil);
        d3d9Device.device->Clear(1, &deviceRect, D3DCLEAR_TARGET, colour, 1.0F, 0);
        return 1;
    case kRasterTypeCameraTexture:
        ColourFill(context, rect, colour);
        return 1;
    default:
        return Refuse();
    }
}

}  // namespace

int D3D9NativeRasterClearRect(void*, void* in, std::int32_t pixelValue)
{
    return FillRect(*static_cast<const RasterRect*>(in), static_cast<std::uint32_t>(pixelValue));
}

int D3D9NativeRasterClear(void*, void*, std::int32_t pixelValue)
{
    const Raster* context = D3D9RasterContext();
    // Without a context the rectangle is empty, and FillRect reports the error.
    const RasterRect whole{0, 0, context != nullptr ? context->width : 0, context != nullptr ? context->height : 0};
    return FillRect(whole, static_cast<std::uint32_t>(pixelValue));
}

}  // namespace ox
