#pragma once
// The menu's animated objects with their tracks: the backdrop that keeps moving behind every screen,
// and the objects the menus address by path (check marks, scroll bars, the chosen car, the spawn
// button), each with one keyframe a state.

#include <cstdint>

#include "content/builder/menu_layout.h"
#include "content/builder/menu_tracks.h"

namespace ox {
struct Object2D;
}

namespace content {

class CMenuShapes;

// The spawn object's live keyframe shows this child: the spawn button.
constexpr std::int32_t kSpawnButtonChild = 1;

// The whole screen's gradient and a faint band crossing it.
ox::Object2D* MakeBackdrop(CMenuShapes& shapes);
// The band's crossing, over and over.
CMenuTrack BackdropTrack(ox::Object2D* backdrop);

ox::Object2D* MakeMenuObject(CMenuShapes& shapes, const SMenuObject& object);
// Check: 0 off, 1 on. Scroll bar: keyframe i the position i. Car: 0 light, 1 medium, 2 heavy. Spawn:
// 0 greyed, 1 the live button.
CMenuTrack ObjectTrack(const SMenuObject& object, ox::Object2D* made);

// The share of a scroll bar that a position's button covers, a little taller than the bar.
SMenuRect ScrollSegmentRect(const SMenuRect& bar, std::int32_t position);

}  // namespace content
