// The image search path and the shared buffer in which full file names are assembled.

#include <cstring>

#include "engine/core/error.h"
#include "engine/core/image_formats.h"
#include "engine/core/memory.h"
#include "engine/core/os_services.h"

namespace ox {

namespace {

constexpr MemoryHint kHintPath = 0x1040406;
constexpr MemoryHint kHintScratch = 0x1040018;
constexpr char kPathSeparator = ';';

// Grows the buffer to at least size bytes; false with the out-of-memory error.
bool GrowBuffer(char** buffer, std::size_t* bufferSize, std::size_t size, MemoryHint hint)
{
    // The buffer only grows, so a shorter path or name reuses it. When it does grow it may move,
    // which makes pointers obtained earlier stale; when growing fails, the old buffer and its size
    // stay in place.
    if (size <= *bufferSize) {
        return true;
    }
    char* grown = static_cast<char*>(MemoryRealloc(*buffer, size, hint));
    if (grown == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return false;
    }
    *buffer = grown;
    *bufferSize = size;
    return true;
}

// The scratch buffer holding the directory text followed by the name; null when it cannot grow.
char* AssembleName(const char* directory, std::size_t directoryLength, const char* fileName, std::size_t extraBytes)
{
    const std::size_t nameLength = std::strlen(fileName);
    // The extra byte is for the terminator: "textures/" and "a.png" with 5 extra bytes ask for 9 +
    // 5 + 5 + 1 = 20.
    char* buffer = ImageGetScratchBuffer(directoryLength + nameLength + extraBytes + 1);
    if (buffer != nullptr) {
        // The directory is copied by length because inside the path it ends at a ";", not at a
        // terminator. The name brings the terminator for the whole.
        std::memcpy(buffer, directory, directoryLength);
        std::memcpy(buffer + directoryLength, fileName, nameLength + 1);
    }
    return buffer;
}

}  // namespace

const char* ImageSetPath(const char* path)
{
    ImageModule* module = ImageModuleData();
    // A null path is stored as an empty string, which ImageSearchPath takes as "use the name
    // alone".
    const char* text = path != nullptr ? path : "";
    const std::size_t length = std::strlen(text);
    if (!GrowBuffer(&module->path, &module->pathSize, length + 1, kHintPath)) {
        return nullptr;
    }
    std::memcpy(module->path, text, length + 1);
    return path;
}

char* ImageGetPath()
{
    return ImageModuleData()->path;
}

void ImageGetPathBuffer(char** buffer, std::size_t* size)
{
    *buffer = ImageModuleData()->path;
    *size = ImageModuleData()->pathSize;
}

char* ImageGetScratchBuffer(std::size_t size)
{
    ImageModule* module = ImageModuleData();
    return GrowBuffer(&module->scratch, &module->scratchSize, size, kHintScratch) ? module->scratch : nullptr;
}

// The result tells only whether the search could run: the file name comes back even if nothing was
// found, and null means the name buffer could not grow. What the function found has to travel
// through the context.
const char* ImageSearchPath(const char* fileName, std::size_t extraBytes, ImageSearchFunction function, void* context)
{
    const char* path = ImageModuleData()->path;
    if (PathIsAbsolute(fileName) || path[0] == '\0') {
        char* fullName = AssembleName("", 0, fileName, extraBytes);
        if (fullName == nullptr) {
            return nullptr;
        }
        function(fullName, context);
        return fileName;
    }
    // The full name is assembled anew for each directory, which also drops whatever the function
    // appended to the last one. For "a/;b/" and "x.png" it sees "a/x.png", then "b/x.png".
    for (const char* directory = path;;) {
        const char* end = std::strchr(directory, kPathSeparator);
        const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - directory) : std::strlen(directory);
        char* fullName = AssembleName(directory, length, fileName, extraBytes);
        if (fullName == nullptr) {
            return nullptr;
        }
        // A null end marks the last directory. A path that finishes with ";" has an empty one
        // there, so the name alone is tried last.
        if (function(fullName, context) == nullptr || end == nullptr) {
            return fileName;
        }
        directory = end + 1;
    }
}

}  // namespace ox
