#pragma once

#include "engine/core/immediate_2d_vertex.h"
#include "skel/shell_services_charset.h"

#include <cstdint>
#include <vector>

namespace ox {
struct Camera;
}

// A stroke font for debug text, drawn as screen-space lines. Each glyph is a list of line segments of
// four bytes (x0, y0, x1, y1) in 1/192 of a character cell, y upwards with the top line at 128, ended by
// four zero bytes. There are glyphs for "!" to "/", the digits, ":" to "@" and the letters (a
// lower-case letter is drawn with its capital); other characters leave their cell empty.

constexpr std::int32_t kShellStrokeUnits = 192;
constexpr std::int32_t kShellStrokeTopLine = 128;

// The glyph's segment list, or null for a character without one.
const std::uint8_t* ShellStrokeGlyph(char character);

struct SShellStrokeText {
    float scaleX, scaleY;  // a character cell's width and height, in pixels
    SShellColour colour;
    float reciprocalNear;                         // of the camera the text is drawn for
    std::vector<ox::Immediate2DVertex> vertices;  // two a segment; grows to the longest text drawn
};

// A text object in the colour for cells of scaleX × scaleY pixels, for the camera's near clip plane;
// null for no camera.
SShellStrokeText* ShellStrokeTextCreate(const ox::Camera* camera, float scaleX, float scaleY, SShellColour colour);
void ShellStrokeTextDestroy(SShellStrokeText* text);

// Makes the vertices of the string with its first cell's top-left corner at (left, top): two a segment,
// x = left + scaleX · x0 / 192, y = top + scaleY · (128 - y0) / 192, at the engine's near screen depth, in
// the text's colour; one cell further right for each character. Returns the number of vertices.
std::int32_t ShellStrokeTextLayout(SShellStrokeText* text, const char* string, float left, float top);

// Lays the string out and draws it as a 2D line list with no texture; the number of segments drawn.
std::int32_t ShellStrokeTextPrint(SShellStrokeText* text, const char* string, float left, float top);
