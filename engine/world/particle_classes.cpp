// Particle classes and emitter classes: one shared record per flag word, over a property table,
// with the callback records that drive it. Both kinds share every function through one template.
#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/stream_typed.h"
#include "engine/world/particle_module.h"
#include "engine/world/particle_standard.h"
#include "engine/world/world_stream.h"

namespace ox {

const ParticlePropertyLayout kParticleLayout[kParticleLayoutCount] = {
    {0, kParticlePropertyStandard, 16},
    {kParticleClassVelocity, kParticlePropertyVelocity, 12},
    {kParticleClassPosition, kParticlePropertyPosition, 12},
    {kParticleClassColour, kParticlePropertyColour, 32},
    {kParticleClassTexCoords, kParticlePropertyTexCoords, 32},
    {kParticleClassOrientation, kParticlePropertyOrientation, 64},
    {kParticleClassSize, kParticlePropertySize, 32},
    {kParticleClassRotation, kParticlePropertyRotation, 8},
};

const ParticlePropertyLayout kEmitterLayout[kParticleLayoutCount] = {
    {0, kEmitterPropertyHeader, 40},
    {kEmitterClassStandard, kEmitterPropertyStandard, 172},
    {kEmitterClassColour, kEmitterPropertyColour, 64},
    {kEmitterClassTexCoords, kEmitterPropertyTexCoords, 64},
    {kEmitterClassBatchLink, kEmitterPropertyBatchLink, 52},
    {kEmitterClassOrientation, kEmitterPropertyOrientation, 116},
    {kEmitterClassSize, kEmitterPropertySize, 32},
    {kEmitterClassRotation, kEmitterPropertyRotation, 16},
};

namespace {

// Flag word and table identifier.
constexpr std::uint32_t kClassChunkBody = 8;

template <typename Record> Record*& LastOf();
template <> ParticleClass*& LastOf<ParticleClass>()
{
    return Particles().particleClasses;
}
template <> ParticleEmitterClass*& LastOf<ParticleEmitterClass>()
{
    return Particles().emitterClasses;
}

const ParticlePropertyLayout* LayoutOf(const ParticleClass*)
{
    return kParticleLayout;
}
const ParticlePropertyLayout* LayoutOf(const ParticleEmitterClass*)
{
    return kEmitterLayout;
}

const ParticleCallbacks* StandardOf(const ParticleClass*)
{
    return StandardParticleCallbacks();
}
const ParticleEmitterCallbacks* StandardOf(const ParticleEmitterClass*)
{
    return StandardEmitterCallbacks();
}

// The first class of the kind for which the test holds, or null.
template <typename Record, typename Test> Record* FindClass(Test test)
{
    return CircleFind(LastOf<Record>(), test);
}

template <typename Record> void Free(Record* record)
{
    CircleRemove(LastOf<Record>(), record);
    MemoryFree(record->callbacks);
    ParticlePropertyTableDestroy(record->table);
    MemoryFree(record);
}

template <typename Record> Record* SetTable(Record* record, ParticlePropertyTable* table)
{
    if (!record || !table) {
        return nullptr;
    }
    ++table->refCount;
    ParticlePropertyTableDestroy(record->table);
    record->table = table;
    record->size = table->offsets[table->count];
    return record;
}

template <typename Record, typename Callbacks>
Record* SetCallbacks(Record* record, std::int32_t count, const Callbacks* callbacks)
{
    if (!record || count < 0 || (count > 0 && !callbacks)) {
        return nullptr;
    }
    Callbacks* copy = nullptr;
    if (count > 0) {
        copy = static_cast<Callbacks*>(MemoryAlloc(static_cast<std::size_t>(count) * sizeof(Callbacks), kParticleHint));
        if (!copy) {
            return nullptr;
        }
        std::memcpy(copy, callbacks, static_cast<std::size_t>(count) * sizeof(Callbacks));
    }
    MemoryFree(record->callbacks);
    record->callbacks = copy;
    record->callbackCount = count;
    return record;
}

template <typename Record> Record* CreateOnTable(std::uint32_t flags, ParticlePropertyTable* table)
{
    auto* record = static_cast<Record*>(MemoryCalloc(1, sizeof(Record), kParticleHint));
    if (!record) {
        return nullptr;
    }
    record->refCount = 1;
    record->flags = flags;
    SetTable(record, table);
    CircleAppend(LastOf<Record>(), record);
    return record;
}

template <typename Record> Record* Create(std::uint32_t flags)
{
    if (Record* shared = FindClass<Record>([flags](const Record* r) { return r->flags == flags; })) {
        ++shared->refCount;
        return shared;
    }
    std::int32_t ids[kParticleLayoutCount];
    std::int32_t sizes[kParticleLayoutCount];
    const std::int32_t count = ParticleLayoutFor(LayoutOf(static_cast<Record*>(nullptr)), flags, ids, sizes);
    ParticlePropertyTable* table = ParticlePropertyTableCreate(count, ids, sizes);
    if (!table) {
        return nullptr;
    }
    Record* record = CreateOnTable<Record>(flags, table);
    ParticlePropertyTableDestroy(table);
    if (record && !SetCallbacks(record, 1, StandardOf(record))) {
        Free(record);
        return nullptr;
    }
    return record;
}

template <typename Record> int Destroy(Record* record)
{
    if (!record) {
        return 0;
    }
    if (--record->refCount <= 0) {
        Free(record);
    }
    return 1;
}

template <typename Record> void CloseAll()
{
    while (Record* last = LastOf<Record>()) {
        Free(last);
    }
}

}  // namespace

std::int32_t ParticleLayoutFor(const ParticlePropertyLayout* layout, std::uint32_t flags, std::int32_t* ids,
                               std::int32_t* sizes)
{
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < kParticleLayoutCount; ++i) {
        if (layout[i].flag == 0 || (flags & layout[i].flag) != 0) {
            ids[count] = layout[i].id;
            sizes[count] = layout[i].streamSize;
            ++count;
        }
    }
    return count;
}

bool ParticleTableFitsFlags(const ParticlePropertyTable* table, const ParticlePropertyLayout* layout,
                            std::uint32_t flags)
{
    if (table->count < 1 || table->ids[0] != layout[0].id) {
        return false;
    }
    for (std::int32_t i = 0; i < kParticleLayoutCount; ++i) {
        const bool selected = layout[i].flag == 0 || (flags & layout[i].flag) != 0;
        const std::int32_t index = ParticlePropertyTableGetIndex(table, layout[i].id);
        if ((selected && index < 0) || (index >= 0 && table->streamSizes[index] < layout[i].streamSize)) {
            return false;
        }
    }
    return true;
}

void ParticleClassesClose()
{
    CloseAll<ParticleClass>();
    CloseAll<ParticleEmitterClass>();
}

ParticleClass* ParticleClassCreate(std::uint32_t flags)
{
    return Create<ParticleClass>(flags);
}

int ParticleClassDestroy(ParticleClass* particleClass)
{
    return Destroy(particleClass);
}

ParticleClass* ParticleClassFind(std::uint32_t flags)
{
    return FindClass<ParticleClass>([flags](const ParticleClass* r) { return r->flags == flags; });
}

ParticleClass* ParticleClassFindByTable(const ParticlePropertyTable* table)
{
    return FindClass<ParticleClass>([table](const ParticleClass* r) { return r->table == table; });
}

ParticleClass* ParticleClassSetCallbacks(ParticleClass* particleClass, std::int32_t count,
                                         const ParticleCallbacks* callbacks)
{
    return SetCallbacks(particleClass, count, callbacks);
}

ParticleClass* ParticleClassSetTable(ParticleClass* particleClass, ParticlePropertyTable* table)
{
    return SetTable(particleClass, table);
}

ParticleClass* ParticleClassCreateOnTable(std::uint32_t flags, ParticlePropertyTable* table)
{
    return CreateOnTable<ParticleClass>(flags, table);
}

ParticleEmitterClass* ParticleEmitterClassCreate(std::uint32_t flags)
{
    return Create<ParticleEmitterClass>(flags);
}

int ParticleEmitterClassDestroy(ParticleEmitterClass* emitterClass)
{
    return Destroy(emitterClass);
}

ParticleEmitterClass* ParticleEmitterClassFind(std::uint32_t flags)
{
    return FindClass<ParticleEmitterClass>([flags](const ParticleEmitterClass* r) { return r->flags == flags; });
}

ParticleEmitterClass* ParticleEmitterClassFindByTable(const ParticlePropertyTable* table)
{
    return FindClass<ParticleEmitterClass>([table](const ParticleEmitterClass* r) { return r->table == table; });
}

ParticleEmitterClass* ParticleEmitterClassSetCallbacks(ParticleEmitterClass* emitterClass, std::int32_t count,
                                                       const ParticleEmitterCallbacks* callbacks)
{
    return SetCallbacks(emitterClass, count, callbacks);
}

ParticleEmitterClass* ParticleEmitterClassSetTable(ParticleEmitterClass* emitterClass, ParticlePropertyTable* table)
{
    return SetTable(emitterClass, table);
}

ParticleEmitterClass* ParticleEmitterClassCreateOnTable(std::uint32_t flags, ParticlePropertyTable* table)
{
    return CreateOnTable<ParticleEmitterClass>(flags, table);
}

int ParticleClassChunkWrite(Stream* stream, std::uint32_t flags, const ParticlePropertyTable* table)
{
    const std::uint32_t body[2] = {flags, table->identifier};
    return StreamWriteChunkHeader(stream, kChunkParticles, kClassChunkBody, kChunkWriteVersion, kChunkWriteBuild) &&
           StreamWriteInt32(stream, body, sizeof body);
}

int ParticleClassChunkRead(Stream* stream, std::uint32_t* flags, std::uint32_t* identifier)
{
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    if (!StreamReadChunkHeaderInfo(stream, &type, &size, nullptr, nullptr)) {
        return 0;
    }
    std::uint32_t body[2] = {0, 0};
    if (type != kChunkParticles || size < kClassChunkBody) {
        WorldReportMalformed();
        return 0;
    }
    if (!StreamReadInt32(stream, body, sizeof body) || !StreamSkip(stream, size - kClassChunkBody)) {
        return 0;
    }
    *flags = body[0];
    *identifier = body[1];
    return 1;
}

}  // namespace ox
