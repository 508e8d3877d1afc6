/*
 * Builds one newline-ended error line around the neighbour's name and sends it to the debugger
 * output through OutputDebugStringA.
 */
#include "base/neighbour.h"

#include "platform/win32/message_box.h"

#include <string>

namespace gd {

void ReportNeighbourNotInstalled(const char* name)
{
    const std::string line = std::string("Error: the neighbour \"") + name +
                             "\" is used before it is installed; its default answers in its place\n";
    OutputDebugStringA(line.c_str());
}

}  // namespace gd
