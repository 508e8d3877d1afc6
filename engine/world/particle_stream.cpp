// The particles extension of the atomic chunk and the class collection chunk. Both come from model
// files: counts are checked against the chunk, and a class read from a file is used only when its
// table holds the properties the standard callbacks write at their full sizes.
#include "engine/core/chunk.h"
#include "engine/core/stream_typed.h"
#include "engine/world/atomic.h"
#include "engine/world/particle_module.h"
#include "engine/world/world_stream.h"

namespace ox {

namespace {

constexpr std::uint32_t kWord = 4;
// The first word of the atomic's data holds the count in its low 24 bits and the version in the
// top 8: 0x02000003 means version 2 and three emitters.
constexpr std::uint32_t kCountMask = 0xFFFFFF;
constexpr std::int32_t kVersionShift = 24;
// Class flags, emitter flags, particle class flags, particles per block and the tables switch.
constexpr std::uint32_t kEmitterWords = 5;
// The smallest table chunk: a header, an identifier and a count.
constexpr std::uint32_t kSmallestTableChunk = kChunkHeaderSize + 8;

// Answers false so that a caller can report and fail in one return statement; in the functions
// that answer int this becomes 0.
bool Malformed()
{
    WorldReportMalformed();
    return false;
}

// Covers what WriteEmitter puts out when tables are switched on: two property tables and two class
// chunks. The caller must have checked that there is a particle class.
std::uint32_t TablesSize(const ParticleEmitter* emitter)
{
    return ParticlePropertyTableStreamGetSize(emitter->header.particleClass->table) +
           ParticlePropertyTableStreamGetSize(emitter->header.emitterClass->table) + 2 * kParticleClassChunkSize;
}

// Has to add up to the bytes WriteEmitter produces, so a change to the layout there needs the same
// change here.
std::int32_t EmitterSize(const ParticleEmitter* emitter)
{
    ParticleRefreshOffsets(emitter);
    std::int32_t size = static_cast<std::int32_t>(kEmitterWords * kWord);
    if (Particles().writeTables != 0 && emitter->header.particleClass) {
        size += static_cast<std::int32_t>(TablesSize(emitter));
    }
    ForEachEmitterRecord(emitter, [&](const ParticleEmitterCallbacks& record) {
        size += record.streamGetSize ? record.streamGetSize(emitter) : 0;
        // Answering true keeps the walk going, so every record is asked for its size.
        return true;
    });
    return size;
}

// Writes the fixed words, then the optional tables and classes, then each record's own data.
// ReadEmitter takes them back in the same order.
bool WriteEmitter(Stream* stream, const ParticleEmitter* emitter)
{
    const ParticleEmitterHeader& header = emitter->header;
    // The reader needs a particle class to rebuild the emitter.
    if (!header.particleClass) {
        return false;
    }
    ParticleRefreshOffsets(emitter);
    const std::int32_t tables = Particles().writeTables;
    // The two class flags words are what the reader finds its classes by when no tables follow.
    // With tables, the flags come from the class chunks instead.
    const std::uint32_t words[kEmitterWords] = {header.emitterClass->flags, header.flags, header.particleClass->flags,
                                                static_cast<std::uint32_t>(header.particlesPerBlock),
                                                static_cast<std::uint32_t>(tables)};
    if (!StreamWriteInt32(stream, words, sizeof words)) {
        return false;
    }
    // Both tables go before both class chunks, because a class chunk only names its table and
    // ReadClass looks first among the tables just read. In each pair the particle's comes before
    // the emitter's.
    if (tables != 0 && (!ParticlePropertyTableStreamWrite(header.particleClass->table, stream) ||
                        !ParticlePropertyTableStreamWrite(header.emitterClass->table, stream) ||
                        !ParticleClassChunkWrite(stream, header.particleClass->flags, header.particleClass->table) ||
                        !ParticleClassChunkWrite(stream, header.emitterClass->flags, header.emitterClass->table))) {
        return false;
    }
    return ForEachEmitterRecord(emitter, [&](const ParticleEmitterCallbacks& record) {
        // A record without a writer is skipped. One with a writer reports success by answering the
        // emitter it was given; any other answer ends the walk and fails the write.
        return !record.streamWrite || record.streamWrite(stream, emitter) == emitter;
    });
}

// The references a read takes while it finds its classes, dropped when it ends.
struct ReadReferences {
    ParticlePropertyTable* tables[2] = {nullptr, nullptr};
    ParticleClass* particleClass = nullptr;
    ParticleEmitterClass* emitterClass = nullptr;

    ReadReferences() = default;
    // A copy would drop the same references a second time, so copying is ruled out.
    ReadReferences(const ReadReferences&) = delete;
    ReadReferences& operator=(const ReadReferences&) = delete;
    // Runs on every way out of ReadEmitter once the holder exists, successful or not, so the early
    // returns there need no clean-up. Fields the read never reached are still null. The classes
    // are let go before the tables they were read with.
    ~ReadReferences()
    {
        ParticleClassDestroy(particleClass);
        ParticleEmitterClassDestroy(emitterClass);
        ParticlePropertyTableDestroy(tables[0]);
        ParticlePropertyTableDestroy(tables[1]);
    }
};

// The unnamed last parameter carries no value; its type picks the overload, which lets ReadClass
// be written once for both kinds of class. The setup hook may refuse a new class, which is then
// destroyed and answered as null.
ParticleClass* CreateOnTable(std::uint32_t flags, ParticlePropertyTable* table, const ParticleClass*)
{
    ParticleClass* created = ParticleClassCreateOnTable(flags, table);
    ParticleClassSetupHook hook = Particles().classSetupHook;
    if (created && hook && !hook(created)) {
        ParticleClassDestroy(created);
        return nullptr;
    }
    return created;
}

ParticleEmitterClass* CreateOnTable(std::uint32_t flags, ParticlePropertyTable* table, const ParticleEmitterClass*)
{
    ParticleEmitterClass* created = ParticleEmitterClassCreateOnTable(flags, table);
    ParticleEmitterClassSetupHook hook = Particles().emitterClassSetupHook;
    if (created && hook && !hook(created)) {
        ParticleEmitterClassDestroy(created);
        return nullptr;
    }
    return created;
}

ParticleClass* FindByFlags(std::uint32_t flags, const ParticleClass*)
{
    return ParticleClassFind(flags);
}
ParticleEmitterClass* FindByFlags(std::uint32_t flags, const ParticleEmitterClass*)
{
    return ParticleEmitterClassFind(flags);
}
ParticleClass* FindByTable(const ParticlePropertyTable* table, const ParticleClass*)
{
    return ParticleClassFindByTable(table);
}
ParticleEmitterClass* FindByTable(const ParticlePropertyTable* table, const ParticleEmitterClass*)
{
    return ParticleEmitterClassFindByTable(table);
}

// The table a class chunk names: one read just before it, else any of the identifier. Identifiers
// come from the ids alone, so tables of other sizes may share one.
ParticlePropertyTable* TableNamed(std::uint32_t identifier, ParticlePropertyTable* const* read)
{
    // The collection reader passes no tables, so there the search goes straight to the lookup by
    // identifier.
    for (std::int32_t t = 0; t < 2 && read; ++t) {
        if (read[t] && read[t]->identifier == identifier) {
            return read[t];
        }
    }
    return ParticlePropertyTableFindByIdentifier(identifier);
}

// Reads a class chunk and answers its class with one more reference: the class of the flags when it
// uses the table the chunk names, else a class of that table, else a new one. Null when the chunk
// names no table or the table cannot hold the standard records of the flags.
template <typename Record>
Record* ReadClass(Stream* stream, const ParticlePropertyLayout* layout, ParticlePropertyTable* const* read)
{
    std::uint32_t flags = 0;
    std::uint32_t identifier = 0;
    if (!ParticleClassChunkRead(stream, &flags, &identifier)) {
        return nullptr;
    }
    ParticlePropertyTable* table = TableNamed(identifier, read);
    // The fit is tested before any class is looked up, so it holds for an existing class as well
    // as a new one: whatever is answered uses this table, and the table has been tested against
    // the flags in the chunk.
    if (!table || !ParticleTableFitsFlags(table, layout, flags)) {
        Malformed();
        return nullptr;
    }
    // Always null and never followed; it exists only to choose between the particle and emitter
    // overloads.
    const Record* kind = nullptr;
    Record* record = FindByFlags(flags, kind);
    // The same flags may belong to a class on another table, whose properties could be laid out
    // differently. Such a class is passed over in favour of one on the named table.
    if (!record || record->table != table) {
        record = FindByTable(table, kind);
    }
    if (record) {
        ++record->refCount;
        return record;
    }
    return CreateOnTable(flags, table, kind);
}

// A class found by flags alone, with one more reference.
template <typename Record> Record* FindClass(std::uint32_t flags, const ParticlePropertyLayout* layout)
{
    const Record* kind = nullptr;
    Record* record = FindByFlags(flags, kind);
    // Nothing in the stream describes the table here, so the table of the class found in memory is
    // tested against the flags instead.
    if (!record || !ParticleTableFitsFlags(record->table, layout, flags)) {
        Malformed();
        return nullptr;
    }
    ++record->refCount;
    return record;
}

// Finds or reads the two classes, builds an emitter on them, lets each record read its part, and
// only then attaches the emitter to the atomic.
ParticleEmitter* ReadEmitter(Stream* stream, Atomic* atomic)
{
    std::uint32_t words[kEmitterWords];
    if (!StreamReadInt32(stream, words, sizeof words)) {
        return nullptr;
    }
    const auto particlesPerBlock = static_cast<std::int32_t>(words[3]);
    // A word above 0x7FFFFFFF turns negative in the conversion and is refused here along with
    // zero. The tables switch must be exactly 0 or 1, since it decides how the following bytes are
    // read.
    if (particlesPerBlock < 1 || words[4] > 1) {
        Malformed();
        return nullptr;
    }
    ReadReferences held;
    if (words[4] == 1) {
        // Each step runs only if the one before it worked, as a failed read leaves the stream at
        // an unknown place. The emitter class comes last, so testing it alone below covers the
        // whole chain.
        held.tables[0] = ParticlePropertyTableStreamRead(stream);
        held.tables[1] = held.tables[0] ? ParticlePropertyTableStreamRead(stream) : nullptr;
        held.particleClass = held.tables[1] ? ReadClass<ParticleClass>(stream, kParticleLayout, held.tables) : nullptr;
        held.emitterClass =
            held.particleClass ? ReadClass<ParticleEmitterClass>(stream, kEmitterLayout, held.tables) : nullptr;
    } else {
        held.particleClass = FindClass<ParticleClass>(words[2], kParticleLayout);
        held.emitterClass = held.particleClass ? FindClass<ParticleEmitterClass>(words[0], kEmitterLayout) : nullptr;
    }
    if (!held.emitterClass) {
        return nullptr;
    }
    ParticleEmitter* emitter = ParticleEmitterCreate(held.emitterClass, 0);
    if (!emitter) {
        return nullptr;
    }
    // The flags come from the file, but the texture ownership bit is set whatever the file says.
    emitter->header.flags = words[1] | kEmitterOwnsTexture;
    ParticleEmitterSetParticleClass(emitter, held.particleClass, particlesPerBlock);
    // As in EmitterSize and WriteEmitter, the offsets are refreshed before the records run; here
    // this must also follow the setting of the particle class.
    ParticleRefreshOffsets(emitter);
    const bool read = ForEachEmitterRecord(emitter, [&](const ParticleEmitterCallbacks& record) {
        return !record.streamRead || record.streamRead(stream, emitter) == emitter;
    });
    if (!read) {
        // The emitter is not on the atomic yet, so it has to be destroyed here.
        ParticleEmitterDestroy(emitter);
        return nullptr;
    }
    ParticleAtomicAddEmitter(atomic, emitter);
    return emitter;
}

// The version of the stream being read, for the readers it calls; outside a read, the current one.
class ReadVersionScope {
public:
    explicit ReadVersionScope(std::int32_t version) { Particles().readVersion = version; }
    // Goes back to the current version, not to the one set before. Scopes must therefore not be
    // nested: the inner one would end the outer one's version early.
    ~ReadVersionScope() { Particles().readVersion = kParticleStreamVersion; }
    ReadVersionScope(const ReadVersionScope&) = delete;
    ReadVersionScope& operator=(const ReadVersionScope&) = delete;
};

// Reads the version word's count of items, each at least the given size, from what is left.
bool ReadCount(Stream* stream, std::uint32_t* left, std::uint32_t itemSize, std::int32_t* count)
{
    if (*left < kWord || !StreamReadInt32(stream, count, kWord)) {
        return false;
    }
    *left -= kWord;
    // The count's own four bytes are taken off before the check, so the items are measured against
    // what really follows. With 100 bytes left after the count and items of at least 20, five pass
    // and six are reported.
    return CountFits(*count, itemSize, *left) || Malformed();
}

}  // namespace

std::int32_t ParticleAtomicStreamGetSize(const void* object, std::int32_t, std::int32_t)
{
    const auto* atomic = static_cast<const Atomic*>(object);
    std::int32_t size = 0;
    ForEachEmitterOf(atomic, [&](const ParticleEmitter* emitter) {
        size += EmitterSize(emitter);
        return true;
    });
    // An atomic without emitters answers 0, not the size of a bare count word. Two emitters with
    // no tables and no record data come to 20 + 20 + 4 = 44 bytes.
    return size > 0 ? size + static_cast<std::int32_t>(kWord) : 0;
}

Stream* ParticleAtomicStreamWrite(Stream* stream, std::int32_t, const void* object, std::int32_t, std::int32_t)
{
    const auto* atomic = static_cast<const Atomic*>(object);
    std::uint32_t count = 0;
    // The emitters are counted in a walk of their own because the count has to be written ahead of
    // them.
    ForEachEmitterOf(atomic, [&](const ParticleEmitter*) {
        ++count;
        return true;
    });
    const std::uint32_t word = count | static_cast<std::uint32_t>(kParticleStreamVersion) << kVersionShift;
    if (!StreamWriteInt32(stream, &word, kWord)) {
        return nullptr;
    }
    return ForEachEmitterOf(atomic, [&](const ParticleEmitter* emitter) { return WriteEmitter(stream, emitter); })
               ? stream
               : nullptr;
}

Stream* ParticleAtomicStreamRead(Stream* stream, std::int32_t length, void* object, std::int32_t, std::int32_t)
{
    auto* atomic = static_cast<Atomic*>(object);
    std::uint32_t word = 0;
    if (length < static_cast<std::int32_t>(kWord) || !StreamReadInt32(stream, &word, kWord)) {
        return nullptr;
    }
    const std::uint32_t count = word & kCountMask;
    const std::int32_t version = static_cast<std::int32_t>(word >> kVersionShift);
    const auto left = static_cast<std::uint32_t>(length) - kWord;
    // Older versions are accepted and handed to the readers through the scope below; newer ones
    // are refused. Every emitter needs at least its 20 bytes of fixed words, so the shortest
    // length that passes is 24, for one emitter.
    if (count < 1 || version > kParticleStreamVersion || !CountFits(count, kEmitterWords * kWord, left)) {
        Malformed();
        return nullptr;
    }
    const ReadVersionScope scope(version);
    for (std::uint32_t e = 0; e < count; ++e) {
        if (!ReadEmitter(stream, atomic)) {
            // Emitters read before the failure are already attached and stay on the atomic, but
            // its render callback is left unchanged.
            return nullptr;
        }
    }
    atomic->renderCallback = &ParticleAtomicRender;
    return stream;
}

std::uint32_t ParticleClassCollectionStreamGetSize()
{
    const ParticleModule& module = Particles();
    // The four words are the version and one count for each of the three lists.
    std::uint32_t size = kChunkHeaderSize + 4 * kWord;
    CircleFind(module.tables, [&](const ParticlePropertyTable* table) {
        size += ParticlePropertyTableStreamGetSize(table);
        // CircleFind stops at the first entry that is answered with true, so answering false takes
        // it through the whole list.
        return false;
    });
    auto addClass = [&](const auto*) {
        size += kParticleClassChunkSize;
        return false;
    };
    CircleFind(module.particleClasses, addClass);
    CircleFind(module.emitterClasses, addClass);
    return size;
}

int ParticleClassCollectionStreamWrite(Stream* stream)
{
    const ParticleModule& module = Particles();
    std::int32_t counts[3] = {0, 0, 0};
    // Counting and answering share one expression: the raised count is never below zero, so the
    // answer stays false and the walk reaches the end.
    CircleFind(module.tables, [&](const ParticlePropertyTable*) { return ++counts[0] < 0; });
    CircleFind(module.particleClasses, [&](const ParticleClass*) { return ++counts[1] < 0; });
    CircleFind(module.emitterClasses, [&](const ParticleEmitterClass*) { return ++counts[2] < 0; });
    const std::int32_t version = kParticleStreamVersion;
    // Each list is written whole when no record fails to be.
    auto failsTable = [&](const ParticlePropertyTable* t) { return !ParticlePropertyTableStreamWrite(t, stream); };
    auto failsClass = [&](const auto* c) { return !ParticleClassChunkWrite(stream, c->flags, c->table); };
    // The chain stops at the first write that fails. Its order is the file's layout: version,
    // tables, particle classes, emitter classes, each list behind its count. The tables lead
    // because the classes refer to them. The length in the header leaves out the header itself.
    return StreamWriteChunkHeader(stream, kChunkParticles, ParticleClassCollectionStreamGetSize() - kChunkHeaderSize,
                                  kChunkWriteVersion, kChunkWriteBuild) &&
           StreamWriteInt32(stream, &version, kWord) && StreamWriteInt32(stream, &counts[0], kWord) &&
           !CircleFind(module.tables, failsTable) && StreamWriteInt32(stream, &counts[1], kWord) &&
           !CircleFind(module.particleClasses, failsClass) && StreamWriteInt32(stream, &counts[2], kWord) &&
           !CircleFind(module.emitterClasses, failsClass);
}

int ParticleClassCollectionStreamRead(Stream* stream)
{
    std::uint32_t type = 0;
    std::uint32_t left = 0;
    std::int32_t version = 0;
    if (!StreamReadChunkHeaderInfo(stream, &type, &left, nullptr, nullptr)) {
        return 0;
    }
    if (type != kChunkParticles || left < kWord || !StreamReadInt32(stream, &version, kWord)) {
        return Malformed();
    }
    left -= kWord;
    if (version > kParticleStreamVersion) {
        return Malformed();
    }
    // Set before the first table is read, so that every reader called below sees the stream's
    // version.
    const ReadVersionScope scope(version);
    std::int32_t count = 0;
    if (!ReadCount(stream, &left, kSmallestTableChunk, &count)) {
        return 0;
    }
    // The tables keep the reference the read gave them, like the classes below.
    for (std::int32_t t = 0; t < count; ++t) {
        ParticlePropertyTable* table = ParticlePropertyTableStreamRead(stream);
        // The table's size is worked out again from what was read and taken off the bytes left. A
        // table reaching past the end of the chunk is thus refused before the next one is read.
        const std::uint32_t size = table ? ParticlePropertyTableStreamGetSize(table) : 0;
        if (!table || size > left) {
            // A null table has already failed in its reader, so only the oversized one is reported
            // here.
            return table ? Malformed() : 0;
        }
        left -= size;
    }
    if (!ReadCount(stream, &left, kParticleClassChunkSize, &count)) {
        return 0;
    }
    // The size of each class is taken off as the loop goes, so the emitter class count below is
    // checked against the right remainder. The last loop does without this because nothing follows
    // it.
    for (std::int32_t c = 0; c < count; ++c, left -= kParticleClassChunkSize) {
        // No tables are handed over: the class finds its table by identifier among all those
        // known, including ones that were there before this read.
        if (!ReadClass<ParticleClass>(stream, kParticleLayout, nullptr)) {
            return 0;
        }
    }
    if (!ReadCount(stream, &left, kParticleClassChunkSize, &count)) {
        return 0;
    }
    for (std::int32_t c = 0; c < count; ++c) {
        if (!ReadClass<ParticleEmitterClass>(stream, kEmitterLayout, nullptr)) {
            return 0;
        }
    }
    return 1;
}

}  // namespace ox
