#pragma once

#include <optional>
#include <string>

namespace gd {

// The map script a server names for its clients, as a path the client may load: a relative ".lua"
// file inside the run folder's "scripts/" or "data/levels/", with backslashes as forward slashes and
// no leading "./". Absolute paths, drive or device prefixes and ".." components give nothing.
std::optional<std::string> ServerMapScriptPath(const std::string& named);

}  // namespace gd
