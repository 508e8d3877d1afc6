#pragma once
// Rasters (engine plug-in 0x407): the engine's device-independent handle on pixel surfaces. The
// pixels live in the driver, reached only through the standard functions; this module keeps the
// records, their plug-in data and sub-raster offsets.

#include <cstdint>

#include "engine/core/plugin_registry.h"

namespace ox {

struct FreeList;

struct Raster {
    Raster* parent;         // itself for a top-level raster, else the top-level raster whose pixels it shares
    std::uint8_t* pixels;   // of the locked level; null when not locked
    std::uint8_t* palette;  // null when not locked
    std::int32_t width;
    std::int32_t height;
    std::int32_t depth;
    std::int32_t stride;  // while locked
    std::int16_t offsetX;
    std::int16_t offsetY;
    std::uint8_t type;
    std::uint8_t flags;
    std::uint8_t privateFlags;
    std::uint8_t format;
    // Kept by the driver for its own use while the raster is locked.
    std::int32_t savedWidth;
    std::int32_t savedHeight;
    std::int32_t savedStride;
    std::uint8_t* savedPixels;
};

// Creation flags: the type in bits 0-2, raster flags in bits 3-7, the format byte in bits 8-15.
enum RasterType : std::uint8_t {
    kRasterTypeNormal = 0,
    kRasterTypeZBuffer = 1,
    kRasterTypeCamera = 2,
    kRasterTypeTexture = 4,
    kRasterTypeCameraTexture = 5,
};
constexpr std::int32_t kRasterTypeMask = 0x07;
constexpr std::int32_t kRasterFlagsMask = 0xF8;
constexpr std::int32_t kRasterFormatShift = 8;
// Made without pixels of its own: a description or a future sub-raster.
constexpr std::uint8_t kRasterFlagDontAllocate = 0x80;

// The format byte.
constexpr std::uint8_t kRasterFormatPixelMask = 0x0F;
constexpr std::uint8_t kRasterFormatAutoMipmap = 0x10;
constexpr std::uint8_t kRasterFormatPalette8 = 0x20;
constexpr std::uint8_t kRasterFormatPalette4 = 0x40;
constexpr std::uint8_t kRasterFormatMipmap = 0x80;

// Lock modes.
constexpr std::int32_t kRasterLockWrite = 0x1;
constexpr std::int32_t kRasterLockRead = 0x2;

// Private flags; the driver keeps its lock state in the others.
constexpr std::uint8_t kRasterPrivateGammaCorrected = 0x01;
constexpr std::uint8_t kRasterPrivatePaletteLocks = 0x18;

struct RasterRect {
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
};

struct RasterPoint {
    std::int32_t x;
    std::int32_t y;
};

// Entry 0 of the context stack is the bottom raster, so nine rasters can be pushed.
constexpr std::int32_t kRasterContextStackSize = 10;

// The module's area in the engine instance.
struct RasterModule {
    Raster* contextStack[kRasterContextStackSize];
    std::int32_t contextDepth;
    Raster bottomRaster;
    FreeList* rasters;
};

RasterModule* RasterModuleData();

void* RasterModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* RasterModuleClose(void* instance, std::int32_t offset, std::int32_t size);
// Takes effect at the next module open.
std::int32_t RasterSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);

// Null while the module is closed (the engine not open), or when the size is negative, or memory,
// the driver or a plug-in constructor fails.
Raster* RasterCreate(std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t creationFlags);
int RasterDestroy(Raster* raster);

// The pixel pointer of the locked level, or null.
std::uint8_t* RasterLock(Raster* raster, std::int32_t level, std::int32_t lockMode);
Raster* RasterUnlock(Raster* raster);
std::uint8_t* RasterLockPalette(Raster* raster, std::int32_t lockMode);
Raster* RasterUnlockPalette(Raster* raster);
// 1 without the mip-level format bit; -1 when the driver cannot tell.
std::int32_t RasterGetNumLevels(Raster* raster);

// Makes a raster created without pixels a view of a rectangle inside the parent.
Raster* RasterSubRaster(Raster* raster, Raster* parent, const RasterRect* rect);
const Raster* RasterGetOffset(const Raster* raster, std::int16_t* x, std::int16_t* y);

std::int32_t RasterRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                  PluginObjectDestructor destructor, PluginObjectCopy copy);
std::int32_t RasterGetPluginOffset(std::uint32_t pluginId);

}  // namespace ox
