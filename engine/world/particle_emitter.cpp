// Emitters: creation, destruction and cloning, their blocks of particles, and the update and render
// passes that run the classes' callbacks.
#include <cmath>
#include <cstdint>

#include "engine/core/engine_render_state.h"
#include "engine/world/atomic.h"
#include "engine/world/particle_module.h"
#include "engine/world/particle_standard.h"

namespace ox {

namespace {

constexpr std::uint32_t kAllChannels = 0xFFFFFFFFu;

void RefreshOne(ParticleOffsets* cache, const ParticlePropertyTable* table)
{
    if (cache->table == table) {
        return;
    }
    cache->table = table;
    for (std::int32_t id = 0; id < kParticleIdLimit; ++id) {
        cache->of[id] = ParticlePropertyTableGetOffset(table, id);
    }
}

bool CallEmitterSlot(Atomic* atomic, ParticleEmitter* emitter, ParticleEmitterCallback ParticleEmitterCallbacks::*slot,
                     void* data)
{
    return ForEachEmitterRecord(emitter, [&](const ParticleEmitterCallbacks& record) {
        return !(record.*slot) || (record.*slot)(atomic, emitter, data) == emitter;
    });
}

bool CallBlockSlot(ParticleEmitter* emitter, ParticleBlock* block, ParticleBlockCallback ParticleCallbacks::*slot,
                   void* data)
{
    const ParticleClass* particleClass = emitter->header.particleClass;
    for (std::int32_t r = 0; r < particleClass->callbackCount; ++r) {
        const ParticleBlockCallback callback = particleClass->callbacks[r].*slot;
        if (callback && callback(emitter, block, data) != block) {
            return false;
        }
    }
    return true;
}

void FreeBlockList(ParticleBlock* block)
{
    while (block) {
        ParticleBlock* next = block->next;
        MemoryFree(block);
        block = next;
    }
}

// Frees the live blocks (a circle) and the free ones (a chain).
void FreeAllBlocks(ParticleEmitter* emitter)
{
    ParticleEmitterHeader& header = emitter->header;
    if (ParticleBlock* last = header.liveBlocks) {
        ParticleBlock* first = last->next;
        last->next = nullptr;
        FreeBlockList(first);
    }
    FreeBlockList(header.freeBlocks);
    header.liveBlocks = nullptr;
    header.freeBlocks = nullptr;
    header.liveCount = 0;
}

void InitialiseBatchLink(ParticleEmitter* emitter)
{
    if (auto* link = EmitterProperty<ParticleBatchLink>(emitter, kEmitterPropertyBatchLink)) {
        *link = ParticleBatchLink{};
        link->updateMask = kAllChannels;
        link->emitMask = kAllChannels;
        link->sourceBlend = kBlendOne;
        link->destinationBlend = kBlendOne;
        link->blendSwitch = 1;
    }
}

// The batch channels as the update pass walks them: every pointer at the channel start, or past the
// particles already written when appending.
void LockChannels(ParticleBatchLink* link, std::int32_t skipped)
{
    for (std::int32_t c = 0; c < kEmitterChannelCount; ++c) {
        ParticleChannel channel{nullptr, 0};
        ParticleBatchLock(link->batchAtomic, &channel, kEmitterChannelBits[c], kParticleLockWrite);
        auto* start = static_cast<std::uint8_t*>(channel.data);
        if (start) {
            start += static_cast<std::ptrdiff_t>(channel.stride) * skipped;
        }
        link->readPointers[c] = start;
        link->writePointers[c] = start;
        link->strides[c] = channel.stride;
    }
}

// Runs the particle update over the live blocks; blocks empty at the start of the pass go to the
// free list.
bool UpdateBlocks(ParticleEmitter* emitter, const ParticleUpdateData* data)
{
    ParticleEmitterHeader& header = emitter->header;
    ParticleBlock* last = header.liveBlocks;
    ParticleBlock* block = last->next;
    ParticleBlock* previous = last;
    std::int32_t live = 0;
    bool more = true;
    while (more) {
        more = block != last;
        ParticleBlock* next = block->next;
        if (block->count > 0) {
            if (!CallBlockSlot(emitter, block, &ParticleCallbacks::update, const_cast<ParticleUpdateData*>(data))) {
                return false;
            }
            live += block->count;
            previous = block;
        } else {
            if (!CallBlockSlot(emitter, block, &ParticleCallbacks::destroy, nullptr)) {
                return false;
            }
            ParticleEmitterRetireBlock(emitter, previous, block);
        }
        block = next;
    }
    header.liveCount = live;
    return true;
}

}  // namespace

void ParticleRefreshOffsets(const ParticleEmitter* emitter)
{
    RefreshOne(&Particles().emitterOffsets, emitter->header.emitterClass->table);
    const ParticleClass* particleClass = emitter->header.particleClass;
    RefreshOne(&Particles().particleOffsets, particleClass ? particleClass->table : nullptr);
}

std::uint8_t* ParticleBlockGetParticle(ParticleBlock* block, std::int32_t index)
{
    return reinterpret_cast<std::uint8_t*>(block) + block->dataOffset +
           static_cast<std::ptrdiff_t>(index) * block->particleClass->size;
}

ParticleBlock* ParticleEmitterAppendBlock(ParticleEmitter* emitter)
{
    ParticleEmitterHeader& header = emitter->header;
    ParticleBlock* block = header.freeBlocks;
    if (block) {
        header.freeBlocks = block->next;
    } else {
        const std::int32_t size = header.particleClass->size;
        const auto dataOffset = static_cast<std::int32_t>((sizeof(ParticleBlock) + 15) / 16 * 16);
        if (size <= 0 || header.particlesPerBlock > (INT32_MAX - dataOffset) / size) {
            return nullptr;
        }
        block = static_cast<ParticleBlock*>(
            MemoryAlloc(static_cast<std::size_t>(dataOffset + header.particlesPerBlock * size), kParticleHint));
        if (!block) {
            return nullptr;
        }
        block->particleClass = header.particleClass;
        block->capacity = header.particlesPerBlock;
        block->dataOffset = dataOffset;
    }
    block->count = 0;
    block->firstNew = -1;
    if (ParticleBlock* last = header.liveBlocks) {
        block->next = last->next;
        last->next = block;
    } else {
        block->next = block;
    }
    header.liveBlocks = block;
    if (!CallBlockSlot(emitter, block, &ParticleCallbacks::create, nullptr)) {
        return nullptr;
    }
    return block;
}

void ParticleEmitterRetireBlock(ParticleEmitter* emitter, ParticleBlock* previous, ParticleBlock* block)
{
    ParticleEmitterHeader& header = emitter->header;
    if (block->next == block) {
        header.liveBlocks = nullptr;
    } else {
        previous->next = block->next;
        if (header.liveBlocks == block) {
            header.liveBlocks = previous;
        }
    }
    block->next = header.freeBlocks;
    header.freeBlocks = block;
}

ParticleEmitter* ParticleEmitterCreate(ParticleEmitterClass* emitterClass, std::uint32_t userArgument)
{
    if (!emitterClass || emitterClass->size < static_cast<std::int32_t>(sizeof(ParticleEmitterHeader))) {
        return nullptr;
    }
    auto* emitter =
        static_cast<ParticleEmitter*>(MemoryCalloc(1, static_cast<std::size_t>(emitterClass->size), kParticleHint));
    if (!emitter) {
        return nullptr;
    }
    ++emitterClass->refCount;
    emitter->header.emitterClass = emitterClass;
    emitter->header.next = emitter;
    ParticleRefreshOffsets(emitter);
    InitialiseBatchLink(emitter);
    if (!CallEmitterSlot(nullptr, emitter, &ParticleEmitterCallbacks::init, &userArgument)) {
        ParticleEmitterDestroy(emitter);
        return nullptr;
    }
    return emitter;
}

int ParticleEmitterDestroy(ParticleEmitter* emitter)
{
    if (!emitter) {
        return 0;
    }
    ParticleRefreshOffsets(emitter);
    FreeAllBlocks(emitter);
    CallEmitterSlot(emitter->header.atomic, emitter, &ParticleEmitterCallbacks::destroy, nullptr);
    ParticleEmitterClass* emitterClass = emitter->header.emitterClass;
    ParticleClass* particleClass = emitter->header.particleClass;
    emitter->header = ParticleEmitterHeader{};
    if (auto* link = EmitterProperty<ParticleBatchLink>(emitter, kEmitterPropertyBatchLink)) {
        StandardEmitterDestroyBatch(link);
    }
    ParticleClassDestroy(particleClass);
    ParticleEmitterClassDestroy(emitterClass);
    MemoryFree(emitter);
    return 1;
}

void ParticleEmitterFreeAfterClose(ParticleEmitter* emitter)
{
    FreeAllBlocks(emitter);
    MemoryFree(emitter);
}

ParticleEmitter* ParticleEmitterSetParticleClass(ParticleEmitter* emitter, ParticleClass* particleClass,
                                                 std::int32_t particlesPerBlock)
{
    if (!emitter || !particleClass || particlesPerBlock < 1) {
        return nullptr;
    }
    FreeAllBlocks(emitter);
    // The batch no longer holds the freed particles: the next update must not append after them.
    ParticleRefreshOffsets(emitter);
    if (auto* link = EmitterProperty<ParticleBatchLink>(emitter, kEmitterPropertyBatchLink)) {
        link->written = 0;
    }
    ++particleClass->refCount;
    ParticleClassDestroy(emitter->header.particleClass);
    emitter->header.particleClass = particleClass;
    emitter->header.particlesPerBlock = particlesPerBlock;
    return emitter;
}

ParticleEmitter* ParticleEmitterClone(const Atomic* sourceAtomic, ParticleEmitter* emitter)
{
    if (!emitter) {
        return nullptr;
    }
    ParticleEmitter* clone = ParticleEmitterCreate(emitter->header.emitterClass, 0);
    if (!clone) {
        return nullptr;
    }
    clone->header.flags = emitter->header.flags;
    if (emitter->header.particleClass) {
        ParticleEmitterSetParticleClass(clone, emitter->header.particleClass, emitter->header.particlesPerBlock);
    }
    ParticleRefreshOffsets(emitter);
    const bool copied = ForEachEmitterRecord(emitter, [&](const ParticleEmitterCallbacks& record) {
        return !record.copy || record.copy(sourceAtomic, emitter, clone) == emitter;
    });
    if (!copied) {
        ParticleEmitterDestroy(clone);
        return nullptr;
    }
    return clone;
}

ParticleEmitter* ParticleEmitterForAllBlocks(ParticleEmitter* emitter, ParticleBlockVisitor visitor, void* data)
{
    const bool stopped =
        CircleFind(emitter->header.liveBlocks, [&](ParticleBlock* block) { return visitor(block, data) != block; });
    return stopped ? nullptr : emitter;
}

ParticleEmitter* ParticleEmitterUpdate(Atomic* atomic, ParticleEmitter* emitter, const ParticleUpdateData* data)
{
    ParticleEmitterHeader& header = emitter->header;
    if ((header.flags & kEmitterActive) == 0) {
        return emitter;
    }
    ParticleRefreshOffsets(emitter);
    auto* link = EmitterProperty<ParticleBatchLink>(emitter, kEmitterPropertyBatchLink);
    void* updateData = const_cast<ParticleUpdateData*>(data);
    if ((header.flags & kEmitterUsesBatch) != 0 && link && !link->batchAtomic && !StandardEmitterCreateBatch(emitter)) {
        return nullptr;
    }
    const bool hooks = (header.flags & kEmitterCallsUpdateHooks) != 0;
    if (hooks && !CallEmitterSlot(atomic, emitter, &ParticleEmitterCallbacks::preUpdate, updateData)) {
        return nullptr;
    }
    header.radius = 0.0f;
    const bool batched = link && link->batchAtomic;
    bool locked = false;
    if (header.liveBlocks && header.particleClass && (header.flags & kEmitterUpdatesParticles) != 0) {
        if (batched) {
            LockChannels(link, 0);
            link->written = 0;
            locked = true;
        }
        if (!UpdateBlocks(emitter, data)) {
            return nullptr;
        }
    }
    if (!locked && batched) {
        LockChannels(link, link->written);
        locked = true;
    }
    if ((header.flags & kEmitterEmits) != 0 &&
        !CallEmitterSlot(atomic, emitter, &ParticleEmitterCallbacks::emit, updateData)) {
        return nullptr;
    }
    if (locked) {
        ParticleBatch* batch = ParticleBatchOf(link->batchAtomic);
        batch->dirtyBits |= kParticleDirtyCount;
        batch->count = link->written;
        ParticleBatchUnlock(link->batchAtomic);
    }
    if (hooks && !CallEmitterSlot(atomic, emitter, &ParticleEmitterCallbacks::postUpdate, updateData)) {
        return nullptr;
    }
    if (header.radius > 0.0f) {
        header.radius = std::sqrt(header.radius);
    }
    if (atomic && header.radius > atomic->localSphere.radius) {
        atomic->localSphere.radius = header.radius;
    }
    return emitter;
}

ParticleEmitter* ParticleEmitterRender(Atomic* atomic, ParticleEmitter* emitter)
{
    const std::uint32_t flags = emitter->header.flags;
    if ((flags & kEmitterActive) == 0) {
        return emitter;
    }
    ParticleRefreshOffsets(emitter);
    const bool hooks = (flags & kEmitterCallsRenderHooks) != 0;
    if (hooks && !CallEmitterSlot(atomic, emitter, &ParticleEmitterCallbacks::preRender, nullptr)) {
        return nullptr;
    }
    if ((flags & kEmitterRendersBlocks) != 0 && emitter->header.particleClass &&
        CircleFind(emitter->header.liveBlocks, [&](ParticleBlock* block) {
            return !CallBlockSlot(emitter, block, &ParticleCallbacks::render, nullptr);
        })) {
        return nullptr;
    }
    if (hooks && !CallEmitterSlot(atomic, emitter, &ParticleEmitterCallbacks::postRender, nullptr)) {
        return nullptr;
    }
    return emitter;
}

}  // namespace ox
