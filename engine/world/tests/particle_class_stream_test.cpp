/*
 * Checks how particle classes and property tables are shared, and how an emitter's extension is
 * written to a stream and read back. The class tests follow reference counts directly. The stream
 * tests start from the emitter atomic built in SetUp, turn it into bytes with ExtensionOf, change
 * words at computed offsets and hand the result to ReadExtension, which yields a new atomic or
 * null. Refused input is also judged by comparing CountLiveObjects before and after. With the
 * write-tables switch at 0 the bytes depend on classes that are already alive, which m_atomic
 * provides.
 */
#include <cstring>

#include "engine/core/stream_typed.h"
#include "engine/core/texture.h"
#include "engine/core/texture_stream.h"
#include "engine/world/particle_module.h"
#include "particle_fixture.h"

namespace ox::test {

namespace {

class ParticleClassTest : public ParticleTest {};

TEST_F(ParticleClassTest, SameFlagWordSharesTheClassUntilTheLastDestroy)
{
    // Two creates with one flag word give one object with a count of 2, so each create needs its
    // own destroy. The first destroy leaves the class findable; the second removes it.
    ParticleClass* first = ParticleClassCreate(0x41);
    ParticleClass* second = ParticleClassCreate(0x41);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->refCount, 2);
    EXPECT_EQ(first->callbackCount, 1);
    EXPECT_EQ(first->callbacks[0].update, &ParticleStandardUpdate);
    ParticleClassDestroy(first);
    EXPECT_EQ(ParticleClassFind(0x41), first);
    ParticleClassDestroy(second);
    EXPECT_EQ(ParticleClassFind(0x41), nullptr);
    // The class held the last reference to its table, so the list of tables must be empty too once
    // the class is gone.
    EXPECT_EQ(Particles().tables, nullptr);
}

TEST_F(ParticleClassTest, FlagWordsOfOneLayoutShareTheTableNotTheClass)
{
    // 0x41 and 0x40 differ in bit 0x1, which adds no property. The layouts are therefore equal and
    // the two classes hold one table with a count of 2.
    ParticleClass* a = ParticleClassCreate(0x41);
    ParticleClass* b = ParticleClassCreate(0x40);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->table, b->table);
    EXPECT_EQ(a->table->refCount, 2);
    ParticleClassDestroy(a);
    ParticleClassDestroy(b);
}

TEST_F(ParticleClassTest, TablesAreNamedByTheirIdsAndFoundInAnyOrder)
{
    ParticleClass* game = ParticleClassCreate(kGameParticleFlags);
    const ParticlePropertyTable* table = game->table;
    EXPECT_EQ(table->identifier, 0x4460u);
    // Velocity after the standard data, then colour, size and rotation at their rounded sizes.
    EXPECT_EQ(ParticlePropertyTableGetOffset(table, kParticlePropertyStandard), 0);
    EXPECT_EQ(ParticlePropertyTableGetOffset(table, kParticlePropertyVelocity), 16);
    EXPECT_EQ(ParticlePropertyTableGetOffset(table, kParticlePropertyPosition), -1);
    const std::int32_t ids[] = {4, 0, 5, 6, 2};
    const std::int32_t sizes[] = {8, 16, 32, 12, 32};
    // The ids and sizes pair up by index and come in a different order from the table's layout.
    // The create must return the table the class already uses, and it takes a reference that the
    // destroy below gives back.
    ParticlePropertyTable* shared = ParticlePropertyTableCreate(5, ids, sizes);
    EXPECT_EQ(shared, table);
    const std::int32_t extra[] = {kParticlePropertyVelocity};
    const std::int32_t extraSize[] = {12};
    // The table already holds velocity, so extending it by that id gives null. The table itself
    // stays usable and is still released through the old pointer.
    EXPECT_EQ(ParticlePropertyTableExtend(shared, 1, extra, extraSize), nullptr);
    ParticlePropertyTableDestroy(shared);
    ParticleClassDestroy(game);
}

TEST_F(ParticleClassTest, EmitterPropertiesWithPointersTakeTheirNativeSizes)
{
    ParticleEmitterClass* emitterClass = ParticleEmitterClassCreate(kGameEmitterFlags);
    const ParticlePropertyTable* table = emitterClass->table;
    const std::int32_t standard = ParticlePropertyTableGetOffset(table, kEmitterPropertyStandard);
    const std::int32_t colour = ParticlePropertyTableGetOffset(table, kEmitterPropertyColour);
    // An emitter's properties lie behind its header in one block of memory, so the first offset
    // cannot be less than the header's native size. The bounds are lower limits because alignment
    // may add padding.
    EXPECT_GE(standard, static_cast<std::int32_t>(sizeof(ParticleEmitterHeader)));
    EXPECT_GE(colour - standard, static_cast<std::int32_t>(sizeof(StandardEmitter)));
    // Streams keep the sizes of the 32-bit records.
    EXPECT_EQ(table->streamSizes[ParticlePropertyTableGetIndex(table, kEmitterPropertyStandard)], 172);
    EXPECT_EQ(table->streamSizes[ParticlePropertyTableGetIndex(table, kEmitterPropertyBatchLink)], 52);
    ParticleEmitterClassDestroy(emitterClass);
}

// The particles extension of an atomic, as its reader is handed it.
Bytes ExtensionOf(const Atomic* atomic)
{
    // The size is asked for first because the writer takes it as an argument. Comparing it with
    // the bytes really written catches a size function and a writer that disagree.
    const std::int32_t size = ParticleAtomicStreamGetSize(atomic, 0, 0);
    Bytes bytes = WriteBytes([&](Stream* s) { return ParticleAtomicStreamWrite(s, size, atomic, 0, 0) != nullptr; });
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(size));
    return bytes;
}

Atomic* ReadExtension(const Bytes& bytes)
{
    // The caller owns the atomic that comes back. On a failed read it is destroyed here, so that a
    // live object count taken around the call shows just what the reader itself left behind.
    Atomic* atomic = AtomicCreate();
    const bool read = ReadBytes(bytes, [&](Stream* s) {
        return ParticleAtomicStreamRead(s, static_cast<std::int32_t>(bytes.size()), atomic, 0, 0) != nullptr;
    });
    if (!read) {
        AtomicDestroy(atomic);
        return nullptr;
    }
    return atomic;
}

class ParticleStreamTest : public ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        // Texture coordinates and orientation are added to the game's flags so that the stream
        // also carries those two range properties.
        m_atomic = MakeEmitterAtomic(kGameEmitterFlags | kEmitterClassTexCoords | kEmitterClassOrientation,
                                     kGameParticleFlags);
        StandardEmitter* standard = Standard(m_atomic);
        standard->randomState = 77;
        standard->maxParticles = 40;
        standard->force = Vector3{0.0f, -9.8f, 0.0f};
        standard->emitGap = 0.25f;
        standard->particlesPerEmit = 3;
        standard->particlesPerEmitBias = 1;
        standard->life = 2.0f;
        standard->colour = ParticleColour{10, 20, 30, 40};
        standard->rotationSpeed = 1.5f;
        standard->texture = MakeNamedTexture("spark");
        Property<ParticleColourRanges>(m_atomic, kEmitterPropertyColour)->end[2] = 128.0f;
        Property<ParticleSizeRanges>(m_atomic, kEmitterPropertySize)->startBias.y = 0.5f;
        Property<ParticleRotationRanges>(m_atomic, kEmitterPropertyRotation)->endBias = 0.25f;
        Property<ParticleTexCoordRanges>(m_atomic, kEmitterPropertyTexCoords)->pairs[1][4] = 0.75f;
        Property<ParticleOrientationRanges>(m_atomic, kEmitterPropertyOrientation)->matrixSwitch = 1;
        Property<ParticleOrientationRanges>(m_atomic, kEmitterPropertyOrientation)->matrix.pos.x = 2.0f;
        Link(m_atomic)->emitMask = 0x3;
        Link(m_atomic)->sourceBlend = 5;
    }

    // The texture pointer lies inside the emitter, so it is read before the atomic is destroyed. A
    // test that releases the texture itself must set the pointer to null, and one that destroys
    // m_atomic must put another in its place, because both are used here.
    void TearDown() override
    {
        // The texture is the emitter's own only after a read.
        if (Texture* texture = Standard(m_atomic)->texture) {
            TextureDestroy(texture);
        }
        DestroyEmitterAtomic(m_atomic);
        ParticleTest::TearDown();
    }

    void ExpectSameProperties(const Atomic* read)
    {
        const StandardEmitter& a = *Standard(m_atomic);
        const StandardEmitter& b = *Standard(read);
        EXPECT_EQ(b.randomState, 77u);
        EXPECT_EQ(b.maxParticles, 40);
        EXPECT_EQ(b.force.y, -9.8f);
        EXPECT_EQ(b.particlesPerEmitBias, 1);
        EXPECT_EQ(std::memcmp(&b.colour, &a.colour, sizeof a.colour), 0);
        EXPECT_EQ(b.rotationSpeed, 1.5f);
        // The same Texture object is expected, not an equal copy.
        EXPECT_EQ(b.texture, a.texture);
        EXPECT_EQ(Property<ParticleColourRanges>(read, kEmitterPropertyColour)->end[2], 128.0f);
        EXPECT_EQ(Property<ParticleTexCoordRanges>(read, kEmitterPropertyTexCoords)->pairs[1][4], 0.75f);
        EXPECT_EQ(Property<ParticleOrientationRanges>(read, kEmitterPropertyOrientation)->matrix.pos.x, 2.0f);
        EXPECT_EQ(Link(read)->emitMask, 0x3u);
        EXPECT_EQ(Link(read)->sourceBlend, 5u);
        const ParticleEmitter* emitter = ParticleAtomicGetEmitter(read);
        // The original emitter lacks the owning bit because its texture was assigned by hand.
        // Reading sets it, so that destroying the read emitter releases the texture.
        EXPECT_EQ(emitter->header.flags, kEmitterStandardFlags | kEmitterOwnsTexture);
        EXPECT_EQ(emitter->header.particlesPerBlock, kGameParticlesPerBlock);
        EXPECT_EQ(read->renderCallback, &ParticleAtomicRender);
    }

    Atomic* m_atomic = nullptr;
};

TEST_F(ParticleStreamTest, EmittersRoundTripWithAndWithoutTheirTables)
{
    for (const std::int32_t tables : {1, 0}) {
        // At 1 the tables and classes travel in the stream. At 0 just the class flag words do, and
        // the read works because m_atomic keeps both classes alive.
        ParticleSetWriteTables(tables);
        const Bytes bytes = ExtensionOf(m_atomic);
        Atomic* read = ReadExtension(bytes);
        ASSERT_NE(read, nullptr) << tables;
        ExpectSameProperties(read);
        EXPECT_EQ(ParticleAtomicGetEmitter(read)->header.emitterClass,
                  ParticleAtomicGetEmitter(m_atomic)->header.emitterClass);
        // Written again, it differs only in owning its texture.
        Bytes expected = bytes;
        // The emitter's own flags are the word at byte 8, after the count and version at 0 and the
        // emitter class flags at 4.
        SetWord(expected, 8, WordAt(bytes, 8) | kEmitterOwnsTexture);
        EXPECT_EQ(ExtensionOf(read), expected) << tables;
        AtomicDestroy(read);
    }
}

TEST_F(ParticleStreamTest, StandardPropertyTakesItsStreamSize)
{
    Texture* texture = Standard(m_atomic)->texture;
    const std::int32_t withTexture = StandardEmitterStreamGetSize(ParticleAtomicGetEmitter(m_atomic));
    // Without a texture the sum is 156 + 64 + 64 + 128 + 32 + 16 + 20 = 480 bytes. With one, a
    // 12-byte chunk header and the texture's own size are added. The pointer is put back
    // afterwards so that TearDown can release it.
    Standard(m_atomic)->texture = nullptr;
    // The standard property, the colour, texture-coordinate, orientation, size and rotation ranges, the link.
    EXPECT_EQ(StandardEmitterStreamGetSize(ParticleAtomicGetEmitter(m_atomic)),
              156 + 64 + 64 + (64 + 64) + 32 + 16 + 20);
    Standard(m_atomic)->texture = texture;
    EXPECT_EQ(withTexture - 156,
              12 + static_cast<std::int32_t>(TextureStreamGetSize(texture)) + 64 + 64 + 128 + 32 + 16 + 20);
}

TEST_F(ParticleStreamTest, WithoutTablesTheClassesMustAlreadyExist)
{
    ParticleSetWriteTables(0);
    Bytes bytes = ExtensionOf(m_atomic);
    // The particle class flags of the first emitter name no class.
    SetWord(bytes, 12, 0x41);
    const LiveObjects before = CountLiveObjects();
    // 0x41 is a usable flag word, but no class with it exists at this point, and without tables
    // the reader has nothing to build one from.
    EXPECT_EQ(ReadExtension(bytes), nullptr);
    EXPECT_EQ(CountLiveObjects(), before);
}

// A stream of version 2: its emitter table's standard property is 168 bytes and the standard
// property has no rotation speed.
TEST_F(ParticleStreamTest, VersionTwoStreamsReadWithoutTheRotationSpeed)
{
    TextureDestroy(Standard(m_atomic)->texture);
    Standard(m_atomic)->texture = nullptr;
    ParticleEmitter* emitter = ParticleAtomicGetEmitter(m_atomic);
    const std::uint32_t particleTable = ParticlePropertyTableStreamGetSize(emitter->header.particleClass->table);
    const std::uint32_t emitterTable = ParticlePropertyTableStreamGetSize(emitter->header.emitterClass->table);
    Bytes bytes = ExtensionOf(m_atomic);
    // The low bits hold the emitter count and the top byte the version, so this word is
    // 0x02000001: one emitter, version 2.
    SetWord(bytes, 0, 1u | 2u << 24);
    // The emitter table chunk: its header, identifier and count, the ids, then the sizes.
    const std::int64_t tableAt = 4 + 20 + particleTable;
    // The table has eight entries: 12 bytes of header, 8 of identifier and count and 32 of ids
    // come before the sizes. The first size is the emitter header's, so the standard property's is
    // 4 further on, 56 bytes into the chunk.
    const std::int64_t sizeOfStandard = tableAt + 12 + 8 + 4 * 8 + 4;
    ASSERT_EQ(WordAt(bytes, sizeOfStandard), 172u);
    SetWord(bytes, sizeOfStandard, 168);
    const std::int64_t rotationAt = tableAt + emitterTable + 2 * kParticleClassChunkSize + 152;
    // 0x3FC00000 is 1.5f, the rotation speed from SetUp. The check proves that the offset is right
    // before four bytes are cut out there.
    ASSERT_EQ(WordAt(bytes, rotationAt), 0x3FC00000u);
    bytes.erase(bytes.begin() + rotationAt, bytes.begin() + rotationAt + 4);
    Atomic* read = ReadExtension(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Standard(read)->rotationSpeed, 0.0f);
    EXPECT_EQ(Standard(read)->maxParticles, 40);
    // The link is stored after the standard property, so a reader that still consumed the missing
    // four bytes would get a wrong value here.
    EXPECT_EQ(Link(read)->sourceBlend, 5u);
    EXPECT_EQ(ParticleAtomicGetEmitter(read)->header.emitterClass, emitter->header.emitterClass);
    AtomicDestroy(read);
}

TEST_F(ParticleStreamTest, MalformedExtensionsAreRefusedWithoutLeaks)
{
    const Bytes good = ExtensionOf(m_atomic);
    ParticleEmitter* emitter = ParticleAtomicGetEmitter(m_atomic);
    const std::uint32_t particleTable = ParticlePropertyTableStreamGetSize(emitter->header.particleClass->table);
    // Start of the emitter table's size list: the table's header, identifier, count and eight ids
    // come first. The header's size is at this offset and the standard property's 4 bytes later.
    const std::int64_t emitterSizes = 4 + 20 + particleTable + 12 + 8 + 4 * 8;
    struct Case {
        const char* rule;
        std::int64_t at;
        std::uint32_t value;
    };
    // Each case overwrites one word of a good stream, so a refusal can be put down to that word
    // alone. 0xFFFFFFFF reads as -1, and 0x7FFFFFFE is one below INT32_MAX, so adding a property's
    // size to it would overflow. The last offset passes eight ids and eight sizes, then a 12-byte
    // chunk header and one word.
    const Case cases[] = {
        {"no emitters", 0, 3u << 24},
        {"more emitters than the chunk holds", 0, 2u | 3u << 24},
        {"a newer version", 0, 1u | 4u << 24},
        {"no particles per block", 16, 0},
        {"negative particles per block", 16, 0xFFFFFFFF},
        {"a tables switch of 2", 20, 2},
        {"a standard property too small for the standard emitter", emitterSizes + 4, 100},
        {"a header too small", emitterSizes, 16},
        {"a header size next to the largest", emitterSizes, 0x7FFFFFFE},
        {"a class chunk naming no table", 4 + 20 + particleTable + 12 + 8 + 8 * 8 + 12 + 4, 0x1234},
    };
    const LiveObjects before = CountLiveObjects();
    for (const Case& c : cases) {
        Bytes bytes = good;
        SetWord(bytes, c.at, c.value);
        EXPECT_EQ(ReadExtension(bytes), nullptr) << c.rule;
        EXPECT_EQ(CountLiveObjects(), before) << c.rule;
    }
    // A step of 7 is odd, so the cuts fall at all four positions within a 32-bit word: 0, 7, 14
    // and 21 leave remainders 0, 3, 2 and 1. The first cut is an empty stream.
    for (std::size_t cut = 0; cut < good.size(); cut += 7) {
        EXPECT_EQ(ReadExtension(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))), nullptr) << cut;
    }
    EXPECT_EQ(CountLiveObjects(), before);
}

TEST_F(ParticleStreamTest, ClassCollectionBringsBackClassesWithTheirCallbacks)
{
    const Bytes bytes = WriteBytes([](Stream* s) { return ParticleClassCollectionStreamWrite(s) != 0; });
    ASSERT_EQ(bytes.size(), ParticleClassCollectionStreamGetSize());
    TextureDestroy(Standard(m_atomic)->texture);
    Standard(m_atomic)->texture = nullptr;
    // The emitter holds the last references to its classes. Destroying it makes them vanish, which
    // the next check confirms, so whatever is found after the read must come from the stream.
    DestroyEmitterAtomic(m_atomic);
    m_atomic = nullptr;
    ASSERT_EQ(ParticleEmitterClassFind(kGameEmitterFlags | kEmitterClassTexCoords | kEmitterClassOrientation), nullptr);
    ASSERT_TRUE(ReadBytes(bytes, [](Stream* s) { return ParticleClassCollectionStreamRead(s) != 0; }));
    const ParticleEmitterClass* emitterClass =
        ParticleEmitterClassFind(kGameEmitterFlags | kEmitterClassTexCoords | kEmitterClassOrientation);
    const ParticleClass* particleClass = ParticleClassFind(kGameParticleFlags);
    ASSERT_NE(emitterClass, nullptr);
    ASSERT_NE(particleClass, nullptr);
    EXPECT_EQ(particleClass->table->identifier, 0x4460u);
    EXPECT_EQ(emitterClass->callbackCount, 1);
    EXPECT_EQ(emitterClass->callbacks[0].emit, &ParticleEmitCallback);
    EXPECT_EQ(particleClass->callbacks[0].update, &ParticleStandardUpdate);
    // TearDown reads and destroys m_atomic, so it needs a live one again.
    m_atomic = MakeEmitterAtomic(kGameEmitterFlags, kGameParticleFlags);
}

}  // namespace

}  // namespace ox::test
