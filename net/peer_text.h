#pragma once

#include <cstddef>
#include <string>

// Text that came from another machine: player, vehicle, server and map names. It is only ever
// shown or compared, so it is kept short and holds only characters the game can show.
namespace gd {

// The printable characters (space to '~') of bytes up to the first zero, in order, from at most
// maxCharacters bytes and never past length bytes: control characters and bytes past '~' are left
// out. A text with nothing but spaces left is empty, so that a name names someone or no one.
std::string CleanPeerText(const char* bytes, std::size_t length, std::size_t maxCharacters);

}  // namespace gd
