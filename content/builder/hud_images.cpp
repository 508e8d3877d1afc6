/*
 * Draws the HUD's pictures from formulas instead of loading them. Paint asks a painter for the
 * colour at each pixel's centre, and the shape functions are painters that test this point against
 * rectangles, discs and slanted edges. HudImages pairs each result with its path and has
 * LayoutMapImage draw the two maps from the layout. Writing the files is left to the caller.
 */
#include "content/builder/hud_images.h"

#include "content/builder/layout_map.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

namespace content {

namespace {

const std::string kFolder = "data/textures/hud/";

// The radar shows 256 pixels of 12 units; the in-game map 512 pixels of 6 units in a 1024 picture.
constexpr std::int32_t kRadarSide = 256;
constexpr std::int32_t kInGameSide = 1024;
// Used for the top as well as the left. The square runs from 255 to 767, which leaves a margin of
// 257 pixels on the far sides.
constexpr float kInGameSquareLeft = 255.0f;
constexpr float kInGameSquare = 512.0f;

// The radar disc in the 1024 x 768 mask.
constexpr float kMaskCentreX = 930.0f;
constexpr float kMaskCentreY = 663.0f;
// Shared by the mask and the panel's opening, so that the two discs keep the same size.
constexpr float kMaskRadius = 64.0f;

using Rgba = std::array<std::uint8_t, 4>;
using Painter = std::function<Rgba(float x, float y)>;

constexpr Rgba kClear{0, 0, 0, 0};

// Pixels are stored row by row from the top, four bytes each, in the order of the Rgba array.
SRgbaImage Paint(std::int32_t width, std::int32_t height, const Painter& paint)
{
    SRgbaImage image;
    image.width = width;
    image.height = height;
    // The cast comes first so that the product is reckoned in size_t and not in 32 bits.
    image.pixels.reserve(static_cast<std::size_t>(width) * height * 4);
    for (std::int32_t row = 0; row < height; ++row) {
        for (std::int32_t column = 0; column < width; ++column) {
            // Half a pixel is added to reach the centre. In a 64-wide picture columns 31 and 32
            // then lie at 31.5 and 32.5, evenly on both sides of 32, so shapes centred there come
            // out symmetric.
            const Rgba colour = paint(static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f);
            image.pixels.insert(image.pixels.end(), colour.begin(), colour.end());
        }
    }
    return image;
}

SRgbaImage Solid(std::int32_t width, std::int32_t height, const Rgba& colour)
{
    return Paint(width, height, [colour](float, float) { return colour; });
}

// A one-pixel frame of the colour around a clear inside.
SRgbaImage Outline(std::int32_t width, std::int32_t height, const Rgba& colour)
{
    return Paint(width, height, [=](float x, float y) {
        // Centres lie at halves, so just the outermost pixels pass: with a width of 45, column 0
        // is at 0.5 and column 44 at 44.5, beyond 44.
        const bool edge = x < 1.0f || y < 1.0f || x > width - 1.0f || y > height - 1.0f;
        return edge ? colour : kClear;
    });
}

// An arrow pointing up (towards row 0) over the whole square.
SRgbaImage Arrow(std::int32_t side, const Rgba& colour)
{
    return Paint(side, side, [=](float x, float y) {
        const float half = side / 2.0f;
        const float widthAtRow = half * y / side;  // a triangle from the tip at the top
        // The extra half pixel keeps the tip from vanishing. With a side of 16 the top row has a
        // half width of 0.25, while the nearest centres lie 0.5 from the middle; with 0.75 two
        // pixels are drawn. The bottom row reaches 8.25 and is filled.
        return std::fabs(x - half) <= widthAtRow + 0.5f ? colour : kClear;
    });
}

// A needle of 32 x 165 with its tip at the top: a point above, a thin shaft down to the centre.
SRgbaImage Needle(const Rgba& colour)
{
    return Paint(32, 165, [=](float x, float y) {
        const float middle = 14.0f;  // the radar centre lies 14 pixels from the left edge
        if (y < 24.0f) {
            // The head widens from the tip to 16 pixels in row 23, columns 6 to 21.
            return std::fabs(x - middle) <= 8.0f * y / 24.0f + 0.5f ? colour : kClear;
        }
        // The shaft is four pixels wide, columns 12 to 15, and ends with row 81; the rows below it
        // stay clear.
        return y < 82.0f && std::fabs(x - middle) <= 1.5f ? colour : kClear;
    });
}

SRgbaImage Mask()
{
    return Paint(1024, 768, [](float x, float y) {
        const float dx = x - kMaskCentreX;
        const float dy = y - kMaskCentreY;
        return dx * dx + dy * dy <= kMaskRadius * kMaskRadius ? Rgba{255, 255, 255, 255} : kClear;
    });
}

// The panel frame, open at the health and boost bars and at the radar disc.
SRgbaImage Panel()
{
    return Paint(300, 175, [](float x, float y) {
        const bool healthBar = x >= 25.0f && x < 48.0f && y >= 21.0f && y < 117.0f;
        const bool boostBar = x >= 56.0f && x < 79.0f && y >= 21.0f && y < 117.0f;
        // With the 300 x 175 panel in the lower right corner of a 1024 x 768 screen, its upper
        // left lies at 724, 593, and this centre of 206, 70 falls on the mask's 930, 663. Moving
        // one centre means moving the other.
        const float dx = x - 206.0f;
        const float dy = y - 70.0f;
        const bool radar = dx * dx + dy * dy <= kMaskRadius * kMaskRadius;
        // The openings are settled before the rim, whose disc test also holds inside the radar.
        // That leaves only the ring between the radii 64 and 68 for the rim's colour.
        if (healthBar || boostBar || radar) {
            return kClear;
        }
        // Besides the ring, the rim runs three pixels wide along the left and top edges only.
        const bool rim = x < 3.0f || y < 3.0f || dx * dx + dy * dy <= 68.0f * 68.0f;
        return rim ? Rgba{150, 160, 170, 255} : Rgba{45, 50, 58, 220};
    });
}

SRgbaImage Crosshair()
{
    return Paint(64, 64, [](float x, float y) {
        const float dx = x - 32.0f;
        const float dy = y - 32.0f;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const bool ring = distance >= 14.0f && distance <= 16.0f;
        // The arms are two pixels wide and start 6 pixels from the centre, which leaves the aiming
        // point open; they cross the ring and end at 26.
        const bool cross = (std::fabs(dx) <= 1.0f || std::fabs(dy) <= 1.0f) && distance >= 6.0f && distance <= 26.0f;
        return ring || cross ? Rgba{255, 255, 255, 230} : kClear;
    });
}

// A spanner: a handle from lower left to upper right with an open jaw at its top.
SRgbaImage Spanner()
{
    return Paint(64, 64, [](float x, float y) {
        // Zero on the diagonal from lower left to upper right and growing to either side of it, so
        // the limit of 4 below bounds the handle's thickness: it keeps points where x + y is
        // within 8 of 64.
        const float along = (x - (64.0f - y)) / 2.0f;
        const bool handle = std::fabs(along) <= 4.0f && x > 8.0f && x < 48.0f;
        const float dx = x - 46.0f;
        const float dy = y - 18.0f;
        const float jaw = std::sqrt(dx * dx + dy * dy);
        // The jaw is a ring between the radii 7 and 14 with a slot cut towards the upper right.
        // The point 54.5, 9.5 has dx 8.5 and dy -8.5: it lies 12 from the centre, within the ring,
        // but the sum of 0 puts it in the slot.
        const bool head = jaw <= 14.0f && !(jaw <= 7.0f || (dx > 0.0f && dy < 0.0f && std::fabs(dx + dy) < 6.0f));
        return handle || head ? Rgba{220, 220, 230, 255} : kClear;
    });
}

// A door with an arrow into it.
SRgbaImage EnterSpawn()
{
    return Paint(64, 64, [](float x, float y) {
        const bool frame =
            (x >= 36.0f && x <= 56.0f && y >= 8.0f && y <= 56.0f) && !(x >= 40.0f && x <= 52.0f && y >= 12.0f);
        const bool shaft = x >= 8.0f && x <= 30.0f && std::fabs(y - 32.0f) <= 3.0f;
        // The half height shrinks by one for each column to the right, from 11.5 at 22.5 to
        // nothing at 34, just short of the door frame at 36.
        const bool head = x > 22.0f && x <= 34.0f && std::fabs(y - 32.0f) <= 34.0f - x;
        return frame || shaft || head ? Rgba{120, 230, 120, 255} : kClear;
    });
}

// A tanker from the side for the objective corner.
SRgbaImage Tanker()
{
    return Paint(100, 100, [](float x, float y) {
        const bool tank = x >= 30.0f && x <= 92.0f && y >= 36.0f && y <= 62.0f;
        const bool cab = x >= 8.0f && x <= 28.0f && y >= 44.0f && y <= 62.0f;
        bool wheel = false;
        for (const float wx : {18.0f, 50.0f, 80.0f}) {
            const float dx = x - wx;
            const float dy = y - 66.0f;
            wheel = wheel || dx * dx + dy * dy <= 49.0f;
        }
        // Wheels are tested first because they reach up to 59, over the tank and the cab, which
        // end at 62.
        if (wheel) {
            return Rgba{30, 30, 30, 255};
        }
        if (tank) {
            return Rgba{200, 190, 60, 255};
        }
        return cab ? Rgba{60, 110, 200, 255} : Rgba{0, 0, 0, 96};
    });
}

}  // namespace

std::vector<SHudImage> HudImages(const SLevelLayout& layout)
{
    SMapPlacement radar;
    radar.width = kRadarSide;
    radar.height = kRadarSide;
    // Left and top keep their zeros, so the level square fills the whole radar picture.
    radar.side = static_cast<float>(kRadarSide);
    SMapPlacement inGame;
    inGame.width = kInGameSide;
    inGame.height = kInGameSide;
    inGame.left = kInGameSquareLeft;
    inGame.top = kInGameSquareLeft;
    inGame.side = kInGameSquare;
    return {
        {kFolder + "korvath.png", Arrow(32, {200, 30, 30, 255})},
        {kFolder + "drone.png", Arrow(16, {230, 60, 60, 255})},
        {kFolder + "ally.png", Arrow(16, {80, 150, 255, 255})},
        {kFolder + "npc.png", Arrow(16, {255, 220, 60, 255})},
        {kFolder + "player.png", Arrow(16, {80, 255, 80, 255})},
        {kFolder + "korvatharrow.png", Needle({230, 50, 40, 255})},
        {kFolder + "northarrow.png", Needle({240, 240, 240, 255})},
        {kFolder + "mask.png", Mask()},
        {kFolder + "mapback.png", Solid(165, 175, {10, 16, 12, 200})},
        {kFolder + "hud.png", Panel()},
        {kFolder + "redbar.png", Solid(8, 8, {220, 40, 40, 255})},
        {kFolder + "blubar.png", Solid(8, 8, {50, 110, 240, 255})},
        {kFolder + "crosshair.png", Crosshair()},
        {kFolder + "spanner.png", Spanner()},
        {kFolder + "enterspawn.png", EnterSpawn()},
        {kFolder + "progressbar.png", Solid(8, 8, {240, 200, 40, 255})},
        {kFolder + "progressbarol.png", Outline(202, 15, {255, 255, 255, 255})},
        {kFolder + "damagebar.png", Solid(8, 8, {230, 50, 40, 255})},
        {kFolder + "damagebarol.png", Outline(45, 14, {255, 255, 255, 255})},
        {kFolder + kRadarMapName, LayoutMapImage(layout, radar)},
        {kFolder + kInGameMapName, LayoutMapImage(layout, inGame)},
        {kFolder + kObjectiveImageName, Tanker()},
    };
}

}  // namespace content
