// The registry of image file formats by extension, and reading and writing image files.

#include <cstring>
#include <initializer_list>

#include "engine/core/error.h"
#include "engine/core/file_function_table.h"
#include "engine/core/free_list.h"
#include "engine/core/image_formats.h"

namespace ox {

namespace {

constexpr MemoryHint kHintFormat = 0x30406;
// Room for the "." and the terminator in the 20-character extension fields.
constexpr std::size_t kExtensionCharacters = kImageExtensionLength - 2;
// ImageRead leaves this much room after each candidate name; ImageFindFileExtension leaves room for
// a whole extension.
constexpr std::size_t kReadExtraBytes = 5;
constexpr std::size_t kFindExtraBytes = kImageExtensionLength;

// Writes a dot, then at most 18 converted characters, then the terminator, so a longer extension
// is cut short to fit the 20-byte fields. With AsciiUpper, "png" becomes ".PNG".
void MakeExtension(char* out, const char* extension, int (*convert)(int))
{
    out[0] = '.';
    std::size_t i = 0;
    for (; i < kExtensionCharacters && extension[i] != '\0'; ++i) {
        out[i + 1] = static_cast<char>(convert(static_cast<unsigned char>(extension[i])));
    }
    out[i + 1] = '\0';
}

// Changes A to Z only, whatever the locale, so a registered key does not depend on the C library's
// language settings.
int AsciiLower(int c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

int AsciiUpper(int c)
{
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// Compares whole strings with the two stored spellings: a format stored as ".png" and ".PNG" does
// not match ".Png".
bool MatchesExtension(const ImageFileFormat* format, const char* extension)
{
    return std::strcmp(format->lowerExtension, extension) == 0 || std::strcmp(format->upperExtension, extension) == 0;
}

// Searches from the newest registration back, since new records go to the head of the list. With
// needsWriter set, a matching format without a write function is passed over and the walk goes on.
ImageFileFormat* FindFormat(const char* extension, bool needsWriter)
{
    for (ImageFileFormat* format = ImageModuleData()->firstFormat; format != nullptr; format = format->next) {
        if (MatchesExtension(format, extension) && (!needsWriter || format->write != nullptr)) {
            return format;
        }
    }
    return nullptr;
}

// The text after the last ":", "/" and "\\".
const char* FilePart(const char* fileName)
{
    const char* part = fileName;
    // Each pass searches only what the pass before left over, so the order of the separators does
    // not matter: "c:\dir/a.png" becomes "\dir/a.png", then "a.png", and stays so.
    for (const char separator : {':', '/', '\\'}) {
        if (const char* found = std::strrchr(part, separator)) {
            part = found + 1;
        }
    }
    return part;
}

struct ReadSearch {
    ImageReadFunction read;
    Image* image;
};

// Follows the ImageSearchPath protocol: the non-null return is just the context handed back to ask
// for the next directory. A file that exists but cannot be read leaves image null, so the search
// goes on to later directories.
void* ReadIfPresent(char* fullName, void* context)
{
    auto* search = static_cast<ReadSearch*>(context);
    if (FileFunctionTableGet().exists(fullName) != 0) {
        search->image = search->read(fullName);
    }
    return search->image == nullptr ? search : nullptr;
}

// Tries every format in one directory before ImageSearchPath moves to the next, so an earlier
// directory wins over a more recently registered format. Returning found merely means "go on"; the
// answer itself is stored through it.
void* FindExistingExtension(char* fullName, void* context)
{
    auto* found = static_cast<const char**>(context);
    char* end = fullName + std::strlen(fullName);
    for (const ImageFileFormat* format = ImageModuleData()->firstFormat; format != nullptr; format = format->next) {
        for (const char* extension : {format->lowerExtension, format->upperExtension}) {
            // Writing at the remembered end replaces the previous candidate's extension instead of
            // adding to it. The 20 bytes asked for by ImageFindFileExtension leave room for the
            // longest stored one.
            std::strcpy(end, extension);
            if (FileFunctionTableGet().exists(fullName) != 0) {
                *found = extension;
                return nullptr;
            }
        }
    }
    return found;
}

}  // namespace

// Keeps one record for each lower-case key: registering "PNG" after "png" updates the same record,
// which lets a reader and a writer be registered in separate calls. Returns 0 only when no record
// can be allocated.
int ImageRegisterFileFormat(const char* extension, ImageReadFunction read, ImageWriteFunction write)
{
    char key[kImageExtensionLength];
    MakeExtension(key, extension, &AsciiLower);
    ImageFileFormat* format = FindFormat(key, false);
    if (format == nullptr || std::strcmp(format->lowerExtension, key) != 0) {
        ImageModule* module = ImageModuleData();
        format = static_cast<ImageFileFormat*>(FreeListAlloc(module->formats, kHintFormat));
        if (format == nullptr) {
            ErrorReport(kPluginIdCore, kErrorOutOfMemory);
            return 0;
        }
        *format = ImageFileFormat{};
        // The record has just been zeroed, so a function that is not supplied stays null, which is
        // what ImageRead and FindFormat test for.
        std::memcpy(format->lowerExtension, key, sizeof key);
        MakeExtension(format->upperExtension, extension, &AsciiUpper);
        format->next = module->firstFormat;
        module->firstFormat = format;
    }
    if (read != nullptr) {
        format->read = read;
    }
    if (write != nullptr) {
        format->write = write;
    }
    return 1;
}

Image* ImageRead(const char* fileName)
{
    // Looking only at the file part keeps a dot in a directory name, as in "maps.old/wall", from
    // being taken for the start of an extension.
    const char* extension = std::strrchr(FilePart(fileName), '.');
    const ImageFileFormat* format = extension != nullptr ? FindFormat(extension, false) : nullptr;
    if (format == nullptr || format->read == nullptr) {
        return nullptr;
    }
    ReadSearch search{format->read, nullptr};
    ImageSearchPath(fileName, kReadExtraBytes, &ReadIfPresent, &search);
    return search.image;
}

// The caller gets either one image to destroy or null with nothing left to release. Without a mask
// name this is a plain ImageRead; a mask that is named but cannot be read fails the whole call.
Image* ImageReadMasked(const char* fileName, const char* maskFileName)
{
    Image* image = ImageRead(fileName);
    if (image == nullptr || maskFileName == nullptr || maskFileName[0] == '\0') {
        return image;
    }
    Image* mask = ImageRead(maskFileName);
    if (mask == nullptr) {
        ImageDestroy(image);
        return nullptr;
    }
    Image* masked = ImageApplyMask(image, ImageMakeMask(mask));
    ImageDestroy(mask);
    if (masked == nullptr) {
        ImageDestroy(image);
    }
    return masked;
}

// Returns null when no candidate exists. Otherwise the pointer leads into the format's own record,
// so the caller must not free it.
const char* ImageFindFileExtension(const char* fileName)
{
    const char* found = nullptr;
    ImageSearchPath(fileName, kFindExtraBytes, &FindExistingExtension, &found);
    return found;
}

// Hands the name to the writer as given, without the search path. Returns 0 when the name has no
// dot or no matching format can write.
int ImageWrite(Image* image, const char* fileName)
{
    const char* extension = std::strrchr(fileName, '.');
    const ImageFileFormat* format = extension != nullptr ? FindFormat(extension, true) : nullptr;
    return format != nullptr ? format->write(image, fileName) : 0;
}

}  // namespace ox
