#pragma once

#include "platform/win32/win32_types.h"

// Raises event 2 for each dropped file with a full path, from the last to the first, each served by
// the file system "uncd" (empty root) made the default meanwhile; then restores the default file
// system and frees the drop.
void ShellHandleDroppedFiles(HDROP drop);

// A full path: one with a drive colon, a network path (three backslashes before any colon), or an
// absolute path of this platform (a leading "/").
bool ShellIsFullPath(const char* name);
