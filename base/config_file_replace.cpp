/*
 * Writes a file under a temporary name and renames it into place once its data is on the disk.
 */
#include "base/config_file_replace.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace gd {
namespace {

bool WriteAll(int file, const std::string& contents)
{
    const char* data = contents.data();
    size_t left = contents.size();
    // write may take only part of the data, so each pass goes on from where the last one stopped.
    while (left > 0) {
        const ssize_t written = write(file, data, left);
        if (written < 0) {
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const std::string& contents)
{
    // mkstemp fills in the X's within the buffer, so it needs a writable, null-terminated copy;
    // starting from `path` keeps both names in one folder, where rename can replace the old file.
    std::vector<char> temporaryName(path.begin(), path.end());
    const std::string suffix = ".XXXXXX";
    temporaryName.insert(temporaryName.end(), suffix.begin(), suffix.end());
    temporaryName.push_back('\0');

    const int file = mkstemp(temporaryName.data());
    if (file < 0) {
        return false;
    }
    // mkstemp makes the file private to its owner; a saved settings file is an ordinary file.
    const mode_t mask = umask(0);
    umask(mask);
    const bool written = fchmod(file, 0666 & ~mask) == 0 && WriteAll(file, contents) && fsync(file) == 0;
    const bool closed = close(file) == 0;
    if (!written || !closed || std::rename(temporaryName.data(), path.c_str()) != 0) {
        unlink(temporaryName.data());
        return false;
    }
    return true;
}

}  // namespace gd
