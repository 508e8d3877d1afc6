#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gd {

// The folder of a level's scripts and next-hop tables: "./data/levels" + the level's folder name +
// "scripts/". The name comes from the level script, and on a client from the server, so it must name
// a folder inside "./data/levels": apart from the one leading separator that joins it on, a name that
// is absolute (a second leading separator, or a device such as "C:") or that has a ".." component is
// refused.
std::optional<std::string> LevelScriptsFolder(const std::string& mapPath);

// Whether a component of the path, between separators ("/" or "\\"), is "..".
bool HasParentComponent(std::string_view name);

}  // namespace gd
