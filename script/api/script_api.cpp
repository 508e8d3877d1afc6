#include "script/api/script_api.h"

#include "base/config_system.h"
#include "presentation/audio/audio_system.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/models/model_manager.h"
#include "script/api/ai_script_api.h"
#include "script/script_classes.h"
#include "world/level_definition.h"
#include "world/trigger_manager.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"

#include <luabind/luabind.hpp>

#include <string>

namespace gd {
namespace {

// A script may call it to leave quietly; the game has nothing to do for it.
void QuietExit() {}

// Scripts preload model files; the set stays with the manager.
void AddModel(CModelManager& manager, const std::string& fileName)
{
    manager.AddModel(fileName);
}

}  // namespace

void RegisterScriptClasses(lua_State* state)
{
    using luabind::class_;
    luabind::module(state)[DescribeScriptingHost(),
                           class_<CConfigSystem>("CConfig")
                               .def("SetKey", &CConfigSystem::SetKey)
                               .def("SetMouse", &CConfigSystem::SetMouse)
                               .def("SetMouseProperties", &CConfigSystem::SetMouseProperties),
                           luabind::def("QuietExit", &QuietExit),
                           // The managers the game hands to the setup scripts; their methods join as they are built.
                           class_<CAudioSystem>("CAudioSystem"),
                           class_<CModelManager>(CModelManager::kClassName).def("AddModel", &AddModel),
                           class_<CEffectManager>("CEffectManager"), class_<CTriggerManager>("CTriggerManager"),
                           DescribeAIClasses(), class_<CWorldDefinitions>("CWorldDefinitions"),
                           class_<CWorldEntity>("CWorldEntity"), class_<SLevelDefinition>("SLevelDefinition"),
                           DescribeVec3(), DescribeVec2()];
    RegisterScriptRecords(state);
}

void RegisterScriptRecords(lua_State* state)
{
    // The definition records, effect records, triggers and objective vehicles join the colours here
    // as their classes come into the game.
    luabind::module(state)[DescribeRGBA(), DescribeRGBAFloat()];
}

}  // namespace gd
