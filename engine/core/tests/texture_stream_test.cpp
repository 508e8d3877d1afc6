/*
 * Checks that texture and texture dictionary chunks survive writing and reading, and that damaged
 * ones are refused with an error. Texture chunks carry names and settings but no pixels, so the
 * FakeLoaded callback supplies the texture and notes the mipmap settings in force. Dictionary
 * chunks carry whole native bodies, made and read by the fake texture driver. Several tests patch
 * bytes at fixed offsets, which rest on 12-byte chunk headers holding type, size and version stamp
 * in that order.
 */
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/core/texture_dictionary_stream.h"
#include "engine/core/texture_stream.h"
#include "texture_fixture.h"

namespace ox::test {

namespace {

// The mipmap settings seen by the latest FakeLoaded call. They stay at -1 until the callback first
// runs and are not reset between tests.
struct ReadSettings {
    std::int32_t mipmapping = -1;
    std::int32_t autoMipmapping = -1;
};
ReadSettings seenSettings;

Texture* FakeLoaded(const char* name, const char*)
{
    // Taken inside the callback because the stream reader changes these settings for the length of
    // the load and then puts the caller's back, so they could not be seen afterwards.
    seenSettings = ReadSettings{TextureGetMipmapping(), TextureGetAutoMipmapping()};
    Texture* texture = TextureCreate(RasterCreate(2, 2, 32, kRasterTypeTexture));
    TextureSetName(texture, name);
    return texture;
}

// A texture chunk body as a writer of any version would make it.
std::vector<std::uint8_t> TextureBody(std::uint32_t word, const char* name)
{
    std::vector<std::uint8_t> bytes;
    AppendHeader(bytes, kChunkStruct, 4);
    AppendWord(bytes, word);
    // Room for the name and at least one zero, rounded up to a multiple of four: "abc" gives 7 &
    // ~3 = 4, and "crate" gives 9 & ~3 = 8. The zero-filled buffer supplies the terminator and
    // padding.
    const std::uint32_t size = (static_cast<std::uint32_t>(std::strlen(name)) + 4) & ~3u;
    AppendHeader(bytes, kChunkString, size);
    std::vector<std::uint8_t> text(size, 0);
    std::memcpy(text.data(), name, std::strlen(name));
    bytes.insert(bytes.end(), text.begin(), text.end());
    // An empty mask name still takes a string chunk, with four zero bytes as its body.
    AppendHeader(bytes, kChunkString, 4);
    AppendWord(bytes, 0);
    AppendHeader(bytes, kChunkExtension, 0);
    return bytes;
}

// Keyed by name, so two dictionaries compare equal whatever their order. Each value joins the
// mask, filter and addressing, raster format and level bytes. Textures sharing a name would
// overwrite each other, so the tests give them distinct ones.
std::map<std::string, std::string> Contents(TextureDictionary* dictionary)
{
    std::map<std::string, std::string> contents;
    // The list is circular and the dictionary's own link is its end mark, so an empty list stops
    // the loop at once.
    for (ListLink* link = dictionary->textures.next; link != &dictionary->textures; link = link->next) {
        const Texture* texture = TextureFromDictionaryLink(link);
        contents[texture->name] = std::string(texture->mask) + ":" +
                                  std::to_string(TextureGetFilterAddressing(texture)) + ":" +
                                  std::to_string(texture->raster->format) + ":" + LevelBytes(texture);
    }
    return contents;
}

// Counts the live dictionaries, so one left behind by a failed read shows up as a changed count.
std::int32_t DictionaryCount()
{
    std::int32_t count = 0;
    TextureDictionaryForAll(
        [](TextureDictionary* d, void* n) {
            ++*static_cast<std::int32_t*>(n);
            return d;
        },
        &count);
    return count;
}

// Names from the front of the list to the back. New textures are linked at the front, so the
// newest comes first.
std::vector<std::string> Order(TextureDictionary* dictionary)
{
    std::vector<std::string> names;
    for (ListLink* link = dictionary->textures.next; link != &dictionary->textures; link = link->next) {
        names.emplace_back(TextureFromDictionaryLink(link)->name);
    }
    return names;
}

}  // namespace

class TextureStreamTest : public TextureTest {
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // Set after the base SetUp, so that it replaces the default reader.
        TextureSetReadCallback(&FakeLoaded);
    }

    // Expects the chunk's body without its own header, as TextureStreamRead starts from there.
    Texture* ReadTexture(std::vector<std::uint8_t> bytes)
    {
        Stream* stream = OpenReader(bytes);
        Texture* texture = TextureStreamRead(stream);
        StreamClose(stream, nullptr);
        return texture;
    }

    // A dictionary of several textures: plain and mipmapped, with different settings.
    TextureDictionary* MakeDictionary()
    {
        TextureDictionary* dictionary = TextureDictionaryCreate();
        // The textures differ in size, format and seed, so a mix-up of levels or settings between
        // them shows in Contents.
        Texture* plain = MakeTexture("plain", 4, 2, 0, 1);
        Texture* mipmapped = MakeTexture("levels", 8, 8, kRasterFormatMipmap, 50);
        Texture* masked = MakeTexture("masked", 2, 2, kRasterFormatMipmap, 200);
        TextureSetMaskName(masked, "maskedmask");
        TextureSetFilterAddressing(mipmapped, 0x2103);
        TextureDictionaryAddTexture(dictionary, plain);
        TextureDictionaryAddTexture(dictionary, mipmapped);
        TextureDictionaryAddTexture(dictionary, masked);
        return dictionary;
    }

    std::vector<std::uint8_t> WriteDictionary(TextureDictionary* dictionary)
    {
        Stream* stream = OpenWriter();
        EXPECT_NE(TextureDictionaryStreamWrite(dictionary, stream), nullptr);
        return CloseWriter(stream);
    }

    // Reads a whole dictionary chunk, header included.
    TextureDictionary* ReadDictionary(std::vector<std::uint8_t> bytes, TextureDictionaryReadStatus* status)
    {
        Stream* stream = OpenReader(bytes);
        TextureDictionary* dictionary = nullptr;
        // The dictionary reader starts behind the header that StreamFindChunk consumes. When no
        // such chunk is found, the status is set here, since the reader never runs.
        if (StreamFindChunk(stream, kChunkTextureDictionary, nullptr, nullptr)) {
            dictionary = TextureDictionaryStreamRead(stream, status);
        } else {
            *status = TextureDictionaryReadStatus::Refused;
        }
        StreamClose(stream, nullptr);
        return dictionary;
    }
};

TEST_F(TextureStreamTest, TextureChunkWritesItsSettingsAndNamesAndReadsBack)
{
    Texture* texture = MakeTexture("crate", 2, 2, kRasterFormatMipmap, 0);
    TextureSetMaskName(texture, "cratemask");
    TextureSetFilterAddressing(texture, 0x2103);
    Stream* stream = OpenWriter();
    ASSERT_NE(TextureStreamWrite(texture, stream), nullptr);
    std::vector<std::uint8_t> bytes = CloseWriter(stream);
    ASSERT_EQ(bytes.size(), kChunkHeaderSize + TextureStreamGetSize(texture));
    // The fixed 52 bytes are four 12-byte headers (struct, two strings, extension) and the 4-byte
    // settings word. "crate" pads to 8 and "cratemask" to 12. The size leaves out the chunk's own
    // header.
    EXPECT_EQ(TextureStreamGetSize(texture), 52u + 8u + 12u);
    std::uint32_t word;
    // The settings word lies behind two headers, the texture chunk's and the struct's, at 12 + 12
    // = 24.
    std::memcpy(&word, bytes.data() + 24, 4);
    EXPECT_EQ(word, 0x12103u) << "bit 16: levels not made by the driver";
    TextureDestroy(texture);

    // The outer header is cut off because ReadTexture takes only the body.
    Texture* read = ReadTexture(std::vector<std::uint8_t>(bytes.begin() + kChunkHeaderSize, bytes.end()));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->name, "crate");
    EXPECT_EQ(TextureGetFilterAddressing(read), 0x2103u);
    // Filter 3 asks for mipmaps and the set bit 16 rules out automatic ones, so the callback sees
    // 1 and 0.
    EXPECT_EQ(seenSettings.mipmapping, 1);
    EXPECT_EQ(seenSettings.autoMipmapping, 0);
    TextureDestroy(read);
}

// Each word's low byte is the filter, the next four bits are the U addressing and the four above
// them the V addressing. In 0x0301 that is filter 1, U 3 and V 0, which reads as 0x3301. Filters 4
// and 6 turn mipmapping on here; 1 and 7 do not.
TEST_F(TextureStreamTest, TextureChunkSettingsTable)
{
    struct Case {
        std::uint32_t word;
        std::uint32_t expectedFilterAddressing;
        std::int32_t mipmapping;
        std::int32_t autoMipmapping;
    };
    const Case cases[] = {
        {0x0301, 0x3301, 0, 0},   // V addressing 0 reads as U
        {0x00004, 0x0004, 1, 1},  // filter 4 with bit 16 clear: levels made automatically
        {0x12106, 0x2106, 1, 0},
        {0x00007, 0x0007, 0, 0},
    };
    // The opposite of what the third case needs for both settings, so the checks after each read
    // prove that the caller's values were restored.
    TextureSetMipmapping(0);
    TextureSetAutoMipmapping(1);
    for (const Case& c : cases) {
        Texture* texture = ReadTexture(TextureBody(c.word, "t"));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(TextureGetFilterAddressing(texture), c.expectedFilterAddressing) << std::hex << c.word;
        EXPECT_EQ(seenSettings.mipmapping, c.mipmapping) << std::hex << c.word;
        EXPECT_EQ(seenSettings.autoMipmapping, c.autoMipmapping) << std::hex << c.word;
        EXPECT_EQ(TextureGetMipmapping(), 0);
        EXPECT_EQ(TextureGetAutoMipmapping(), 1);
        // Frees the name "t" again, so that the next case loads a new texture instead of finding
        // this one.
        TextureDestroy(texture);
    }
}

// The name lookup ignores case, so "SHARED" finds the texture already loaded and adds a reference.
// The chunk's own settings, 0x2205, are then not applied, as other holders share the texture.
TEST_F(TextureStreamTest, TextureChunkOfAKnownTextureKeepsItsSettings)
{
    Texture* known = TextureRead("shared", nullptr);
    TextureSetFilterAddressing(known, 0x1102);
    Texture* again = ReadTexture(TextureBody(0x2205, "SHARED"));
    EXPECT_EQ(again, known);
    EXPECT_EQ(known->refCount, 2);
    EXPECT_EQ(TextureGetFilterAddressing(known), 0x1102u);
    // Drops the reference added by the second read; the first one stays with the texture in the
    // current dictionary.
    TextureDestroy(again);
}

TEST_F(TextureStreamTest, BrokenTextureChunksAreRefused)
{
    std::vector<std::uint8_t> unterminated = TextureBody(1, "abc");
    unterminated[28 + 12 + 3] = 'd';  // "abcd" fills its body with no terminator
    std::vector<std::uint8_t> oldVersion = TextureBody(1, "abc");
    oldVersion[8] = 0;
    oldVersion[9] = 0;
    oldVersion[10] = 0x34;  // old-style stamp of version 0x34000
    oldVersion[11] = 0;
    std::vector<std::uint8_t> shortStruct;
    // The struct declares two bytes, too few for the four-byte settings word.
    AppendHeader(shortStruct, kChunkStruct, 2);
    AppendWord(shortStruct, 1);
    // The body's name text starts at 28 (header 12, word 4, header 12), so the cut at 30 ends the
    // stream in the middle of the name.
    const std::vector<std::uint8_t> full = TextureBody(1, "abc");
    for (const auto& bytes :
         {unterminated, oldVersion, shortStruct, std::vector<std::uint8_t>(full.begin(), full.begin() + 30)}) {
        EXPECT_EQ(ReadTexture(bytes), nullptr);
        EXPECT_NE(TakeError().code, kErrorNone);
    }
    // A refused chunk must not leave a half-read texture in the current dictionary.
    EXPECT_TRUE(ListLinkIsEmpty(&TextureDictionaryGetCurrent()->textures));
}

TEST_F(TextureStreamTest, FilterInfoReadsTheStructWordOnly)
{
    std::vector<std::uint8_t> bytes;
    // A struct of eight bytes, four more than the settings word, to show that the surplus is
    // skipped.
    AppendHeader(bytes, kChunkStruct, 8);
    AppendWord(bytes, 0x21503);
    AppendWord(bytes, 0xFFFFFFFF);
    AppendWord(bytes, 0xABCD);
    Stream* stream = OpenReader(bytes);
    TextureFilterInfo info{};
    std::uint32_t count = 0;
    ASSERT_NE(TextureStreamReadFilterInfo(stream, &info, &count), nullptr);
    // 0x21503 splits into filter 0x03, U 5 and V 1; the bits from 16 upwards do not reach the
    // result.
    EXPECT_EQ(info.filterMode, 3);
    EXPECT_EQ(info.addressingU, 5);
    EXPECT_EQ(info.addressingV, 1);
    // The count covers everything consumed: the 12-byte header and all 8 bytes of the struct. The
    // stream then stands at the word behind it.
    EXPECT_EQ(count, 20u);
    std::uint32_t next = 0;
    EXPECT_EQ(StreamRead(stream, &next, 4), 4u);
    EXPECT_EQ(next, 0xABCDu);
    StreamClose(stream, nullptr);
}

TEST_F(TextureStreamTest, DictionaryWrittenAndReadBackIsIdenticalInReverseOrder)
{
    TextureDriver().deviceId = 2;
    TextureDictionary* dictionary = MakeDictionary();
    const std::vector<std::uint8_t> bytes = WriteDictionary(dictionary);
    ASSERT_EQ(bytes.size(), kChunkHeaderSize + TextureDictionaryStreamGetSize(dictionary));
    std::uint32_t word;
    std::memcpy(&word, bytes.data() + 24, 4);
    // The low half of the word is the number of textures, the high half the device identifier.
    EXPECT_EQ(word, 3u | 2u << 16);

    TextureDictionaryReadStatus status{};
    TextureDictionary* read = ReadDictionary(bytes, &status);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(status, TextureDictionaryReadStatus::Read);
    EXPECT_EQ(Contents(read), Contents(dictionary));
    EXPECT_EQ(Order(dictionary), (std::vector<std::string>{"masked", "levels", "plain"}));
    // Textures are written front to back, and each one read is linked at the front, so every round
    // trip reverses the order. The second trip below restores the original.
    EXPECT_EQ(Order(read), (std::vector<std::string>{"plain", "levels", "masked"}));

    TextureDictionary* again = ReadDictionary(WriteDictionary(read), &status);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Order(again), Order(dictionary));
    EXPECT_EQ(TakeError().code, kErrorNone);
    TextureDictionaryDestroy(again);
    TextureDictionaryDestroy(read);
    TextureDictionaryDestroy(dictionary);
}

// An identifier of 0 on either side matches any device; only two different nonzero identifiers are
// refused. That refusal has its own status and raises no error, since the data itself is sound.
TEST_F(TextureStreamTest, DictionaryOfAnotherDeviceIsRefusedWithoutError)
{
    struct Case {
        std::uint32_t writtenBy;
        std::uint32_t readBy;
        TextureDictionaryReadStatus status;
    };
    const Case cases[] = {
        {1, 2, TextureDictionaryReadStatus::OtherDevice},
        {0, 2, TextureDictionaryReadStatus::Read},
        {2, 0, TextureDictionaryReadStatus::Read},
        {2, 2, TextureDictionaryReadStatus::Read},
    };
    for (const Case& c : cases) {
        TextureDriver().deviceId = c.writtenBy;
        TextureDictionary* dictionary = MakeDictionary();
        const std::vector<std::uint8_t> bytes = WriteDictionary(dictionary);
        TextureDictionaryDestroy(dictionary);
        TextureDriver().deviceId = c.readBy;
        TextureDictionaryReadStatus status{};
        TextureDictionary* read = ReadDictionary(bytes, &status);
        EXPECT_EQ(status, c.status) << c.writtenBy << " " << c.readBy;
        EXPECT_EQ(read != nullptr, c.status == TextureDictionaryReadStatus::Read);
        EXPECT_EQ(TakeError().code, kErrorNone);
        if (read != nullptr) {
            TextureDictionaryDestroy(read);
        }
    }
}

TEST_F(TextureStreamTest, BrokenDictionaryIsRefusedWithAnErrorAndLeavesNothing)
{
    TextureDictionary* dictionary = MakeDictionary();
    const std::vector<std::uint8_t> good = WriteDictionary(dictionary);
    TextureDictionaryDestroy(dictionary);
    std::vector<std::vector<std::uint8_t>> broken;
    // Cuts within the dictionary's struct header (20), within the first native chunk (40), halfway
    // through, and close to the end.
    for (std::size_t cut : {std::size_t{20}, std::size_t{40}, good.size() / 2, good.size() - 13}) {
        broken.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    }
    std::vector<std::uint8_t> moreTextures = good;
    // Offset 24 is the low byte of the texture count, behind two 12-byte headers.
    moreTextures[24] = 4;  // claims one texture more than it holds
    broken.push_back(moreTextures);
    std::vector<std::uint8_t> badVersion = good;
    // The first native chunk starts at 28, behind the count word, and byte 11 of its header is the
    // top byte of the version stamp.
    badVersion[28 + 11] = 0x80;  // first native chunk stamped with a version beyond the newest
    broken.push_back(badVersion);

    for (const auto& bytes : broken) {
        // Counted anew for each input, so a dictionary leaked by one case is not blamed on the
        // next.
        const std::int32_t dictionariesBefore = DictionaryCount();
        TextureDictionaryReadStatus status{};
        EXPECT_EQ(ReadDictionary(bytes, &status), nullptr) << bytes.size();
        EXPECT_EQ(status, TextureDictionaryReadStatus::Refused);
        EXPECT_NE(TakeError().code, kErrorNone);
        EXPECT_EQ(DictionaryCount(), dictionariesBefore);
    }
}

TEST_F(TextureStreamTest, EachTextureIsReadWithinItsOwnChunk)
{
    TextureDictionary* dictionary = MakeDictionary();
    const std::vector<std::uint8_t> good = WriteDictionary(dictionary);
    const std::map<std::string, std::string> expected = Contents(dictionary);
    TextureDictionaryDestroy(dictionary);
    // Dictionary header 12, struct header 12 and the count word 4.
    constexpr std::size_t kFirstChunk = 28;
    std::uint32_t firstSize;
    std::memcpy(&firstSize, good.data() + kFirstChunk + 4, 4);
    // Changes just the size word, four bytes into the first native chunk's header, and leaves the
    // body as it was.
    const auto withFirstSize = [&](std::uint32_t size) {
        std::vector<std::uint8_t> bytes = good;
        std::memcpy(bytes.data() + kFirstChunk + 4, &size, 4);
        return bytes;
    };

    // A writer that stores more than this reader knows: the rest of the chunk is skipped.
    std::vector<std::uint8_t> longer = withFirstSize(firstSize + 8);
    // The extra bytes go right behind the original body, where the enlarged size now counts them
    // as part of the chunk. Had the reader not skipped them, it would take 0xFF bytes for the next
    // header.
    longer.insert(longer.begin() + static_cast<std::ptrdiff_t>(kFirstChunk + kChunkHeaderSize + firstSize), 8, 0xFF);
    TextureDictionaryReadStatus status{};
    TextureDictionary* read = ReadDictionary(longer, &status);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Contents(read), expected);
    EXPECT_EQ(TakeError().code, kErrorNone);
    TextureDictionaryDestroy(read);

    // A body that runs past its chunk's end is refused rather than read from the next chunk.
    EXPECT_EQ(ReadDictionary(withFirstSize(firstSize - 4), &status), nullptr);
    EXPECT_EQ(status, TextureDictionaryReadStatus::Refused);
    EXPECT_NE(TakeError().code, kErrorNone);
}

}  // namespace ox::test
