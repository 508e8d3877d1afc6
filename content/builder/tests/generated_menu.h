#pragma once
// The generated menu animation as the menus take it: read from the content folder, interpolation on for
// every sub-animation, its scene scaled uniformly to the screen, centred across and moved up by its
// height. Needs the 2D toolkit open on the screen's camera.

#include <cstdint>

namespace ox {
struct Animation2D;
}

namespace content::testing {

// Null when the file does not read.
ox::Animation2D* ReadGeneratedMenu();
// Places the scene for a screen of that size; the window pixel that a design pixel (x, y from the top-left
// corner) lands on is then (x, y) x PixelScale plus PixelShift.
void PlaceLikeTheMenus(ox::Animation2D* menu, std::int32_t width, std::int32_t height);

struct SMenuPixelMap {
    float scaleX;
    float scaleY;
    float shiftX;
};

SMenuPixelMap MenuPixelMap(const ox::Animation2D* menu, std::int32_t width, std::int32_t height);

}  // namespace content::testing
