/*
 * Tests how Direct3D 9 textures are written to streams and read back. Textures are built from DDS
 * files made in memory, written as a bare body or inside a dictionary, and read through a memory
 * stream. Round trips compare text descriptions of both sides; refusals come from patching a
 * written body. The byte offsets in the tests follow one layout: a 12-byte chunk header, 72 bytes
 * for platform, filter word and two names, 16 bytes of raster fields, then the levels, each behind
 * a 4-byte size.
 */
#include <cstring>
#include <map>
#include <string>

#include "d3d9_texture_fixture.h"
#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/texture.h"
#include "engine/core/texture_dictionary_stream.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_native_texture.h"
#include "engine/d3d9/d3d9_raster_create.h"

namespace ox::testing {

namespace {

// Closing a written memory stream hands its buffer and length to the caller. The bytes are copied
// out before the buffer is freed, so the result owns its storage.
std::vector<std::uint8_t> CloseWriter(Stream* stream)
{
    StreamMemory memory{nullptr, 0};
    StreamClose(stream, &memory);
    std::vector<std::uint8_t> bytes(memory.buffer, memory.buffer + memory.length);
    MemoryFree(memory.buffer);
    return bytes;
}

// The bytes of the first levels of a square texture (one level for a count of 0).
std::size_t ChainBytes(D3DFORMAT format, std::uint32_t side, std::uint32_t levels)
{
    std::size_t bytes = 0;
    // A DDS mip count of 0 still means one stored level, hence the lower bound of 1. For DXT1 with
    // side 8 and 4 levels the sum is 32 + 8 + 8 + 8 = 56, because levels below 4x4 still take a
    // whole 8-byte block.
    for (std::uint32_t level = 0; level < std::max(levels, 1u); ++level) {
        bytes += DDSLevelBytes(format, side, side, level);
    }
    return bytes;
}

// The stream is given a pointer into the vector, so the callback must not resize the vector while
// it reads.
template <typename Use> void WithReader(std::vector<std::uint8_t>& bytes, Use use)
{
    StreamMemory memory{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    Stream* stream = StreamOpen(kStreamTypeMemory, kStreamAccessRead, &memory);
    use(stream);
    StreamClose(stream, nullptr);
}

}  // namespace

class D3D9NativeTextureTest : public D3D9TextureTest {
protected:
    Texture* TextureFromDDS(const DDSFile& file, const char* name)
    {
        Raster* raster = ReadDDS(file.Bytes());
        // A helper that returns a value cannot use the ASSERT macros, which return without one, so
        // a failed read is reported here and the code runs on.
        EXPECT_NE(raster, nullptr) << name;
        Texture* texture = TextureCreate(raster);
        TextureSetName(texture, name);
        return texture;
    }

    // Everything a native texture keeps, face by face and level by level.
    std::string Describe(Texture* texture)
    {
        Raster* raster = texture->raster;
        // Two textures compare equal only if each of these fields matches, so a difference in
        // mask, filter word or device format shows up even when the pixels agree.
        std::string text = std::string(texture->name) + "|" + texture->mask + "|" +
                           std::to_string(TextureGetFilterAddressing(texture)) + "|" + std::to_string(raster->format) +
                           "|" + std::to_string(raster->width) + "x" + std::to_string(raster->height) + "|" +
                           std::to_string(raster->depth) + "|" + std::to_string(D3D9RasterData(raster)->d3dFormat) +
                           "|" + std::to_string(D3D9RasterHasAlpha(raster)) + "|";
        const bool cube = D3D9RasterIsCubeMap(raster);
        for (std::uint32_t face = 0; face < (cube ? 6u : 1u); ++face) {
            if (cube) {
                // The selected face is state of the raster, and LevelBytes takes no face of its
                // own, so the face has to be chosen before its levels are read.
                D3D9RasterSetCubeFace(raster, face);
            }
            for (std::int32_t level = 0; level < RasterGetNumLevels(raster); ++level) {
                const std::vector<std::uint8_t> bytes = LevelBytes(raster, level);
                // Level data is appended raw. A std::string carries zero bytes, so nothing is cut
                // short in the comparison.
                text.append(bytes.begin(), bytes.end()).append("/");
            }
        }
        if (cube) {
            // Face 0 is selected again so that describing a cube leaves it on its first face for
            // whoever uses it next.
            D3D9RasterSetCubeFace(raster, 0);
        }
        return text;
    }

    std::map<std::string, std::string> Contents(TextureDictionary* dictionary)
    {
        std::map<std::string, std::string> contents;
        // The list is circular and its head sits in the dictionary itself, so the walk ends on
        // coming back to the head; an empty dictionary gives an empty map.
        for (ListLink* link = dictionary->textures.next; link != &dictionary->textures; link = link->next) {
            Texture* texture = TextureFromDictionaryLink(link);
            // Keying by name makes the comparison independent of list order. Names must differ
            // within a dictionary, as a second texture of the same name would replace the first
            // here.
            contents[texture->name] = Describe(texture);
        }
        return contents;
    }

    std::vector<std::uint8_t> WriteBody(Texture* texture)
    {
        Stream* stream = StreamOpen(kStreamTypeMemory, kStreamAccessWrite, nullptr);
        EXPECT_EQ(D3D9NativeTextureStandardWrite(stream, texture, 0), 1);
        return CloseWriter(stream);
    }

    // The body is taken by value because the reader needs a mutable buffer, and callers can then
    // pass constant or patched bodies alike.
    Texture* ReadBody(std::vector<std::uint8_t> bytes)
    {
        Texture* texture = nullptr;
        WithReader(bytes, [&](Stream* stream) {
            const int read = D3D9NativeTextureStandardRead(stream, &texture, static_cast<std::int32_t>(bytes.size()));
            // The return value and the texture must agree: success comes with a texture, and
            // failure leaves the pointer null.
            EXPECT_EQ(read != 0, texture != nullptr);
        });
        return texture;
    }

    DDSFile Dxt1(std::uint32_t side, std::uint32_t levels, std::uint8_t seed)
    {
        DDSFile file;
        file.fourCC = D3DFMT_DXT1;
        file.width = side;
        file.height = side;
        file.mipCount = levels;
        // The data length follows the same side and level count as the header. A test that changes
        // the shape afterwards, as the cube tests do, must replace the data too.
        file.data = Pattern(ChainBytes(D3DFMT_DXT1, side, levels), seed);
        return file;
    }

    DDSFile Argb(std::uint32_t side, std::uint32_t levels, std::uint8_t seed)
    {
        DDSFile file;
        file.pixelFlags = kDDSPixelRGB | kDDSPixelAlpha;
        file.bitCount = 32;
        // The masks place alpha in the top byte and blue in the lowest, which is the layout of
        // D3DFMT_A8R8G8B8 used for the length below.
        file.masks[0] = 0xFF0000;
        file.masks[1] = 0xFF00;
        file.masks[2] = 0xFF;
        file.masks[3] = 0xFF000000;
        file.width = side;
        file.height = side;
        file.mipCount = levels;
        file.data = Pattern(ChainBytes(D3DFMT_A8R8G8B8, side, levels), seed);
        return file;
    }
};

TEST_F(D3D9NativeTextureTest, DictionaryOfCompressedPlainAndCubeTexturesWrittenAndReadBackIsIdentical)
{
    TextureDictionary* dictionary = TextureDictionaryCreate();
    Texture* compressed = TextureFromDDS(Dxt1(64, 7, 1), "gravel");
    TextureSetMaskName(compressed, "gravelmask");
    Texture* plain = TextureFromDDS(Argb(16, 5, 2), "paint");
    TextureSetFilterAddressing(plain, 0x2103);
    DDSFile cubeFile = Dxt1(8, 0, 3);
    cubeFile.caps2 = kDDSCaps2AllCube;
    // One 8x8 DXT1 face is 2 x 2 blocks of 8 bytes, so 32 bytes, and the file holds six of them.
    cubeFile.data = Pattern(32 * 6, 4);
    Texture* cube = TextureFromDDS(cubeFile, "sky");
    for (Texture* texture : {compressed, plain, cube}) {
        TextureDictionaryAddTexture(dictionary, texture);
    }
    Stream* writer = StreamOpen(kStreamTypeMemory, kStreamAccessWrite, nullptr);
    ASSERT_NE(TextureDictionaryStreamWrite(dictionary, writer), nullptr);
    std::vector<std::uint8_t> bytes = CloseWriter(writer);
    std::uint32_t word;
    // Two 12-byte chunk headers, the dictionary's and its inner one, come before this word. The
    // low half is the texture count and the high half the device.
    std::memcpy(&word, bytes.data() + 24, 4);
    EXPECT_EQ(word, 3u | 2u << 16) << "three textures of device 2";

    TextureDictionary* read = nullptr;
    TextureDictionaryReadStatus status{};
    // A failed ASSERT inside the lambda leaves only the lambda. The null check after it is what
    // stops the test.
    WithReader(bytes, [&](Stream* stream) {
        ASSERT_EQ(StreamFindChunk(stream, kChunkTextureDictionary, nullptr, nullptr), 1);
        read = TextureDictionaryStreamRead(stream, &status);
    });
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(status, TextureDictionaryReadStatus::Read);
    EXPECT_EQ(Contents(read), Contents(dictionary));
    EngineError error{};
    ErrorGet(&error);
    EXPECT_EQ(error.code, kErrorNone);
    TextureDictionaryDestroy(read);
    TextureDictionaryDestroy(dictionary);
}

TEST_F(D3D9NativeTextureTest, BodySizeCountsEveryLevelWithTheDevicePitch)
{
    Texture* texture = TextureFromDDS(Argb(256, 9, 0), "big");
    // The fixed part is 100 bytes; each level then adds its 4-byte size and its rows of 4 bytes
    // per pixel, so the 256x256 level adds 4 + 262144.
    std::uint32_t expected = 100;
    for (std::uint32_t level = 0; level < 9; ++level) {
        const std::uint32_t side = 256 >> level;
        expected += 4 + side * 4 * side;
    }
    std::uint32_t size = 0;
    ASSERT_EQ(D3D9NativeTextureStandardGetSize(&size, texture, 0), 1);
    EXPECT_EQ(size, expected);
    EXPECT_EQ(WriteBody(texture).size(), expected);
    TextureDestroy(texture);

    Texture* small = TextureFromDDS(Dxt1(64, 7, 0), "small");
    const std::vector<std::uint8_t> body = WriteBody(small);
    std::uint32_t topLevel;
    std::memcpy(&topLevel, body.data() + 100, 4);
    // 64 pixels are 16 blocks, giving 16 block rows with a pitch of 16 * 8 = 128 bytes.
    EXPECT_EQ(topLevel, 16u * 128u);
    std::uint32_t last;
    // Stepping back over the last level's 8 data bytes and its 4-byte size lands on that size.
    std::memcpy(&last, body.data() + body.size() - 8 - 4, 4);
    EXPECT_EQ(last, 8u) << "a 1x1 level is one block row of the pitch";
    TextureDestroy(small);

    Texture* empty = TextureCreate(nullptr);
    ASSERT_EQ(D3D9NativeTextureStandardGetSize(&size, empty, 0), 1);
    // Without a raster the 16 bytes of raster fields and the levels drop out: 100 - 16 = 84.
    EXPECT_EQ(size, 84u);
    TextureDestroy(empty);
}

TEST_F(D3D9NativeTextureTest, FilterAndAddressingTravelInTheirBits)
{
    Texture* texture = TextureFromDDS(Dxt1(4, 0, 0), "t");
    // Filter 3 fills the low byte, U addressing 1 bits 8 to 11 and V addressing 2 bits 12 to 15,
    // which makes 0x2103. The texture keeps the two addressing values together in one byte, 0x21.
    TextureSetFilterAddressing(texture, 3 | 1 << 8 | 2 << 12);
    const std::vector<std::uint8_t> body = WriteBody(texture);
    std::uint32_t word;
    std::memcpy(&word, body.data() + 16, 4);
    EXPECT_EQ(word, 0x2103u);
    Texture* read = ReadBody(body);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->filterMode, 3);
    EXPECT_EQ(read->addressing, 0x21);
    TextureDestroy(read);
    TextureDestroy(texture);
}

TEST_F(D3D9NativeTextureTest, BrokenBodiesReadAsNoTexture)
{
    Texture* texture = TextureFromDDS(Dxt1(8, 4, 1), "stone");
    const std::vector<std::uint8_t> good = WriteBody(texture);
    TextureDestroy(texture);
    // The unpatched body has to read first; otherwise the refusals below could have a cause other
    // than the patch.
    Texture* again = ReadBody(good);
    ASSERT_NE(again, nullptr);
    TextureDestroy(again);

    std::vector<std::vector<std::uint8_t>> broken;
    // Each call patches a fresh copy of the good body, so a broken body has one fault and its
    // index in the failure message points to the patch.
    const auto with = [&](std::size_t at, std::vector<std::uint8_t> value) {
        std::vector<std::uint8_t> bytes = good;
        std::memcpy(bytes.data() + at, value.data(), value.size());
        broken.push_back(bytes);
    };
    with(12, {8, 0, 0, 0});                        // platform id 8
    with(8, {0, 0, 0x34, 0});                      // version 0x34000
    with(8, {0x02, 0, 0x01, 0xFC});                // a version beyond the newest
    with(20, std::vector<std::uint8_t>(32, 'a'));  // a name without its terminator
    with(92, {0, 0});                              // width 0
    with(97, {9});                                 // more levels than 8x8 has
    with(100, {0, 1, 0, 0});                       // a level larger than the device's
    // This cut falls inside the data of the last level, and the next one inside the raster fields,
    // which run from byte 84 to 99.
    broken.emplace_back(good.begin(), good.end() - 3);
    broken.emplace_back(good.begin(), good.begin() + 90);
    for (std::size_t i = 0; i < broken.size(); ++i) {
        EXPECT_EQ(ReadBody(broken[i]), nullptr) << i;
    }
    EngineError error{};
    ErrorGet(&error);
}

TEST_F(D3D9NativeTextureTest, BodiesADictionaryCannotHoldReadAsNoTexture)
{
    DDSFile cubeFile = Dxt1(4, 0, 5);
    cubeFile.caps2 = kDDSCaps2AllCube;
    cubeFile.data = Pattern(8 * 6, 6);
    Texture* cube = TextureFromDDS(cubeFile, "sky");
    const std::vector<std::uint8_t> cubeBody = WriteBody(cube);
    TextureDestroy(cube);
    // Claims a 4 x 256 cube whose first face level holds the 64 bytes such a face would.
    std::vector<std::uint8_t> tallCube = cubeBody;
    tallCube[95] = 1;
    tallCube[100] = 64;
    // The first face's 8 data bytes end at 112, so 56 more bring its data to the 64 that the size
    // word now gives.
    tallCube.insert(tallCube.begin() + 112, 56, 0xAB);
    Texture* plain = TextureFromDDS(Argb(4, 0, 7), "wall");
    const std::vector<std::uint8_t> plainBody = WriteBody(plain);
    TextureDestroy(plain);
    Texture* again = ReadBody(plainBody);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->raster->type, kRasterTypeTexture);
    TextureDestroy(again);

    struct Case {
        const std::vector<std::uint8_t>* body;
        std::size_t at;
        std::vector<std::uint8_t> value;
        const char* what;
    };
    // The height is two bytes, low byte first, so {0, 1} at 94 reads as 256. Byte 98 holds the
    // raster type.
    const Case cases[] = {
        // A cube's faces are square; a taller one would have its levels read past the device's faces.
        {&tallCube, 94, {0, 1}, "cube of 4 x 256"},
        {&plainBody, 98, {kRasterTypeCamera}, "camera raster"},
        {&plainBody, 98, {kRasterTypeCameraTexture}, "camera texture"},
        {&plainBody, 98, {kRasterTypeZBuffer}, "z-buffer"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = *c.body;
        std::memcpy(bytes.data() + c.at, c.value.data(), c.value.size());
        EXPECT_EQ(ReadBody(bytes), nullptr) << c.what;
    }
    EngineError error{};
    ErrorGet(&error);
}

}  // namespace ox::testing
