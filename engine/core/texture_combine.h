#pragma once
// Textures made from two others: a colour texture whose alpha is a second texture's brightness,
// named after both.

#include <cstddef>

#include "engine/core/texture.h"

namespace ox {

// The combined name's longest length.
constexpr std::size_t kCombinedNameLength = 30;

// The characters of the two names one each in turn, the first name's first, until both have run
// out or the name holds 30 characters.
void TextureInterleaveNames(const char* first, const char* second, char out[kCombinedNameLength + 1]);

// A new texture of A's colours (white without A) with B's brightness, resampled to A's size, as
// alpha; mipmapped with generated levels when the source (A, else B) is, with the source's filter
// mode, and its addressing when U and V agree (else 0). Named by interleaving A's and B's names
// (B's with itself without A). Null when an image, raster or texture cannot be had.
Texture* TextureCombineWithMask(Texture* a, Texture* b);

}  // namespace ox
