#pragma once

#include <string>
#include <string_view>

// Scripts and data name files the Windows way (".\scripts\LuaSetup.lua",
// ".//data//textures//textures.pak", "C:\data\x.png") and were written against a file system that
// ignores letter case. These functions turn such names into POSIX paths: backslashes become slashes,
// runs of separators become one, and a device prefix (the text up to a colon with no separator before
// it) is dropped. Where the exact path does not exist, each component that is missing is matched
// against its folder's entries ignoring the case of A to Z; a component without any match is kept as
// written, so that a new file is created in the existing folders under the name it was given.
namespace win32 {

// Whether two names are the same ignoring the case of A to Z, as Windows compares file names.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The POSIX path of a Windows-style name.
std::string ToPosixPath(std::string_view name);

// The POSIX path of a name taken under a root folder. The root is Windows-style too (an empty root,
// or one that is only a device such as "C:", is the current folder); the name is always relative to
// the root, even when it starts with a separator.
std::string ToPosixPath(std::string_view root, std::string_view name);

}  // namespace win32
