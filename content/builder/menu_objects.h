#pragma once
// The 2D objects the menu animation is drawn with: filled rectangles, texts in the menu fonts, hit areas
// and buttons. Objects are placed in the scene's units: design pixels with y up, so that a rectangle
// given from the top of the screen lies between y = -(top + height) and y = -top. Every child is given
// the depth of its position, so that scenes draw their children in the order they were added.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "content/builder/menu_layout.h"

namespace ox {
struct Object2D;
}

namespace content {

struct SMenuColour {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    std::uint8_t a;
};

// Shapes of one key share their data: one table entry in the file, one geometry in the game.
class CMenuShapes {
public:
    CMenuShapes() = default;
    ~CMenuShapes();
    CMenuShapes(const CMenuShapes&) = delete;
    CMenuShapes& operator=(const CMenuShapes&) = delete;

    // A new shape sharing the data of the key's first shape, which fill made.
    ox::Object2D* Shape(const std::string& key, const std::function<void(ox::Object2D*)>& fill);

private:
    std::map<std::string, ox::Object2D*> m_prototypes;
};

// Appends the child at the depth of its position; the child.
ox::Object2D* AddChild(ox::Object2D* parent, ox::Object2D* child);
// A filled rectangle record, in the shape's own units (y up from its lower-left corner).
void FillRect(ox::Object2D* shape, float x, float y, float w, float h, const SMenuColour& colour);
// The same, its colour running from the bottom edge's to the top edge's.
void FillGradient(ox::Object2D* shape, float x, float y, float w, float h, const SMenuColour& bottom,
                  const SMenuColour& top);
// A rectangle of w x h with a border of the given width around its inside.
void FillFramed(ox::Object2D* shape, float w, float h, float border, const SMenuColour& edge,
                const SMenuColour& inside);
// Moves the object so that its own (0, 0) lies on the rectangle's lower-left corner.
void PlaceAt(ox::Object2D* object, const SMenuRect& rect);

const char* MenuFontName(EMenuFont font);
// The width of the text in a menu font at that height; the fonts are monospaced.
float MenuTextWidth(EMenuFont font, float height, const std::string& text);
// A text object on its baseline, at x (its middle when centred) and the baseline given in the parent's
// units.
ox::Object2D* MakeText(const std::string& text, EMenuFont font, float height, float x, float baseline, bool centred,
                       const SMenuColour& colour);
// A caption in the middle of a box of w x h (its lower-left corner the parent's origin).
ox::Object2D* MakeCaption(const std::string& text, float w, float h, const SMenuColour& colour);
// A screen text, in the scene's units.
ox::Object2D* MakeScreenText(const SMenuText& text);
// A button object at its rectangle: its hit-area holder, its idle, pressed and hover looks, then its
// caption, if any, in the middle.
ox::Object2D* MakeButton(CMenuShapes& shapes, const SMenuButton& button);
// A button without looks: only the hit area over the rectangle.
ox::Object2D* MakeHitButton(const SMenuRect& rect);

}  // namespace content
