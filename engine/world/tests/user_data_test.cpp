/*
 * Checks the named arrays of integers, reals or texts that user data attaches to engine objects,
 * both in memory and in streams. Some tests compare a sub-chunk body with bytes built by hand;
 * others write a whole geometry or camera and read it back. Malformed bodies are fed straight to
 * the reader and, in one test, patched into a complete model file. Wherever a read is refused, the
 * count of live objects must return to its earlier value, so partly read arrays have to be freed.
 */
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/camera_stream.h"
#include "engine/core/chunk.h"
#include "engine/core/frame.h"
#include "engine/core/texture.h"
#include "engine/world/geometry.h"
#include "engine/world/light.h"
#include "engine/world/material.h"
#include "engine/world/user_data.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_registries.h"
#include "world_fixture.h"

namespace ox::test {

namespace {

class UserDataTest : public WorldTest {
protected:
    // The plugin must be attached before a test creates its objects, because the arrays are found
    // through the plugin's offset within each object.
    void RegisterPlugins() override { ASSERT_EQ(UserDataPluginAttach(), 1); }

    static std::int32_t GeometryOffset() { return GeometryGetPluginOffset(kPluginIdUserData); }

    // The sub-chunk body the geometry's user data writes.
    static Bytes Body(const Geometry* geometry)
    {
        // A null from the writer becomes false, which marks the write as failed.
        return WriteBytes(
            [&](Stream* stream) { return UserDataStreamWrite(stream, 0, geometry, GeometryOffset(), 0) != nullptr; });
    }

    // Reads a body into the geometry as its sub-chunk reader would.
    static bool ReadBody(const Bytes& body, Geometry* geometry)
    {
        return ReadBytes(body, [&](Stream* stream) {
            // The body's own size is passed as the sub-chunk length, so a count or length that
            // reaches past the body also reaches past the limit the reader is given.
            return UserDataStreamRead(stream, static_cast<std::int32_t>(body.size()), geometry, GeometryOffset(), 0) !=
                   nullptr;
        });
    }
};

// Little-endian words and texts of a hand-made body.
struct BodyBuilder {
    Bytes bytes;
    BodyBuilder& Word(std::int32_t value)
    {
        // Copies the value's bytes as they lie in memory, which gives little-endian words on a
        // little-endian machine.
        const auto* b = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), b, b + 4);
        return *this;
    }
    // The length word, then that many bytes of the text (its zero among them when it is long enough).
    BodyBuilder& Text(const char* text, std::int32_t length)
    {
        Word(length);
        // The length may be at most the text plus its zero: "a" with 2 includes the zero, while
        // "ab" with 2 leaves it out.
        bytes.insert(bytes.end(), text, text + length);
        return *this;
    }
};

TEST_F(UserDataTest, AnIntegerArrayWithAOneLetterNameWritesTwentySixBytes)
{
    Geometry* geometry = GeometryCreate(0, 0, 0);
    const std::int32_t index = GeometryAddUserDataArray(geometry, "a", kUserDataInt, 2);
    ASSERT_EQ(index, 0);
    UserDataArraySetInt(GeometryGetUserDataArray(geometry, index), 0, 2);
    UserDataArraySetInt(GeometryGetUserDataArray(geometry, index), 1, 3);
    // The sum is 4 for the array count, 4 for the name length, 2 for "a" and its zero, 4 for the
    // format, 4 for the element count and 2 * 4 for the values: 26. Nothing pads the name to a
    // word boundary.
    EXPECT_EQ(UserDataStreamGetSize(geometry, GeometryOffset(), 0), 26);
    EXPECT_EQ(Body(geometry), BodyBuilder{}.Word(1).Text("a", 2).Word(1).Word(2).Word(2).Word(3).bytes);
    GeometryDestroy(geometry);
}

TEST_F(UserDataTest, ARemovedArrayLeavesItsRecordAtTheEndForTheNextAdd)
{
    Geometry* geometry = GeometryCreate(0, 0, 0);
    for (const char* name : {"first", "second", "third"}) {
        GeometryAddUserDataArray(geometry, name, kUserDataReal, 1);
    }
    GeometryRemoveUserDataArray(geometry, 0);
    EXPECT_EQ(GeometryGetUserDataArrayCount(geometry), 2);
    // The later arrays move down by one, so an index kept from before a removal may now name
    // another array.
    EXPECT_STREQ(UserDataArrayGetName(GeometryGetUserDataArray(geometry, 0)), "second");
    // The add takes index 2, just after the two remaining arrays, and turns a record that held
    // reals into one that holds integers.
    EXPECT_EQ(GeometryAddUserDataArray(geometry, "fourth", kUserDataInt, 1), 2);
    EXPECT_EQ(GeometryGetUserDataArrayCount(geometry), 3);
    GeometryDestroy(geometry);
}

TEST_F(UserDataTest, OutOfRangeIndicesAnswerNothingAndChangeNothing)
{
    Geometry* geometry = GeometryCreate(0, 0, 0);
    // An array of no elements is valid, and it makes even index 0 out of range.
    const std::int32_t empty = GeometryAddUserDataArray(geometry, "KorvathData.Component", kUserDataInt, 0);
    const std::int32_t texts = GeometryAddUserDataArray(geometry, nullptr, kUserDataString, 1);
    UserDataArray* ints = GeometryGetUserDataArray(geometry, empty);
    UserDataArray* strings = GeometryGetUserDataArray(geometry, texts);
    EXPECT_EQ(UserDataArrayGetInt(ints, 0), 0);
    EXPECT_EQ(UserDataArrayGetInt(ints, -1), 0);
    // The write is dropped, so the read after it still answers 0.
    UserDataArraySetInt(ints, 0, 7);
    EXPECT_EQ(UserDataArrayGetInt(ints, 0), 0);
    UserDataArraySetString(strings, 1, "past the end");
    UserDataArraySetString(strings, -1, "before the start");
    EXPECT_EQ(UserDataArrayGetString(strings, 1), nullptr);
    // Index 0 is in range here; it answers null because no text has been set.
    EXPECT_EQ(UserDataArrayGetString(strings, 0), nullptr);
    EXPECT_EQ(UserDataArrayGetReal(strings, 0), 0.0f) << "a text array has no reals";
    EXPECT_EQ(GeometryGetUserDataArray(geometry, -1), nullptr);
    // Two arrays exist, so 2 is the first index past the end.
    EXPECT_EQ(GeometryGetUserDataArray(geometry, 2), nullptr);
    GeometryDestroy(geometry);
}

TEST_F(UserDataTest, EveryFormatRoundTripsThroughAModelFile)
{
    Material* material = MaterialCreate();
    Geometry* geometry = MakeGrid(1, 1, kGeometryPositions, material);
    // The geometry holds its own reference to the material, so the test can give up its own at
    // once.
    MaterialDestroy(material);
    ASSERT_NE(geometry, nullptr);
    const std::int32_t ints = GeometryAddUserDataArray(geometry, "KorvathData.Component", kUserDataInt, 1);
    const std::int32_t reals = GeometryAddUserDataArray(geometry, nullptr, kUserDataReal, 2);
    const std::int32_t texts = GeometryAddUserDataArray(geometry, "names", kUserDataString, 3);
    const std::int32_t none = GeometryAddUserDataArray(geometry, "empty", kUserDataString, 0);
    UserDataArraySetInt(GeometryGetUserDataArray(geometry, ints), 0, 42);
    UserDataArraySetReal(GeometryGetUserDataArray(geometry, reals), 1, -2.5f);
    UserDataArraySetString(GeometryGetUserDataArray(geometry, texts), 0, "turret");
    // Element 1 is left unset between a real text and an empty one. The file must keep null and
    // empty apart: null has length 0, while an empty text still has its zero to write.
    UserDataArraySetString(GeometryGetUserDataArray(geometry, texts), 2, "");
    const Bytes bytes = WriteBytes([&](Stream* stream) { return GeometryStreamWrite(geometry, stream) != nullptr; });
    GeometryDestroy(geometry);

    Geometry* read = ReadBytes(bytes, [](Stream* stream) {
        // The reader expects the stream to stand just inside the geometry chunk, so the chunk has
        // to be found first.
        return StreamFindChunk(stream, kChunkGeometry, nullptr, nullptr) ? GeometryStreamRead(stream) : nullptr;
    });
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(GeometryGetUserDataArrayCount(read), 4);
    // Arrays come back in the order they were added, so the indices from before the write still
    // apply.
    const UserDataArray* component = GeometryGetUserDataArray(read, ints);
    EXPECT_STREQ(UserDataArrayGetName(component), "KorvathData.Component");
    EXPECT_EQ(UserDataArrayGetInt(component, 0), 42);
    EXPECT_EQ(UserDataArrayGetName(GeometryGetUserDataArray(read, reals)), nullptr);
    EXPECT_EQ(UserDataArrayGetReal(GeometryGetUserDataArray(read, reals), 1), -2.5f);
    const UserDataArray* names = GeometryGetUserDataArray(read, texts);
    EXPECT_STREQ(UserDataArrayGetString(names, 0), "turret");
    EXPECT_EQ(UserDataArrayGetString(names, 1), nullptr) << "a null text writes length 0 and reads back null";
    EXPECT_STREQ(UserDataArrayGetString(names, 2), "");
    EXPECT_EQ(UserDataArrayGetFormat(GeometryGetUserDataArray(read, none)), kUserDataString);
    EXPECT_EQ(UserDataArrayGetElementCount(GeometryGetUserDataArray(read, none)), 0);
    GeometryDestroy(read);
}

TEST_F(UserDataTest, ACopiedObjectOwnsItsArrays)
{
    Material* source = MaterialCreate();
    const std::int32_t index = MaterialAddUserDataArray(source, "tags", kUserDataString, 1);
    UserDataArraySetString(MaterialGetUserDataArray(source, index), 0, "chrome");
    Material* copy = MaterialClone(source);
    ASSERT_NE(copy, nullptr);
    // Replacing the copy's text must not reach the source, which would happen if the clone shared
    // the array or its string.
    UserDataArraySetString(MaterialGetUserDataArray(copy, index), 0, "rust");
    EXPECT_STREQ(UserDataArrayGetString(MaterialGetUserDataArray(source, index), 0), "chrome");
    EXPECT_STREQ(UserDataArrayGetString(MaterialGetUserDataArray(copy, index), 0), "rust");
    MaterialDestroy(copy);
    MaterialDestroy(source);
}

TEST_F(UserDataTest, EachOfTheSevenKindsCarriesArrays)
{
    Camera* camera = CameraCreate();
    CameraAddUserDataArray(camera, "lens", kUserDataReal, 1);
    UserDataArraySetReal(CameraGetUserDataArray(camera, 0), 0, 0.5f);
    // The camera makes a full trip through its own stream format; the frame, light and texture
    // below are checked in memory only.
    const Bytes bytes = WriteBytes([&](Stream* stream) { return CameraStreamWrite(camera, stream) != nullptr; });
    CameraDestroy(camera);
    Camera* read = ReadBytes(bytes, [](Stream* stream) {
        return StreamFindChunk(stream, kChunkCamera, nullptr, nullptr) ? CameraStreamRead(stream) : nullptr;
    });
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(UserDataArrayGetReal(CameraGetUserDataArray(read, 0), 0), 0.5f);
    CameraDestroy(read);

    Frame* frame = FrameCreate();
    Light* light = LightCreate(kLightAmbient);
    Texture* texture = MakeNamedTexture("skin");
    EXPECT_EQ(FrameAddUserDataArray(frame, "f", kUserDataInt, 1), 0);
    EXPECT_EQ(LightAddUserDataArray(light, "l", kUserDataInt, 1), 0);
    EXPECT_EQ(TextureAddUserDataArray(texture, "t", kUserDataInt, 1), 0);
    // One array on each object gives 3.
    EXPECT_EQ(FrameGetUserDataArrayCount(frame) + LightGetUserDataArrayCount(light) +
                  TextureGetUserDataArrayCount(texture),
              3);
    // For the world sector, it is enough that the plugin has a place in it: an offset that is not
    // negative.
    EXPECT_GE(WorldSectorGetPluginOffset(kPluginIdUserData), 0);
    FrameDestroy(frame);
    LightDestroy(light);
    TextureDestroy(texture);
}

// The rule is the text printed when a row fails; the body is a whole sub-chunk.
struct MalformedBody {
    const char* rule;
    Bytes body;
};

std::vector<MalformedBody> MalformedBodies()
{
    // The words run: array count, then for each array a name length with its bytes, a format from
    // 1 to 3, an element count and the elements. The count 0x40000000 tests overflow: times 4
    // bytes it is 2 to the 32nd, which wraps to 0 in 32 bits and would pass a careless size check.
    // In the last row the first array is complete and the second ends after its format, so an
    // array already read must be released.
    return {
        {"negative array count", BodyBuilder{}.Word(-1).bytes},
        {"more arrays than the sub-chunk holds", BodyBuilder{}.Word(1000).Word(0).Word(1).Word(0).bytes},
        {"negative name length", BodyBuilder{}.Word(1).Word(-2).Word(1).Word(0).bytes},
        {"name longer than the sub-chunk", BodyBuilder{}.Word(1).Word(64).Word(1).Word(0).bytes},
        {"name without its zero", BodyBuilder{}.Word(1).Text("ab", 2).Word(1).Word(0).bytes},
        {"format 0", BodyBuilder{}.Word(1).Word(0).Word(0).Word(0).bytes},
        {"format 4", BodyBuilder{}.Word(1).Word(0).Word(4).Word(0).bytes},
        {"negative element count", BodyBuilder{}.Word(1).Word(0).Word(1).Word(-1).bytes},
        {"more integers than the sub-chunk holds",
         BodyBuilder{}.Word(1).Word(0).Word(1).Word(0x40000000).Word(5).bytes},
        {"text longer than the sub-chunk", BodyBuilder{}.Word(1).Word(0).Word(3).Word(1).Word(100).bytes},
        {"negative text length", BodyBuilder{}.Word(1).Word(0).Word(3).Word(1).Word(-5).bytes},
        {"text without its zero", BodyBuilder{}.Word(1).Word(0).Word(3).Word(1).Text("xyz", 3).bytes},
        {"second array cut short", BodyBuilder{}.Word(2).Word(0).Word(1).Word(1).Word(9).Word(0).Word(3).bytes},
    };
}

TEST_F(UserDataTest, MalformedSubChunksAreRefusedAndLeaveNothingBehind)
{
    Geometry* geometry = GeometryCreate(0, 0, 0);
    // Zero arrays is the smallest valid body; it shows that the refusals below come from the rows'
    // faults and not from the way the body is read.
    ASSERT_TRUE(ReadBody(BodyBuilder{}.Word(0).bytes, geometry)) << "no arrays";
    const LiveObjects before = CountLiveObjects();
    for (const MalformedBody& malformed : MalformedBodies()) {
        EXPECT_FALSE(ReadBody(malformed.body, geometry)) << malformed.rule;
        // The same geometry serves all rows, so each refusal must leave it with no arrays for the
        // next one.
        EXPECT_EQ(GeometryGetUserDataArrayCount(geometry), 0) << malformed.rule;
        EXPECT_EQ(CountLiveObjects(), before) << malformed.rule;
        // Clears the error of this row so that it does not carry over to the next.
        TakeError();
    }
    GeometryDestroy(geometry);
}

TEST_F(UserDataTest, AMalformedSubChunkFailsTheModelRead)
{
    Geometry* geometry = GeometryCreate(0, 0, 0);
    GeometryAddUserDataArray(geometry, "ab", kUserDataInt, 1);
    Bytes bytes = WriteBytes([&](Stream* stream) { return GeometryStreamWrite(geometry, stream) != nullptr; });
    GeometryDestroy(geometry);
    const std::int64_t subChunk = FindChunk(bytes, kPluginIdUserData);
    ASSERT_GE(subChunk, 0);
    // Skips the 12-byte chunk header, the array count, the name length and the three bytes of "ab"
    // with its zero, 23 bytes in all. Format 7 is outside 1 to 3.
    SetWord(bytes, subChunk + 12 + 4 + 4 + 3, 7);  // the format after the name "ab"
    const LiveObjects before = CountLiveObjects();
    Geometry* read = ReadBytes(bytes, [](Stream* stream) {
        return StreamFindChunk(stream, kChunkGeometry, nullptr, nullptr) ? GeometryStreamRead(stream) : nullptr;
    });
    EXPECT_EQ(read, nullptr);
    // The half-built geometry must be freed as well, not just its user data.
    EXPECT_EQ(CountLiveObjects(), before);
}

}  // namespace

}  // namespace ox::test
