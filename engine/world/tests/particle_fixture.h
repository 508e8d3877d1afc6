#pragma once
// The engine with particle batches and particles attached, and the game's way of making an emitter:
// one emitter on an atomic with a frame, 32 particles per block, its properties written at the
// offsets the table gives.

#include "engine/core/frame.h"
#include "engine/world/atomic.h"
#include "engine/world/particle.h"
#include "engine/world/particle_batch.h"
#include "engine/world/particle_standard.h"
#include "world_fixture.h"

namespace ox::test {

// The game's choices: velocity with colour, size and rotation changing over life (and bit 0x1, which
// adds no property), and the emitter's standard, batch link, colour, size and rotation ranges.
constexpr std::uint32_t kGameParticleFlags =
    kParticleClassVelocity | 0x1 | kParticleClassColour | kParticleClassSize | kParticleClassRotation;
constexpr std::uint32_t kGameEmitterFlags =
    kEmitterClassStandard | kEmitterClassBatchLink | kEmitterClassColour | kEmitterClassSize | kEmitterClassRotation;
constexpr std::int32_t kGameParticlesPerBlock = 32;

class ParticleTest : public WorldTest {
protected:
    void RegisterPlugins() override
    {
        ASSERT_EQ(ParticleBatchPluginAttach(), 1);
        ASSERT_EQ(ParticlePluginAttach(), 1);
    }

    // An atomic of the classes with a frame at the position; the classes keep only the atomic's
    // references.
    static Atomic* MakeEmitterAtomic(std::uint32_t emitterFlags, std::uint32_t particleFlags, Vector3 at = {})
    {
        ParticleEmitterClass* emitterClass = ParticleEmitterClassCreate(emitterFlags);
        ParticleClass* particleClass = ParticleClassCreate(particleFlags);
        Atomic* atomic = ParticleAtomicCreate(emitterClass, 0);
        ParticleEmitterSetParticleClass(ParticleAtomicGetEmitter(atomic), particleClass, kGameParticlesPerBlock);
        ParticleEmitterClassDestroy(emitterClass);
        ParticleClassDestroy(particleClass);
        Frame* frame = FrameCreate();
        FrameTranslate(frame, &at, kCombineReplace);
        AtomicSetFrame(atomic, frame);
        return atomic;
    }

    static void DestroyEmitterAtomic(Atomic* atomic)
    {
        Frame* frame = AtomicGetFrame(atomic);
        AtomicSetFrame(atomic, nullptr);
        AtomicDestroy(atomic);
        FrameDestroy(frame);
    }

    template <typename T> static T* Property(const Atomic* atomic, std::int32_t id)
    {
        ParticleEmitter* emitter = ParticleAtomicGetEmitter(atomic);
        const std::int32_t offset = ParticlePropertyTableGetOffset(emitter->header.emitterClass->table, id);
        return offset < 0 ? nullptr : ParticlePropertyAt<T>(emitter, offset);
    }

    static StandardEmitter* Standard(const Atomic* atomic)
    {
        return Property<StandardEmitter>(atomic, kEmitterPropertyStandard);
    }

    static ParticleBatchLink* Link(const Atomic* atomic)
    {
        return Property<ParticleBatchLink>(atomic, kEmitterPropertyBatchLink);
    }

    static bool Update(Atomic* atomic, float dt)
    {
        const ParticleUpdateData data{dt};
        return ParticleAtomicUpdate(atomic, &data) == atomic;
    }
};

}  // namespace ox::test
