#include "platform/d3d9/video_back_end.h"

#include "platform/d3d9/gl/gl_direct3d.h"
#include "platform/d3d9/null/null_direct3d.h"
#include "platform/d3d9/null/null_display.h"
#include "platform/win32/message_box.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace d3d9 {

VideoBackEnd RequestedVideoBackEnd()
{
    const char* setting = std::getenv("SKARNHOLM_VIDEO");
    if (!setting || std::strcmp(setting, "gl") == 0) {
        return VideoBackEnd::Gl;
    }
    if (std::strcmp(setting, "null") == 0) {
        return VideoBackEnd::Null;
    }
    const std::string warning =
        std::string("Warning: SKARNHOLM_VIDEO=\"") + setting + "\" names no video back end; using gl.\n";
    OutputDebugStringA(warning.c_str());
    return VideoBackEnd::Gl;
}

VideoBackEnd AvailableVideoBackEnd(VideoBackEnd requested)
{
    if (requested != VideoBackEnd::Gl) {
        return VideoBackEnd::Null;
    }
    if (InstallGlDisplay()) {
        return VideoBackEnd::Gl;
    }
    OutputDebugStringA("Warning: the gl video back end cannot run here; using the null back end.\n");
    return VideoBackEnd::Null;
}

}  // namespace d3d9

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION) {
        return nullptr;
    }
    const d3d9::VideoBackEnd backEnd = d3d9::AvailableVideoBackEnd(d3d9::RequestedVideoBackEnd());
    if (!d3d9::CurrentNullDisplay().direct3dAvailable) {
        return nullptr;
    }
    if (backEnd == d3d9::VideoBackEnd::Gl) {
        return new d3d9::GlDirect3D();
    }
    return new d3d9::NullDirect3D();
}
