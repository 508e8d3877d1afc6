#pragma once
// The texture chunk (type 6): a texture stored by name, mask name and sampling settings inside
// model files, read back through TextureRead.

#include <cstdint>

#include "engine/core/stream.h"
#include "engine/core/texture.h"

namespace ox {

struct TextureFilterInfo {
    std::int32_t filterMode;
    std::int32_t addressingU;
    std::int32_t addressingV;
};

// The chunk body's size.
std::uint32_t TextureStreamGetSize(const Texture* texture);
const Texture* TextureStreamWrite(const Texture* texture, Stream* stream);
// Reads the body of a texture chunk whose header the caller has consumed.
Texture* TextureStreamRead(Stream* stream);
// The struct chunk's settings; the byte count is the struct chunk with its header.
TextureFilterInfo* TextureStreamReadFilterInfo(Stream* stream, TextureFilterInfo* info, std::uint32_t* bytesRead);

}  // namespace ox
