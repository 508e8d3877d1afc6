#pragma once
// The driver's data on every raster (plug-in 0x40C): the device object behind it, its palette, its
// lock state and its swap chain; the palette records with their device palette numbers; and the
// list of rasters whose device objects must be made again after a device reset.

#include <cstdint>

#include "engine/core/raster.h"
#include "platform/d3d9/d3d9.h"

namespace ox {

constexpr std::uint32_t kD3D9PaletteEntryCount = 256;

struct D3D9PaletteRecord {
    PALETTEENTRY entries[kD3D9PaletteEntryCount];
    std::uint32_t number;  // the device palette
};

// The raster extension. `object` is the texture or cube texture of normal, texture and camera-
// texture rasters, the depth-stencil surface of z-buffers (maybe the device's own, never released
// here) and the swap chain's back buffer of a camera raster drawing into another window (held
// without a reference); null for a plain camera raster, which stands for the device back buffer.
struct D3D9NativeRaster {
    IDirect3DResource9* object;
    D3D9PaletteRecord* palette;
    std::uint8_t hasAlpha;
    std::uint8_t cube;         // low nibble: cube texture; high nibble: the face the next lock reaches
    std::uint8_t mip;          // low nibble: the device generates the mip levels; high nibble: block-compressed
    std::uint8_t lockedLevel;  // kD3D9NoLockedLevel when none
    IDirect3DSurface9* lockedSurface;
    std::int32_t lockedPitch;
    std::uint8_t* lockedBits;
    D3DFORMAT d3dFormat;
    IDirect3DSwapChain9* swapChain;
    HWND window;
};

constexpr std::uint8_t kD3D9NoLockedLevel = 0xFF;
constexpr std::uint8_t kD3D9CubeFlag = 0x01;
constexpr std::uint8_t kD3D9DeviceMipFlag = 0x01;
constexpr std::uint8_t kD3D9CompressedFlag = 0x10;

// The driver's private lock bits in the raster's private flags.
constexpr std::uint8_t kD3D9LockedRead = 0x02;
constexpr std::uint8_t kD3D9LockedWrite = 0x04;
constexpr std::uint8_t kD3D9PaletteLocked = 0x08;
constexpr std::uint8_t kD3D9PaletteLockedWrite = 0x10;

// Registers the extension on the raster kind and fills the device-format table; 0 when the
// registration is refused. Called once during engine initialisation.
int D3D9NativeRasterPluginAttach();
// The extension of a raster (its own, also for a sub-raster).
D3D9NativeRaster* D3D9RasterData(const Raster* raster);
// The raster whose device object a sub-raster shares: parents followed to a raster that is its own.
Raster* D3D9TopRaster(Raster* raster);

IDirect3DTexture9* D3D9RasterTexture(const D3D9NativeRaster* data);
IDirect3DCubeTexture9* D3D9RasterCubeTexture(const D3D9NativeRaster* data);
IDirect3DSurface9* D3D9RasterSurface(const D3D9NativeRaster* data);
bool D3D9RasterDataIsCube(const D3D9NativeRaster* data);
// The level's surface of the texture, of the current face for a cube texture; a reference the
// caller releases, or null.
IDirect3DSurface9* D3D9RasterLevelSurface(const D3D9NativeRaster* data, UINT level);

bool D3D9RasterHasAlpha(const Raster* raster);
void D3D9RasterClearAlpha(Raster* raster);
bool D3D9RasterIsCubeMap(const Raster* raster);
// Keeps the cube flag and sets the face the next lock reaches.
void D3D9RasterSetCubeFace(Raster* raster, std::uint32_t face);

// Device start and stop: the restore list's pool, and at stop every entry, the palette pool and
// the palette numbers.
int D3D9NativeRasterOpen();
void D3D9NativeRasterClose();

// Palette records and device palette numbers (freed numbers are used again first); null when
// memory fails.
D3D9PaletteRecord* D3D9PaletteRecordTake();
void D3D9PaletteRecordGive(D3D9PaletteRecord* record);

// The rasters whose device objects live in the default pool or whose palettes the device must be
// sent again after a reset; newest first.
struct D3D9RestoreEntry {
    Raster* raster;
    D3D9RestoreEntry* next;
};
int D3D9RestoreListAdd(Raster* raster);
void D3D9RestoreListRemove(const Raster* raster);
bool D3D9RestoreListHolds(const Raster* raster);
D3D9RestoreEntry* D3D9RestoreListFirst();

}  // namespace ox
