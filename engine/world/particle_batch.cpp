/*
 * Adds a batch of particles to an atomic: storage for the per-particle channels, constants for
 * what does not vary by particle, and a driver that draws them. ParticleBatchCreate normalises the
 * flags, allocates the channels and replaces the atomic's render callback. Callers then lock a
 * channel, write through the returned pointer and stride, and unlock, which turns the write locks
 * into dirty bits. At render time the driver instances the batch and decides whether the atomic's
 * earlier callback runs. The batch hangs from a plug-in slot in the atomic and is freed when the
 * atomic is destroyed.
 */
#include "engine/world/particle_batch.h"

#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/memory.h"
#include "engine/core/plugin_offset.h"
#include "engine/d3d9/d3d9_particle_device.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"

namespace ox {

namespace {

constexpr MemoryHint kBatchHint = kMemoryHintObject | kPluginIdParticleBatch;
// Has to stay a power of two, since AlignUp rounds with a mask.
constexpr std::uintptr_t kStorageAlignment = 16;
constexpr std::uint32_t kAllDirty = 0xFFFFFFFFu;

// One channel's flag bit and its bytes per particle. The position of an entry in kChannels is also
// its index in table.channels, so reordering entries moves the channels there too.
struct ChannelLayout {
    std::uint32_t bit;
    std::int32_t size;
};

// In storage order.
constexpr ChannelLayout kChannels[kParticleChannelCount] = {
    {kParticlePosition, 12}, {kParticleMatrix, 64},    {kParticleNormal, 12},
    {kParticleSize, 8},      {kParticleColour, 4},     {kParticleCornerColours, 16},
    {kParticleRotation, 4},  {kParticleTexCoords, 16}, {kParticleCornerTexCoords, 32},
};

// Per-particle channels and the constant variants they win over.
constexpr std::uint32_t kVariantPairs[][2] = {
    {kParticleMatrix, kParticleConstantMatrix},
    {kParticleRotation, kParticleConstantRotation},
    {kParticleCornerColours, kParticleConstantCornerColours},
    {kParticleTexCoords, kParticleConstantTexCoords},
    {kParticleCornerTexCoords, kParticleConstantCornerTexCoords},
};

constexpr ParticleColour kBlackOpaque = {0, 0, 0, 255};

PluginOffset atomicOffset = kNoPluginOffset;

// Does no checks; callers need a non-null atomic and a registered plug-in. ParticleBatchOf is the
// checked way in.
ParticleBatch** SlotOf(const Atomic* atomic)
{
    return reinterpret_cast<ParticleBatch**>(const_cast<char*>(reinterpret_cast<const char*>(atomic)) +
                                             PluginOffsetGet(atomicOffset));
}

// Rounds up to a multiple of 16: 20 becomes 35, and the mask leaves 32, while 32 stays 32.
std::uintptr_t AlignUp(std::uintptr_t value)
{
    return (value + kStorageAlignment - 1) & ~(kStorageAlignment - 1);
}

// Lays the present channels out planar (one array each, each on a 16-byte boundary) or interleaved
// (one record a particle).
bool AllocateChannels(ParticleBatch* batch)
{
    ParticleChannelTable& table = batch->table;
    const bool interleaved = (table.flags & kParticleInterleaved) != 0;
    const auto capacity = static_cast<std::uintptr_t>(batch->capacity);
    // The first pass only measures: record is the bytes of one particle, total the planar size.
    std::uintptr_t record = 0;
    std::uintptr_t total = 0;
    table.channelCount = 0;
    for (const ChannelLayout& layout : kChannels) {
        if ((table.flags & layout.bit) == 0) {
            continue;
        }
        ++table.channelCount;
        record += static_cast<std::uintptr_t>(layout.size);
        // For 3 particles with position (12 bytes) and colour (4), position takes 36, aligned to
        // 48, and colour brings the total to 60. Interleaved, the record is 16 bytes and the total
        // 48.
        total = AlignUp(total) + capacity * static_cast<std::uintptr_t>(layout.size);
    }
    if (interleaved) {
        total = record * capacity;
    }
    // The 16 spare bytes leave room to move the base up to a boundary, and keep the request above
    // zero when the capacity is 0.
    auto* raw = static_cast<std::uint8_t*>(MemoryCalloc(1, total + kStorageAlignment, kBatchHint));
    if (!raw) {
        return false;
    }
    // The unaligned pointer is kept because it is the one to free; channel pointers may lie past
    // it.
    batch->channelAllocation = raw;
    std::uint8_t* base = raw + (AlignUp(reinterpret_cast<std::uintptr_t>(raw)) - reinterpret_cast<std::uintptr_t>(raw));
    table.interleavedStride = interleaved ? static_cast<std::int32_t>(record) : 0;
    std::uintptr_t at = 0;
    // The second pass must repeat the rounding of the first, or the last planar array would run
    // past the allocation.
    for (std::int32_t c = 0; c < kParticleChannelCount; ++c) {
        if ((table.flags & kChannels[c].bit) == 0) {
            // A null pointer marks an absent channel, which ParticleBatchLock tests for.
            table.channels[c] = ParticleChannel{nullptr, 0};
            continue;
        }
        if (interleaved) {
            // Here the running offset is the channel's place within a record. With position and
            // colour they start at 0 and 12, both with stride 16; only the first record is sure of
            // a 16-byte boundary.
            table.channels[c] = ParticleChannel{base + at, table.interleavedStride};
            at += static_cast<std::uintptr_t>(kChannels[c].size);
        } else {
            at = AlignUp(at);
            table.channels[c] = ParticleChannel{base + at, kChannels[c].size};
            at += capacity * static_cast<std::uintptr_t>(kChannels[c].size);
        }
    }
    return true;
}

void SetDefaults(ParticleBatch* batch)
{
    ParticleTableConstants& constants = batch->table.constants;
    constants.offset = Vector2{0.0f, 0.0f};
    constants.size = Vector2{1.0f, 1.0f};
    constants.rotation = 0.0f;
    constants.colour = kBlackOpaque;
    for (ParticleColour& corner : constants.cornerColours) {
        corner = kBlackOpaque;
    }
    // Four corner pairs in order: (0,0), (0,1), (1,1), (1,0).
    const float pairs[8] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    std::memcpy(constants.texCoords, pairs, sizeof pairs);
    // Cleared first so that only the diagonal is non-zero; the flags must agree with that content.
    constants.matrix = Matrix{};
    constants.matrix.right.x = 1.0f;
    constants.matrix.up.y = 1.0f;
    constants.matrix.at.z = 1.0f;
    constants.matrix.flags = kMatrixFlagIdentity | kMatrixFlagOrthonormal;
    // The batch takes over the blend states current on the device when it is created, so later
    // changes to the device do not alter the stored values.
    std::uint32_t states[3] = {0, 0, 0};
    const DeviceRecord& device = engineInstance->deviceRecord;
    device.getRenderState(kEngineStateSourceBlend, &states[0]);
    device.getRenderState(kEngineStateDestinationBlend, &states[1]);
    device.getRenderState(kEngineStateVertexAlphaEnable, &states[2]);
    batch->table.sourceBlend = states[0];
    batch->table.destinationBlend = states[1];
    batch->table.blendSwitch = states[2];
}

// The callback of every batch atomic. An empty batch succeeds without touching the driver, and a
// failed instancing answers null. The saved callback runs only if drawCheck answers exactly 1;
// otherwise the atomic is returned without it.
Atomic* RenderBatch(Atomic* atomic)
{
    ParticleBatch* batch = *SlotOf(atomic);
    if (batch->count <= 0) {
        return atomic;
    }
    if (!batch->driver.instance(atomic, batch)) {
        return nullptr;
    }
    return batch->driver.drawCheck(atomic, batch) == 1 ? batch->previousRender(atomic) : atomic;
}

// Null when the atomic has no geometry, so callers have to test it.
Material* FirstMaterial(const Atomic* atomic)
{
    return atomic->geometry ? MaterialListGetMaterial(&atomic->geometry->materials, 0) : nullptr;
}

void* ConstructBatchSlot(void* object, std::int32_t offset, std::int32_t)
{
    *reinterpret_cast<ParticleBatch**>(static_cast<char*>(object) + offset) = nullptr;
    return object;
}

void* DestructBatchSlot(void* object, std::int32_t offset, std::int32_t)
{
    auto*& batch = *reinterpret_cast<ParticleBatch**>(static_cast<char*>(object) + offset);
    if (batch) {
        // The texture belongs to whoever put it there (an emitter keeps its own).
        if (Material* material = FirstMaterial(static_cast<Atomic*>(object))) {
            MaterialSetTexture(material, nullptr);
        }
        // Frees the raw allocation, which holds all the channels at once, before the batch that
        // records it. Clearing the slot then keeps a stale pointer from being found.
        MemoryFree(batch->channelAllocation);
        MemoryFree(batch);
        batch = nullptr;
    }
    return object;
}

void* OpenDevicePart(void* instance, std::int32_t, std::int32_t)
{
    D3D9ParticleDeviceOpen();
    return instance;
}

void* CloseDevicePart(void* instance, std::int32_t, std::int32_t)
{
    D3D9ParticleDeviceClose();
    return instance;
}

}  // namespace

int ParticleBatchPluginAttach()
{
    if (EngineRegisterPlugin(sizeof(void*), kPluginIdParticleBatch, &OpenDevicePart, &CloseDevicePart) < 0) {
        return 0;
    }
    atomicOffset = PluginOffsetOfThisGeneration(AtomicRegisterPlugin(sizeof(ParticleBatch*), kPluginIdParticleBatch,
                                                                     &ConstructBatchSlot, &DestructBatchSlot, nullptr));
    return PluginOffsetGet(atomicOffset) >= 0 ? 1 : 0;
}

// Resolves conflicting flags before storage is laid out. A per-particle matrix displaces position,
// size and rotation; without one, position is forced on. Planar is the default layout, and a
// per-particle channel beats its constant variant: rotation with constant rotation becomes
// position, rotation and planar.
std::uint32_t ParticleBatchNormaliseFlags(std::uint32_t flags)
{
    if ((flags & kParticleMatrix) != 0) {
        flags &= ~(kParticlePosition | kParticleSize | kParticleRotation);
    } else {
        flags |= kParticlePosition;
    }
    if ((flags & (kParticlePlanar | kParticleInterleaved)) == 0) {
        flags |= kParticlePlanar;
    }
    for (const auto& pair : kVariantPairs) {
        if ((flags & pair[0]) != 0) {
            flags &= ~pair[1];
        }
    }
    return flags;
}

// A capacity of 0 is accepted and a negative one refused. Answers null on failure, with the atomic
// and batch released.
Atomic* ParticleBatchCreate(std::int32_t capacity, std::uint32_t flags, std::uint32_t hints)
{
    if (capacity < 0 || PluginOffsetGet(atomicOffset) < 0) {
        return nullptr;
    }
    Atomic* atomic = AtomicCreate();
    if (!atomic) {
        return nullptr;
    }
    auto* batch = static_cast<ParticleBatch*>(MemoryCalloc(1, sizeof(ParticleBatch), kBatchHint));
    if (!batch) {
        AtomicDestroy(atomic);
        return nullptr;
    }
    *SlotOf(atomic) = batch;
    batch->capacity = capacity;
    batch->table.flags = ParticleBatchNormaliseFlags(flags);
    batch->hints = hints;
    batch->dirtyBits = kAllDirty;
    // Saved before the replacement on the next line; in the other order RenderBatch would save and
    // call itself.
    batch->previousRender = atomic->renderCallback;
    atomic->renderCallback = &RenderBatch;
    batch->driver = *ParticleBatchD3D9Driver();
    // The batch is already in its slot, so destroying the atomic on failure also frees the batch
    // through DestructBatchSlot. The flags have to be normalised by now, as AllocateChannels reads
    // them.
    if (!AllocateChannels(batch) || !batch->driver.setUp(atomic, batch)) {
        AtomicDestroy(atomic);
        return nullptr;
    }
    SetDefaults(batch);
    return atomic;
}

// Nothing is freed here directly; the slot's destructor releases the batch and its channels.
int ParticleBatchDestroy(Atomic* atomic)
{
    return AtomicDestroy(atomic);
}

// Null for a null atomic, a plug-in that is not registered or an atomic that carries no batch.
ParticleBatch* ParticleBatchOf(const Atomic* atomic)
{
    return atomic && PluginOffsetGet(atomicOffset) >= 0 ? *SlotOf(atomic) : nullptr;
}

std::int32_t ParticleBatchGetChannelCount(const Atomic* atomic)
{
    const ParticleBatch* batch = ParticleBatchOf(atomic);
    return batch ? batch->table.channelCount : 0;
}

// Takes one channel bit at a time and answers 0, with out cleared, if the batch has no storage for
// it. That includes constant variants, which may be set in the flags but have no array.
int ParticleBatchLock(Atomic* atomic, ParticleChannel* out, std::uint32_t channel, std::uint32_t lockFlags)
{
    *out = ParticleChannel{nullptr, 0};
    ParticleBatch* batch = ParticleBatchOf(atomic);
    if (!batch || (batch->table.flags & channel) == 0) {
        return 0;
    }
    for (std::int32_t c = 0; c < kParticleChannelCount; ++c) {
        // An exact match: two bits combined pass the test above but match no entry, so out stays
        // null and the lock fails.
        if (kChannels[c].bit == channel) {
            *out = batch->table.channels[c];
        }
    }
    if (!out->data) {
        return 0;
    }
    if ((lockFlags & kParticleLockWrite) != 0) {
        // Only write locks are remembered, so reading a channel does not make it dirty. Bits
        // gather over several locks until the unlock.
        batch->lockBits |= channel | lockFlags;
    }
    return 1;
}

// Ends all the locks taken since the last unlock at once and adds their bits to those still dirty.
Atomic* ParticleBatchUnlock(Atomic* atomic)
{
    ParticleBatch* batch = ParticleBatchOf(atomic);
    if (!batch) {
        return nullptr;
    }
    batch->dirtyBits |= batch->lockBits;
    batch->lockBits = 0;
    return atomic;
}

// Replaces the first material wherever it occurs in the list; null if there is none or the new one
// is null. The atomic itself must not be null.
Atomic* ParticleBatchSetMaterial(Atomic* atomic, Material* material)
{
    Material* old = FirstMaterial(atomic);
    if (!old || !material) {
        return nullptr;
    }
    // The new material takes over the old one's pipeline, read before the loop because the old
    // material may be gone after it.
    material->pipeline = old->pipeline;
    MaterialList& list = atomic->geometry->materials;
    for (std::int32_t i = 0; i < list.count; ++i) {
        if (list.materials[i] == old) {
            // The reference is taken before the old one is dropped, so passing the material
            // already in place does not release it in between.
            MaterialAddRef(material);
            list.materials[i] = material;
            MaterialDestroy(old);
        }
    }
    return atomic;
}

}  // namespace ox
