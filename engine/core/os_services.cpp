/*
 * Offers a path test, a local time string and module entry points that hand the instance back
 * unchanged.
 */
#include "engine/core/os_services.h"

#include <cstring>
#include <ctime>

namespace ox {

bool PathIsAbsolute(const char* path)
{
    const char first = path[0];
    const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
    return (letter && path[1] == ':') || first == '\\';
}

char* EngineGetTimeString(char* buffer, std::int32_t length)
{
    const std::time_t now = std::time(nullptr);
    char text[64];
    if (ctime_r(&now, text) == nullptr) {
        return nullptr;
    }
    const std::size_t size = std::strlen(text);
    // The ctime text normally has 25 characters including its newline, so a length of 26 fits and
    // 25 does not. Testing for zero or less first keeps a negative length from becoming a huge
    // unsigned one.
    if (length <= 0 || size > static_cast<std::size_t>(length) - 1) {
        return nullptr;
    }
    std::memcpy(buffer, text, size + 1);
    return buffer;
}

void* OsServicesModuleOpen(void* instance, std::int32_t, std::int32_t)
{
    return instance;
}

void* OsServicesModuleClose(void* instance, std::int32_t, std::int32_t)
{
    return instance;
}

}  // namespace ox
