// The material-effects plug-in's registrations, its module (the record free list and the render
// set-up) and the extensions: a record pointer on materials, an enabled flag on atomics and world
// sectors.
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/free_list.h"
#include "engine/core/memory.h"
#include "engine/core/stream_typed.h"
#include "engine/core/texture.h"
#include "engine/world/atomic.h"
#include "engine/world/material.h"
#include "engine/world/material_effects.h"
#include "engine/world/world.h"
#include "engine/world/world_registries.h"

namespace ox {

namespace {

// Ties effect records and enabled flags to engine objects through the offsets that registration
// returns. Attaching comes first, since every slot and flag lookup adds one of those offsets to an
// object's address. A counted open then creates the record list and the render set-up, and
// enabling an object hands it the pipeline built there. Records are made on demand and counted,
// and that count decides whether the list goes at the last close or with the last record.
constexpr MemoryHint kHintFreeList = kMemoryHintEngine | kPluginIdMaterialEffects;
constexpr MemoryHint kHintRecord = kMemoryHintObject | kPluginIdMaterialEffects;
constexpr std::uint32_t kRecordsPerBlock = 128;
constexpr std::uint32_t kRecordAlignment = alignof(MaterialEffects);
constexpr std::int32_t kFlagSize = 4;

// The engine closes this module before it destroys the atomics still alive, whose materials may
// hold records: the free list then stays until the last record goes.
struct EffectsModule {
    // Opens not yet matched by a close; the set-up and its removal happen on the steps from and to
    // zero.
    std::int32_t openCount;
    FreeList* records;
    // Records handed out and not yet returned. It must match the list's real use, or the list
    // would go too early or never.
    std::int32_t liveRecords;
};

EffectsModule module{};
// Negative until attached, and also when registration fails, which is what the attach function
// tests.
std::int32_t materialOffset = -1;
std::int32_t atomicOffset = -1;
std::int32_t sectorOffset = -1;

// With the module closed and one record left, the count goes from 1 to 0 and the list is destroyed
// here. While the module is open an empty list is kept for the next record.
void ReleaseRecord(MaterialEffects* record)
{
    FreeListFree(module.records, record);
    if (--module.liveRecords == 0 && module.openCount == 0) {
        FreeListDestroy(module.records);
        module.records = nullptr;
    }
}

// Gives a reference to the pointer stored inside the material's own extension memory, so assigning
// to it changes the material. The const is cast away to let readers and writers share one lookup.
MaterialEffects*& RecordSlot(const Material* material)
{
    return *reinterpret_cast<MaterialEffects**>(const_cast<char*>(reinterpret_cast<const char*>(material)) +
                                                materialOffset);
}

std::uint32_t& FlagOf(const void* object, std::int32_t offset)
{
    return *reinterpret_cast<std::uint32_t*>(const_cast<char*>(static_cast<const char*>(object)) + offset);
}

void* ConstructMaterial(void* object, std::int32_t, std::int32_t)
{
    RecordSlot(static_cast<Material*>(object)) = nullptr;
    return object;
}

void* DestructMaterial(void* object, std::int32_t, std::int32_t)
{
    auto* material = static_cast<Material*>(object);
    MaterialEffects*& record = RecordSlot(material);
    if (record) {
        // The type is reset while the material still has its record, and the memory goes back to
        // the list afterwards.
        MaterialEffectsSetType(material, kMaterialEffectNone);
        ReleaseRecord(record);
        record = nullptr;
    }
    return object;
}

// Textures go through TextureSlotHold while the light frame is copied as a plain pointer.
void CopyBump(BumpSlot* to, const BumpSlot& from)
{
    to->lightFrame = from.lightFrame;
    to->coefficient = from.coefficient;
    TextureSlotHold(&to->bumpedTexture, from.bumpedTexture);
    TextureSlotHold(&to->heightTexture, from.heightTexture);
    to->reciprocalWidth = from.reciprocalWidth;
}

// The source's kind picks the union member to copy, and the destination's kind is not written
// here: the caller must have given it the same effect type first.
void CopySlot(MaterialEffectSlot* to, const MaterialEffectSlot& from)
{
    switch (from.kind) {
    case kEffectSlotBump:
        CopyBump(&to->bump, from.bump);
        break;
    case kEffectSlotEnvironment:
        TextureSlotHold(&to->environment.texture, from.environment.texture);
        to->environment.frame = from.environment.frame;
        to->environment.useFrameBufferAlpha = from.environment.useFrameBufferAlpha;
        to->environment.coefficient = from.environment.coefficient;
        break;
    case kEffectSlotDual:
        TextureSlotHold(&to->dual.texture, from.dual.texture);
        to->dual.sourceBlend = from.dual.sourceBlend;
        to->dual.destinationBlend = from.dual.destinationBlend;
        break;
    case kEffectSlotTransform:
        // The matrices are held by pointer, so both materials then refer to the same ones.
        to->transform = from.transform;
        break;
    default:
        break;
    }
}

void* CopyMaterial(void* destination, const void* source, std::int32_t, std::int32_t)
{
    const MaterialEffects* from = RecordSlot(static_cast<const Material*>(source));
    auto* material = static_cast<Material*>(destination);
    // A source without a record leaves the destination as it is. Setting the type comes before the
    // slot copy because it prepares the destination's record, which is fetched just after and used
    // without a null test.
    if (!from || !MaterialEffectsSetType(material, from->type)) {
        return destination;
    }
    MaterialEffects* to = RecordSlot(material);
    for (int i = 0; i < 2; ++i) {
        CopySlot(&to->slots[i], from->slots[i]);
    }
    return destination;
}

// Atomics and world sectors share the flag callbacks, so these use the offset passed in and not
// one of the stored ones.
void* ConstructFlag(void* object, std::int32_t offset, std::int32_t)
{
    FlagOf(object, offset) = 0;
    return object;
}

void* CopyFlag(void* destination, const void* source, std::int32_t offset, std::int32_t)
{
    FlagOf(destination, offset) = FlagOf(source, offset);
    return destination;
}

// Zero bytes for a disabled object, and otherwise exactly the four that WriteFlag puts out.
std::int32_t FlagSize(const void* object, std::int32_t offset, std::int32_t)
{
    return FlagOf(object, offset) != 0 ? kFlagSize : 0;
}

Stream* WriteFlag(Stream* stream, std::int32_t, const void* object, std::int32_t offset, std::int32_t)
{
    return StreamWriteInt32(stream, &FlagOf(object, offset), sizeof(std::uint32_t));
}

// An object written enabled is enabled again on reading, which also gives it the pipeline.
template <typename Object, Object* (*Enable)(Object*)>
Stream* ReadFlag(Stream* stream, std::int32_t, void* object, std::int32_t, std::int32_t)
{
    std::uint32_t enabled = 0;
    if (!StreamReadInt32(stream, &enabled, sizeof enabled)) {
        return nullptr;
    }
    // The value read is not stored directly: the enable function does nothing when the flag is
    // already set, so storing it first would leave the object without its pipeline.
    if (enabled != 0) {
        Enable(static_cast<Object*>(object));
    }
    return stream;
}

}  // namespace

bool MaterialEffectsPluginAttach()
{
    if (EngineRegisterPlugin(0, kPluginIdMaterialEffects, &MaterialEffectsModuleOpen, &MaterialEffectsModuleClose) <
        0) {
        return false;
    }
    materialOffset = MaterialRegisterPlugin(sizeof(MaterialEffects*), kPluginIdMaterialEffects, &ConstructMaterial,
                                            &DestructMaterial, &CopyMaterial);
    atomicOffset = AtomicRegisterPlugin(kFlagSize, kPluginIdMaterialEffects, &ConstructFlag, nullptr, &CopyFlag);
    sectorOffset = WorldSectorRegisterPlugin(kFlagSize, kPluginIdMaterialEffects, &ConstructFlag, nullptr, &CopyFlag);
    // The chain stops at the first failure, so no stream callbacks are registered unless all three
    // offsets are valid.
    return materialOffset >= 0 && atomicOffset >= 0 && sectorOffset >= 0 &&
           MaterialRegisterPluginStream(kPluginIdMaterialEffects, &MaterialEffectsStreamRead,
                                        &MaterialEffectsStreamWrite, &MaterialEffectsStreamGetSize) >= 0 &&
           AtomicRegisterPluginStream(kPluginIdMaterialEffects, &ReadFlag<Atomic, &MaterialEffectsAtomicEnable>,
                                      &WriteFlag, &FlagSize) >= 0 &&
           WorldSectorRegisterPluginStream(kPluginIdMaterialEffects,
                                           &ReadFlag<WorldSector, &MaterialEffectsWorldSectorEnable>, &WriteFlag,
                                           &FlagSize) >= 0;
}

void* MaterialEffectsModuleOpen(void* instance, std::int32_t, std::int32_t)
{
    if (module.openCount == 0) {
        // A list can outlast an earlier close because records were still in use. It is taken up
        // again so that those records return to the list they came from.
        const bool kept = module.records != nullptr;
        if (!kept) {
            module.records = FreeListCreateFull(sizeof(MaterialEffects), kRecordsPerBlock, kRecordAlignment, 1, nullptr,
                                                kHintFreeList);
        }
        if (!module.records) {
            return nullptr;
        }
        if (!MaterialEffectsRenderOpen()) {
            // A list made by this call is undone on failure, but a kept one must stay because live
            // records still belong to it.
            if (!kept) {
                FreeListDestroy(module.records);
                module.records = nullptr;
            }
            return nullptr;
        }
    }
    // Counted after everything has succeeded, so a failed open needs no close. Opening twice
    // leaves 2 here and sets up once.
    ++module.openCount;
    return instance;
}

void* MaterialEffectsModuleClose(void* instance, std::int32_t, std::int32_t)
{
    // A close without a matching open is ignored, which keeps the count from going below zero.
    if (module.openCount > 0 && --module.openCount == 0) {
        MaterialEffectsRenderClose();
        if (module.liveRecords == 0) {
            FreeListDestroy(module.records);
            module.records = nullptr;
        }
    }
    return instance;
}

MaterialEffects* MaterialEffectsOf(const Material* material)
{
    return RecordSlot(material);
}

// Made zeroed on first need.
MaterialEffects* MaterialEffectsRecord(Material* material)
{
    MaterialEffects*& record = RecordSlot(material);
    if (!record) {
        record = static_cast<MaterialEffects*>(FreeListAlloc(module.records, kHintRecord));
        // On a failed allocation the slot stays null and the live count is unchanged, so the
        // caller gets null and a later call can try again.
        if (record) {
            std::memset(static_cast<void*>(record), 0, sizeof(MaterialEffects));
            ++module.liveRecords;
        }
    }
    return record;
}

Atomic* MaterialEffectsAtomicEnable(Atomic* atomic)
{
    std::uint32_t& enabled = FlagOf(atomic, atomicOffset);
    // The pipeline is assigned on the change from disabled to enabled. Enabling again therefore
    // leaves alone any other pipeline the atomic was given in the meantime.
    if (enabled == 0) {
        atomic->pipeline = MaterialEffectsAtomicPipeline();
        enabled = 1;
    }
    return atomic;
}

WorldSector* MaterialEffectsWorldSectorEnable(WorldSector* sector)
{
    std::uint32_t& enabled = FlagOf(sector, sectorOffset);
    if (enabled == 0) {
        sector->pipeline = MaterialEffectsSectorPipeline();
        enabled = 1;
    }
    return sector;
}

bool MaterialEffectsAtomicIsEnabled(const Atomic* atomic)
{
    return FlagOf(atomic, atomicOffset) != 0;
}

bool MaterialEffectsWorldSectorIsEnabled(const WorldSector* sector)
{
    return FlagOf(sector, sectorOffset) != 0;
}

// Here 1 means atomics and 2 world sectors, a different numbering from the owner values used to
// build the pipelines. Other numbers give null.
Pipeline* MaterialEffectsGetPipeline(std::int32_t which)
{
    switch (which) {
    case 1:
        return MaterialEffectsAtomicPipeline();
    case 2:
        return MaterialEffectsSectorPipeline();
    default:
        return nullptr;
    }
}

}  // namespace ox
