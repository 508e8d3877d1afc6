#pragma once
// The texture-dictionary chunk (type 22): a struct with the texture count and the device id, one
// native-texture chunk (type 21) per texture, then the dictionary's plug-in data.

#include <cstdint>

#include "engine/core/stream.h"
#include "engine/core/texture.h"

namespace ox {

// Why a dictionary read gave what it gave, so that a caller that writes the file back later never
// takes a refused file for an empty one.
enum class TextureDictionaryReadStatus {
    Read,
    OtherDevice,  // made for another driver; no error is recorded
    Refused,      // broken or unreadable; an engine error is recorded
};

// The chunk body's size, or 0 when a texture's size cannot be had.
std::uint32_t TextureDictionaryStreamGetSize(const TextureDictionary* dictionary);
const TextureDictionary* TextureDictionaryStreamWrite(const TextureDictionary* dictionary, Stream* stream);
// Reads the body of a dictionary chunk whose header the caller has consumed; the status may be null.
// Each texture is read within its native-texture chunk, and reading goes on at that chunk's end.
TextureDictionary* TextureDictionaryStreamRead(Stream* stream, TextureDictionaryReadStatus* status = nullptr);

}  // namespace ox
