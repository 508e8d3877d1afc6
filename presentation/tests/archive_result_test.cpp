/*
 * Pins the text of each result code and the way it is copied into a caller's buffer. The reader
 * and the writer have separate functions that must give the same texts, while each side remembers
 * its own last result. Texts are compared character for character, so a changed message needs its
 * row changed too.
 */
#include "presentation/archive_reader.h"
#include "presentation/archive_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace gd {
namespace {

TEST(ArchiveResultText, EveryCodeHasItsText)
{
    // The last two rows are codes without a meaning of their own and must give the fallback text.
    const struct {
        std::uint32_t code;
        const char* text;
    } table[] = {
        {0, "Success"},
        {0x100, "Culdn't duplicate handle"},
        {0x200, "Couldn't create/open file"},
        {0x300, "Failed to allocate memory"},
        {0x400, "Error writing to file"},
        {0x500, "File not found in the zipfile"},
        {0x600, "Still more data to unzip"},
        {0x700, "Zipfile is corrupt or not a zipfile"},
        {0x800, "Error reading file"},
        {0x10000, "Caller: faulty arguments"},
        {0x20000, "Caller: can only get memory of a memory zipfile"},
        {0x30000, "Caller: not enough space allocated for memory zipfile"},
        {0x40000, "Caller: there was a previous error"},
        {0x50000, "Caller: additions to the zip have already been ended"},
        {0x60000, "Zip-bug: the anticipated size turned out wrong"},
        {0x70000, "Caller: the file had already been partially unzipped"},
        {0x80000, "Caller: mixing creation and opening of zip"},
        {0x1000000, "Zip-bug: internal initialisation not completed"},
        {0x2000000, "Zip-bug: trying to seek the unseekable"},
        {0x4000000, "Zip-bug: tried to change mind, but not allowed"},
        {0x5000000, "Zip-bug: an internal error during flation"},
        {0x3000000, "unknown zip result code"},
        {0x900, "unknown zip result code"},
    };
    for (const auto& row : table) {
        char text[80] = {};
        EXPECT_EQ(GetArchiveResultText(row.code, text, sizeof(text)), std::strlen(row.text)) << row.code;
        EXPECT_STREQ(text, row.text) << row.code;
        // A fresh zeroed buffer, so the reader's text cannot stand in for the writer's.
        char writerText[80] = {};
        GetArchiveWriterResultText(row.code, writerText, sizeof(writerText));
        EXPECT_STREQ(writerText, row.text) << row.code;
    }
}

TEST(ArchiveResultText, ShortBufferGetsTheTextsBeginningAndTheFullLength)
{
    // Five bytes take "File" and the terminating zero. The result is still the full length, from
    // which a caller can size a larger buffer.
    char text[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetArchiveResultText(0x500, text, sizeof(text)), std::strlen("File not found in the zipfile"));
    EXPECT_STREQ(text, "File");
    // A null buffer is accepted even with a size other than 0.
    EXPECT_EQ(GetArchiveResultText(0x500, nullptr, 5), std::strlen("File not found in the zipfile"));
    char untouched = 'x';
    // With size 0 not even the terminating zero may be written.
    GetArchiveResultText(0x500, &untouched, 0);
    EXPECT_EQ(untouched, 'x');
}

TEST(ArchiveResultText, LastResultsOfReaderAndWriterAreKeptApart)
{
    EXPECT_EQ(CloseArchive(nullptr), 0x10000u);
    EXPECT_EQ(CloseArchiveWriter(nullptr), 0x10000u);
    // Both sides have just failed with the same code. This call gives the writer a different
    // failure, so the texts below can differ only if the two results are stored apart.
    SArchiveHandle* writer = CreateArchiveWriter(nullptr, 0, 3);
    EXPECT_EQ(writer, nullptr);
    char text[80];
    // Code 1 asks for the last result instead of naming a fixed one.
    GetArchiveResultText(1, text, sizeof(text));
    EXPECT_STREQ(text, "Caller: faulty arguments");
    GetArchiveWriterResultText(1, text, sizeof(text));
    EXPECT_STREQ(text, "Caller: not enough space allocated for memory zipfile");
}

}  // namespace
}  // namespace gd
