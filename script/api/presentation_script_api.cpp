#include "script/api/presentation_script_api.h"

#include <string>

namespace gd {
namespace {

// Scripts preload model files; the set stays with the manager.
void AddModel(CModelManager& manager, const std::string& fileName)
{
    manager.AddModel(fileName);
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
    return luabind::class_<CEffectManager>("fxMan");
}

luabind::class_<CModelManager> DescribeModelManager()
{
    luabind::class_<CModelManager> models(CModelManager::kClassName);
    models.def("AddModel", &AddModel);
    return models;
}

}  // namespace gd
