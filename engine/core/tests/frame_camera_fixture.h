#pragma once

#include <cstdint>

#include "core_modules_fixture.h"
#include "engine/core/camera.h"
#include "engine/core/frame.h"

namespace ox::test {

// A started engine with the frame and camera modules open as well, whether or not the core's own
// registration lists them yet.
class FrameCameraTest : public CoreModulesTest {
protected:
    void RegisterPlugins() final;
    // Called where frame and camera plug-ins register.
    virtual void RegisterObjectPlugins() {}

    // Frames taken from the frame free list and not yet given back.
    static std::int32_t LiveFrames();
    static std::int32_t LiveCameras();
    // The roots on the engine's dirty-frame list, head first.
    static std::vector<Frame*> DirtyRoots();
};

// A framed object that counts its syncs.
struct CountingObject {
    FramedObject object;
    std::int32_t syncs = 0;
};

void InitializeCountingObject(CountingObject* counting);

}  // namespace ox::test
