#pragma once
// "data/ui/fullmenu.anm": the whole menu system as one 2D animation, built through the engine's
// animation interface from the menu layout and written with its writer, the same bytes each run.
//
// How it plays:
// - Sub-animation 0 animates the scene's children. Each screen owns a span of its keyframes: a held
//   screen is one keyframe that posts the screen's entry labels and stops the track, a keyframe with the
//   same buttons, and a fade to black ending in "changeFrame", then a guard that stops the track when
//   the menus sent it nowhere; a run plays its keyframes through and ends in a guard as well. Only the
//   current keyframe's buttons are live, so a screen's buttons never answer while another shows.
// - Buttons that leave a screen post their labels and then play the track into the fade.
// - Sub-animation 1, the backdrop, never stops: it keeps time running while the screens' track holds.
// - Sub-animations 2 to 8 animate the objects the menus address by path ("/CrossHair/", ...,
//   "/SpawnButton/"); each stops in its first keyframe, and every screen that shows one stops it on
//   entry, before the menus send it to a keyframe.

#include <cstdint>
#include <string>
#include <vector>

#include "content/builder/menu_layout.h"

namespace content {

constexpr const char* kMenuAnimationPath = "data/ui/fullmenu.anm";

// The chunk's bytes; empty when the engine could not build them. Needs the engine running.
std::vector<std::uint8_t> MenuAnimationBytes();
// A menu of only these screens and objects: every object a screen or button names must be among them.
std::vector<std::uint8_t> MenuAnimationBytes(const std::vector<SMenuScreen>& screens,
                                             const std::vector<SMenuObject>& objects);
// Writes the file under the run folder; false with a reason.
bool WriteMenuAnimation(const std::string& runFolder, std::string& error);

}  // namespace content
