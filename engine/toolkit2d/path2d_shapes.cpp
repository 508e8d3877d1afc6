/*
 * Appends rectangles, rounded rectangles and ovals to a path as a move followed by lines and cubic
 * curves, then closes it. Each outline starts on its top edge and goes by the right side, the
 * bottom and the left side. A failed step stops the building and gives null.
 */
#include "engine/toolkit2d/path2d.h"

namespace ox {

namespace {

// Cubic arcs of a quarter circle: the control points lie 0.55228478 x r from the arc ends.
constexpr float kRoundRectInset = 0.44771522f;
// Both are shares of the full width or height, measured from different origins: 0.5 + 0.55228478 /
// 2 from the box edge, and 0.55228478 / 2 from the centre. For x = 0 and w = 100 the control
// points stand at about 77.6 and 50 - 27.6 = 22.4.
constexpr float kOvalNear = 0.77614236f;
constexpr float kOvalFar = 0.2761424f;

}  // namespace

Path2D* Path2DRect(Path2D* path, float x, float y, float w, float h)
{
    if (Path2DMoveTo(path, x, y) == nullptr || Path2DLineTo(path, x + w, y) == nullptr ||
        Path2DLineTo(path, x + w, y + h) == nullptr || Path2DLineTo(path, x, y + h) == nullptr) {
        return nullptr;
    }
    return Path2DClose(path);
}

Path2D* Path2DRoundRect(Path2D* path, float x, float y, float w, float h, float radius)
{
    // Written as a negation so that a NaN radius also gives the plain rectangle.
    if (!(radius > 0.0f)) {
        return Path2DRect(path, x, y, w, h);
    }
    const float r = radius;
    const float k = kRoundRectInset * r;
    // A straight side is added only where the two radii leave some of it: with w = 20 and r = 10
    // the arcs meet, and a line there would have no length.
    const bool wide = 2.0f * r < w;
    const bool tall = 2.0f * r < h;
    // Once built is false, the && skips every later call.
    bool built = Path2DMoveTo(path, x + r, y) != nullptr;
    built = built && (!wide || Path2DLineTo(path, x + w - r, y) != nullptr);
    built = built && Path2DCurveTo(path, x + w - k, y, x + w, y + k, x + w, y + r) != nullptr;
    built = built && (!tall || Path2DLineTo(path, x + w, y + h - r) != nullptr);
    built = built && Path2DCurveTo(path, x + w, y + h - k, x + w - k, y + h, x + w - r, y + h) != nullptr;
    built = built && (!wide || Path2DLineTo(path, x + r, y + h) != nullptr);
    built = built && Path2DCurveTo(path, x + k, y + h, x, y + h - k, x, y + h - r) != nullptr;
    built = built && (!tall || Path2DLineTo(path, x, y + r) != nullptr);
    built = built && Path2DCurveTo(path, x, y + k, x + k, y, x + r, y) != nullptr;
    return built ? Path2DClose(path) : nullptr;
}

Path2D* Path2DOval(Path2D* path, float x, float y, float w, float h)
{
    const float cx = x + w / 2.0f;
    const float cy = y + h / 2.0f;
    bool built = Path2DMoveTo(path, cx, y) != nullptr;
    built = built && Path2DCurveTo(path, x + kOvalNear * w, y, x + w, cy - kOvalFar * h, x + w, cy) != nullptr;
    built = built && Path2DCurveTo(path, x + w, y + kOvalNear * h, x + kOvalNear * w, y + h, cx, y + h) != nullptr;
    built = built && Path2DCurveTo(path, cx - kOvalFar * w, y + h, x, y + kOvalNear * h, x, cy) != nullptr;
    built = built && Path2DCurveTo(path, x, cy - kOvalFar * h, cx - kOvalFar * w, y, cx, y) != nullptr;
    return built ? Path2DClose(path) : nullptr;
}

}  // namespace ox
