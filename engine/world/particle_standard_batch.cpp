// The standard emitter's particle batch: its channels chosen from the emitter class, its constants
// from the standard properties, made on the first update and torn down with the emitter.
#include <cmath>

#include "engine/core/frame.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "engine/world/particle_module.h"
#include "engine/world/particle_standard.h"

namespace ox {

namespace {

// Below this the batch does not turn.
constexpr float kSmallestRotationSpeed = 0.00001f;

// Picks the batch's channels from the optional properties the emitter class has; an offset of zero
// or more means the class has that property. Matrix and position exclude each other, and size and
// rotation are considered only beside position.
std::uint32_t ChooseFlags(const StandardEmitter& standard, ParticleBatchLink* link)
{
    auto has = [&](std::int32_t id) { return Particles().emitterOffsets.of[id] >= 0; };
    std::uint32_t flags = has(kEmitterPropertyOrientation) ? kParticleMatrix : kParticlePosition;
    if (has(kEmitterPropertyColour)) {
        flags |= kParticleColour;
    }
    if (standard.texture) {
        flags |= has(kEmitterPropertyTexCoords) ? kParticleTexCoords : kParticleConstantTexCoords;
    }
    // The mask may come from a stream or a copied link, so the turning bit is cleared here and set
    // again only when this batch turns as a whole.
    link->updateMask &= ~kBatchLinkTurns;
    if ((flags & kParticlePosition) != 0) {
        if (has(kEmitterPropertySize)) {
            flags |= kParticleSize;
        }
        if (has(kEmitterPropertyRotation)) {
            flags |= kParticleRotation;
        } else if (std::fabs(standard.rotationSpeed) > kSmallestRotationSpeed) {
            flags |= kParticleConstantRotation;
            link->updateMask |= kBatchLinkTurns;
        }
    }
    return flags;
}

// Sets the constants that stand in for absent per-particle channels, each with its dirty bit. It
// reads the flags from the table, so the batch must already exist.
void CopyConstants(ParticleBatch* batch, Atomic* atomic, const StandardEmitter& standard)
{
    ParticleTableConstants& constants = batch->table.constants;
    const std::uint32_t flags = batch->table.flags;
    Material* material = MaterialListGetMaterial(&atomic->geometry->materials, 0);
    constants.offset = Vector2{0.0f, 0.0f};
    batch->dirtyBits |= kParticleDirtyOffset;
    if ((flags & kParticleColour) == 0) {
        constants.colour = standard.colour;
        material->color =
            ColorRGBA{standard.colour.red, standard.colour.green, standard.colour.blue, standard.colour.alpha};
        batch->dirtyBits |= kParticleDirtyConstantColour;
    }
    if ((flags & kParticleConstantTexCoords) != 0) {
        // Four of the eight floats suffice: they are the rectangle's two corners.
        for (int k = 0; k < 4; ++k) {
            constants.texCoords[k] = standard.texCoords[k];
        }
        batch->dirtyBits |= kParticleDirtyConstantTexCoords;
    }
    if ((flags & kParticleSize) == 0) {
        constants.size = standard.size;
        batch->dirtyBits |= kParticleDirtyConstantSize;
    }
    MaterialSetTexture(material, standard.texture);
}

}  // namespace

// The link's render hints and blend settings must be in place before this call. The link gets its
// batch only after both the atomic and its frame exist, so a failure leaves batchAtomic as it was.
ParticleEmitter* StandardEmitterCreateBatch(ParticleEmitter* emitter)
{
    const auto* standard = EmitterProperty<StandardEmitter>(emitter, kEmitterPropertyStandard);
    auto* link = EmitterProperty<ParticleBatchLink>(emitter, kEmitterPropertyBatchLink);
    if (!standard || !link) {
        return nullptr;
    }
    const std::uint32_t flags = ChooseFlags(*standard, link);
    Atomic* atomic = ParticleBatchCreate(standard->maxParticles, flags, link->renderHints);
    Frame* frame = atomic ? FrameCreate() : nullptr;
    if (!frame) {
        if (atomic) {
            ParticleBatchDestroy(atomic);
        }
        return nullptr;
    }
    AtomicSetFrame(atomic, frame);
    ParticleBatch* batch = ParticleBatchOf(atomic);
    CopyConstants(batch, atomic, *standard);
    link->batchAtomic = atomic;
    // Capacity and flags are read back from the batch, since emission is limited by this capacity
    // and WriteChannels tests these flags.
    link->capacity = batch->capacity;
    link->batchFlags = batch->table.flags;
    link->written = 0;
    batch->count = 0;
    batch->dirtyBits |= kParticleDirtyCount;
    batch->table.sourceBlend = link->sourceBlend;
    batch->table.destinationBlend = link->destinationBlend;
    batch->table.blendSwitch = link->blendSwitch;
    batch->dirtyBits |= kParticleDirtyBlend;
    return emitter;
}

// Without a batch this does nothing, and the pointer is cleared at the end, so a second call has
// no effect.
void StandardEmitterDestroyBatch(ParticleBatchLink* link)
{
    Atomic* atomic = link->batchAtomic;
    if (!atomic) {
        return;
    }
    // The frame is fetched before it is detached, as the atomic no longer leads to it afterwards,
    // and destroyed once the atomic is gone.
    Frame* frame = AtomicGetFrame(atomic);
    AtomicSetFrame(atomic, nullptr);
    ParticleBatchDestroy(atomic);
    FrameDestroy(frame);
    link->batchAtomic = nullptr;
}

}  // namespace ox
