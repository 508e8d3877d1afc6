/*
 * Computes the geometry of the menus' quads and texts and passes both on to be drawn. Quad corners
 * are worked out here and go straight to DrawQuad2D, while a text needs a pixel transform that a
 * scope object pushes and pops around the call. Text is measured and drawn at the same font
 * height, which keeps the alignment exact.
 */
#include "presentation/ui/menu_drawing.h"

#include "engine/core/camera.h"
#include "engine/core/vector_types.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/transform2d.h"
#include "presentation/hud/pixel_units_2d.h"
#include "skel/shell_draw_2d.h"

namespace gd {

namespace {

// Sets the 2D transform to one unit a pixel from the view's lower-left corner for the object's life.
class CPixelUnits {
public:
    // Remembers whether the push succeeded, so that the destructor pops only what was pushed.
    CPixelUnits() : m_bReady(PushPixelUnits2D()) {}
    ~CPixelUnits()
    {
        if (m_bReady) {
            ox::Transform2DPop();
        }
    }
    // A copy would pop the same transform a second time.
    CPixelUnits(const CPixelUnits&) = delete;
    CPixelUnits& operator=(const CPixelUnits&) = delete;

    bool IsReady() const { return m_bReady; }

private:
    bool m_bReady;
};

}  // namespace

void DrawMenuQuad(ox::Camera* camera, float left, float top, float right, float bottom, ox::Texture* texture,
                  float angle)
{
    if (!camera || !texture) {
        return;
    }
    // For left 10, right 30, top 20 and bottom 40 the centre is (20, 30), and the first corner
    // becomes (-10, 10) before it is turned and moved back.
    const float cx = (left + right) / 2.0f;
    const float cy = (top + bottom) / 2.0f;
    // Corners about the centre; y grows downwards on the screen, so the turn is taken the other way.
    float corners[4][2] = {
        {left - cx, bottom - cy}, {right - cx, bottom - cy}, {left - cx, top - cy}, {right - cx, top - cy}};
    ox::Vector2 points[4];
    for (int i = 0; i < 4; ++i) {
        if (angle != 0.0f) {
            RotateVector2D(&corners[i][0], &corners[i][1], -angle);
        }
        points[i] = ox::Vector2{cx + corners[i][0], cy + corners[i][1]};
    }
    // The camera is needed for this value alone.
    DrawQuad2D(points[0], points[1], points[2], points[3], texture, 1.0f / camera->nearPlane);
}

float MenuFontHeight(const ox::Font2D* font)
{
    return font ? font->height : 0.0f;
}

float MenuTextWidth(const ox::Font2D* font, const std::string& text)
{
    return font ? ox::Font2DGetStringWidth(font, text.c_str(), font->height) : 0.0f;
}

void ShowMenuText(ox::Font2D* font, const std::string& text, float x, float y, const ox::Brush2D* brush,
                  EMenuTextAlign align)
{
    if (!font || !brush || text.empty()) {
        return;
    }
    const CPixelUnits pixels;
    if (!pixels.IsReady()) {
        return;
    }
    const float width = MenuTextWidth(font, text);
    float position[2] = {x, y};
    // With x at 400 and a width of 120, a centred text starts at 340 and a right-aligned one at
    // 280.
    if (align == kMenuTextCentre) {
        position[0] -= width / 2.0f;
    } else if (align == kMenuTextRight) {
        position[0] -= width;
    }
    ox::Font2DShow(font, text.c_str(), font->height, position, brush);
}

}  // namespace gd
