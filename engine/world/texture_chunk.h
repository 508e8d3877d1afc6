#pragma once
// Texture chunks inside extension data: their size with header, and reading one whose texture may
// be missing from disk.

#include <cstdint>

#include "engine/core/stream.h"

namespace ox {

struct Texture;

// The texture chunk with its header.
std::uint32_t TextureChunkSizeWithHeader(const Texture* texture);
// Finds the next texture chunk and reads it into *texture (one reference). A texture whose image
// cannot be found (error 22, or no error at all) leaves *texture null and the read goes on; a missing
// chunk or any other error fails, the error kept in the slot.
bool TextureChunkReadTolerant(Stream* stream, Texture** texture);

}  // namespace ox
