#pragma once

#include <string>

namespace gd {

// Writes `contents` to a new file beside `path`, flushes it to the disk and renames it over `path`,
// so that an interrupted save leaves either the old file or the new one, never a part of either.
// False, with `path` untouched and no temporary file left, when any step fails.
bool ReplaceFileContents(const std::string& path, const std::string& contents);

}  // namespace gd
