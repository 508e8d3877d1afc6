/*
 * Turns the requested back end into one that can run here, then builds the matching IDirect3D9
 * object, or returns null for a wrong SDK version or an unavailable display.
 */
#include "platform/d3d9/video_back_end.h"

#include "platform/d3d9/gl/gl_direct3d.h"
#include "platform/d3d9/null/null_direct3d.h"
#include "platform/d3d9/null/null_display.h"
#include "platform/win32/message_box.h"

namespace d3d9 {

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
    // Settled before the availability check, because choosing gl replaces the display which that
    // check reads.
    const d3d9::VideoBackEnd backEnd = d3d9::AvailableVideoBackEnd(d3d9::RequestedVideoBackEnd());
    if (!d3d9::CurrentNullDisplay().direct3dAvailable) {
        return nullptr;
    }
    if (backEnd == d3d9::VideoBackEnd::Gl) {
        return new d3d9::GlDirect3D();
    }
    return new d3d9::NullDirect3D();
}
