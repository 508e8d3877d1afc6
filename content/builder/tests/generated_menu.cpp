/*
 * Reads the menu animation and works out where its scene lands on a screen. Placement derives one
 * scale and shift from the toolkit's current pixel step and the animation's box; PlaceLikeTheMenus
 * applies them to the scene, while MenuPixelMap turns the same numbers into window pixels. Both
 * take the same menu, width and height, so a caller must pass equal sizes to have the map match
 * the placed scene.
 */
#include "content/builder/tests/generated_menu.h"

#include "content/builder/menu_animation.h"
#include "content/builder/tests/generated_content.h"
#include "engine/anim2d/animation2d.h"
#include "engine/core/tests/memory_stream_bytes.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/toolkit2d.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace content::testing {

namespace {

ox::Animation2D* TurnInterpolationOn(ox::Animation2D* animation, ox::Animation2DTrack* track, ox::Animation2DBinding*,
                                     void*)
{
    ox::Animation2DTrackSetInterpolate(track, 1);
    return animation;
}

// The 2D units of one pixel across and up, and the scene's scale and shift across, as the menus work
// them out.
struct SMenuPlacement {
    float unitsX;
    float unitsY;
    float scale;
    float shiftX;
    float shiftY;
};

// The shifts are divided by the scale, so they count in the scene's own units before scaling. With
// a step of 0.01, a 1600 x 600 screen and a 4 x 3 box, the scale is min(6 / 3, 16 / 4) = 2, shiftX
// is (16 / 2 - 4) / 2 = 2 and shiftY is 6 / 2 = 3.
SMenuPlacement Placement(const ox::Animation2D* menu, std::int32_t width, std::int32_t height)
{
    ox::Vector2 px{};
    ox::Vector2 py{};
    ox::Toolkit2DGetPixelStep(&px, &py, nullptr);
    const float* box = menu->box;
    // The step's components may be negative, as an axis can run against the pixels; only their
    // size matters here.
    const float sx = std::fabs(px.x);
    const float sy = std::fabs(py.y);
    const float scale = std::fmin(sy * static_cast<float>(height) / box[3], sx * static_cast<float>(width) / box[2]);
    return SMenuPlacement{sx, sy, scale, (static_cast<float>(width) * sx / scale - box[2]) / 2.0f,
                          static_cast<float>(height) * sy / scale};
}

}  // namespace

ox::Animation2D* ReadGeneratedMenu()
{
    // A file that does not open gives no bytes, and the reader is still run on them.
    std::ifstream file(SharedFolder() + kMenuAnimationPath, std::ios::binary);
    const ox::test::Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ox::Animation2D* menu =
        ox::test::ReadBytes(bytes, [](ox::Stream* stream) { return ox::Animation2DStreamRead(nullptr, stream); });
    if (menu != nullptr) {
        ox::Animation2DForAllSubAnimations(menu, &TurnInterpolationOn, nullptr);
    }
    return menu;
}

void PlaceLikeTheMenus(ox::Animation2D* menu, std::int32_t width, std::int32_t height)
{
    const SMenuPlacement placement = Placement(menu, width, height);
    ox::Object2D* scene = ox::Animation2DGetScene(menu);
    ox::Object2DScale(scene, placement.scale, placement.scale);
    ox::Object2DTranslate(scene, placement.shiftX, placement.shiftY);
    ox::Scene2DUpdateMatrices(scene);
}

SMenuPixelMap MenuPixelMap(const ox::Animation2D* menu, std::int32_t width, std::int32_t height)
{
    const SMenuPlacement placement = Placement(menu, width, height);
    // Multiplying by the scale undoes the division in Placement. In the example there, scaleX is 2
    // / 0.01 = 200 pixels a unit and shiftX is 2 x 2 / 0.01 = 400 pixels, which centres the
    // 800-pixel box in 1600.
    return SMenuPixelMap{placement.scale / placement.unitsX, placement.scale / placement.unitsY,
                         placement.shiftX * placement.scale / placement.unitsX};
}

}  // namespace content::testing
