#pragma once
// Image files: the registry of file formats keyed by extension, and the search path along which
// image files are looked up.

#include <cstddef>
#include <cstdint>

#include "engine/core/image.h"

namespace ox {

using ImageReadFunction = Image* (*)(const char* fileName);
using ImageWriteFunction = int (*)(Image* image, const char* fileName);  // non-zero on success

constexpr std::size_t kImageExtensionLength = 20;

struct ImageFileFormat {
    char lowerExtension[kImageExtensionLength];  // with the leading "."
    char upperExtension[kImageExtensionLength];
    ImageReadFunction read;
    ImageWriteFunction write;
    ImageFileFormat* next;
};

// Directories separated by ";", each with its own trailing separator.
const char* ImageSetPath(const char* path);
char* ImageGetPath();
void ImageGetPathBuffer(char** buffer, std::size_t* size);
// Grows the shared name buffer to at least size bytes.
char* ImageGetScratchBuffer(std::size_t size);

// Returns non-null to go on to the next directory.
using ImageSearchFunction = void* (*)(char* fullName, void* context);
// Calls the function with each directory of the path followed by the name (or with the name alone
// when it is absolute or the path is empty); extra bytes are left for the function to append to the
// full name. A search function must not start another search: the name buffer is shared.
const char* ImageSearchPath(const char* fileName, std::size_t extraBytes, ImageSearchFunction function, void* context);

// The extension without its "."; null functions leave a registered format's functions as they are.
int ImageRegisterFileFormat(const char* extension, ImageReadFunction read, ImageWriteFunction write);
Image* ImageRead(const char* fileName);
// With a mask file, the mask's brightness becomes the image's alpha.
Image* ImageReadMasked(const char* fileName, const char* maskFileName);
// The extension (with its ".") of the first registered format for which the file exists on the path.
const char* ImageFindFileExtension(const char* fileName);
int ImageWrite(Image* image, const char* fileName);

}  // namespace ox
