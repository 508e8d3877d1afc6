#pragma once

#include "content/builder/level_layout.h"

#include <string>

// The menus' own content: the spawn selection's icons, the map symbols, the preparation bar, the
// Korvath marker, the three loading pictures and the level's selection map as PNGs, the two menu clicks
// as WAV samples and the three pieces of music (a calm loop, a rising and a falling phrase) as Ogg Vorbis.
namespace content {

constexpr const char* kSelectionFolder = "data/ui/selection_screen/";
// The spawn screen's map of the level, which the map script names.
constexpr const char* kSelectionMapName = "skarnholm_selection.png";
constexpr std::int32_t kSelectionMapSide = 512;
// The spawn screen maps the level square of this side onto the picture's width.
constexpr float kSelectionMapLevelSide = 3072.0f;

// False, with the reason, at the first file that cannot be written.
bool WriteMenuContent(const SLevelLayout& layout, const std::string& runFolder, std::string& error);

}  // namespace content
