/*
 * Manages raster records, while the pixel work is passed to the driver through
 * StandardFunctionCall. Records come from a free list whose entry size includes the plug-in areas,
 * so plug-ins and free-list settings have to be in place before the module opens. Creation takes a
 * record, lets the driver set it up and then runs the plug-in constructors; destruction goes the
 * other way. A sub-raster owns no pixels but refers to a top-level raster through its parent
 * pointer and offsets.
 */
#include "engine/core/raster.h"

#include <limits>

#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/free_list.h"
#include "engine/core/standard_functions.h"

namespace ox {

namespace {

constexpr MemoryHint kHintRasterList = 0x40407;
constexpr MemoryHint kHintRaster = 0x30407;
// The driver reads the mip level from the second byte of the lock argument.
constexpr std::int32_t kMaxLockLevel = 0xFF;

// Where the module's data lies in the engine instance; -1 while the module is closed, which
// RasterCreate tests.
std::int32_t moduleOffset = -1;
std::int32_t entriesPerBlock = 128;
std::int32_t blocksToReserve = 1;
FreeList rasterList;
// Starts at the size of the bare record, so plug-in bytes come on top of it. It is not part of the
// module's data, so it can be filled before the module opens.
PluginRegistry rasterRegistry = PluginRegistryMake(sizeof(Raster));

// Null both when the driver call fails and when the driver succeeds but hands back no pointer.
void* CallDriverForRaster(StandardFunctionSlot slot, Raster* raster, std::int32_t argument)
{
    void* out = nullptr;
    return StandardFunctionCall(slot, &out, raster, argument) != 0 ? out : nullptr;
}

bool Fits16(std::int64_t value)
{
    return value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max();
}

// The rectangle must lie inside the parent, so that the view never reaches past the parent's pixels,
// and the summed offsets must fit the 16-bit fields.
bool SubRectangleFits(const Raster* parent, const RasterRect* rect)
{
    // Added in 64 bits, since an x near the 32-bit maximum plus a width would overflow.
    const std::int64_t right = static_cast<std::int64_t>(rect->x) + rect->width;
    const std::int64_t bottom = static_cast<std::int64_t>(rect->y) + rect->height;
    // In a parent 256 wide, x = 200 with width 56 ends at 256 and fits, while width 57 does not.
    // Empty rectangles are accepted.
    return rect->x >= 0 && rect->y >= 0 && rect->width >= 0 && rect->height >= 0 && right <= parent->width &&
           bottom <= parent->height && Fits16(static_cast<std::int64_t>(parent->offsetX) + rect->x) &&
           Fits16(static_cast<std::int64_t>(parent->offsetY) + rect->y);
}

}  // namespace

RasterModule* RasterModuleData()
{
    return static_cast<RasterModule*>(EnginePluginData(moduleOffset));
}

void* RasterModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    // Must be stored first, because RasterModuleData uses it to find the module's area.
    moduleOffset = offset;
    RasterModule* module = RasterModuleData();
    *module = RasterModule{};
    module->bottomRaster.flags = kRasterFlagDontAllocate;
    module->contextStack[0] = &module->bottomRaster;
    module->rasters = FreeListCreateFull(static_cast<std::uint32_t>(rasterRegistry.totalSize),
                                         static_cast<std::uint32_t>(entriesPerBlock), alignof(Raster),
                                         static_cast<std::uint32_t>(blocksToReserve), &rasterList, kHintRasterList);
    if (module->rasters == nullptr) {
        // Puts the module back in its closed state, so RasterCreate returns null instead of using
        // a missing free list.
        moduleOffset = -1;
        return nullptr;
    }
    return instance;
}

void* RasterModuleClose(void* instance, std::int32_t, std::int32_t)
{
    // Rasters should be destroyed before this point: no driver call or plug-in destructor is made
    // here for those still in the list. The offset is reset last because both lines need it.
    FreeListDestroy(RasterModuleData()->rasters);
    RasterModuleData()->rasters = nullptr;
    moduleOffset = -1;
    return instance;
}

std::int32_t RasterSetFreeListParams(std::int32_t entries, std::int32_t blocks)
{
    entriesPerBlock = entries;
    blocksToReserve = blocks;
    return 1;
}

Raster* RasterCreate(std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t creationFlags)
{
    if (moduleOffset < 0) {
        return nullptr;
    }
    // Zero is allowed for each of the three values.
    if (width < 0 || height < 0 || depth < 0) {
        ErrorReport(kPluginIdCore, kErrorInvalidValue);
        return nullptr;
    }
    auto* raster = static_cast<Raster*>(FreeListAlloc(RasterModuleData()->rasters, kHintRaster));
    if (raster == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return nullptr;
    }
    *raster = Raster{};
    // Pointing to itself marks a top-level raster, and lets RasterSubRaster take the parent's
    // parent without a special case.
    raster->parent = raster;
    raster->width = width;
    raster->height = height;
    raster->depth = depth;
    // The driver comes before the plug-in constructors, so they find a raster it has already set
    // up. The flags are passed on whole and not decoded here.
    if (StandardFunctionCall(kStandardRasterCreate, nullptr, raster, creationFlags) == 0) {
        FreeListFree(RasterModuleData()->rasters, raster);
        return nullptr;
    }
    if (PluginRegistryInitObject(&rasterRegistry, raster) == nullptr) {
        // Undoes the driver's part before the record goes back to the list.
        StandardFunctionCall(kStandardRasterDestroy, nullptr, raster, 0);
        FreeListFree(RasterModuleData()->rasters, raster);
        return nullptr;
    }
    return raster;
}

int RasterDestroy(Raster* raster)
{
    // Plug-in destructors run while the driver's side of the raster still exists, and the record
    // is freed last.
    PluginRegistryDeInitObject(&rasterRegistry, raster);
    StandardFunctionCall(kStandardRasterDestroy, nullptr, raster, 0);
    FreeListFree(RasterModuleData()->rasters, raster);
    return 1;
}

std::uint8_t* RasterLock(Raster* raster, std::int32_t level, std::int32_t lockMode)
{
    if (level < 0 || level > kMaxLockLevel) {
        ErrorReport(kPluginIdCore, kErrorInvalidValue);
        return nullptr;
    }
    // Level 2 with lock mode 1 gives 0x201. The mask keeps the mode from spilling into the level's
    // byte.
    const std::int32_t argument = (lockMode & 0xFF) | (level << 8);
    return static_cast<std::uint8_t*>(CallDriverForRaster(kStandardRasterLock, raster, argument));
}

Raster* RasterUnlock(Raster* raster)
{
    return StandardFunctionCall(kStandardRasterUnlock, nullptr, raster, 0) != 0 ? raster : nullptr;
}

std::uint8_t* RasterLockPalette(Raster* raster, std::int32_t lockMode)
{
    return static_cast<std::uint8_t*>(CallDriverForRaster(kStandardRasterLockPalette, raster, lockMode));
}

Raster* RasterUnlockPalette(Raster* raster)
{
    const int unlocked = StandardFunctionCall(kStandardRasterUnlockPalette, nullptr, raster, 0);
    // The palette lock bits are cleared even when the driver reports failure.
    raster->privateFlags &= static_cast<std::uint8_t>(~kRasterPrivatePaletteLocks);
    return unlocked != 0 ? raster : nullptr;
}

std::int32_t RasterGetNumLevels(Raster* raster)
{
    // Answered without asking the driver.
    if ((raster->format & kRasterFormatMipmap) == 0) {
        return 1;
    }
    std::int32_t levels = 0;
    return StandardFunctionCall(kStandardRasterGetNumLevels, &levels, raster, 0) != 0 ? levels : -1;
}

Raster* RasterSubRaster(Raster* raster, Raster* parent, const RasterRect* rect)
{
    // Refused without recording an error, unlike a rectangle that does not fit.
    if ((raster->flags & kRasterFlagDontAllocate) == 0) {
        return nullptr;
    }
    if (!SubRectangleFits(parent, rect)) {
        ErrorReport(kPluginIdCore, kErrorInvalidValue);
        return nullptr;
    }
    raster->width = rect->width;
    raster->height = rect->height;
    // Offsets add up from the top-level raster: a rectangle at x = 8 in a parent that itself
    // starts at 16 is stored as 24. SubRectangleFits has already checked that the sum fits 16
    // bits.
    raster->offsetX = static_cast<std::int16_t>(parent->offsetX + rect->x);
    raster->offsetY = static_cast<std::int16_t>(parent->offsetY + rect->y);
    if (StandardFunctionCall(kStandardRasterSubRaster, raster, parent, 0) == 0) {
        return nullptr;
    }
    // Takes the top-level raster even when the given parent is itself a view, so views of views do
    // not form a chain. It is set only once the driver has agreed.
    raster->parent = parent->parent;
    return raster;
}

const Raster* RasterGetOffset(const Raster* raster, std::int16_t* x, std::int16_t* y)
{
    *x = raster->offsetX;
    *y = raster->offsetY;
    return raster;
}

std::int32_t RasterRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                  PluginObjectDestructor destructor, PluginObjectCopy copy)
{
    return PluginRegistryAddPlugin(&rasterRegistry, size, pluginId, constructor, destructor, copy);
}

std::int32_t RasterGetPluginOffset(std::uint32_t pluginId)
{
    return PluginRegistryGetPluginOffset(&rasterRegistry, pluginId);
}

}  // namespace ox
