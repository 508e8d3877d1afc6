#pragma once

#include <cstddef>
#include <string>

// Text that came from another machine: player, vehicle, server and map names. It is only ever
// shown or compared, so it is kept short and free of control characters.
namespace gd {

// The characters of bytes up to the first zero, at most maxCharacters of them and never past
// length bytes; each control character becomes '?'.
std::string CleanPeerText(const char* bytes, std::size_t length, std::size_t maxCharacters);

}  // namespace gd
