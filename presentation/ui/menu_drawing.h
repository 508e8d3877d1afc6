#pragma once

#include <string>

namespace ox {
struct Brush2D;
struct Camera;
struct Font2D;
struct Texture;
}  // namespace ox

// The menus' drawing in window pixels: textured quads from the top left, y downwards, and texts of
// the 2D fonts from the bottom left, y upwards, at the fonts' own pixel heights. Texts are drawn as
// they are: nothing in them is read as a format.
namespace gd {

enum EMenuTextAlign {
    kMenuTextLeft,
    kMenuTextCentre,
    kMenuTextRight,
};

// The quad from (left, top) to (right, bottom), turned by the angle (radians) about its centre.
void DrawMenuQuad(ox::Camera* camera, float left, float top, float right, float bottom, ox::Texture* texture,
                  float angle = 0.0f);

// The font's glyph height in pixels; 0 without a font.
float MenuFontHeight(const ox::Font2D* font);
float MenuTextWidth(const ox::Font2D* font, const std::string& text);
// The text with its baseline at y and its left end, centre or right end at x. Nothing without a font
// or brush.
void ShowMenuText(ox::Font2D* font, const std::string& text, float x, float y, const ox::Brush2D* brush,
                  EMenuTextAlign align = kMenuTextLeft);

}  // namespace gd
