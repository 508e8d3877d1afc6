#pragma once

#include <cstdint>

namespace ox {

// True for a path that starts with a drive letter and a colon, or with a backslash.
bool PathIsAbsolute(const char* path);

// The current local time in the C library's ctime form, or null when it does not fit in length - 1 bytes.
char* EngineGetTimeString(char* buffer, std::int32_t length);

// The module's engine plug-in functions; it keeps no data of its own.
void* OsServicesModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* OsServicesModuleClose(void* instance, std::int32_t offset, std::int32_t size);

}  // namespace ox
