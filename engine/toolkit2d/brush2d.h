#pragma once
// Brushes: the colour and texture of everything the toolkit draws. A brush holds its four corner
// colours as the top-left and bottom-left colours with the steps to the right-hand corners, and
// the corner texture coordinates the same way. Along a stroke or a line of text the colour at a
// fraction t runs from left to right: top edge top-left + t x top step, bottom edge bottom-left +
// t x bottom step. Brushes are reference counted.

#include <cstdint>

#include "engine/core/stream.h"

namespace ox {

struct Material;
struct Texture;

struct Brush2DColour {
    float r;  // 0 to 255
    float g;
    float b;
    float a;
};

struct Brush2DUV {
    float u;
    float v;
};

struct Brush2D {
    Brush2DColour topLeft;
    Brush2DUV topLeftUV;
    Brush2DColour topStep;  // top-right minus top-left
    Brush2DUV topStepUV;
    Brush2DColour bottomLeft;
    Brush2DUV bottomLeftUV;
    Brush2DColour bottomStep;  // bottom-right minus bottom-left
    Brush2DUV bottomStepUV;
    std::uint32_t packedColour;  // the top-left colour as a vertex colour: alpha in the top byte, then R, G, B
    std::uint32_t flags;
    Texture* texture;    // a counted reference, or null
    Material* material;  // made the first time a shape turns the brush into geometry
    float halfWidth;     // of stroked paths, in the path's own units
    std::int32_t refCount;
};

constexpr std::uint32_t kBrush2DGradient = 0x1;  // the four corner colours are not all equal
constexpr std::uint32_t kBrush2DTextured = 0x2;  // a texture is set, or the corner coordinates differ

// An 8-bit RGBA colour as the setters take it.
struct Brush2DRGBA {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    std::uint8_t a;
};

// The module: the brush free list (8 entries a block by default).
int Brush2DModuleOpen();
void Brush2DModuleClose();
std::int32_t Brush2DSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);

// White corners, coordinates 0, no texture, half-width 0.5, one reference.
Brush2D* Brush2DCreate();
// Drops one reference; 1 when the brush was freed with it, else 0.
int Brush2DDestroy(Brush2D* brush);
Brush2D* Brush2DAddRef(Brush2D* brush);
// Corners in the order bottom-left, bottom-right, top-right, top-left.
Brush2D* Brush2DSetRGBA(Brush2D* brush, const Brush2DRGBA* bottomLeft, const Brush2DRGBA* bottomRight,
                        const Brush2DRGBA* topRight, const Brush2DRGBA* topLeft);
Brush2D* Brush2DSetUV(Brush2D* brush, const Brush2DUV* bottomLeft, const Brush2DUV* bottomRight,
                      const Brush2DUV* topRight, const Brush2DUV* topLeft);
// Takes a reference to the texture (null for none) and releases the old one.
Brush2D* Brush2DSetTexture(Brush2D* brush, Texture* texture);
// clamp(colour x multiplier + offset, 0, 255) per channel of the four corner colours that the given
// left colours and steps describe, written back as the top-left colour, top step, bottom-left colour and
// bottom step; the packed colour follows.
Brush2D* Brush2DApplyColourTransform(Brush2D* brush, const Brush2DColour* bottomLeft, const Brush2DColour* bottomStep,
                                     const Brush2DColour* topStep, const Brush2DColour* topLeft,
                                     const Brush2DColour* multiplier, const Brush2DColour* offset);
// Recomputes the packed colour and the gradient flag from the colours.
Brush2D* Brush2DRefreshColour(Brush2D* brush);

// Vertex colours (alpha in the top byte) of the top and bottom edges at the fraction t from the left.
std::uint32_t Brush2DTopColour(const Brush2D* brush, float t);
std::uint32_t Brush2DBottomColour(const Brush2D* brush, float t);
// The colour at (u, v) of the brush's box: v = 0 the bottom edge, 1 the top edge.
std::uint32_t Brush2DColourAt(const Brush2D* brush, float u, float v);
Brush2DUV Brush2DUVAt(const Brush2D* brush, float u, float v);
// Sets the texture render states for drawing with the brush (no texture when it has none).
void Brush2DSetRenderStates(const Brush2D* brush);

// Chunk 0x1A2. The reader finds the chunk itself and refuses a body that is not a brush.
std::uint32_t Brush2DStreamGetSize(const Brush2D* brush);
const Brush2D* Brush2DStreamWrite(const Brush2D* brush, Stream* stream);
Brush2D* Brush2DStreamRead(Stream* stream);

}  // namespace ox
