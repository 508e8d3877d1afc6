/*
 * Turns a level's map path into its scripts folder, or into nothing when the path could lead
 * elsewhere: "/kor/" gives "./data/levels/kor/scripts/", while "/../kor/" is refused.
 */
#include "ai/level_folder.h"

#include <string_view>

namespace gd {

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

}  // namespace

bool HasParentComponent(std::string_view name)
{
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) {
            ++end;
        }
        // Whole components are compared, so "a..b" passes and "a/.." does not.
        if (name.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::optional<std::string> LevelScriptsFolder(const std::string& mapPath)
{
    std::string_view name = mapPath;
    if (!name.empty() && IsSeparator(name.front())) {
        name.remove_prefix(1);
    }
    const bool absolute = (!name.empty() && IsSeparator(name.front())) || (name.size() >= 2 && name[1] == ':');
    if (absolute || HasParentComponent(name)) {
        return std::nullopt;
    }
    return "./data/levels" + mapPath + "scripts/";
}

}  // namespace gd
