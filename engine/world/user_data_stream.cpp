// The user-data sub-chunk. Its bytes come from outside: every count and length is checked against
// what is left of the sub-chunk before anything is allocated, and names and texts must end in their
// zero. A refused read leaves the object without arrays.
#include <cstring>

#include "engine/core/memory.h"
#include "engine/core/stream_typed.h"
#include "engine/world/user_data.h"
#include "engine/world/user_data_text.h"
#include "engine/world/world_stream.h"

namespace ox {

namespace {

// The same hint as in the in-memory part, so lists read from a stream and lists built by calls are
// allocated alike.
constexpr MemoryHint kRecordHint = kMemoryHintObject | kPluginIdUserData;
constexpr std::uint32_t kWord = 4;
// Name length, format and element count.
constexpr std::uint32_t kSmallestArray = 3 * kWord;

// Takes a const object because the writer and the size function share it with the reader; only the
// reader changes the area.
UserDataExtension* AreaAt(const void* object, std::int32_t offset)
{
    return reinterpret_cast<UserDataExtension*>(const_cast<char*>(static_cast<const char*>(object)) + offset);
}

// Goes by the format, which is set back to kUserDataFree on removal. Writing and sizing must both
// use this test, or the announced size would differ from the bytes written.
bool Written(const UserDataArray& array)
{
    return array.format != kUserDataFree;
}

// The text's stream length: its bytes with the zero, 0 for none.
std::int32_t TextLength(const char* text)
{
    return text ? static_cast<std::int32_t>(std::strlen(text) + 1) : 0;
}

// Reads the sub-chunk's words while keeping count of what is left of it.
class SubChunkReader {
public:
    // A negative length counts as nothing left, so the first read is refused instead of turning
    // into a huge unsigned number.
    SubChunkReader(Stream* stream, std::int32_t length)
        : m_stream(stream), m_left(length > 0 ? static_cast<std::uint32_t>(length) : 0)
    {
    }

    // A word that is neither negative nor larger than what is left when counted in items of the size.
    bool ReadCount(std::int32_t* count, std::uint32_t itemSize)
    {
        // The word is taken first and the count is compared with what remains after it. With 28
        // bytes in the sub-chunk, 24 remain after the array count, so at 12 bytes per array a
        // count of 3 is refused.
        return ReadWord(count) && (CountFits(*count, itemSize, m_left) || Malformed());
    }

    bool ReadWord(std::int32_t* word) { return Take(kWord) && StreamReadInt32(m_stream, word, kWord); }

    // A text of the length given before it; null for length 0.
    bool ReadText(char** text)
    {
        std::int32_t length = 0;
        // With an item size of 1 the length may not exceed the bytes left, which bounds the
        // allocation below by the real size of the sub-chunk.
        if (!ReadCount(&length, 1)) {
            return false;
        }
        *text = nullptr;
        if (length == 0) {
            return true;
        }
        char* read = static_cast<char*>(MemoryAlloc(static_cast<std::size_t>(length), kUserDataTextHint));
        if (!read) {
            return false;
        }
        const bool whole =
            Take(static_cast<std::uint32_t>(length)) &&
            StreamRead(m_stream, read, static_cast<std::uint32_t>(length)) == static_cast<std::uint32_t>(length);
        // Malformed reports the error and returns false, so its negation lets a text without its
        // closing zero take the same clean-up path as a short read. *text has stayed null, so the
        // caller never sees the freed buffer.
        if (!whole || (read[length - 1] != '\0' && !Malformed())) {
            MemoryFree(read);
            return false;
        }
        *text = read;
        return true;
    }

    bool ReadNumbers(UserDataArray* array)
    {
        // The multiplication cannot overflow, because ReadCount has already checked that this many
        // words fit in what is left.
        const std::uint32_t bytes = static_cast<std::uint32_t>(array->elementCount) * kWord;
        if (!Take(bytes)) {
            return false;
        }
        // An empty array has no bytes in the stream, though its data block exists in memory.
        if (bytes == 0) {
            return true;
        }
        return array->format == kUserDataInt ? StreamReadInt32(m_stream, array->data, bytes) != nullptr
                                             : StreamReadReal(m_stream, array->data, bytes) != nullptr;
    }

private:
    static bool Malformed()
    {
        WorldReportMalformed();
        return false;
    }

    // Charges the bytes before they are read; a request beyond the end of the sub-chunk is
    // reported and leaves the count and the stream as they were.
    bool Take(std::uint32_t bytes)
    {
        if (bytes > m_left) {
            return Malformed();
        }
        m_left -= bytes;
        return true;
    }

    Stream* m_stream;
    std::uint32_t m_left;
};

// Fills one zeroed record in stream order: name, format, element count, elements. On failure the
// partly filled record is left as it is for UserDataStreamRead to clear.
bool ReadArray(SubChunkReader* reader, UserDataArray* array)
{
    if (!reader->ReadText(&array->name) || !reader->ReadWord(&array->format)) {
        return false;
    }
    const std::int32_t format = array->format;
    // Checked before the count is used, since the format decides both the memory size of an
    // element and how it is read.
    if (UserDataFormatGetElementSize(format) == 0) {
        WorldReportMalformed();
        return false;
    }
    std::int32_t count = 0;
    // Every element takes at least one word, either the number itself or the length in front of a
    // text, so this limit holds for all three formats.
    if (!reader->ReadCount(&count, kWord)) {
        return false;
    }
    array->data = MemoryCalloc(1, UserDataArrayBytes(format, count), kRecordHint);
    if (!array->data) {
        return false;
    }
    // Set only after the zeroed block exists. If a later text fails, freeing walks the whole array
    // and finds null in the entries not read.
    array->elementCount = count;
    if (format != kUserDataString) {
        return reader->ReadNumbers(array);
    }
    char** texts = static_cast<char**>(array->data);
    for (std::int32_t i = 0; i < count; ++i) {
        if (!reader->ReadText(&texts[i])) {
            return false;
        }
    }
    return true;
}

// The mirror of ReadText: a null text is written as length 0, while an empty one is written as
// length 1 with its zero, so the two stay distinct.
bool WriteText(Stream* stream, const char* text)
{
    const std::int32_t length = TextLength(text);
    return StreamWriteInt32(stream, &length, kWord) &&
           (length == 0 || StreamWrite(stream, text, static_cast<std::uint32_t>(length)));
}

bool WriteArray(Stream* stream, const UserDataArray& array)
{
    const std::int32_t words[2] = {array.format, array.elementCount};
    if (!WriteText(stream, array.name) || !StreamWriteInt32(stream, words, sizeof words)) {
        return false;
    }
    const std::uint32_t bytes = static_cast<std::uint32_t>(array.elementCount) * kWord;
    switch (array.format) {
    case kUserDataInt:
        return bytes == 0 || StreamWriteInt32(stream, array.data, bytes);
    case kUserDataReal:
        return bytes == 0 || StreamWriteReal(stream, array.data, bytes);
    // Texts, the only format left once free records are skipped. They are written one by one, as
    // the block holds memory addresses that mean nothing in a file.
    default:
        for (std::int32_t i = 0; i < array.elementCount; ++i) {
            if (!WriteText(stream, static_cast<char* const*>(array.data)[i])) {
                return false;
            }
        }
        return true;
    }
}

}  // namespace

Stream* UserDataStreamRead(Stream* stream, std::int32_t length, void* object, std::int32_t offset, std::int32_t)
{
    UserDataExtension* extension = AreaAt(object, offset);
    // Whatever the object held is dropped before the first word is read, so a refused read leaves
    // it empty and not with its old arrays.
    UserDataExtensionClear(extension);
    SubChunkReader reader(stream, length);
    std::int32_t count = 0;
    if (!reader.ReadCount(&count, kSmallestArray)) {
        return nullptr;
    }
    if (count == 0) {
        return stream;
    }
    // The area's count is still 0 here, so a failed allocation leaves it consistent. It is raised
    // before the arrays are read, so that clearing covers all of them.
    extension->arrays =
        static_cast<UserDataArray*>(MemoryCalloc(static_cast<std::size_t>(count), sizeof(UserDataArray), kRecordHint));
    if (!extension->arrays) {
        return nullptr;
    }
    extension->arrayCount = count;
    for (std::int32_t a = 0; a < count; ++a) {
        if (!ReadArray(&reader, &extension->arrays[a])) {
            UserDataExtensionClear(extension);
            return nullptr;
        }
    }
    return stream;
}

Stream* UserDataStreamWrite(Stream* stream, std::int32_t, const void* object, std::int32_t offset, std::int32_t)
{
    const UserDataExtension* extension = AreaAt(object, offset);
    std::int32_t count = 0;
    for (std::int32_t a = 0; a < extension->arrayCount; ++a) {
        count += Written(extension->arrays[a]) ? 1 : 0;
    }
    // Nothing is written at all, not even a zero count, in step with UserDataStreamGetSize, which
    // then answers 0.
    if (count == 0) {
        return stream;
    }
    if (!StreamWriteInt32(stream, &count, kWord)) {
        return nullptr;
    }
    for (std::int32_t a = 0; a < extension->arrayCount; ++a) {
        if (Written(extension->arrays[a]) && !WriteArray(stream, extension->arrays[a])) {
            return nullptr;
        }
    }
    return stream;
}

// Has to equal the bytes UserDataStreamWrite produces. An array named "id" with three integers
// takes 3 for the name, 12 for its three words and 12 for the elements; the count word brings that
// to 31.
std::int32_t UserDataStreamGetSize(const void* object, std::int32_t offset, std::int32_t)
{
    const UserDataExtension* extension = AreaAt(object, offset);
    std::int32_t size = 0;
    for (std::int32_t a = 0; a < extension->arrayCount; ++a) {
        const UserDataArray& array = extension->arrays[a];
        if (!Written(array)) {
            continue;
        }
        size += TextLength(array.name) + static_cast<std::int32_t>(kSmallestArray);
        if (array.format != kUserDataString) {
            size += array.elementCount * static_cast<std::int32_t>(kWord);
            continue;
        }
        for (std::int32_t i = 0; i < array.elementCount; ++i) {
            // Each text costs its length word even when it is null.
            size += TextLength(static_cast<char* const*>(array.data)[i]) + static_cast<std::int32_t>(kWord);
        }
    }
    // The array count in front is added once, and only if some array is written.
    return size > 0 ? size + static_cast<std::int32_t>(kWord) : 0;
}

}  // namespace ox
