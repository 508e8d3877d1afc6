/*
 * Describes the audio, effect and model managers to luabind as classes without constructors, so
 * scripts work on instances handed to them. Most methods are bound straight to the member
 * function; AddModel and AddNewGib go through local wrappers.
 */
#include "script/api/presentation_script_api.h"

#include "script/api/unusable_records.h"

#include <string>

namespace gd {
namespace {

// Scripts preload model files; the set stays with the manager.
void AddModel(CModelManager& manager, const std::string& fileName)
{
    manager.AddModel(fileName);
}

// luabind supplies the lua_State argument itself, so a script calls this with the gib alone. The
// record is checked before the effect manager receives it.
void AddNewGib(CEffectManager& effects, SGibInfo* gib, lua_State* state)
{
    RefuseUnusableRecord(state, gib, "GibInfo", "");
    effects.AddNewGib(gib);
}

}  // namespace

luabind::class_<CAudioSystem> DescribeAudio()
{
    luabind::class_<CAudioSystem> audio("CAudio");
    audio.def("AddCrashSample", &CAudioSystem::AddCrashSample)
        .def("Add3DSample", &CAudioSystem::Add3DSample)
        .def("Add2DSample", &CAudioSystem::Add2DSample)
        .def("AddMusic", &CAudioSystem::AddMusic);
    return audio;
}

luabind::class_<CEffectManager> DescribeEffectManager()
{
    luabind::class_<CEffectManager> effects("fxMan");
    effects.def("GetNewParticle", &CEffectManager::GetNewParticle)
        .def("GetNewSFX", &CEffectManager::GetNewSFX)
        .def("GetNewGib", &CEffectManager::GetNewGib)
        .def("AddNewParticle", &CEffectManager::AddNewParticle)
        .def("AddNewSound", &CEffectManager::AddNewSound)
        .def("AddNewGib", &AddNewGib)
        .def("AddHitEffect", &CEffectManager::AddHitEffect)
        .def("CreateEffectInfo", &CEffectManager::CreateEffectInfo);
    return effects;
}

luabind::class_<CModelManager> DescribeModelManager()
{
    // The script-side name comes from the manager's own constant, so changing that constant
    // renames the class for scripts too.
    luabind::class_<CModelManager> models(CModelManager::kClassName);
    models.def("AddModel", &AddModel);
    return models;
}

}  // namespace gd
