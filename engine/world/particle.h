#pragma once
// Particles (plug-in 0x130): an atomic that carries emitters of particles. Particles and emitters
// are laid out from numbered properties chosen by a class's flag word; classes and the property
// tables behind them are shared by reference count. Each update runs the emitter class's callbacks
// (emission, scheduling) and the particle class's (ageing, movement), which write the particles into
// a particle batch. Emitters travel as an extension of the atomic chunk.
//
// Every property has two sizes: the size it has in a stream (the table's requested size, which names
// the table) and its native size in memory. They differ only where a record holds pointers: the
// emitter header (0), the standard emitter (1) and the batch link (6). ParticlePropertyTableGetOffset
// gives native offsets.

#include <cstdint>

#include "engine/core/matrix.h"
#include "engine/core/stream.h"

namespace ox {

struct Atomic;
struct ParticleBlock;
struct ParticleEmitter;

constexpr std::uint32_t kPluginIdParticles = 0x130;
constexpr std::uint32_t kChunkParticles = 0x25;
// The version the atomic extension and the class collection are written with.
constexpr std::int32_t kParticleStreamVersion = 3;

// Particle property ids.
enum ParticlePropertyId : std::int32_t {
    kParticlePropertyStandard = 0,  // ParticleStandardData
    kParticlePropertyPosition = 1,
    kParticlePropertyColour = 2,
    kParticlePropertyTexCoords = 3,
    kParticlePropertyRotation = 4,
    kParticlePropertySize = 5,
    kParticlePropertyVelocity = 6,
    kParticlePropertyOrientation = 7,
};

// Particle class flag bits.
constexpr std::uint32_t kParticleClassPosition = 0x2;
constexpr std::uint32_t kParticleClassColour = 0x4;
constexpr std::uint32_t kParticleClassTexCoords = 0x8;
constexpr std::uint32_t kParticleClassRotation = 0x10;
constexpr std::uint32_t kParticleClassSize = 0x20;
constexpr std::uint32_t kParticleClassVelocity = 0x40;
constexpr std::uint32_t kParticleClassOrientation = 0x80;

// Emitter property ids.
enum ParticleEmitterPropertyId : std::int32_t {
    kEmitterPropertyHeader = 0,    // ParticleEmitterHeader
    kEmitterPropertyStandard = 1,  // StandardEmitter
    kEmitterPropertyColour = 2,
    kEmitterPropertyTexCoords = 3,
    kEmitterPropertyRotation = 4,
    kEmitterPropertySize = 5,
    kEmitterPropertyBatchLink = 6,
    kEmitterPropertyOrientation = 8,
};

// Emitter class flag bits.
constexpr std::uint32_t kEmitterClassStandard = 0x1;
constexpr std::uint32_t kEmitterClassColour = 0x2;
constexpr std::uint32_t kEmitterClassTexCoords = 0x4;
constexpr std::uint32_t kEmitterClassRotation = 0x8;
constexpr std::uint32_t kEmitterClassSize = 0x10;
constexpr std::uint32_t kEmitterClassBatchLink = 0x20;
constexpr std::uint32_t kEmitterClassOrientation = 0x40;

// Emitter flag bits.
constexpr std::uint32_t kEmitterActive = 0x2;
constexpr std::uint32_t kEmitterUsesBatch = 0x4;
constexpr std::uint32_t kEmitterEmits = 0x8;
constexpr std::uint32_t kEmitterCallsUpdateHooks = 0x10;
constexpr std::uint32_t kEmitterUpdatesParticles = 0x20;
constexpr std::uint32_t kEmitterCallsRenderHooks = 0x40;
constexpr std::uint32_t kEmitterRendersBlocks = 0x80;
constexpr std::uint32_t kEmitterOwnsTexture = 0x200;
constexpr std::uint32_t kEmitterStandardFlags = 0x7F;

struct ParticlePropertyTable {
    ParticlePropertyTable* next;  // circular list of every table
    std::uint32_t identifier;     // names the table in streams
    std::int32_t refCount;
    std::int32_t count;
    std::int32_t* ids;
    std::int32_t* offsets;        // native, count + 1 entries: the last is the record size
    std::int32_t* streamSizes;    // as requested, the table's identity in streams
    std::int32_t* streamRounded;  // rounded up to a multiple of 4
};

// The update data handed to ParticleAtomicUpdate.
struct ParticleUpdateData {
    float timeStep;  // seconds
};

// Callbacks of a particle class, one record: each gets a block and answers it, or anything else to
// fail the pass that called it.
using ParticleBlockCallback = ParticleBlock* (*)(ParticleEmitter* emitter, ParticleBlock* block, void* data);
struct ParticleCallbacks {
    ParticleBlockCallback update;  // data: the ParticleUpdateData
    ParticleBlockCallback render;
    ParticleBlockCallback create;
    ParticleBlockCallback destroy;
};

// Callbacks of an emitter class, one record, in slot order. Each answers the emitter it was given
// (the stream size answers a byte count) or fails what called it.
using ParticleEmitterCallback = ParticleEmitter* (*)(Atomic* atomic, ParticleEmitter* emitter, void* data);
using ParticleEmitterStreamReader = ParticleEmitter* (*)(Stream* stream, ParticleEmitter* emitter);
using ParticleEmitterStreamWriter = const ParticleEmitter* (*)(Stream* stream, const ParticleEmitter* emitter);
using ParticleEmitterStreamSizer = std::int32_t (*)(const ParticleEmitter* emitter);
using ParticleEmitterCopier = ParticleEmitter* (*)(const Atomic* sourceAtomic, ParticleEmitter* source,
                                                   ParticleEmitter* clone);
struct ParticleEmitterCallbacks {
    ParticleEmitterCallback emit;        // data: the ParticleUpdateData
    ParticleEmitterCallback preUpdate;   // data: the ParticleUpdateData
    ParticleEmitterCallback postUpdate;  // after emission; data: the ParticleUpdateData
    ParticleEmitterCallback preRender;
    ParticleEmitterCallback postRender;
    ParticleEmitterCallback init;  // data: the creator's 32-bit argument
    ParticleEmitterCallback destroy;
    ParticleEmitterStreamReader streamRead;
    ParticleEmitterStreamWriter streamWrite;
    ParticleEmitterStreamSizer streamGetSize;
    ParticleEmitterCopier copy;
};

// A class of particles or of emitters, shared by flag word.
template <typename Callbacks> struct ParticleClassRecord {
    ParticleClassRecord* next;  // circular list of every class of the kind
    std::uint32_t flags;        // the key
    std::int32_t refCount;
    std::int32_t size;  // native record size, the table's total
    ParticlePropertyTable* table;
    std::int32_t callbackCount;
    Callbacks* callbacks;
};
using ParticleClass = ParticleClassRecord<ParticleCallbacks>;
using ParticleEmitterClass = ParticleClassRecord<ParticleEmitterCallbacks>;

// Property 0 of every particle.
struct ParticleStandardData {
    std::uint32_t reserved;
    float age;  // seconds
    float life;
    float recipLife;
};

// Property 0 of every emitter; the emitter's other properties follow at their table offsets.
struct ParticleEmitterHeader {
    ParticleEmitter* next;  // circular list of the atomic's emitters
    std::uint32_t flags;
    Atomic* atomic;
    ParticleEmitterClass* emitterClass;
    std::int32_t liveCount;
    std::int32_t particlesPerBlock;
    ParticleClass* particleClass;
    ParticleBlock* freeBlocks;
    ParticleBlock* liveBlocks;  // the last live block; its next is the first
    float radius;               // squared during the update
};
struct ParticleEmitter {
    ParticleEmitterHeader header;
};

struct ParticleBlock {
    ParticleBlock* next;
    ParticleClass* particleClass;
    std::int32_t count;
    std::int32_t capacity;
    std::int32_t firstNew;  // first particle emitted this frame, -1 after an update pass
    std::int32_t dataOffset;
};

// The particle at the index of a block.
std::uint8_t* ParticleBlockGetParticle(ParticleBlock* block, std::int32_t index);

// A property of a record at a native offset from ParticlePropertyTableGetOffset.
template <typename T> T* ParticlePropertyAt(void* record, std::int32_t offset)
{
    return reinterpret_cast<T*>(static_cast<std::uint8_t*>(record) + offset);
}
template <typename T> const T* ParticlePropertyAt(const void* record, std::int32_t offset)
{
    return reinterpret_cast<const T*>(static_cast<const std::uint8_t*>(record) + offset);
}

// Plug-in.
int ParticlePluginAttach();

// Property tables. Create shares a table with the same ids and stream sizes in any order.
ParticlePropertyTable* ParticlePropertyTableCreate(std::int32_t count, const std::int32_t* ids,
                                                   const std::int32_t* streamSizes);
int ParticlePropertyTableDestroy(ParticlePropertyTable* table);
// A table of this one's properties and the extra ones; null when one of them is already there.
ParticlePropertyTable* ParticlePropertyTableExtend(ParticlePropertyTable* table, std::int32_t count,
                                                   const std::int32_t* ids, const std::int32_t* streamSizes);
ParticlePropertyTable* ParticlePropertyTableFindByIdentifier(std::uint32_t identifier);
ParticlePropertyTable* ParticlePropertyTableFind(std::int32_t count, const std::int32_t* ids,
                                                 const std::int32_t* streamSizes);
std::int32_t ParticlePropertyTableGetIndex(const ParticlePropertyTable* table, std::int32_t id);
// Native byte offset of the property, or -1.
std::int32_t ParticlePropertyTableGetOffset(const ParticlePropertyTable* table, std::int32_t id);
// The table chunk, its header included.
std::uint32_t ParticlePropertyTableStreamGetSize(const ParticlePropertyTable* table);
const ParticlePropertyTable* ParticlePropertyTableStreamWrite(const ParticlePropertyTable* table, Stream* stream);
// A table chunk found or created, with one more reference, taking the identifier it was written with.
ParticlePropertyTable* ParticlePropertyTableStreamRead(Stream* stream);

// Particle classes.
ParticleClass* ParticleClassCreate(std::uint32_t flags);
int ParticleClassDestroy(ParticleClass* particleClass);
ParticleClass* ParticleClassFind(std::uint32_t flags);
ParticleClass* ParticleClassFindByTable(const ParticlePropertyTable* table);
ParticleClass* ParticleClassSetCallbacks(ParticleClass* particleClass, std::int32_t count,
                                         const ParticleCallbacks* callbacks);
ParticleClass* ParticleClassSetTable(ParticleClass* particleClass, ParticlePropertyTable* table);

// Emitter classes.
ParticleEmitterClass* ParticleEmitterClassCreate(std::uint32_t flags);
int ParticleEmitterClassDestroy(ParticleEmitterClass* emitterClass);
ParticleEmitterClass* ParticleEmitterClassFind(std::uint32_t flags);
ParticleEmitterClass* ParticleEmitterClassFindByTable(const ParticlePropertyTable* table);
ParticleEmitterClass* ParticleEmitterClassSetCallbacks(ParticleEmitterClass* emitterClass, std::int32_t count,
                                                       const ParticleEmitterCallbacks* callbacks);
ParticleEmitterClass* ParticleEmitterClassSetTable(ParticleEmitterClass* emitterClass, ParticlePropertyTable* table);

// The class chunk: flag word and the identifier of the class's table.
constexpr std::uint32_t kParticleClassChunkSize = 8 + 12;

// Emitters.
ParticleEmitter* ParticleEmitterCreate(ParticleEmitterClass* emitterClass, std::uint32_t userArgument);
int ParticleEmitterDestroy(ParticleEmitter* emitter);
ParticleEmitter* ParticleEmitterClone(const Atomic* sourceAtomic, ParticleEmitter* emitter);
ParticleEmitter* ParticleEmitterSetParticleClass(ParticleEmitter* emitter, ParticleClass* particleClass,
                                                 std::int32_t particlesPerBlock);
ParticleEmitter* ParticleEmitterUpdate(Atomic* atomic, ParticleEmitter* emitter, const ParticleUpdateData* data);
ParticleEmitter* ParticleEmitterRender(Atomic* atomic, ParticleEmitter* emitter);
using ParticleBlockVisitor = ParticleBlock* (*)(ParticleBlock* block, void* data);
// Stops with null when the visitor answers anything but the block it was given.
ParticleEmitter* ParticleEmitterForAllBlocks(ParticleEmitter* emitter, ParticleBlockVisitor visitor, void* data);

// Atomics.
Atomic* ParticleAtomicCreate(ParticleEmitterClass* emitterClass, std::uint32_t userArgument);
ParticleEmitter* ParticleAtomicGetEmitter(const Atomic* atomic);
Atomic* ParticleAtomicSetEmitter(Atomic* atomic, ParticleEmitter* emitter);
Atomic* ParticleAtomicAddEmitter(Atomic* atomic, ParticleEmitter* emitter);
using ParticleEmitterVisitor = ParticleEmitter* (*)(ParticleEmitter* emitter, void* data);
// Stops with null when the visitor answers anything but the emitter it was given.
Atomic* ParticleAtomicForAllEmitters(Atomic* atomic, ParticleEmitterVisitor visitor, void* data);
Atomic* ParticleAtomicUpdate(Atomic* atomic, const ParticleUpdateData* data);
Atomic* ParticleAtomicRender(Atomic* atomic);

// Hooks of the stream readers.
using ParticleTableHook = ParticlePropertyTable* (*)(ParticlePropertyTable* table);
using ParticleClassSetupHook = ParticleClass* (*)(ParticleClass* particleClass);
using ParticleEmitterClassSetupHook = ParticleEmitterClass* (*)(ParticleEmitterClass* emitterClass);
void ParticleSetTableReadHook(ParticleTableHook hook);
ParticleTableHook ParticleGetTableReadHook();
void ParticleSetTableDestroyHook(ParticleTableHook hook);
ParticleTableHook ParticleGetTableDestroyHook();
void ParticleSetClassSetupHook(ParticleClassSetupHook hook);
ParticleClassSetupHook ParticleGetClassSetupHook();
void ParticleSetEmitterClassSetupHook(ParticleEmitterClassSetupHook hook);
ParticleEmitterClassSetupHook ParticleGetEmitterClassSetupHook();
// Whether each emitter is written with its class tables (1 at attach).
void ParticleSetWriteTables(std::int32_t on);
std::int32_t ParticleGetWriteTables();

// The class collection chunk: every table, particle class and emitter class.
std::uint32_t ParticleClassCollectionStreamGetSize();
int ParticleClassCollectionStreamWrite(Stream* stream);
// Reads the chunk (header included); the classes read are kept with one reference each.
int ParticleClassCollectionStreamRead(Stream* stream);

}  // namespace ox
