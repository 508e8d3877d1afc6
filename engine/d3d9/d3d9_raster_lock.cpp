/*
 * Gives the processor access to a raster's pixels and palette, and keeps the raster that drawing
 * goes into. Texture levels are locked directly, while camera rasters go through a system-memory
 * copy that the unlock writes back. A lock leaves its surface and level in the raster's own native
 * data and shrinks the raster's size to that level; the unlock depends on both, so the two calls
 * must come in pairs. A finished write to level 0 can then call the installed mipmap generator.
 */
#include "engine/d3d9/d3d9_raster_lock.h"

#include <algorithm>

#include "engine/core/error.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_pixel_formats.h"

namespace ox {

namespace {

Raster* context = nullptr;
D3D9MipmapGenerator mipmapGenerator = nullptr;

int Refuse(std::uint32_t code)
{
    ErrorReport(kPluginIdCore, code);
    return 0;
}

bool IsTextureType(std::uint8_t type)
{
    return type == kRasterTypeNormal || type == kRasterTypeTexture;
}

bool IsCameraType(std::uint8_t type)
{
    return type == kRasterTypeCamera || type == kRasterTypeCameraTexture;
}

// Expects the raster's full size, not the size a lock has shrunk. With offset 32,16 and size 64x8,
// level 4 gives x 2, y 1, width 4 and a height of 0 raised to 1, so the rectangle is 2,1 to 6,2
// and never empty.
RECT SubRect(const Raster* raster, std::int32_t level)
{
    const LONG x = raster->offsetX >> level;
    const LONG y = raster->offsetY >> level;
    return RECT{x, y, x + std::max(raster->width >> level, 1), y + std::max(raster->height >> level, 1)};
}

// A system-memory copy of the render target, read back only for a read lock.
IDirect3DSurface9* CameraLockSurface(Raster* top, UINT level, bool read)
{
    IDirect3DSurface9* source = D3D9RasterTargetSurface(top, level);
    if (source == nullptr) {
        return nullptr;
    }
    // GetRenderTargetData needs a destination of the target's size and format, so the copy takes
    // both from its description. Without the read flag nothing is read back and the copy's
    // contents are undefined.
    D3DSURFACE_DESC desc{};
    IDirect3DSurface9* copy = nullptr;
    if (SUCCEEDED(source->GetDesc(&desc)) &&
        SUCCEEDED(d3d9Device.device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                                 D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        read && FAILED(d3d9Device.device->GetRenderTargetData(source, copy))) {
        // Reached only when the read-back itself failed, so the copy exists here; a failed
        // creation leaves it null.
        copy->Release();
        copy = nullptr;
    }
    source->Release();
    return copy;
}

void RegenerateMipmaps(Raster* raster, D3D9NativeRaster* data)
{
    data->lockedLevel = kD3D9NoLockedLevel;
    // With no generator installed the levels stay as they are. A write through a sub-raster still
    // passes the top raster, which owns the texture.
    if (mipmapGenerator != nullptr) {
        mipmapGenerator(D3D9TopRaster(raster));
    }
}

// The null pixel pointer is what marks a raster as unlocked. The saved sizes are valid only after
// a successful lock.
void EndLock(Raster* raster)
{
    raster->width = raster->savedWidth;
    raster->height = raster->savedHeight;
    raster->stride = 0;
    raster->pixels = nullptr;
}

}  // namespace

int D3D9NativeRasterLock(void* out, void* in, std::int32_t flags)
{
    auto* raster = static_cast<Raster*>(in);
    // The native data has room for one locked surface, so a second lock before the unlock is
    // refused.
    if (raster->pixels != nullptr) {
        return Refuse(kErrorRasterLockFailed);
    }
    if (!IsTextureType(raster->type) && !IsCameraType(raster->type)) {
        return Refuse(kErrorRasterLockFailed);
    }
    // Bits 8 to 15 carry the level: 0x0300 in the flags means level 3.
    const std::int32_t level = (flags >> 8) & 0xFF;
    const bool write = (flags & kRasterLockWrite) != 0;
    const bool read = (flags & kRasterLockRead) != 0;
    // Without the write flag the lock is read-only and leaves the texture's dirty region alone, so
    // that nothing is uploaded again for a mere read.
    const DWORD lockFlags = write ? D3DLOCK_NOSYSLOCK : D3DLOCK_NOSYSLOCK | D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE;
    Raster* top = D3D9TopRaster(raster);
    D3D9NativeRaster* own = D3D9RasterData(raster);
    D3D9NativeRaster* topData = D3D9RasterData(top);
    own->lockedSurface = IsTextureType(raster->type) ? D3D9RasterLevelSurface(topData, static_cast<UINT>(level))
                                                     : CameraLockSurface(top, static_cast<UINT>(level), read);
    if (own->lockedSurface == nullptr) {
        return 0;
    }
    const RECT rect = SubRect(raster, level);
    D3DLOCKED_RECT locked{};
    // A top raster locks the whole level; a sub-raster locks its own rectangle, so the returned
    // pointer is already at its first pixel.
    if (FAILED(own->lockedSurface->LockRect(&locked, raster != top ? &rect : nullptr, lockFlags))) {
        own->lockedSurface->Release();
        own->lockedSurface = nullptr;
        return 0;
    }
    own->lockedPitch = locked.Pitch;
    own->lockedBits = static_cast<std::uint8_t*>(locked.pBits);
    raster->privateFlags |= static_cast<std::uint8_t>((read ? kD3D9LockedRead : 0) | (write ? kD3D9LockedWrite : 0));
    raster->pixels = own->lockedBits;
    // The full size must be saved before the next lines overwrite it with the level's size.
    raster->savedWidth = raster->width;
    raster->savedHeight = raster->height;
    raster->width = std::max(raster->width >> level, 1);
    raster->height = std::max(raster->height >> level, 1);
    raster->stride = own->lockedPitch;
    own->lockedLevel = static_cast<std::uint8_t>(level);
    *static_cast<std::uint8_t**>(out) = raster->pixels;
    return 1;
}

int D3D9NativeRasterUnlock(void*, void* in, std::int32_t)
{
    auto* raster = static_cast<Raster*>(in);
    if (raster->pixels == nullptr || (!IsTextureType(raster->type) && !IsCameraType(raster->type))) {
        return Refuse(kErrorPaletteLockFailed);
    }
    D3D9NativeRaster* own = D3D9RasterData(raster);
    Raster* top = D3D9TopRaster(raster);
    const bool wrote = (raster->privateFlags & kD3D9LockedWrite) != 0;
    const bool autoMipmap = (raster->format & kRasterFormatAutoMipmap) != 0;
    // Has to come before SubRect below, which shifts the full size by the level. A raster 64 wide
    // locked at level 2 is 16 wide until this call; shifting that again would give 4 instead of
    // 16.
    EndLock(raster);
    own->lockedSurface->UnlockRect();
    if (IsCameraType(raster->type) && wrote) {
        IDirect3DSurface9* target = D3D9RasterTargetSurface(top, own->lockedLevel);
        if (target != nullptr) {
            const RECT rect = SubRect(raster, own->lockedLevel);
            const POINT point{rect.left, rect.top};
            if (raster == top) {
                d3d9Device.device->UpdateSurface(own->lockedSurface, nullptr, target, nullptr);
            } else {
                // The copy is as large as the whole target, so a sub-raster's rectangle has the
                // same coordinates in both surfaces, and only that part is written back.
                d3d9Device.device->UpdateSurface(own->lockedSurface, &rect, target, &point);
            }
            target->Release();
        }
    }
    own->lockedSurface->Release();
    own->lockedSurface = nullptr;
    raster->privateFlags &= static_cast<std::uint8_t>(~(kD3D9LockedRead | kD3D9LockedWrite));
    // Writes to lower levels do not count, so a generator that fills them through this lock does
    // not set itself off again. The raster is fully unlocked by now and can be locked anew.
    if (wrote && autoMipmap && own->lockedLevel == 0) {
        const bool deviceMakesThem = (D3D9RasterData(top)->mip & kD3D9DeviceMipFlag) != 0;
        if (raster->type == kRasterTypeCameraTexture || (IsTextureType(raster->type) && !deviceMakesThem)) {
            RegenerateMipmaps(raster, own);
        }
    }
    return 1;
}

int D3D9NativeRasterLockPalette(void* out, void* in, std::int32_t flags)
{
    auto* raster = static_cast<Raster*>(in);
    if (!IsTextureType(raster->type) && raster->type != kRasterTypeCameraTexture) {
        return Refuse(kErrorRasterLockFailed);
    }
    D3D9PaletteRecord* record = D3D9RasterData(D3D9TopRaster(raster))->palette;
    // The caller edits the palette record's entries in place, four bytes each. Sub-rasters share
    // the top raster's palette, and a raster without one gives a null pointer and still succeeds.
    raster->palette = record != nullptr ? reinterpret_cast<std::uint8_t*>(record->entries) : nullptr;
    raster->privateFlags |=
        (flags & kRasterLockWrite) != 0 ? (kD3D9PaletteLocked | kD3D9PaletteLockedWrite) : kD3D9PaletteLocked;
    *static_cast<std::uint8_t**>(out) = raster->palette;
    return 1;
}

int D3D9NativeRasterUnlockPalette(void*, void* in, std::int32_t)
{
    auto* raster = static_cast<Raster*>(in);
    if (!IsTextureType(raster->type) && raster->type != kRasterTypeCameraTexture) {
        return Refuse(kErrorPaletteLockFailed);
    }
    const D3D9PaletteRecord* record = D3D9RasterData(D3D9TopRaster(raster))->palette;
    // Only a write lock sends the entries to the device, since a read cannot have changed them.
    if ((raster->privateFlags & kD3D9PaletteLockedWrite) != 0 && record != nullptr) {
        d3d9Device.device->SetPaletteEntries(record->number, record->entries);
    }
    raster->palette = nullptr;
    raster->privateFlags &= static_cast<std::uint8_t>(~(kD3D9PaletteLocked | kD3D9PaletteLockedWrite));
    return 1;
}

// Offsets and size are not touched here. The null pixels make the sub-raster start unlocked, even
// if its parent is locked.
int D3D9NativeRasterSubRaster(void* out, void* in, std::int32_t)
{
    auto* raster = static_cast<Raster*>(out);
    const auto* parent = static_cast<const Raster*>(in);
    raster->stride = parent->stride;
    raster->depth = parent->depth;
    raster->type = parent->type;
    raster->format = parent->format;
    raster->pixels = nullptr;
    return 1;
}

int D3D9NativeSetRasterContext(void*, void* in, std::int32_t)
{
    // Only the pointer is kept, so the raster must outlive its time as context.
    context = static_cast<Raster*>(in);
    return 1;
}

IDirect3DSurface9* D3D9RasterTargetSurface(Raster* top, UINT level)
{
    const D3D9NativeRaster* data = D3D9RasterData(top);
    if (top->type != kRasterTypeCamera) {
        return D3D9RasterLevelSurface(data, level);
    }
    IDirect3DSurface9* surface = nullptr;
    // A camera raster with its own swap chain uses that chain's back buffer, otherwise the
    // device's; the level plays no part for either.
    if (data->swapChain != nullptr) {
        return SUCCEEDED(data->swapChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface)) ? surface : nullptr;
    }
    return SUCCEEDED(d3d9Device.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface)) ? surface : nullptr;
}

Raster* D3D9RasterContext()
{
    return context;
}

void D3D9SetMipmapGenerator(D3D9MipmapGenerator generator)
{
    mipmapGenerator = generator;
}

}  // namespace ox
