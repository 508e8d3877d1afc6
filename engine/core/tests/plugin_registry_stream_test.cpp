/*
 * Exercises how a plug-in registry writes, sizes, reads and skips the extension chunk that carries
 * per-object plug-in data. The fixture rebuilds a registry of two plug-ins, whose callbacks report
 * through variables at namespace scope, since they get no pointer to the running test. A test
 * either writes an object and compares the bytes, or builds a byte vector by hand, opens a reader
 * on it and checks the object afterwards. Where a read or skip must succeed, a marker word behind
 * the chunk shows that the stream stopped exactly at its end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core_modules_fixture.h"
#include "engine/core/chunk.h"
#include "engine/core/plugin_registry.h"
#include "engine/core/plugin_registry_stream.h"
#include "engine/core/stream_typed.h"

namespace ox::test {

namespace {

// An object kind with two plug-ins: 0x120 keeps a 32-bit value, 0x130 a count of bytes that it
// reads (and may be told to read fewer or more of than its sub-chunk holds).
struct Thing {
    std::uint32_t own;
};

constexpr std::uint32_t kValuePlugin = 0x120;
constexpr std::uint32_t kBytesPlugin = 0x130;
constexpr std::uint32_t kUnknownPlugin = 0x1FF;

PluginRegistry thingRegistry = PluginRegistryMake(sizeof(Thing));
std::int32_t valueOffset;
std::int32_t bytesOffset;
// Plug-in ids in the order in which their always callbacks ran.
std::vector<std::uint32_t> alwaysCalls;
// Zero or more makes ReadBytes ask for that many bytes, whatever length it is given.
std::int32_t bytesToConsume = -1;  // -1: exactly the sub-chunk
// What AlwaysValue returns; 0 makes the read fail. AlwaysBytes does not look at it.
int alwaysResult = 1;

// An object with room behind it for plug-in data. The registered offsets count from the start of
// the object, and the two 4-byte areas must fit in the 32 spare bytes. The registry gets no
// constructors, so tests zero the storage with {}.
struct ThingStorage {
    Thing thing;
    std::uint8_t areas[32];
};

std::uint32_t& ValueOf(ThingStorage& storage)
{
    return *reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(&storage) + valueOffset);
}

std::uint32_t& BytesOf(ThingStorage& storage)
{
    return *reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(&storage) + bytesOffset);
}

template <typename T> T& Area(void* object, std::int32_t offset)
{
    return *reinterpret_cast<T*>(static_cast<std::uint8_t*>(object) + offset);
}

template <typename T> const T& Area(const void* object, std::int32_t offset)
{
    return *reinterpret_cast<const T*>(static_cast<const std::uint8_t*>(object) + offset);
}

// Takes 4 bytes whatever length the sub-chunk has, and passes a failed read on as null.
Stream* ReadValue(Stream* stream, std::int32_t, void* object, std::int32_t offset, std::int32_t)
{
    return StreamReadInt32(stream, &Area<std::uint32_t>(object, offset), 4);
}

Stream* WriteValue(Stream* stream, std::int32_t, const void* object, std::int32_t offset, std::int32_t)
{
    return StreamWriteInt32(stream, &Area<std::uint32_t>(object, offset), 4);
}

// A size of 0 means no sub-chunk gets written, so a value of 0 takes no space in the stream and is
// simply what a zeroed object holds after reading.
std::int32_t ValueSize(const void* object, std::int32_t offset, std::int32_t)
{
    return Area<std::uint32_t>(object, offset) != 0 ? 4 : 0;
}

Stream* ReadBytes(Stream* stream, std::int32_t length, void* object, std::int32_t offset, std::int32_t)
{
    const std::uint32_t wanted = bytesToConsume < 0 ? static_cast<std::uint32_t>(length) : bytesToConsume;
    std::vector<std::uint8_t> bytes(wanted);
    const std::uint32_t count = StreamRead(stream, bytes.data(), wanted);
    // Stored before the short read is judged, so that a test can see how many bytes came through
    // even when the callback fails.
    Area<std::uint32_t>(object, offset) = count;
    return count == wanted ? stream : nullptr;
}

// The object keeps only a count, so the body is filler: length bytes of 0xEE, where length comes
// from BytesSize.
Stream* WriteBytes(Stream* stream, std::int32_t length, const void*, std::int32_t, std::int32_t)
{
    const std::vector<std::uint8_t> bytes(length, 0xEE);
    return StreamWrite(stream, bytes.data(), length);
}

std::int32_t BytesSize(const void* object, std::int32_t offset, std::int32_t)
{
    return static_cast<std::int32_t>(Area<std::uint32_t>(object, offset));
}

int AlwaysValue(void*, std::int32_t, std::int32_t)
{
    alwaysCalls.push_back(kValuePlugin);
    return alwaysResult;
}

int AlwaysBytes(void*, std::int32_t, std::int32_t)
{
    alwaysCalls.push_back(kBytesPlugin);
    return 1;
}

class ExtensionChunkTest : public CoreModulesTest {
protected:
    // Starts each registration from an empty registry, as thingRegistry outlives a single test.
    // The plug-ins are added first, because the stream and always callbacks name them by id. The
    // test switches go back to their defaults here too.
    void RegisterPlugins() override
    {
        thingRegistry = PluginRegistryMake(sizeof(Thing));
        valueOffset = PluginRegistryAddPlugin(&thingRegistry, 4, kValuePlugin, nullptr, nullptr, nullptr);
        bytesOffset = PluginRegistryAddPlugin(&thingRegistry, 4, kBytesPlugin, nullptr, nullptr, nullptr);
        // A negative offset means a refused plug-in, and would make ValueOf and Area point in
        // front of the object.
        ASSERT_GE(valueOffset, 0);
        ASSERT_GE(bytesOffset, 0);
        PluginRegistryAddPluginStream(&thingRegistry, kValuePlugin, ReadValue, WriteValue, ValueSize);
        PluginRegistryAddPluginStream(&thingRegistry, kBytesPlugin, ReadBytes, WriteBytes, BytesSize);
        PluginRegistryAddPluginStreamAlwaysCallback(&thingRegistry, kValuePlugin, AlwaysValue);
        PluginRegistryAddPluginStreamAlwaysCallback(&thingRegistry, kBytesPlugin, AlwaysBytes);
        alwaysCalls.clear();
        bytesToConsume = -1;
        alwaysResult = 1;
    }

    // An extension chunk with the given sub-chunks (id, body length, body byte), then a marker word.
    struct SubChunk {
        std::uint32_t id;
        std::uint32_t length;
        std::uint8_t fill;
    };
    // The body is built first because the outer header needs its size. Sub-chunks of 8 and 4 bytes
    // give 12 + 8 + 12 + 4 = 36, as each header takes 12 bytes; the outer header and the marker
    // are not counted.
    static std::vector<std::uint8_t> Extension(const std::vector<SubChunk>& subChunks)
    {
        std::vector<std::uint8_t> body;
        for (const SubChunk& sub : subChunks) {
            AppendHeader(body, sub.id, sub.length);
            body.insert(body.end(), sub.length, sub.fill);
        }
        std::vector<std::uint8_t> bytes;
        AppendHeader(bytes, kChunkExtension, static_cast<std::uint32_t>(body.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        AppendWord(bytes, kMarker);
        return bytes;
    }

    // The marker is the last word of the stream, so a reader left too early sees other bytes and
    // one left too late runs out of data.
    static void ExpectAtMarker(Stream* stream)
    {
        std::uint32_t marker = 0;
        ASSERT_NE(StreamReadInt32(stream, &marker, 4), nullptr);
        EXPECT_EQ(marker, kMarker);
    }

    static constexpr std::uint32_t kMarker = 0xC0FFEE00;
};

TEST_F(ExtensionChunkTest, RoundTripOfEveryPluginWithData)
{
    ThingStorage written{};
    ValueOf(written) = 0xA1B2C3D4;
    BytesOf(written) = 6;
    // Two headers of 12 bytes with bodies of 4 and 6 make 34. The outer header is not part of the
    // size, which is why the same 34 stands in it below.
    EXPECT_EQ(PluginRegistryGetDataChunksSize(&thingRegistry, &written), 12 + 4 + 12 + 6);
    Stream* writer = OpenWriter();
    ASSERT_EQ(PluginRegistryWriteDataChunks(&thingRegistry, writer, &written), &thingRegistry);
    std::vector<std::uint8_t> bytes = CloseWriter(writer);
    std::vector<std::uint8_t> expected;
    AppendHeader(expected, kChunkExtension, 34);
    AppendHeader(expected, kValuePlugin, 4);
    AppendWord(expected, 0xA1B2C3D4);
    AppendHeader(expected, kBytesPlugin, 6);
    expected.insert(expected.end(), 6, 0xEE);
    EXPECT_EQ(bytes, expected);
    // Added only after the comparison, since the writer does not produce a marker.
    AppendWord(bytes, kMarker);

    ThingStorage read{};
    Stream* reader = OpenReader(bytes);
    ASSERT_EQ(PluginRegistryReadDataChunks(&thingRegistry, reader, &read), &thingRegistry);
    EXPECT_EQ(ValueOf(read), 0xA1B2C3D4u);
    EXPECT_EQ(BytesOf(read), 6u);
    EXPECT_EQ(alwaysCalls, (std::vector<std::uint32_t>{kValuePlugin, kBytesPlugin}));
    ExpectAtMarker(reader);
    StreamClose(reader, nullptr);
}

TEST_F(ExtensionChunkTest, ObjectWithoutPluginDataWritesAnEmptyExtension)
{
    ThingStorage empty{};
    Stream* writer = OpenWriter();
    ASSERT_EQ(PluginRegistryWriteDataChunks(&thingRegistry, writer, &empty), &thingRegistry);
    std::vector<std::uint8_t> expected;
    // The header is written even with nothing to hold, so a reader still finds an extension chunk
    // behind the object.
    AppendHeader(expected, kChunkExtension, 0);
    EXPECT_EQ(CloseWriter(writer), expected);
}

TEST_F(ExtensionChunkTest, UnknownSubChunksAreSkippedAndEveryAlwaysCallbackRuns)
{
    std::vector<std::uint8_t> bytes = Extension({{kUnknownPlugin, 10, 0x55}, {kValuePlugin, 4, 0x11}});
    ThingStorage read{};
    Stream* reader = OpenReader(bytes);
    ASSERT_EQ(PluginRegistryReadDataChunks(&thingRegistry, reader, &read), &thingRegistry);
    // Four equal bytes give the same word in either byte order.
    EXPECT_EQ(ValueOf(read), 0x11111111u);
    // The bytes plug-in has no sub-chunk here, yet its always callback runs, in order of
    // registration.
    EXPECT_EQ(alwaysCalls, (std::vector<std::uint32_t>{kValuePlugin, kBytesPlugin}));
    ExpectAtMarker(reader);
    StreamClose(reader, nullptr);
}

TEST_F(ExtensionChunkTest, StreamEndsUpAfterTheSubChunkWhateverTheReaderConsumed)
{
    // Of 8 bytes the reader takes none, then 3. The registry has to pass over the remaining 8 or 5
    // itself, or the header of the value sub-chunk would be read from the wrong place.
    for (std::int32_t consumed : {0, 3}) {
        bytesToConsume = consumed;
        std::vector<std::uint8_t> bytes = Extension({{kBytesPlugin, 8, 0x22}, {kValuePlugin, 4, 0x33}});
        ThingStorage read{};
        Stream* reader = OpenReader(bytes);
        ASSERT_EQ(PluginRegistryReadDataChunks(&thingRegistry, reader, &read), &thingRegistry);
        EXPECT_EQ(BytesOf(read), static_cast<std::uint32_t>(consumed));
        EXPECT_EQ(ValueOf(read), 0x33333333u);
        ExpectAtMarker(reader);
        StreamClose(reader, nullptr);
    }
}

TEST_F(ExtensionChunkTest, ReaderCannotReadPastItsSubChunk)
{
    // The sub-chunk holds 8 bytes and more data follows it in the stream. A count of 8 shows that
    // the read was cut off at the sub-chunk and did not run into the next header.
    bytesToConsume = 12;
    std::vector<std::uint8_t> bytes = Extension({{kBytesPlugin, 8, 0x22}, {kValuePlugin, 4, 0x33}});
    ThingStorage read{};
    Stream* reader = OpenReader(bytes);
    EXPECT_EQ(PluginRegistryReadDataChunks(&thingRegistry, reader, &read), nullptr);
    EXPECT_EQ(BytesOf(read), 8u);
    EXPECT_EQ(TakeError().code, kErrorEndOfStream);
    StreamClose(reader, nullptr);
}

TEST_F(ExtensionChunkTest, SubChunksThatDoNotFitTheExtensionBodyAreRefused)
{
    struct Case {
        const char* what;
        std::uint32_t extensionSize;
        std::uint32_t subLength;
    };
    // With a body of 16, a sub-chunk of 12 + 40 = 52 is too long. 12 + 0xFFFFFFF8 wraps to 4 in 32
    // bits and would seem to fit, so the check must not add that way. A body of 8 cannot hold a
    // 12-byte header. In the last case the length fits the body when unsigned, but turns negative
    // in the signed length that the read callbacks take.
    const Case cases[] = {
        {"sub-chunk longer than the body", 12 + 4, 40},
        {"sub-chunk length that wraps", 12 + 4, 0xFFFFFFF8},
        {"body too short for a header", 8, 0},
        {"length beyond a signed 32-bit value", 0xFFFFFFF0, 0x80000000},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes;
        AppendHeader(bytes, kChunkExtension, c.extensionSize);
        AppendHeader(bytes, kValuePlugin, c.subLength);
        // Enough data for the 40-byte sub-chunk, so that case cannot fail merely because the
        // stream ends. A value read by mistake would be 0x44444444 and not the 0 expected below.
        bytes.insert(bytes.end(), 64, 0x44);
        ThingStorage read{};
        Stream* reader = OpenReader(bytes);
        EXPECT_EQ(PluginRegistryReadDataChunks(&thingRegistry, reader, &read), nullptr) << c.what;
        EXPECT_EQ(ValueOf(read), 0u) << c.what;
        EXPECT_EQ(TakeError().code, kErrorRead) << c.what;
        StreamClose(reader, nullptr);

        // The failed read leaves its stream somewhere inside the chunk, so skipping is tried on a
        // fresh one.
        reader = OpenReader(bytes);
        EXPECT_EQ(PluginRegistrySkipDataChunks(&thingRegistry, reader), nullptr) << c.what;
        StreamClose(reader, nullptr);
    }
}

TEST_F(ExtensionChunkTest, FailingAlwaysCallbackFailsTheRead)
{
    alwaysResult = 0;
    // With no sub-chunks, the failure can only come from the always callback.
    std::vector<std::uint8_t> bytes = Extension({});
    ThingStorage read{};
    Stream* reader = OpenReader(bytes);
    EXPECT_EQ(PluginRegistryReadDataChunks(&thingRegistry, reader, &read), nullptr);
    StreamClose(reader, nullptr);
}

TEST_F(ExtensionChunkTest, SkipPassesOverTheWholeExtension)
{
    std::vector<std::uint8_t> bytes;
    // A struct chunk stands in front, so the skip has to pass over it to find the extension.
    AppendHeader(bytes, kChunkStruct, 4);
    AppendWord(bytes, 0);
    const std::vector<std::uint8_t> extension = Extension({{kValuePlugin, 4, 1}, {kUnknownPlugin, 3, 2}});
    bytes.insert(bytes.end(), extension.begin(), extension.end());
    Stream* reader = OpenReader(bytes);
    ASSERT_EQ(PluginRegistrySkipDataChunks(&thingRegistry, reader), &thingRegistry);
    ExpectAtMarker(reader);
    // Skipping touches no object, so there is nothing for the always callbacks to act on.
    EXPECT_TRUE(alwaysCalls.empty());
    StreamClose(reader, nullptr);
}

TEST_F(ExtensionChunkTest, ExtensionWithABadVersionIsRefused)
{
    // Laid out by hand so that the header can carry a version the reader turns down. The error
    // code tells this apart from the refused sizes above.
    std::vector<std::uint8_t> bytes = {3, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x03, 0, 0};
    ThingStorage read{};
    Stream* reader = OpenReader(bytes);
    EXPECT_EQ(PluginRegistryReadDataChunks(&thingRegistry, reader, &read), nullptr);
    EXPECT_EQ(TakeError().code, kErrorBadChunkVersion);
    StreamClose(reader, nullptr);
}

}  // namespace

}  // namespace ox::test
