/*
 * Attaches terrain meshes to world sectors through plug-in data that the engine keeps inside its
 * own objects. Registration has to come before the engine opens; OpenGlobals then makes the free
 * list from which all records come. A record reaches a sector through SetSectorLod, either from
 * the stream (ReadSector) or from a mesh maker (GiveSectorLod). AttachLevelWorldMeshes completes
 * both paths by hanging the meshes on the world's frame and installing the render callback. From
 * then on the sector owns its record, and DestructSector frees it.
 */
#include "world/level_world_plugin.h"

#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/frame.h"
#include "engine/core/free_list.h"
#include "engine/world/atomic.h"
#include "engine/world/world.h"
#include "engine/world/world_registries.h"
#include "engine/world/world_stream.h"
#include "world/level_world_render.h"
#include "world/level_world_stream.h"
#include "world/world_entity.h"

#include <algorithm>

namespace gd {

namespace {

constexpr std::uint32_t kSectorLodsPerBlock = 16;
constexpr std::uint32_t kSectorLodBlocksReserved = 1;

// Looks the offset up at each call, so it gives null instead of a wrong address while the plug-in
// is unregistered.
SLodPluginGlobals* Globals()
{
    const std::int32_t offset = ox::EngineGetPluginOffset(kPluginIdLevelWorld);
    return offset < 0 ? nullptr : static_cast<SLodPluginGlobals*>(ox::EnginePluginData(offset));
}

// The address of the record pointer inside the sector, so callers can tell "not registered" (null
// slot) from "no record" (slot holding null).
SSectorLod** SectorSlot(const ox::WorldSector* sector)
{
    const std::int32_t offset = ox::WorldSectorGetPluginOffset(kPluginIdLevelWorld);
    if (offset < 0) {
        return nullptr;
    }
    return reinterpret_cast<SSectorLod**>(reinterpret_cast<char*>(const_cast<ox::WorldSector*>(sector)) + offset);
}

// Plug-in data lies inside the engine object, `offset` bytes from its start; T must be the type
// registered for that object.
template <typename T> T* At(void* object, std::int32_t offset)
{
    return reinterpret_cast<T*>(static_cast<char*>(object) + offset);
}

template <typename T> const T* At(const void* object, std::int32_t offset)
{
    return reinterpret_cast<const T*>(static_cast<const char*>(object) + offset);
}

void* OpenGlobals(void* instance, std::int32_t offset, std::int32_t)
{
    auto* globals = At<SLodPluginGlobals>(instance, offset);
    globals->sectorRender = &RenderSectorLod;
    globals->sectorLods = ox::FreeListCreateFull(sizeof(SSectorLod), kSectorLodsPerBlock, alignof(SSectorLod),
                                                 kSectorLodBlocksReserved, nullptr, ox::kMemoryHintObject);
    // Null tells the engine that opening failed.
    return globals->sectorLods ? instance : nullptr;
}

void* CloseGlobals(void* instance, std::int32_t offset, std::int32_t)
{
    auto* globals = At<SLodPluginGlobals>(instance, offset);
    if (globals->sectorLods) {
        ox::FreeListDestroy(globals->sectorLods);
        // Cleared so that SectorLodCreate gives null after closing instead of using a destroyed
        // list.
        globals->sectorLods = nullptr;
    }
    return instance;
}

void* ConstructSector(void* sector, std::int32_t offset, std::int32_t)
{
    *At<SSectorLod*>(sector, offset) = nullptr;
    return sector;
}

void* DestructSector(void* sector, std::int32_t offset, std::int32_t)
{
    SSectorLod*& record = *At<SSectorLod*>(sector, offset);
    if (record) {
        SectorLodDestroy(record);
        record = nullptr;
    }
    return sector;
}

// Copies share the record: the copy owns nothing of its own.
void* CopySector(void* destination, const void* source, std::int32_t offset, std::int32_t)
{
    *At<SSectorLod*>(destination, offset) = *At<SSectorLod*>(source, offset);
    return destination;
}

void* ConstructWorld(void* world, std::int32_t offset, std::int32_t)
{
    *At<SLevelWorldData>(world, offset) = SLevelWorldData{nullptr, 0, 1, 10.0f};
    return world;
}

void* DestructWorld(void* world, std::int32_t offset, std::int32_t)
{
    SLevelWorldData* data = At<SLevelWorldData>(world, offset);
    if (data->frame) {
        ox::FrameDestroy(data->frame);
        data->frame = nullptr;
    }
    return world;
}

void* CopyWorld(void* destination, const void* source, std::int32_t offset, std::int32_t)
{
    *At<SLevelWorldData>(destination, offset) = *At<SLevelWorldData>(source, offset);
    return destination;
}

// Reads one sector's record and hands it over. A refused record still belongs to this function, so
// it is destroyed here; that happens when the sector already has one or when a mesh is missing.
ox::Stream* ReadSector(ox::Stream* stream, std::int32_t length, void* sector, std::int32_t, std::int32_t)
{
    SSectorLod* record = SectorLodStreamRead(stream, length);
    if (!record) {
        return nullptr;
    }
    if (!SetSectorLod(static_cast<ox::WorldSector*>(sector), record)) {
        SectorLodDestroy(record);
        ox::WorldReportMalformed();
        return nullptr;
    }
    return stream;
}

ox::Stream* WriteSector(ox::Stream* stream, std::int32_t, const void* sector, std::int32_t offset, std::int32_t)
{
    // Follows the record pointer without a test, so the sector must have one; SectorSize reports 0
    // for those that do not.
    return SectorLodStreamWrite(**At<SSectorLod*>(sector, offset), stream);
}

std::int32_t SectorSize(const void* sector, std::int32_t offset, std::int32_t)
{
    const SSectorLod* record = *At<SSectorLod*>(sector, offset);
    return record ? SectorLodStreamGetSize(*record) : 0;
}

ox::Stream* ReadWorld(ox::Stream* stream, std::int32_t, void* world, std::int32_t offset, std::int32_t)
{
    auto* levelWorld = static_cast<ox::World*>(world);
    // Attaching reaches only records that already exist, so the sectors' chunks have to be read
    // before the world's own.
    if (!LevelWorldDataStreamRead(stream, *At<SLevelWorldData>(world, offset)) || !AttachLevelWorldMeshes(levelWorld)) {
        return nullptr;
    }
    return stream;
}

ox::Stream* WriteWorld(ox::Stream* stream, std::int32_t, const void* world, std::int32_t offset, std::int32_t)
{
    return LevelWorldDataStreamWrite(*At<SLevelWorldData>(world, offset), stream);
}

std::int32_t WorldSize(const void*, std::int32_t, std::int32_t)
{
    return kLevelWorldDataStreamSize;
}

ox::WorldSector* HangSectorMeshes(ox::WorldSector* sector, void* frame)
{
    if (SSectorLod* record = GetSectorLod(sector)) {
        for (ox::Atomic* mesh : record->meshes) {
            // No null test is needed: SetSectorLod lets only complete records into a sector.
            ox::AtomicSetFrame(mesh, static_cast<ox::Frame*>(frame));
        }
    }
    return sector;
}

// Carries the maker into the sector walk and the failure out of it; the pointer is good only while
// GiveSectorsLod runs.
struct SSectorLodGift {
    const SectorLodMeshMaker* makeMesh;
    bool failed;
};

ox::WorldSector* GiveSectorLod(ox::WorldSector* sector, void* data)
{
    auto* gift = static_cast<SSectorLodGift*>(data);
    SSectorLod* record = SectorLodCreate();
    if (!record) {
        gift->failed = true;
        return nullptr;
    }
    for (int lod = 0; lod < kSectorLodMeshCount; ++lod) {
        // A null mesh is not caught here. SetSectorLod refuses the incomplete record below, and
        // SectorLodDestroy then frees the meshes that were made.
        record->meshes[static_cast<std::size_t>(lod)] = (*gift->makeMesh)(sector, lod);
    }
    if (!SetSectorLod(sector, record)) {
        SectorLodDestroy(record);
        gift->failed = true;
        return nullptr;
    }
    return sector;
}

}  // namespace

// Stops at the first refusal and leaves earlier registrations in place, so a false result means
// the plug-in must not be used.
bool RegisterLevelWorldPlugin()
{
    if (ox::EngineRegisterPlugin(sizeof(SLodPluginGlobals), kPluginIdLevelWorld, &OpenGlobals, &CloseGlobals) < 0) {
        return false;
    }
    const std::int32_t sector = ox::WorldSectorRegisterPlugin(sizeof(SSectorLod*), kPluginIdLevelWorld,
                                                              &ConstructSector, &DestructSector, &CopySector);
    if (sector < 0) {
        return false;
    }
    const std::int32_t world = ox::WorldRegisterPlugin(sizeof(SLevelWorldData), kPluginIdLevelWorld, &ConstructWorld,
                                                       &DestructWorld, &CopyWorld);
    if (world < 0) {
        return false;
    }
    // Each stream registration must answer with the offset its data was registered at; any other
    // value counts as a refusal.
    return ox::WorldSectorRegisterPluginStream(kPluginIdLevelWorld, &ReadSector, &WriteSector, &SectorSize) == sector &&
           ox::WorldRegisterPluginStream(kPluginIdLevelWorld, &ReadWorld, &WriteWorld, &WorldSize) == world;
}

bool CWorldEntity::RegisterPluginExtensions()
{
    return RegisterLevelWorldPlugin();
}

SSectorLod* GetSectorLod(const ox::WorldSector* sector)
{
    SSectorLod** slot = SectorSlot(sector);
    return slot ? *slot : nullptr;
}

SLevelWorldData* GetLevelWorldData(const ox::World* world)
{
    const std::int32_t offset = ox::WorldGetPluginOffset(kPluginIdLevelWorld);
    return offset < 0 ? nullptr : At<SLevelWorldData>(const_cast<ox::World*>(world), offset);
}

SSectorLod* SectorLodCreate()
{
    SLodPluginGlobals* globals = Globals();
    if (!globals || !globals->sectorLods) {
        return nullptr;
    }
    auto* record = static_cast<SSectorLod*>(ox::FreeListAlloc(globals->sectorLods, ox::kMemoryHintObject));
    // The free list hands out raw storage, so the record is cleared before anyone sees it.
    // SectorLodDestroy depends on unset meshes being null.
    if (record) {
        *record = SSectorLod{};
    }
    return record;
}

// Takes incomplete records too, skipping null meshes. The engine must still be open, since the
// record goes back to the plug-in's free list.
void SectorLodDestroy(SSectorLod* record)
{
    for (ox::Atomic*& mesh : record->meshes) {
        if (mesh) {
            // Detached first, so the shared frame does not keep a link to a destroyed mesh.
            ox::AtomicSetFrame(mesh, nullptr);
            ox::AtomicDestroy(mesh);
            mesh = nullptr;
        }
    }
    ox::FreeListFree(Globals()->sectorLods, record);
}

bool SetSectorLod(ox::WorldSector* sector, SSectorLod* record)
{
    SSectorLod** slot = SectorSlot(sector);
    const bool complete = std::all_of(record->meshes.begin(), record->meshes.end(),
                                      [](const ox::Atomic* mesh) { return mesh != nullptr; });
    // A record already in place is never replaced, as overwriting the pointer would lose its
    // meshes. On false nothing has changed and the caller still owns the record.
    if (!slot || *slot || !complete) {
        return false;
    }
    *slot = record;
    return true;
}

bool GiveSectorsLod(ox::World* world, const SectorLodMeshMaker& makeMesh)
{
    SSectorLodGift gift{&makeMesh, false};
    ox::WorldForAllSectors(world, &GiveSectorLod, &gift);
    // Meshes are hung only once every sector has its record; after a failure the world stays
    // unattached.
    return !gift.failed && AttachLevelWorldMeshes(world);
}

bool AttachLevelWorldMeshes(ox::World* world)
{
    SLevelWorldData* data = GetLevelWorldData(world);
    if (!data) {
        return false;
    }
    // A frame made by an earlier call is kept, so attaching again does no harm to meshes already
    // hanging on it.
    if (!data->frame) {
        data->frame = ox::FrameCreate();
        if (!data->frame) {
            return false;
        }
    }
    // The engine part is registered before the world part, so having found the world's data above
    // means the globals have an offset too.
    ox::WorldSetSectorRenderCallback(world, Globals()->sectorRender);
    ox::WorldForAllSectors(world, &HangSectorMeshes, data->frame);
    return true;
}

}  // namespace gd
