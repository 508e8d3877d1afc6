#pragma once

#include "presentation/audio/audio_system.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/models/model_manager.h"

#include <luabind/luabind.hpp>

// The presentation managers the setup scripts load their content through: the sound system as
// "CAudio", the effect manager as "fxMan" and the model manager as "CModelManager".
namespace gd {

luabind::class_<CAudioSystem> DescribeAudio();
luabind::class_<CEffectManager> DescribeEffectManager();
luabind::class_<CModelManager> DescribeModelManager();

}  // namespace gd
