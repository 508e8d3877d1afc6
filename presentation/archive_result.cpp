/*
 * Maps result codes to fixed texts with a linear search through one table, and copies a text into
 * a caller's buffer. Both functions accept any code, since one outside the table gets a general
 * text.
 */
#include "presentation/archive_result.h"

#include <cstring>

namespace gd {

namespace {

struct SResultText {
    std::uint32_t code;
    const char* text;
};

// The texts are shown to players and modders as they stand, spelling included.
constexpr SResultText kResultTexts[] = {
    {kArchiveOk, "Success"},
    {kArchiveDuplicateFailed, "Culdn't duplicate handle"},
    {kArchiveNoFile, "Couldn't create/open file"},
    {kArchiveNoMemory, "Failed to allocate memory"},
    {kArchiveWriteFailed, "Error writing to file"},
    {kArchiveNotFound, "File not found in the zipfile"},
    {kArchiveMore, "Still more data to unzip"},
    {kArchiveCorrupt, "Zipfile is corrupt or not a zipfile"},
    {kArchiveReadFailed, "Error reading file"},
    {kArchiveArguments, "Caller: faulty arguments"},
    {kArchiveNotMemoryWriter, "Caller: can only get memory of a memory zipfile"},
    {kArchiveMemorySize, "Caller: not enough space allocated for memory zipfile"},
    {kArchivePreviousError, "Caller: there was a previous error"},
    {kArchiveEnded, "Caller: additions to the zip have already been ended"},
    {kArchiveSizeWrong, "Zip-bug: the anticipated size turned out wrong"},
    {kArchivePartlyUnzipped, "Caller: the file had already been partially unzipped"},
    {kArchiveMixedKinds, "Caller: mixing creation and opening of zip"},
    {kArchiveNotInitialised, "Zip-bug: internal initialisation not completed"},
    {kArchiveUnseekable, "Zip-bug: trying to seek the unseekable"},
    {kArchiveChangedMind, "Zip-bug: tried to change mind, but not allowed"},
    {kArchiveFlateFailed, "Zip-bug: an internal error during flation"},
};

}  // namespace

const char* ArchiveResultText(std::uint32_t code)
{
    for (const SResultText& entry : kResultTexts) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    // kArchiveLastResult has no row and ends up here too, unless the caller has first replaced it
    // by a stored result, as GetArchiveResultText does.
    return "unknown zip result code";
}

std::uint32_t CopyArchiveResultText(std::uint32_t code, char* buffer, std::uint32_t size)
{
    const char* text = ArchiveResultText(code);
    const std::size_t length = std::strlen(text);
    // The test for size keeps size - 1 from wrapping around to 4294967295.
    if (buffer && size > 0) {
        // "Success" has 7 characters: a size of 5 stores "Succ" and a zero, a size of 8 stores it
        // whole. Both return 7, so a result not below size tells the caller that the text was cut.
        const std::size_t copied = length < size - 1 ? length : size - 1;
        std::memcpy(buffer, text, copied);
        buffer[copied] = '\0';
    }
    return static_cast<std::uint32_t>(length);
}

}  // namespace gd
