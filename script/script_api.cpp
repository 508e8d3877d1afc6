#include "script/script_api.h"

#include "ai/ai_manager_entity.h"
#include "base/config_system.h"
#include "base/vectors.h"
#include "presentation/audio/audio_system.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/models/model_manager.h"
#include "script/binding_conventions.h"
#include "script/scripting.h"
#include "world/level_definition.h"
#include "world/trigger_manager.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"

#include <luabind/luabind.hpp>

namespace gd {
namespace {

// A script may call it to leave quietly; the game has nothing to do for it.
void QuietExit() {}

luabind::class_<Vec3> BindVec3()
{
    luabind::class_<Vec3> vec3("Vec3");
    vec3.def(luabind::constructor<float, float, float>());
    BindProperty<&Vec3::x>(vec3, "x");
    BindProperty<&Vec3::y>(vec3, "y");
    BindProperty<&Vec3::z>(vec3, "z");
    return vec3;
}

luabind::class_<Vec2> BindVec2()
{
    luabind::class_<Vec2> vec2("Vec2");
    vec2.def(luabind::constructor<float, float>());
    BindProperty<&Vec2::x>(vec2, "x");
    BindProperty<&Vec2::y>(vec2, "y");
    return vec2;
}

}  // namespace

void RegisterScriptClasses(lua_State* state)
{
    using luabind::class_;
    luabind::module(state)[class_<CScripting>("CScripting")
                               .def("ResetLuaState", &CScripting::ResetLuaState)
                               .def("LoadScript", &CScripting::LoadScript),
                           class_<CConfigSystem>("CConfig")
                               .def("SetKey", &CConfigSystem::SetKey)
                               .def("SetMouse", &CConfigSystem::SetMouse)
                               .def("SetMouseProperties", &CConfigSystem::SetMouseProperties),
                           luabind::def("QuietExit", &QuietExit),
                           // The managers the game hands to the setup scripts; their methods join as they are built.
                           class_<CAudioSystem>("CAudioSystem"), class_<CModelManager>("CModelManager"),
                           class_<CEffectManager>("CEffectManager"), class_<CTriggerManager>("CTriggerManager"),
                           class_<CAIManagerEntity>("CAIManagerEntity"), class_<CWorldDefinitions>("CWorldDefinitions"),
                           class_<CWorldEntity>("CWorldEntity"), class_<SLevelDefinition>("SLevelDefinition"),
                           BindVec3(), BindVec2()];
    RegisterScriptRecords(state);
}

void RegisterScriptRecords(lua_State*)
{
    // The definition records, effect records, colours, triggers and objective vehicles join here as
    // their classes come into the game.
}

}  // namespace gd
