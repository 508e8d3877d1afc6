/*
 * Checks textures and their dictionaries in memory, from creation and naming to reference counts,
 * lookup and destruction, and then loading from image files. Lookup tests replace the read
 * callback with small readers that record or fail, while the file tests use the default reader
 * with a registered test format. The fake drivers record the calls made to them, which the tests
 * compare for order. Errors stay pending until TakeError collects them, so tests take them where a
 * later check depends on it.
 */
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/image_formats.h"
#include "engine/core/image_gamma.h"
#include "engine/core/raster.h"
#include "engine/core/standard_functions.h"
#include "engine/core/texture.h"
#include "engine/core/texture_logo.h"
#include "engine/core/texture_read.h"
#include "texture_fixture.h"

namespace ox::test {

namespace {

// Filled by RecordingReader as "name/mask" and shared by the whole file, so a test clears it
// before use.
std::vector<std::string> readNames;

Texture* RecordingReader(const char* name, const char* mask)
{
    // A null mask is recorded as an empty one, because a std::string cannot be built from null.
    readNames.emplace_back(std::string(name) + "/" + (mask != nullptr ? mask : ""));
    Raster* raster = RasterCreate(2, 2, 32, kRasterTypeTexture);
    Texture* texture = TextureCreate(raster);
    TextureSetName(texture, name);
    return texture;
}

Texture* FailingReader(const char*, const char*)
{
    return nullptr;
}

Texture* CollectName(Texture* texture, void* data)
{
    static_cast<std::string*>(data)->append(texture->name).append(",");
    return texture;
}

Texture* StopAfterFirst(Texture* texture, void* data)
{
    static_cast<std::string*>(data)->append(texture->name);
    // Returning null ends the walk over the dictionary; returning the texture, as CollectName
    // does, carries it on.
    return nullptr;
}

// The levels the driver was asked to lock for writing, in order.
std::vector<std::int32_t> WriteLockedLevels()
{
    std::vector<std::int32_t> levels;
    for (const DriverCall& call : RasterDriver().calls) {
        // The low byte of the argument holds the lock flags and the bits above it the level: 0x205
        // is a lock with flags 5 on level 2.
        if (call.slot == kStandardRasterLock && (call.argument & 0xFF) == 5) {
            levels.push_back(call.argument >> 8);
        }
    }
    return levels;
}

}  // namespace

TEST_F(TextureTest, ARasterFromAnImageTakesTheDriversSizeAndIsGammaCorrected)
{
    ImageSetGamma(2.2f);
    // The driver prefers 2 by 1, so the 4 by 2 image has to be resampled before its raster is
    // made. The image is one flat colour, so resampling leaves its values alone and the gamma
    // result can be checked exactly.
    RasterDriver().preferredWidth = 2;
    RasterDriver().preferredHeight = 1;
    Raster* raster = TextureRasterFromImage(MakeImage(4, 2, ColorRGBA{128, 128, 128, 77}), kRasterTypeTexture);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->width, 2);
    EXPECT_EQ(raster->height, 1);
    EXPECT_EQ(raster->type, kRasterTypeTexture);
    // Gamma 2.2 takes 128 to 186; alpha stays.
    const std::uint32_t* words = reinterpret_cast<const std::uint32_t*>(SurfaceOf(raster)->levels[0].data());
    EXPECT_EQ(words[0], ToWord(ColorRGBA{186, 186, 186, 77}));
    EXPECT_EQ(words[1], ToWord(ColorRGBA{186, 186, 186, 77}));
    // The flag records that the pixels are already corrected.
    EXPECT_EQ(raster->privateFlags, kRasterPrivateGammaCorrected);
    RasterDestroy(raster);

    // A raster the driver cannot fill is destroyed with the image.
    RasterDriver().refused = {kStandardRasterFromImage};
    EXPECT_EQ(TextureRasterFromImage(MakeImage(2, 1), kRasterTypeTexture), nullptr);
    EXPECT_EQ(RasterDriver().Slots().back(), kStandardRasterDestroy);
}

// These are the values left by engine start. The logo raster is made during that start, which is
// why the driver has to be installed before it.
TEST_F(TextureTest, OpenMakesCurrentDefaultDictionaryLogoAndDefaults)
{
    ASSERT_NE(TextureDictionaryGetCurrent(), nullptr);
    EXPECT_EQ(TextureDictionaryGetCurrent()->header.type, kObjectTypeTextureDictionary);
    ASSERT_NE(LogoRasterGet(), nullptr);
    EXPECT_EQ(LogoRasterGet()->width, 128);
    EXPECT_EQ(LogoRasterGet()->height, 64);
    EXPECT_EQ(TextureGetReadCallback(), &TextureReadDefault);
    EXPECT_EQ(TextureGetFindCallback(), &TextureFindDefault);
    EXPECT_EQ(TextureGetMipmapping(), 0);
    EXPECT_EQ(TextureGetAutoMipmapping(), 0);
}

TEST_F(TextureTest, CreateGivesDefaultsAndLongNamesAreCutWithError)
{
    Texture* texture = MakeTexture("rock", 4, 4, 0, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->filterMode, 1);
    // One addressing mode in each half of the byte, U and V both 1.
    EXPECT_EQ(texture->addressing, 0x11);
    EXPECT_EQ(texture->refCount, 1);
    EXPECT_EQ(TakeError().code, kErrorNone);

    // A name holds 31 characters and a terminator. Forty are cut to 31 and raise an error, while
    // the mask of exactly 31 fits and raises none.
    const std::string forty(40, 'x');
    TextureSetName(texture, forty.c_str());
    EXPECT_EQ(std::string(texture->name), std::string(31, 'x'));
    EXPECT_EQ(TakeError().code, kErrorNameTooLong);
    TextureSetMaskName(texture, std::string(31, 'y').c_str());
    EXPECT_EQ(std::string(texture->mask), std::string(31, 'y'));
    EXPECT_EQ(TakeError().code, kErrorNone);
    TextureDestroy(texture);
}

TEST_F(TextureTest, DestroyDropsOneReferenceAndFreesTheRasterAtTheLast)
{
    Texture* texture = MakeTexture("rock", 4, 4, 0, 0);
    // The driver's count already includes earlier rasters, so the checks compare against this
    // starting value.
    const std::int32_t destroyedBefore = RasterDriver().destructed;
    // Set by hand to stand for a second holder. The first destroy only lowers the count; the
    // second reaches zero and frees the raster.
    texture->refCount = 2;
    TextureDestroy(texture);
    EXPECT_EQ(RasterDriver().destructed, destroyedBefore);
    TextureDestroy(texture);
    EXPECT_EQ(RasterDriver().destructed, destroyedBefore + 1);
}

TEST_F(TextureTest, DictionaryFindsIgnoringCaseNewestFirstAndIterates)
{
    TextureDictionary* dictionary = TextureDictionaryCreate();
    Texture* older = TextureDictionaryAddTexture(dictionary, MakeTexture("Wall", 2, 2, 0, 0));
    Texture* newer = TextureDictionaryAddTexture(dictionary, MakeTexture("wall", 2, 2, 0, 0));
    Texture* other = TextureDictionaryAddTexture(dictionary, MakeTexture("floor", 2, 2, 0, 0));
    // Both "Wall" and "wall" match. The later one wins because it was linked in front.
    EXPECT_EQ(TextureDictionaryFindNamedTexture(dictionary, "WALL"), newer);
    EXPECT_EQ(TextureDictionaryFindNamedTexture(dictionary, "roof"), nullptr);
    // Looking a texture up in a dictionary adds no reference, unlike TextureRead.
    EXPECT_EQ(newer->refCount, 1);

    std::string names;
    TextureDictionaryForAllTextures(dictionary, &CollectName, &names);
    EXPECT_EQ(names, "floor,wall,Wall,");
    names.clear();
    TextureDictionaryForAllTextures(dictionary, &StopAfterFirst, &names);
    EXPECT_EQ(names, "floor");

    // Removing unlinks the texture without destroying it, so the older match is found next and the
    // removed one can be added again.
    TextureDictionaryRemoveTexture(newer);
    EXPECT_EQ(newer->dictionary, nullptr);
    EXPECT_EQ(TextureDictionaryFindNamedTexture(dictionary, "wall"), older);
    TextureDictionaryAddTexture(dictionary, newer);
    EXPECT_EQ(newer->dictionary, dictionary);
    EXPECT_EQ(other->dictionary, dictionary);
    TextureDictionaryDestroy(dictionary);
}

// Destroying a dictionary drops one reference from each of its textures. "gone" had one and is
// freed; "kept" had two, so it lives on and must no longer point into the dead dictionary.
TEST_F(TextureTest, DestroyingADictionaryUnlinksTexturesThatKeepReferences)
{
    TextureDictionary* dictionary = TextureDictionaryCreate();
    TextureDictionarySetCurrent(dictionary);
    Texture* kept = TextureDictionaryAddTexture(dictionary, MakeTexture("kept", 2, 2, 0, 0));
    TextureDictionaryAddTexture(dictionary, MakeTexture("gone", 2, 2, 0, 0));
    kept->refCount = 2;
    TextureDictionaryDestroy(dictionary);
    // The destroyed dictionary was the current one, so the current pointer has to be cleared as
    // well.
    EXPECT_EQ(TextureDictionaryGetCurrent(), nullptr);
    EXPECT_EQ(kept->refCount, 1);
    EXPECT_EQ(kept->dictionary, nullptr);
    // A link that points to itself is in no list, so destroying the texture later touches no freed
    // neighbour.
    EXPECT_EQ(kept->inDictionary.next, &kept->inDictionary);
    TextureDestroy(kept);
}

// Follows TextureRead through its three outcomes: a match in the current dictionary, a load
// through the callback, and a failed load that raises an error.
TEST_F(TextureTest, ReadFindsByNameAddingAReferenceElseLoadsIntoTheCurrentDictionary)
{
    readNames.clear();
    TextureSetReadCallback(&RecordingReader);
    Texture* first = TextureRead("Stone", "StoneMask");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->dictionary, TextureDictionaryGetCurrent());
    EXPECT_EQ(readNames, std::vector<std::string>{"Stone/StoneMask"});

    Texture* again = TextureRead("sTONE", nullptr);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->refCount, 2);
    // Still one entry, so the second read was answered from the dictionary without calling the
    // reader.
    EXPECT_EQ(readNames.size(), 1u);
    TextureDestroy(again);

    // With no current dictionary there is nothing to search and nowhere to add, so the same name
    // is loaded again as a separate texture that belongs to no dictionary.
    TextureDictionarySetCurrent(nullptr);
    Texture* loose = TextureRead("stone", nullptr);
    ASSERT_NE(loose, nullptr);
    EXPECT_NE(loose, first);
    EXPECT_EQ(loose->dictionary, nullptr);
    TextureDestroy(loose);

    TextureSetReadCallback(&FailingReader);
    EXPECT_EQ(TextureRead("missing", nullptr), nullptr);
    const EngineError error = TakeError();
    EXPECT_EQ(error.pluginId, kPluginIdCore);
    EXPECT_EQ(error.code, kErrorTextureNotRead);
}

TEST_F(TextureTest, MipmapNamesGetOneLowerCaseHexDigitPerLevel)
{
    struct Case {
        std::uint8_t level;
        const char* mask;
        const char* name;
        const char* maskAfter;
    };
    // Levels 1 to 15 add 'm' and a digit: level 11 turns "wall" into "wallmb". Levels 0 and 16
    // leave both names alone, and an empty mask stays empty, so that no mask is asked for where
    // none was given.
    const Case cases[] = {
        {0, "wallmask", "wall", "wallmask"}, {3, "wallmask", "wallm3", "wallmaskm3"}, {11, "", "wallmb", ""},
        {15, "m", "wallmf", "mmf"},          {16, "wallmask", "wall", "wallmask"},
    };
    for (const Case& c : cases) {
        char name[kTextureNameBufferSize] = "wall";
        char mask[kTextureNameBufferSize];
        std::strcpy(mask, c.mask);
        EXPECT_EQ(TextureMakeMipmapName(name, mask, c.level, 0x8004), 1);
        EXPECT_STREQ(name, c.name) << int(c.level);
        EXPECT_STREQ(mask, c.maskAfter) << int(c.level);
    }
    // A name that already fills its buffer has no room for the suffix, and its length must not
    // grow past the end.
    char full[kTextureNameBufferSize];
    std::memset(full, 'a', sizeof full - 1);
    full[sizeof full - 1] = '\0';
    char mask[kTextureNameBufferSize] = "";
    TextureMipmapNameDefault(full, mask, 2, 0);
    EXPECT_EQ(std::strlen(full), sizeof full - 1);
}

// A top level of 8 by 4 halves to 4 by 2, 2 by 1 and 1 by 1, which gives the four levels expected
// below.
TEST_F(TextureTest, GeneratedLevelsAreWrittenThroughEveryLevelLock)
{
    Texture* texture = MakeTexture("gen", 8, 4, kRasterFormatMipmap | kRasterFormatAutoMipmap, 0);
    Image* image = MakeImage(8, 4, ColorRGBA{200, 100, 50, 255});
    // Creating the texture and image may have called the driver as well, so the record starts
    // afresh here.
    RasterDriver().calls.clear();
    EXPECT_EQ(TextureGenerateMipmaps(texture->raster, image), 1);
    EXPECT_EQ(WriteLockedLevels(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    // Writing the levels by hand must not strip the automatic-mipmap bit from the raster.
    EXPECT_NE(texture->raster->format & kRasterFormatAutoMipmap, 0);

    // From the raster's own top level, with no image given.
    RasterDriver().calls.clear();
    EXPECT_EQ(TextureGenerateMipmaps(texture->raster, nullptr), 1);
    EXPECT_EQ(WriteLockedLevels(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    ImageDestroy(image);
    TextureDestroy(texture);
}

class TextureFileReadTest : public TextureFilesTest {
protected:
    void SetUp() override
    {
        TextureFilesTest::SetUp();
        // The default reader is given names without an extension, so the format has to be
        // registered for it to find "brick.tst".
        ImageRegisterFileFormat("tst", &Read, &Write);
        ImageSetPath("");
    }
};

TEST_F(TextureFileReadTest, DefaultReaderLoadsTheImageFileWithoutExtension)
{
    WriteFile("brick.tst", "ok\x10\x20");
    Texture* texture = TextureRead("brick", nullptr);
    ASSERT_NE(texture, nullptr);
    // The texture takes the name as asked, without the extension, so that later reads by that name
    // can find it.
    EXPECT_STREQ(texture->name, "brick");
    EXPECT_STREQ(texture->mask, "");
    // The test format turns this four-byte file into an image 4 wide and 1 high.
    EXPECT_EQ(texture->raster->width, 4);
    EXPECT_EQ(texture->raster->height, 1);
    EXPECT_EQ(Reads(), std::vector<std::string>{"brick.tst"});
    EXPECT_EQ(TextureRead("nothing", nullptr), nullptr);
    EXPECT_EQ(TakeError().code, kErrorTextureNotRead);
}

TEST_F(TextureFileReadTest, MipmappedReadTakesEachLevelFromItsOwnFile)
{
    // Without this the fake format query would drop the mipmap bit and the raster would have a
    // single level.
    TextureDriver().honourMipmapFlags = true;
    WriteFile("wall.tst", "ok345678");
    WriteFile("wallm1.tst", "ok34");
    WriteFile("wallm2.tst", "ok");
    // A single byte is too short for the test format, so the load fails at the last level, after
    // the earlier ones have been read.
    WriteFile("wallm3.tst", "o");
    WriteFile("wallmask.tst", "ok345678");
    WriteFile("wallmaskm1.tst", "ok34");
    WriteFile("wallmaskm2.tst", "ok");
    WriteFile("wallmaskm3.tst", "ok");
    TextureSetMipmapping(1);
    Texture* texture = TextureRead("wall", "wallmask");
    EXPECT_EQ(texture, nullptr) << "level 3's file does not decode";
    // Clears the error of the expected failure.
    TakeError();

    // The retry goes back to the files, which also shows that the failed load left no "wall" in
    // the dictionary.
    WriteFile("wallm3.tst", "ok");
    // Forgets the files of the failed attempt, so the order below covers the second read alone.
    Reads().clear();
    texture = TextureRead("wall", "wallmask");
    ASSERT_NE(texture, nullptr);
    // The top level is 8 wide, so the levels are 8, 4, 2 and 1 wide.
    EXPECT_EQ(RasterGetNumLevels(texture->raster), 4);
    // Each level reads its image and then its mask before the next level starts.
    const std::vector<std::string> expected{"wall.tst",   "wallmask.tst",   "wallm1.tst", "wallmaskm1.tst",
                                            "wallm2.tst", "wallmaskm2.tst", "wallm3.tst", "wallmaskm3.tst"};
    EXPECT_EQ(Reads(), expected);
}

}  // namespace ox::test
