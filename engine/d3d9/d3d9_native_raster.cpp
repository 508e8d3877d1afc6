/*
 * Keeps the driver's record inside each raster and the pools that go with it. A plug-in
 * registration yields an offset, and D3D9RasterData adds it to a raster's address to reach the
 * record. One static state holds that offset, the restore list with its pool, and the palette pool
 * with its stack of freed numbers. Attach has to succeed before raster records are read, and open
 * before anything can join the restore list; the palette pool is made on first use.
 */
#include "engine/d3d9/d3d9_native_raster.h"

#include <cstring>

#include "engine/core/engine_modules.h"
#include "engine/core/free_list.h"
#include "engine/d3d9/d3d9_pixel_formats.h"

namespace ox {

namespace {

// The driver's owner id in the memory hints of its raster records.
constexpr MemoryHint kDriverMemoryOwner = 0x411;
constexpr MemoryHint kRasterMemoryHint = kMemoryHintObject | kDriverMemoryOwner;
constexpr MemoryHint kNumberStackHint = kMemoryHintGrow | kRasterMemoryHint;
constexpr std::uint32_t kPaletteRecordsPerBlock = 64;
constexpr std::uint32_t kRestoreEntriesPerBlock = 127;
constexpr std::uint32_t kNumberStackGrowth = 512;

struct NativeRasterState {
    // Byte distance from a raster to its record; negative until registration succeeds.
    std::int32_t offset = -1;
    FreeList* restoreEntries = nullptr;
    D3D9RestoreEntry* restoreList = nullptr;
    FreeList* palettes = nullptr;
    std::uint16_t* freedNumbers = nullptr;
    std::uint32_t freedCount = 0;
    std::uint32_t freedCapacity = 0;
    std::uint32_t nextNumber = 0;
};

NativeRasterState state;

// Sets just the two window fields; DestructExtension relies on swapChain being null when there is
// none to release.
void* ConstructExtension(void* object, std::int32_t offset, std::int32_t)
{
    auto* data = reinterpret_cast<D3D9NativeRaster*>(static_cast<char*>(object) + offset);
    data->swapChain = nullptr;
    data->window = nullptr;
    return object;
}

// Releases the swap chain reference alone; the device object and the palette are not touched here.
void* DestructExtension(void* object, std::int32_t offset, std::int32_t)
{
    auto* data = reinterpret_cast<D3D9NativeRaster*>(static_cast<char*>(object) + offset);
    if (data->swapChain != nullptr) {
        data->swapChain->Release();
        data->swapChain = nullptr;
    }
    return object;
}

bool PushFreedNumber(std::uint32_t number)
{
    if (state.freedCount == state.freedCapacity) {
        // Grows in steps of 512: capacity 0, 512, 1024. When memory fails, the count and capacity
        // stay as they were.
        const std::uint32_t capacity = state.freedCapacity + kNumberStackGrowth;
        void* grown = MemoryRealloc(state.freedNumbers, capacity * sizeof(std::uint16_t), kNumberStackHint);
        if (grown == nullptr) {
            return false;
        }
        state.freedNumbers = static_cast<std::uint16_t*>(grown);
        state.freedCapacity = capacity;
    }
    state.freedNumbers[state.freedCount++] = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace

int D3D9NativeRasterPluginAttach()
{
    state.offset = RasterRegisterPlugin(sizeof(D3D9NativeRaster), kPluginIdDriverRasters, &ConstructExtension,
                                        &DestructExtension, nullptr);
    if (state.offset < 0) {
        return 0;
    }
    D3D9FillFormatTable();
    return 1;
}

D3D9NativeRaster* D3D9RasterData(const Raster* raster)
{
    return reinterpret_cast<D3D9NativeRaster*>(reinterpret_cast<char*>(const_cast<Raster*>(raster)) + state.offset);
}

Raster* D3D9TopRaster(Raster* raster)
{
    while (raster->parent != raster) {
        raster = raster->parent;
    }
    return raster;
}

IDirect3DTexture9* D3D9RasterTexture(const D3D9NativeRaster* data)
{
    // The cast goes down from IDirect3DResource9 without a run-time check, so the caller must know
    // that the object is a texture and not a surface.
    return static_cast<IDirect3DTexture9*>(static_cast<IDirect3DBaseTexture9*>(data->object));
}

IDirect3DCubeTexture9* D3D9RasterCubeTexture(const D3D9NativeRaster* data)
{
    return static_cast<IDirect3DCubeTexture9*>(static_cast<IDirect3DBaseTexture9*>(data->object));
}

IDirect3DSurface9* D3D9RasterSurface(const D3D9NativeRaster* data)
{
    return static_cast<IDirect3DSurface9*>(data->object);
}

bool D3D9RasterDataIsCube(const D3D9NativeRaster* data)
{
    // The high nibble is masked off because it holds the face: 0x31 is a cube map on face 3.
    return (data->cube & 0x0F) == kD3D9CubeFlag;
}

IDirect3DSurface9* D3D9RasterLevelSurface(const D3D9NativeRaster* data, UINT level)
{
    IDirect3DSurface9* surface = nullptr;
    if (data->object == nullptr) {
        return nullptr;
    }
    const HRESULT result = D3D9RasterDataIsCube(data)
                               ? D3D9RasterCubeTexture(data)->GetCubeMapSurface(
                                     static_cast<D3DCUBEMAP_FACES>(data->cube >> 4), level, &surface)
                               : D3D9RasterTexture(data)->GetSurfaceLevel(level, &surface);
    return SUCCEEDED(result) ? surface : nullptr;
}

bool D3D9RasterHasAlpha(const Raster* raster)
{
    return D3D9RasterData(raster)->hasAlpha != 0;
}

void D3D9RasterClearAlpha(Raster* raster)
{
    D3D9RasterData(raster)->hasAlpha = 0;
}

bool D3D9RasterIsCubeMap(const Raster* raster)
{
    return D3D9RasterDataIsCube(D3D9RasterData(raster));
}

void D3D9RasterSetCubeFace(Raster* raster, std::uint32_t face)
{
    D3D9NativeRaster* data = D3D9RasterData(raster);
    // With cube 0x01 and face 3 this gives 0x31, and D3D9RasterLevelSurface then shifts the 3 back
    // out.
    data->cube = static_cast<std::uint8_t>((data->cube & 0x0F) | (face & 0x0F) << 4);
}

int D3D9NativeRasterOpen()
{
    state.restoreEntries = FreeListCreate(sizeof(D3D9RestoreEntry), kRestoreEntriesPerBlock, 4, kRasterMemoryHint);
    state.restoreList = nullptr;
    return state.restoreEntries != nullptr ? 1 : 0;
}

void D3D9NativeRasterClose()
{
    if (state.restoreEntries != nullptr) {
        FreeListDestroy(state.restoreEntries);
        state.restoreEntries = nullptr;
    }
    // The entries lived in the pool just destroyed, so the head must not keep pointing at one.
    state.restoreList = nullptr;
    MemoryFree(state.freedNumbers);
    state.freedNumbers = nullptr;
    state.freedCount = 0;
    state.freedCapacity = 0;
    // Numbering restarts together with the emptied stack; keeping old freed numbers would let one
    // be handed out twice.
    state.nextNumber = 0;
    if (state.palettes != nullptr) {
        FreeListDestroy(state.palettes);
        state.palettes = nullptr;
    }
}

D3D9PaletteRecord* D3D9PaletteRecordTake()
{
    if (state.palettes == nullptr) {
        state.palettes = FreeListCreate(sizeof(D3D9PaletteRecord), kPaletteRecordsPerBlock, 4, kRasterMemoryHint);
        if (state.palettes == nullptr) {
            return nullptr;
        }
    }
    auto* record = static_cast<D3D9PaletteRecord*>(FreeListAlloc(state.palettes, kRasterMemoryHint));
    if (record == nullptr) {
        return nullptr;
    }
    // Entries start at zero for fresh and reused records alike.
    std::memset(record->entries, 0, sizeof(record->entries));
    // After 0, 1 and 2 are taken and 1 is given back, the next take gets 1 and the one after it 3.
    record->number = state.freedCount > 0 ? state.freedNumbers[--state.freedCount] : state.nextNumber++;
    return record;
}

void D3D9PaletteRecordGive(D3D9PaletteRecord* record)
{
    // A number that cannot be kept for later is only lost, never handed out twice.
    PushFreedNumber(record->number);
    FreeListFree(state.palettes, record);
}

// There is no check for duplicates: a raster added twice has two entries, and one remove drops
// just the newer. D3D9RestoreListHolds can tell beforehand.
int D3D9RestoreListAdd(Raster* raster)
{
    if (state.restoreEntries == nullptr) {
        return 0;
    }
    auto* entry = static_cast<D3D9RestoreEntry*>(FreeListAlloc(state.restoreEntries, kRasterMemoryHint));
    if (entry == nullptr) {
        return 0;
    }
    entry->raster = raster;
    entry->next = state.restoreList;
    state.restoreList = entry;
    return 1;
}

void D3D9RestoreListRemove(const Raster* raster)
{
    // Walking the links instead of the entries lets the head and a middle entry be unlinked the
    // same way.
    for (D3D9RestoreEntry** link = &state.restoreList; *link != nullptr; link = &(*link)->next) {
        if ((*link)->raster == raster) {
            D3D9RestoreEntry* entry = *link;
            *link = entry->next;
            FreeListFree(state.restoreEntries, entry);
            return;
        }
    }
}

bool D3D9RestoreListHolds(const Raster* raster)
{
    for (const D3D9RestoreEntry* entry = state.restoreList; entry != nullptr; entry = entry->next) {
        if (entry->raster == raster) {
            return true;
        }
    }
    return false;
}

// The entry belongs to the list: a caller that removes while walking must read next before the
// entry is freed.
D3D9RestoreEntry* D3D9RestoreListFirst()
{
    return state.restoreList;
}

}  // namespace ox
