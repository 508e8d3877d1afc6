/*
 * Maps one environment variable to a back end; it is read anew on each call, so a change made
 * while the program runs shows up in the next answer.
 */
#include "platform/win32/video_setting.h"

#include "platform/win32/message_box.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace win32 {

VideoBackEnd RequestedVideoBackEnd()
{
    const char* setting = std::getenv("SKARNHOLM_VIDEO");
    if (!setting || std::strcmp(setting, "gl") == 0) {
        return VideoBackEnd::Gl;
    }
    if (std::strcmp(setting, "null") == 0) {
        return VideoBackEnd::Null;
    }
    // An unknown name is no error.
    const std::string warning =
        std::string("Warning: SKARNHOLM_VIDEO=\"") + setting + "\" names no video back end; using gl.\n";
    OutputDebugStringA(warning.c_str());
    return VideoBackEnd::Gl;
}

}  // namespace win32
