#pragma once
// Characters turned into textured quads on the current camera's frame buffer, and the one draw
// that puts a run of quads on the screen.

#include <cstdint>

#include "engine/toolkits/charset.h"

namespace ox {

struct Immediate2DVertex;

constexpr std::int32_t kCharsetQuadVertices = 4;
constexpr std::int32_t kCharsetQuadIndices = 6;

// Writes a quad for each of the count characters that is drawn and visible, clipped to the frame
// buffer, from the pen at (x, y) moving 8 pixels a character; the quads' vertex numbers start at
// firstVertex. Answers the quads written.
std::int32_t CharsetEmitQuads(const char* text, std::int32_t count, const Charset* charset, std::int32_t x,
                              std::int32_t y, Immediate2DVertex* vertices, std::uint16_t* indices,
                              std::int32_t firstVertex, std::int32_t skipBlanks);

// One indexed triangle list of the quads with the charset's raster, depth off, nearest filtering,
// alpha blending and no culling; the render states it changes are put back afterwards.
void CharsetDrawQuads(Charset* charset, Immediate2DVertex* vertices, std::uint16_t* indices, std::int32_t quadCount);

}  // namespace ox
