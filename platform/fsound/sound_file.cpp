/*
 * Reads a whole sound file into memory in binary mode, after turning the caller's path into a
 * POSIX one, which the error texts also quote.
 */
#include "platform/fsound/sound_file.h"

#include "platform/win32/posix_path.h"

#include <fstream>
#include <iterator>

namespace fsound {

bool ReadSoundFile(const char* path, std::vector<unsigned char>* bytes, std::string* error)
{
    const std::string posixPath = win32::ToPosixPath(path);
    std::ifstream file(posixPath, std::ios::binary);
    if (!file) {
        *error = "cannot open \"" + posixPath + "\"";
        return false;
    }
    // Replaces whatever bytes held before; an empty file gives an empty vector.
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
        *error = "cannot read \"" + posixPath + "\"";
        return false;
    }
    return true;
}

}  // namespace fsound
