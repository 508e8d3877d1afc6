/*
 * Tests how image formats are registered and how names are resolved to files through the search
 * path. Each test registers formats with the fixture's Read and Write, puts files in the temp
 * folder and sets a path where it needs one. The logs from Reads() and Writes() then show which
 * names reached a format, and in what order. Search callbacks are tested directly as well,
 * including how a buffer grows and what happens when growing fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/image_formats.h"
#include "image_files_fixture.h"

namespace ox::test {
namespace {

using ImageFormatsTest = ImageFilesTest;

TEST_F(ImageFormatsTest, RegisteringAnExtensionAgainInAnyCaseUpdatesTheSameEntry)
{
    ASSERT_EQ(ImageRegisterFileFormat("png", nullptr, nullptr), 1);
    const ImageFileFormat* png = ImageModuleData()->firstFormat;
    EXPECT_STREQ(png->lowerExtension, ".png");
    EXPECT_STREQ(png->upperExtension, ".PNG");
    ASSERT_EQ(ImageRegisterFileFormat("PNG", &Read, nullptr), 1);
    // A null function leaves the one already registered in place, so the entry ends up with the
    // reader from one call and the writer from the other.
    ASSERT_EQ(ImageRegisterFileFormat("Png", nullptr, &Write), 1);
    EXPECT_EQ(ImageModuleData()->firstFormat, png);
    EXPECT_EQ(png->next, nullptr);
    EXPECT_EQ(png->read, &Read);
    EXPECT_EQ(png->write, &Write);

    // Long extensions keep their first 18 characters; later formats come first.
    ASSERT_EQ(ImageRegisterFileFormat("abcdefghijklmnopqrstuvwxyz", nullptr, nullptr), 1);
    // The dot comes on top of the 18 characters, which run from a to r.
    EXPECT_STREQ(ImageModuleData()->firstFormat->lowerExtension, ".abcdefghijklmnopqr");
    EXPECT_STREQ(ImageModuleData()->firstFormat->upperExtension, ".ABCDEFGHIJKLMNOPQR");
    EXPECT_EQ(ImageModuleData()->firstFormat->next, png);
}

TEST_F(ImageFormatsTest, ReadSearchesThePathInOrderAndGoesOnPastFilesThatDoNotDecode)
{
    ImageRegisterFileFormat("tst", &Read, nullptr);
    WriteFile("b/pic.tst", "broken");
    WriteFile("c/pic.tst", "ok!");
    // Path entries are put in front of the name as they are, so each must end in its own slash.
    // Here a/ has no file, b/ has one that does not decode, and c/ supplies the image.
    ASSERT_NE(ImageSetPath("a/;b/;c/"), nullptr);
    Image* image = ImageRead("pic.tst");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 3);
    // The reader is asked only where the file exists.
    EXPECT_EQ(Reads(), (std::vector<std::string>{"b/pic.tst", "c/pic.tst"}));
    ImageDestroy(image);

    Reads().clear();
    EXPECT_EQ(ImageRead("missing.tst"), nullptr);
    EXPECT_TRUE(Reads().empty());
    // A file that is not found is an ordinary result and raises no error.
    EXPECT_EQ(TakeError().code, kErrorNone);
}

TEST_F(ImageFormatsTest, WithoutFileFunctionsNoFileIsFound)
{
    ImageRegisterFileFormat("tst", &Read, nullptr);
    WriteFile("pic.tst", "ok");
    // Closing the folder takes the file functions away although the file was written. TearDown
    // closes it again, so Close must tolerate a second call.
    Folder().Close();
    EXPECT_EQ(ImageRead("pic.tst"), nullptr);
    EXPECT_EQ(ImageFindFileExtension("pic"), nullptr);
    EXPECT_TRUE(Reads().empty());
}

TEST_F(ImageFormatsTest, NamesWithoutAMatchingExtensionReadNothing)
{
    ImageRegisterFileFormat("tst", &Read, nullptr);
    WriteFile("dir.tst/pic", "ok");
    WriteFile("pic.Tst", "ok");
    // Only a dot after the last slash starts an extension; the one in the directory name does not
    // count.
    EXPECT_EQ(ImageRead("dir.tst/pic"), nullptr);
    // An extension matches in all lower or all upper case, the two spellings stored per format, so
    // mixed case finds nothing.
    EXPECT_EQ(ImageRead("pic.Tst"), nullptr);
    EXPECT_EQ(ImageRead("pic.bmp"), nullptr);
    ImageRegisterFileFormat("bmp", nullptr, &Write);
    EXPECT_EQ(ImageRead("pic.bmp"), nullptr);
    EXPECT_TRUE(Reads().empty());
}

TEST_F(ImageFormatsTest, UpperCaseExtensionsMatchAndAnEmptyPathReadsTheNameAsItStands)
{
    ImageRegisterFileFormat("tst", &Read, nullptr);
    WriteFile("sub/PIC.TST", "ok");
    Image* image = ImageRead("sub/PIC.TST");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Reads(), (std::vector<std::string>{"sub/PIC.TST"}));
    ImageDestroy(image);
}

TEST_F(ImageFormatsTest, AbsoluteNamesDoNotConsultThePath)
{
    std::vector<std::string> seen;
    ImageSetPath("a/;b/");
    // Returning a non-null value asks the search to go on. The name is copied into a string, so
    // the check does not depend on the buffer outliving the call.
    auto record = [](char* fullName, void* context) -> void* {
        static_cast<std::vector<std::string>*>(context)->emplace_back(fullName);
        return context;
    };
    // An absolute name is passed to the callback once, without either path entry in front of it.
    EXPECT_STREQ(ImageSearchPath("C:\\pic.tst", 0, record, &seen), "C:\\pic.tst");
    EXPECT_EQ(seen, (std::vector<std::string>{"C:\\pic.tst"}));
    seen.clear();
    ImageSearchPath("pic.tst", 0, record, &seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"a/pic.tst", "b/pic.tst"}));
}

TEST_F(ImageFormatsTest, SearchStopsWhenTheFunctionSaysSoAndGrowsTheNameBuffer)
{
    const std::string longDirectory(300, 'd');
    ImageSetPath((longDirectory + "/;x/").c_str());
    EXPECT_STREQ(ImageGetPath(), (longDirectory + "/;x/").c_str());
    char* buffer = nullptr;
    std::size_t size = 0;
    ImageGetPathBuffer(&buffer, &size);
    // The path has 300 + 4 characters and a terminator, so the buffer needs at least 305 bytes.
    EXPECT_GE(size, longDirectory.size() + 5);

    std::vector<std::string> seen;
    auto stop = [](char* fullName, void* context) -> void* {
        static_cast<std::vector<std::string>*>(context)->emplace_back(fullName);
        return nullptr;
    };
    // The 40 asks for spare room behind the name. The callback returns null, so x/ is never tried.
    ImageSearchPath("p.tst", 40, stop, &seen);
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0], longDirectory + "/p.tst");
    // 300 for the directory, 1 for the slash, 5 for "p.tst" and the 40 spare bytes make 346.
    EXPECT_GE(ImageModuleData()->scratchSize, longDirectory.size() + 1 + 5 + 40);

    Memory().failRealloc = true;
    // Longer than anything stored so far, so both the path buffer and the name buffer must grow
    // and meet the failing realloc.
    const std::string longer(600, 'e');
    EXPECT_EQ(ImageSetPath(longer.c_str()), nullptr);
    EXPECT_EQ(TakeError().code, kErrorOutOfMemory);
    EXPECT_EQ(ImageSearchPath(longer.c_str(), 0, stop, &seen), nullptr);
    Memory().failRealloc = false;
}

TEST_F(ImageFormatsTest, FindFileExtensionTriesEveryFormatInOneDirectoryBeforeTheNext)
{
    ImageRegisterFileFormat("bmp", &Read, nullptr);
    ImageRegisterFileFormat("png", &Read, nullptr);
    WriteFile("b/pic.bmp", "ok");
    WriteFile("c/pic.png", "ok");
    ImageSetPath("a/;b/;c/");
    // png was registered last and is tried first, yet .bmp wins because b/ comes before c/ in the
    // path.
    EXPECT_STREQ(ImageFindFileExtension("pic"), ".bmp");
    // The format registered last is tried first.
    WriteFile("b/pic.png", "ok");
    EXPECT_STREQ(ImageFindFileExtension("pic"), ".png");
    EXPECT_EQ(ImageFindFileExtension("none"), nullptr);
}

TEST_F(ImageFormatsTest, WriteGoesToTheFirstFormatWithAWriterForTheExtension)
{
    ImageRegisterFileFormat("tst", &Read, nullptr);
    Image* image = MakeImage(1, 1);
    EXPECT_EQ(ImageWrite(image, "out.tst"), 0);
    // Adds a writer to the existing entry; until then the same extension could not be written.
    ImageRegisterFileFormat("tst", nullptr, &Write);
    EXPECT_EQ(ImageWrite(image, "dir.x/out.TST"), 1);
    EXPECT_EQ(ImageWrite(image, "noextension"), 0);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"dir.x/out.TST"}));
    ImageDestroy(image);
}

TEST_F(ImageFormatsTest, ReadMaskedTakesAlphaFromTheMaskBrightness)
{
    ImageRegisterFileFormat("tst", &Read, nullptr);
    WriteFile("pic.tst", "ok");
    WriteFile("mask.tst", "ok");
    WriteFile("wide.tst", "ok!");
    Image* plain = ImageReadMasked("pic.tst", "");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(PixelAt(plain, 0, 0).alpha, 255);
    ImageDestroy(plain);

    Image* masked = ImageReadMasked("pic.tst", "mask.tst");
    ASSERT_NE(masked, nullptr);
    // The mask pixels hold the file's bytes in red with green and blue 0, so the brightest channel
    // is the byte itself.
    EXPECT_EQ(PixelAt(masked, 0, 0).alpha, 'o');
    EXPECT_EQ(PixelAt(masked, 1, 0).alpha, 'k');
    ImageDestroy(masked);

    // A missing mask or one of another size gives nothing; the address sanitizer sees any leak.
    EXPECT_EQ(ImageReadMasked("pic.tst", "missing.tst"), nullptr);
    EXPECT_EQ(ImageReadMasked("pic.tst", "wide.tst"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorImageSizesDiffer);
}

}  // namespace
}  // namespace ox::test
