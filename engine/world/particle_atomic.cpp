// The particles plug-in on atomics: the module state, the attach, the atomic's emitter list with
// its construction, destruction and copy, and the atomic-level create, update and render.
#include "engine/core/engine.h"
#include "engine/core/plugin_offset.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/particle_module.h"
#include "engine/world/particle_standard.h"

namespace ox {

namespace {

// One state for the whole plug-in, reached from other sources through Particles() and reset by
// ParticlePluginAttach.
ParticleModule module;
PluginOffset atomicOffset = kNoPluginOffset;

// The default class setup hook. It installs a single callback record and answers null if
// ParticleClassSetCallbacks does.
ParticleClass* InstallStandardParticleCallbacks(ParticleClass* particleClass)
{
    return ParticleClassSetCallbacks(particleClass, 1, StandardParticleCallbacks());
}

ParticleEmitterClass* InstallStandardEmitterCallbacks(ParticleEmitterClass* emitterClass)
{
    return ParticleEmitterClassSetCallbacks(emitterClass, 1, StandardEmitterCallbacks());
}

void* OpenEngine(void* instance, std::int32_t, std::int32_t)
{
    module.open = true;
    return instance;
}

void* CloseEngine(void* instance, std::int32_t, std::int32_t)
{
    // Cleared first, so that an atomic destroyed from here on takes the after-close path in
    // DestructEmitterList. Classes are closed before tables because each class record points at
    // its table.
    module.open = false;
    ParticleClassesClose();
    ParticleTablesClose();
    return instance;
}

void* ConstructEmitterList(void* object, std::int32_t, std::int32_t)
{
    ParticleAtomicEmitters(static_cast<Atomic*>(object)) = nullptr;
    return object;
}

void* DestructEmitterList(void* object, std::int32_t, std::int32_t)
{
    // A reference to the slot itself, so that assigning null below empties the atomic's list.
    ParticleEmitter*& first = ParticleAtomicEmitters(static_cast<Atomic*>(object));
    if (!first) {
        return object;
    }
    // Opened after the first emitter, the circle becomes a chain that ends with it.
    ParticleEmitter* emitter = first->header.next;
    // The slot is emptied before any emitter is destroyed, so code run by a destroy callback finds
    // no list on the atomic. For a circle A, B, C the order of destruction is B, C, A; a lone
    // emitter links to itself and is visited once.
    first->header.next = nullptr;
    first = nullptr;
    while (emitter) {
        // Read before the emitter is freed, since the link lives inside it.
        ParticleEmitter* next = emitter->header.next;
        // Atomics the engine destroys as it closes outlive the plug-in and its classes.
        if (module.open) {
            ParticleEmitterDestroy(emitter);
        } else {
            ParticleEmitterFreeAfterClose(emitter);
        }
        emitter = next;
    }
    return object;
}

// Clones the emitters in list order and appends each to the new atomic. If a clone fails the copy
// answers null, and the clones already added stay on the destination's list.
void* CopyEmitterList(void* destination, const void* source, std::int32_t, std::int32_t)
{
    auto* clone = static_cast<Atomic*>(destination);
    auto* original = static_cast<const Atomic*>(source);
    const bool copied = ForEachEmitterOf(original, [&](ParticleEmitter* emitter) {
        ParticleEmitter* copy = ParticleEmitterClone(original, emitter);
        if (copy) {
            ParticleAtomicAddEmitter(clone, copy);
        }
        return copy != nullptr;
    });
    return copied ? destination : nullptr;
}

}  // namespace

ParticleModule& Particles()
{
    return module;
}

// Gives the slot itself, writable even through a const atomic. It does no checks: the atomic must
// not be null and the plug-in must have registered its offset.
ParticleEmitter*& ParticleAtomicEmitters(const Atomic* atomic)
{
    return *reinterpret_cast<ParticleEmitter**>(const_cast<char*>(reinterpret_cast<const char*>(atomic)) +
                                                PluginOffsetGet(atomicOffset));
}

int ParticlePluginAttach()
{
    if (EngineRegisterPlugin(sizeof(void*), kPluginIdParticles, &OpenEngine, &CloseEngine) < 0) {
        return 0;
    }
    atomicOffset = PluginOffsetOfThisGeneration(AtomicRegisterPlugin(
        sizeof(ParticleEmitter*), kPluginIdParticles, &ConstructEmitterList, &DestructEmitterList, &CopyEmitterList));
    // A negative offset or stream registration means failure. The module state below is set up
    // only once all the registrations have succeeded.
    if (PluginOffsetGet(atomicOffset) < 0 ||
        AtomicRegisterPluginStream(kPluginIdParticles, &ParticleAtomicStreamRead, &ParticleAtomicStreamWrite,
                                   &ParticleAtomicStreamGetSize) < 0) {
        return 0;
    }
    // Resets everything, including hooks set before the attach, so the defaults have to be
    // assigned after it.
    module = ParticleModule{};
    for (std::int32_t id = 0; id < kParticleIdLimit; ++id) {
        // -1 stands for no offset, as in ParticlePropertyTableGetOffset; 0 would not do because it
        // is a valid offset.
        module.emitterOffsets.of[id] = -1;
        module.particleOffsets.of[id] = -1;
    }
    module.writeTables = 1;
    module.readVersion = kParticleStreamVersion;
    module.classSetupHook = &InstallStandardParticleCallbacks;
    module.emitterClassSetupHook = &InstallStandardEmitterCallbacks;
    return 1;
}

// Builds an atomic around an empty geometry, with one emitter that draws through
// ParticleAtomicRender. The emitter passes to the atomic on success and is destroyed on failure.
Atomic* ParticleAtomicCreate(ParticleEmitterClass* emitterClass, std::uint32_t userArgument)
{
    ParticleEmitter* emitter = ParticleEmitterCreate(emitterClass, userArgument);
    if (!emitter) {
        return nullptr;
    }
    Geometry* geometry = GeometryCreateEmpty(0.0f);
    Atomic* atomic = geometry ? AtomicCreate() : nullptr;
    // Covers both failures: geometry is null if its own creation failed and set if only the
    // atomic's did.
    if (!atomic) {
        GeometryDestroy(geometry);
        ParticleEmitterDestroy(emitter);
        return nullptr;
    }
    AtomicSetGeometry(atomic, geometry, 0);
    // Drops the local reference once the atomic has been given the geometry.
    GeometryDestroy(geometry);
    ParticleAtomicSetEmitter(atomic, emitter);
    atomic->renderCallback = &ParticleAtomicRender;
    return atomic;
}

// Answers the first emitter of the circle, or null for a null atomic, an empty list or a plug-in
// that is not registered.
ParticleEmitter* ParticleAtomicGetEmitter(const Atomic* atomic)
{
    return atomic && PluginOffsetGet(atomicOffset) >= 0 ? ParticleAtomicEmitters(atomic) : nullptr;
}

// Makes the emitter a circle of one, linked to itself, and overwrites the slot. Emitters already
// listed are not destroyed, only dropped from the atomic; ParticleAtomicAddEmitter therefore calls
// this just for an empty list.
Atomic* ParticleAtomicSetEmitter(Atomic* atomic, ParticleEmitter* emitter)
{
    if (!atomic || !emitter) {
        return nullptr;
    }
    emitter->header.next = emitter;
    emitter->header.atomic = atomic;
    ParticleAtomicEmitters(atomic) = emitter;
    return atomic;
}

// Appends at the end, so emitters keep the order they were added in. The emitter must not be in
// another circle, because its link is overwritten.
Atomic* ParticleAtomicAddEmitter(Atomic* atomic, ParticleEmitter* emitter)
{
    if (!atomic || !emitter) {
        return nullptr;
    }
    ParticleEmitter* first = ParticleAtomicEmitters(atomic);
    if (!first) {
        return ParticleAtomicSetEmitter(atomic, emitter);
    }
    ParticleEmitter* last = first;
    // The last emitter is the one that links back to the first. Adding C to A, B stops at B, then
    // sets B to C and C to A.
    while (last->header.next != first) {
        last = last->header.next;
    }
    last->header.next = emitter;
    emitter->header.next = first;
    emitter->header.atomic = atomic;
    return atomic;
}

Atomic* ParticleAtomicForAllEmitters(Atomic* atomic, ParticleEmitterVisitor visitor, void* data)
{
    return ForEachEmitterOf(atomic, [&](ParticleEmitter* emitter) { return visitor(emitter, data) == emitter; })
               ? atomic
               : nullptr;
}

Atomic* ParticleAtomicUpdate(Atomic* atomic, const ParticleUpdateData* data)
{
    if (!atomic || !data) {
        return nullptr;
    }
    // A pending interpolation is settled before the radius is zeroed, so that it cannot write over
    // the value the update builds.
    if ((atomic->interpolator.flags & kInterpolatorLocalSphereStale) != 0) {
        AtomicInterpolateBoundingSphere(atomic);
    }
    // Starting from 0 keeps last frame's extent out of the new sphere; the centre is left alone.
    atomic->localSphere.radius = 0.0f;
    // The visitor takes a single data pointer, so the atomic and the update data travel together.
    // The record lives on the stack, which suffices because the walk ends before this function
    // returns.
    struct Pass {
        Atomic* atomic;
        const ParticleUpdateData* data;
    } pass{atomic, data};
    const bool updated = ParticleAtomicForAllEmitters(
        atomic,
        [](ParticleEmitter* emitter, void* p) {
            auto* pass = static_cast<Pass*>(p);
            return ParticleEmitterUpdate(pass->atomic, emitter, pass->data);
        },
        &pass);
    // Done even when an emitter failed, so the geometry's sphere matches the atomic's in either
    // case and the world sphere is marked stale.
    if (atomic->geometry) {
        atomic->geometry->morphTargets[0].boundingSphere = atomic->localSphere;
    }
    atomic->object.header.privateFlags |= kAtomicWorldSphereStale;
    return updated ? atomic : nullptr;
}

// The render callback of atomics from ParticleAtomicCreate. An emitter that fails makes the whole
// call answer null.
Atomic* ParticleAtomicRender(Atomic* atomic)
{
    const bool rendered = ParticleAtomicForAllEmitters(
        atomic,
        [](ParticleEmitter* emitter, void* a) { return ParticleEmitterRender(static_cast<Atomic*>(a), emitter); },
        atomic);
    return rendered ? atomic : nullptr;
}

void ParticleSetTableReadHook(ParticleTableHook hook)
{
    module.tableReadHook = hook;
}

ParticleTableHook ParticleGetTableReadHook()
{
    return module.tableReadHook;
}

void ParticleSetTableDestroyHook(ParticleTableHook hook)
{
    module.tableDestroyHook = hook;
}

ParticleTableHook ParticleGetTableDestroyHook()
{
    return module.tableDestroyHook;
}

// Replaces the standard installer rather than adding to it: a hook that still wants the standard
// callbacks has to install them itself.
void ParticleSetClassSetupHook(ParticleClassSetupHook hook)
{
    module.classSetupHook = hook;
}

ParticleClassSetupHook ParticleGetClassSetupHook()
{
    return module.classSetupHook;
}

// Like the particle class hook, this displaces InstallStandardEmitterCallbacks.
void ParticleSetEmitterClassSetupHook(ParticleEmitterClassSetupHook hook)
{
    module.emitterClassSetupHook = hook;
}

ParticleEmitterClassSetupHook ParticleGetEmitterClassSetupHook()
{
    return module.emitterClassSetupHook;
}

void ParticleSetWriteTables(std::int32_t on)
{
    module.writeTables = on != 0 ? 1 : 0;
}

std::int32_t ParticleGetWriteTables()
{
    return module.writeTables;
}

}  // namespace ox
