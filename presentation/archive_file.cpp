/*
 * Turns target names into paths under a base folder, and opens, creates, writes and stamps the
 * files that archives are read from and unpacked to. A HANDLE here is a descriptor number cast to
 * a pointer, so no table links the two. For a name out of an archive, ConfinedArchiveTarget comes
 * first: it checks the components as text, then walks the folders on disk. Its path then goes to
 * CreateArchiveFile, whose O_NOFOLLOW covers the last component of a file name, which the walk
 * leaves unchecked.
 */
#include "presentation/archive_file.h"

#include "platform/win32/posix_path.h"
#include "presentation/archive_time.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace gd {

namespace {

bool IsAbsoluteName(const std::string& name)
{
    return (!name.empty() && (name[0] == '/' || name[0] == '\\')) || (name.size() > 1 && name[1] == ':');
}

// The non-empty components of a path with '/' separators.
std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        // When no separator is left, find gives npos and min turns it into the size, so start ends
        // up at size + 1 and the loop stops. "a//b" gives "a" and "b".
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) {
            components.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return components;
}

// The path with every link and "." resolved; empty when it cannot be resolved.
std::optional<std::string> RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) {
        return std::nullopt;
    }
    return std::string(resolved);
}

bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    // The prefix ends in a separator so that "/a/bc" does not count as inside "/a/b". The folder
    // must not be empty, because back() reads its last character.
    const std::string prefix = folder.back() == '/' ? folder : folder + '/';
    return path == folder || path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

HANDLE ArchiveFileHandle(int descriptor)
{
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(descriptor));
}

int ArchiveFileDescriptor(HANDLE handle)
{
    const std::intptr_t value = reinterpret_cast<std::intptr_t>(handle);
    return value >= 0 && value <= INT32_MAX ? static_cast<int>(value) : -1;
}

bool IsDiskFile(int descriptor)
{
    struct stat info;
    return descriptor >= 0 && ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

std::string CurrentArchiveBaseFolder()
{
    std::string folder(256, '\0');
    while (!::getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE) {
            return "./";
        }
        folder.resize(folder.size() * 2);
    }
    // getcwd leaves its zero somewhere inside the larger buffer; without this cut, back() would
    // see padding instead of the path's last character.
    folder.resize(std::char_traits<char>::length(folder.c_str()));
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

int OpenArchiveFileForReading(const std::string& name)
{
    return ::open(win32::ToPosixPath(name).c_str(), O_RDONLY | O_CLOEXEC);
}

int CreateArchiveFile(const std::string& path, bool readOnly)
{
    // The mode counts only when the call makes the file, and even 0444 leaves this descriptor
    // writable, so the contents can still follow.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, readOnly ? 0444 : 0666);
}

std::optional<std::string> ConfinedArchiveTarget(const std::string& baseFolder, const std::string& name, bool folder)
{
    if (IsAbsoluteName(name)) {
        return std::nullopt;
    }
    // The components as the path function reads the name (device dropped, separators folded, letter
    // case matched to what exists), taken after the base folder's own path.
    const std::string base = win32::ToPosixPath(baseFolder, "");
    const std::string path = win32::ToPosixPath(baseFolder, name);
    const std::vector<std::string> components = SplitPath(path.substr(base.size()));
    for (const std::string& component : components) {
        // All components are checked before the first mkdir below, so "a/../b" leaves no "a"
        // behind.
        if (component == "..") {
            return std::nullopt;
        }
    }
    const std::optional<std::string> realBase = RealPath(base);
    if (!realBase) {
        return std::nullopt;
    }
    std::string walked = base.substr(0, base.size() - 1);
    // For "a/b/c.txt" as a file the walk covers "a" and "b", as a folder all three. The empty test
    // keeps size() - 1 from wrapping.
    const std::size_t folders = folder || components.empty() ? components.size() : components.size() - 1;
    for (std::size_t i = 0; i < folders; ++i) {
        walked += '/' + components[i];
        struct stat info;
        // lstat does not follow links, so a dangling link counts as existing; RealPath then fails
        // on it and the name is refused.
        if (::lstat(walked.c_str(), &info) != 0) {
            ::mkdir(walked.c_str(), 0777);
            continue;
        }
        const std::optional<std::string> real = RealPath(walked);
        if (!real || !IsInsideFolder(*real, *realBase)) {
            return std::nullopt;
        }
    }
    return path;
}

bool WriteAllToArchiveFile(int descriptor, const void* bytes, std::size_t size)
{
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = ::write(descriptor, next, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void SetArchiveFileTimes(int descriptor, std::uint64_t accessTime, std::uint64_t modificationTime)
{
    // The remainder of a second is in 100 ns ticks: 12345678 ticks leave 2345678, which makes
    // 234567800 ns.
    const timespec times[2] = {
        {static_cast<time_t>(FileTimeToUnixTime(accessTime)), static_cast<long>(accessTime % 10000000 * 100)},
        {static_cast<time_t>(FileTimeToUnixTime(modificationTime)),
         static_cast<long>(modificationTime % 10000000 * 100)},
    };
    ::futimens(descriptor, times);
}

}  // namespace gd
