#include "platform/win32/debugger.h"

#include <cstdlib>
#include <fstream>
#include <string>

BOOL IsDebuggerPresent()
{
    // The status lists the tracer's process id, 0 when nothing traces the process.
    std::ifstream status("/proc/self/status");
    const std::string field = "TracerPid:";
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size(), field) == 0) {
            return std::strtol(line.c_str() + field.size(), nullptr, 10) != 0 ? TRUE : FALSE;
        }
    }
    return FALSE;
}
