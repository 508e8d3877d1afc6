#pragma once
// What the files of the particles plug-in share: the module state, the property layouts of the
// classes, the offset caches the callbacks read, and the generator every emitter draws from.

#include <cstdint>

#include "engine/core/memory.h"
#include "engine/world/particle.h"

namespace ox {

constexpr MemoryHint kParticleHint = kMemoryHintObject | kPluginIdParticles;

// Ids that can appear in a class's table: 0 to 8.
constexpr std::int32_t kParticleIdLimit = 9;

// A property a class's flag word selects, in layout order.
struct ParticlePropertyLayout {
    std::uint32_t flag;  // 0: always present
    std::int32_t id;
    std::int32_t streamSize;
};
constexpr std::int32_t kParticleLayoutCount = 8;
extern const ParticlePropertyLayout kParticleLayout[kParticleLayoutCount];
extern const ParticlePropertyLayout kEmitterLayout[kParticleLayoutCount];

// Native offsets of the ids in the classes last used, -1 for an id the class lacks.
struct ParticleOffsets {
    const ParticlePropertyTable* table;
    std::int32_t of[kParticleIdLimit];
};

struct ParticleModule {
    bool open;                      // between the engine's open and close
    ParticlePropertyTable* tables;  // the last of the circular list
    ParticleClass* particleClasses;
    ParticleEmitterClass* emitterClasses;
    ParticleOffsets emitterOffsets;
    ParticleOffsets particleOffsets;
    std::int32_t writeTables;
    std::int32_t readVersion;  // of the stream being read
    ParticleTableHook tableReadHook;
    ParticleTableHook tableDestroyHook;
    ParticleClassSetupHook classSetupHook;
    ParticleEmitterClassSetupHook emitterClassSetupHook;
};
ParticleModule& Particles();

// The emitter list of an atomic.
ParticleEmitter*& ParticleAtomicEmitters(const Atomic* atomic);

// The shared lists of tables and classes are circles kept by their last record.
template <typename Record> void CircleAppend(Record*& last, Record* record)
{
    if (last) {
        record->next = last->next;
        last->next = record;
    } else {
        record->next = record;
    }
    last = record;
}

template <typename Record> void CircleRemove(Record*& last, Record* record)
{
    Record* before = last;
    while (before->next != record) {
        before = before->next;
    }
    if (before == record) {
        last = nullptr;
        return;
    }
    before->next = record->next;
    if (last == record) {
        last = before;
    }
}

// Visits the circle from its first record; stops with the first record the test holds for, or null.
template <typename Record, typename Test> Record* CircleFind(Record* last, Test test)
{
    for (Record* record = last ? last->next : nullptr; record; record = record == last ? nullptr : record->next) {
        if (test(record)) {
            return record;
        }
    }
    return nullptr;
}

// Visits an atomic's emitters in list order, the next taken before each visit; false when a visit is.
template <typename Visit> bool ForEachEmitterOf(const Atomic* atomic, Visit visit)
{
    ParticleEmitter* first = ParticleAtomicEmitters(atomic);
    ParticleEmitter* emitter = first;
    while (emitter) {
        ParticleEmitter* next = emitter->header.next == first ? nullptr : emitter->header.next;
        if (!visit(emitter)) {
            return false;
        }
        emitter = next;
    }
    return true;
}

// Runs the call on every callback record of the emitter's class; false at the first that fails.
template <typename Call> bool ForEachEmitterRecord(const ParticleEmitter* emitter, Call call)
{
    const ParticleEmitterClass* emitterClass = emitter->header.emitterClass;
    for (std::int32_t r = 0; r < emitterClass->callbackCount; ++r) {
        if (!call(emitterClass->callbacks[r])) {
            return false;
        }
    }
    return true;
}

// Brings the offset caches to the emitter's classes.
void ParticleRefreshOffsets(const ParticleEmitter* emitter);
// A property of the emitter, or null when its class lacks it.
template <typename T> T* EmitterProperty(const ParticleEmitter* emitter, std::int32_t id)
{
    const std::int32_t offset = Particles().emitterOffsets.of[id];
    return offset < 0 ? nullptr
                      : reinterpret_cast<T*>(const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>(emitter)) +
                                             offset);
}
// A property of a particle, or null when its class lacks it.
template <typename T> T* ParticleProperty(std::uint8_t* particle, std::int32_t id)
{
    const std::int32_t offset = Particles().particleOffsets.of[id];
    return offset < 0 ? nullptr : reinterpret_cast<T*>(particle + offset);
}

// The native size of a property of the stream size; tables whose property 0 has the particle's size
// hold particles, the others emitters.
std::int32_t ParticleNativeSize(bool emitterTable, std::int32_t id, std::int32_t streamSize);
// The flag word's properties in layout order; the count of them.
std::int32_t ParticleLayoutFor(const ParticlePropertyLayout* layout, std::uint32_t flags, std::int32_t* ids,
                               std::int32_t* sizes);
// True when the table holds property 0 first, every property the flags select, and each property of
// the layout it holds with at least the layout's stream size: the standard callbacks, which work on
// every property a table holds, then stay inside its records.
bool ParticleTableFitsFlags(const ParticlePropertyTable* table, const ParticlePropertyLayout* layout,
                            std::uint32_t flags);

// Releases every class and table.
void ParticleClassesClose();
void ParticleTablesClose();

// A class created on a table with no callbacks (one more reference on the table), for readers.
ParticleClass* ParticleClassCreateOnTable(std::uint32_t flags, ParticlePropertyTable* table);
ParticleEmitterClass* ParticleEmitterClassCreateOnTable(std::uint32_t flags, ParticlePropertyTable* table);
// The class chunk.
int ParticleClassChunkWrite(Stream* stream, std::uint32_t flags, const ParticlePropertyTable* table);
// Reads a class chunk: the flag word and the identifier of its table.
int ParticleClassChunkRead(Stream* stream, std::uint32_t* flags, std::uint32_t* identifier);

// The atomic extension.
Stream* ParticleAtomicStreamRead(Stream* stream, std::int32_t length, void* object, std::int32_t offset,
                                 std::int32_t size);
Stream* ParticleAtomicStreamWrite(Stream* stream, std::int32_t length, const void* object, std::int32_t offset,
                                  std::int32_t size);
std::int32_t ParticleAtomicStreamGetSize(const void* object, std::int32_t offset, std::int32_t size);

// A block from the free list, or a new one, appended to the live list with no particles; null when
// none can be had.
ParticleBlock* ParticleEmitterAppendBlock(ParticleEmitter* emitter);
// Moves a live block, which follows the previous one, to the free list.
void ParticleEmitterRetireBlock(ParticleEmitter* emitter, ParticleBlock* previous, ParticleBlock* block);

// Frees an emitter and its blocks without its callbacks or classes, which the plug-in's close took.
void ParticleEmitterFreeAfterClose(ParticleEmitter* emitter);

// The generator: state × 196314165 + 907633515, answering state ÷ 2^32 × 2 − 1. The state's top 24
// bits make the float exactly, so that no rounding lifts the answer to 1.
inline float ParticleRandom(std::uint32_t* state)
{
    *state = *state * 196314165u + 907633515u;
    return static_cast<float>(*state >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

}  // namespace ox
