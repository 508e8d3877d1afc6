// Resolves any path text: the file system it picks by its device prefix, its POSIX translation and
// the existence test, against roots of several shapes (a drive, a long root, the default).
#include "engine/toolkits/file_functions.h"
#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/posix_file_system.h"
#include "platform/win32/posix_path.h"

#include <cstdint>
#include <string>

namespace {

void RegisterFileSystems()
{
    static const bool registered = [] {
        ox::FileSystemManagerOpen(-1);
        ox::FileSystem* unc = ox::PosixFileSystemCreate(20, "/missing-root/", "unc");
        ox::FileSystemManagerRegister(unc);
        ox::FileSystemManagerSetDefault(unc);
        ox::FileSystemManagerRegister(ox::PosixFileSystemCreate(20, "C:", "C"));
        ox::FileSystemManagerRegister(ox::PosixFileSystemCreate(20, (std::string(120, 'x') + ":").c_str(), "long"));
        return true;
    }();
    (void)registered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RegisterFileSystems();
    std::string path(reinterpret_cast<const char*>(data), size);
    path = path.c_str();  // the functions take zero-terminated text
    ox::FileSystemManagerFindByPath(path.c_str());
    win32::ToPosixPath("C:", path);
    ox::FileSystemFExists(path.c_str());
    return 0;
}
