#pragma once

#include <string>
#include <vector>

namespace fsound {

// The bytes of a sound file named the Windows way (win32::ToPosixPath); false, with the reason in
// error, when it cannot be read.
bool ReadSoundFile(const char* path, std::vector<unsigned char>* bytes, std::string* error);

}  // namespace fsound
