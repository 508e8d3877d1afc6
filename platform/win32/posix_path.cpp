/*
 * Turns a Windows-style name into a path in two stages. The text stage drops the device and
 * unifies the separators without touching the disk. The second stage walks the path one component
 * at a time and takes the spelling found on disk where the written one is missing. The result
 * therefore depends on what exists at the time of the call.
 */
#include "platform/win32/posix_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>

namespace win32 {
namespace {

char FoldAsciiCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// "C:\data" gives "\data", while "dir/a:b" stays whole because the search stops at the first
// separator.
std::string_view WithoutDevice(std::string_view name)
{
    for (std::size_t i = 0; i < name.size() && !IsSeparator(name[i]); ++i) {
        if (name[i] == ':') {
            return name.substr(i + 1);
        }
    }
    return name;
}

// The name's text with '/' separators, one between components; a leading separator is kept.
std::string WithSlashes(std::string_view name)
{
    std::string path;
    path.reserve(name.size());
    for (char c : name) {
        if (!IsSeparator(c)) {
            path += c;
        } else if (path.empty() || path.back() != '/') {
            path += '/';
        }
    }
    return path;
}

bool Exists(const std::string& path)
{
    // lstat does not follow links, so a link whose target is missing still counts as existing.
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The entry of the folder whose name equals the component ignoring case; of several, the first in
// byte order, so that the choice does not depend on the order the folder lists them in.
std::optional<std::string> FindIgnoringCase(const std::string& folder, std::string_view component)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        // Keeps the smaller name in byte order: of "Data" and "DATA" it is "DATA", since capitals
        // sort first.
        if (SameNameIgnoringCase(entry->d_name, component) && (!found || *found > entry->d_name)) {
            found = entry->d_name;
        }
    }
    ::closedir(dir);
    return found;
}

std::string ResolveCase(const std::string& path)
{
    // An exact match wins outright and saves reading any folder.
    if (path.empty() || Exists(path)) {
        return path;
    }
    // Holds the part already matched, including its slash. For "data/A.PNG" with "Data/a.png" on
    // disk it grows from "Data/" to "Data/a.png".
    std::string resolved;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string_view component = std::string_view(path).substr(start, end - start);
        // The component is empty before a leading slash; it adds nothing, and the slash is
        // appended below.
        if (!component.empty() && !Exists(resolved + std::string(component))) {
            std::optional<std::string> match = FindIgnoringCase(resolved, component);
            if (!match) {
                // Nothing can exist below a missing component, so the rest is kept as written.
                return resolved + path.substr(start);
            }
            resolved += *match;
        } else {
            resolved += component;
        }
        if (end < path.size()) {
            resolved += '/';
        }
        start = end + 1;
    }
    return resolved;
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) {
            return false;
        }
    }
    return true;
}

std::string ToPosixPath(std::string_view name)
{
    return ResolveCase(WithSlashes(WithoutDevice(name)));
}

std::string ToPosixPath(std::string_view root, std::string_view name)
{
    std::string folder = WithSlashes(WithoutDevice(root));
    std::string relative = WithSlashes(WithoutDevice(name));
    // One character is enough, since runs of separators are already reduced to one.
    if (!relative.empty() && relative.front() == '/') {
        relative.erase(0, 1);
    }
    // An empty root gets no slash, which would turn the current folder into the file system root.
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return ResolveCase(folder + relative);
}

}  // namespace win32
