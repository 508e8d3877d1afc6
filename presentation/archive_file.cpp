#include "presentation/archive_file.h"

#include "platform/win32/posix_path.h"
#include "presentation/archive_time.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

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
    folder.resize(std::char_traits<char>::length(folder.c_str()));
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

bool IsAbsoluteArchiveName(const std::string& name)
{
    return (!name.empty() && (name[0] == '/' || name[0] == '\\')) || (name.size() > 1 && name[1] == ':');
}

std::string ArchiveTargetPath(const std::string& baseFolder, const std::string& name)
{
    return IsAbsoluteArchiveName(name) ? win32::ToPosixPath(name) : win32::ToPosixPath(baseFolder, name);
}

int OpenArchiveFileForReading(const std::string& name)
{
    return ::open(win32::ToPosixPath(name).c_str(), O_RDONLY | O_CLOEXEC);
}

int CreateArchiveFile(const std::string& path, bool readOnly)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, readOnly ? 0444 : 0666);
}

void CreateArchiveFolders(const std::string& path)
{
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        ::mkdir(path.substr(0, end).c_str(), 0777);
        if (end == std::string::npos) {
            return;
        }
    }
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
    const timespec times[2] = {
        {static_cast<time_t>(FileTimeToUnixTime(accessTime)), static_cast<long>(accessTime % 10000000 * 100)},
        {static_cast<time_t>(FileTimeToUnixTime(modificationTime)),
         static_cast<long>(modificationTime % 10000000 * 100)},
    };
    ::futimens(descriptor, times);
}
