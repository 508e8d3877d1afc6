/*
 * Checks a script path named by a server and returns it in one normal form, or nothing. The tests
 * look at the text alone and never at the disk.
 */
#include "game/server_map_script.h"

#include "ai/level_folder.h"

#include <algorithm>
#include <string_view>

namespace gd {

namespace {

constexpr std::string_view kScriptExtension = ".lua";
constexpr std::string_view kAllowedFolders[] = {"scripts/", "data/levels/"};

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::optional<std::string> ServerMapScriptPath(const std::string& named)
{
    std::string path = named;
    // Must come first, since the later tests know just the forward slash: ".\scripts\a.lua"
    // becomes "./scripts/a.lua" and then "scripts/a.lua".
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string_view relative = path;
    if (StartsWith(relative, "./")) {
        relative.remove_prefix(2);
    }
    // A colon anywhere is a drive ("C:"), a device ("CON:") or a stream name.
    const bool rooted = StartsWith(relative, "/") || relative.find(':') != std::string_view::npos;
    const bool inAllowedFolder =
        std::any_of(std::begin(kAllowedFolders), std::end(kAllowedFolders),
                    [relative](std::string_view folder) { return StartsWith(relative, folder); });
    const bool isScript = relative.size() > kScriptExtension.size() &&
                          relative.substr(relative.size() - kScriptExtension.size()) == kScriptExtension;
    // "scripts/../a.lua" passes the folder and extension tests, so the parent check is needed as
    // well.
    if (rooted || !inAllowedFolder || !isScript || HasParentComponent(relative)) {
        return std::nullopt;
    }
    return std::string(relative);
}

}  // namespace gd
