#pragma once

#include <string>

// The menus' own content: the spawn selection's icons, the map symbols, the preparation bar, the
// Korvath marker and the three loading pictures as PNGs, the two menu clicks as WAV samples and the
// three pieces of music (a calm loop, a rising and a falling phrase) as Ogg Vorbis.
namespace content {

// False, with the reason, at the first file that cannot be written.
bool WriteMenuContent(const std::string& runFolder, std::string& error);

}  // namespace content
