#pragma once
// Builds one palette of at most 256 colours for one or more images and maps their pixels to it.
// Colours are gathered in a tree with 16 children per node (one bit of each of the four channels
// per level); the palette is the tree's leaves when there are few enough, else boxes of colour
// space split by variance.

#include <cstdint>

#include "engine/core/image.h"

namespace ox {

struct FreeList;

constexpr std::int32_t kPaletteQuantizerMaxColors = 256;
constexpr std::int32_t kPaletteQuantizerChannels = 4;
constexpr std::int32_t kPaletteQuantizerChildren = 16;

// Weight, weighted channel sums and variance of a set of colours.
struct ColorStatistics {
    float weight;
    float sums[kPaletteQuantizerChannels];
    // While colours are added: the weighted sum of squares; once finalised: the sum of squared deviations.
    float variance;
};

struct PaletteQuantizerNode {
    ColorStatistics statistics;
    std::int32_t paletteIndex;
    PaletteQuantizerNode* children[kPaletteQuantizerChildren];
};

// A box of tree coordinates, minimum inclusive and maximum exclusive.
struct PaletteQuantizerBox {
    std::int32_t minimum[kPaletteQuantizerChannels];
    std::int32_t maximum[kPaletteQuantizerChannels];
};

struct PaletteQuantizer {
    PaletteQuantizerBox boxes[kPaletteQuantizerMaxColors];
    float boxVariances[kPaletteQuantizerMaxColors];
    ColorStatistics boxStatistics[kPaletteQuantizerMaxColors];
    PaletteQuantizerNode* root;
    FreeList* nodes;
};

// Tree levels, 0 to 8; 6 by default. Takes effect at the next PaletteQuantizerInit.
void PaletteQuantizerSetDepth(std::int32_t depth);
std::int32_t PaletteQuantizerGetDepth();

// 1, or 0 when memory fails.
int PaletteQuantizerInit(PaletteQuantizer* quantizer);
// Every pixel of a 4-, 8- or 32-bit image with the weight; other depths add nothing. Null when
// memory fails.
PaletteQuantizer* PaletteQuantizerAddImage(PaletteQuantizer* quantizer, const Image* image, float weight);
// Writes at most colorCount entries (the first colorCount zeroed first); the number of colours made.
std::int32_t PaletteQuantizerMakePalette(ColorRGBA* palette, std::int32_t colorCount, PaletteQuantizer* quantizer);
// One palette index per byte; with depth 4 and the pack flag two indices share a byte, the first
// pixel in the high four bits. Every colour of the image must have been added before.
void PaletteQuantizerMatchImage(std::uint8_t* pixels, std::int32_t stride, std::int32_t depth, int pack,
                                const PaletteQuantizer* quantizer, const Image* image);
void PaletteQuantizerDeInit(PaletteQuantizer* quantizer);

// The index of the highest set bit; -1 for 0.
std::int32_t HighestBitIndex(std::uint32_t value);

}  // namespace ox
