#pragma once
// The managers the game makes on first use and deletes at its shut-down. A test that made one, directly
// or through code that reaches for it, deletes it before its engine stops: the effect manager and the
// views hold engine objects, and a listener left where a test put it would cull the next test's effects.

#include "base/first_use_instance.h"
#include "presentation/audio/audio_system.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/effects/effect_manager.h"

namespace gd {

inline void DeleteProcessWideManagers()
{
    delete CFirstUseInstance<CEffectManager>::Find();
    if (CCameraManager* cameras = CFirstUseInstance<CCameraManager>::Find()) {
        cameras->Clear();
        cameras->Detach();
        delete cameras;
    }
    if (CAudioSystem* audio = CFirstUseInstance<CAudioSystem>::Find()) {
        audio->Detach();
        delete audio;
    }
}

}  // namespace gd
