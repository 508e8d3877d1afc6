/*
 * Builds luabind descriptions of the script host and of four value types. A description changes no
 * Lua state by itself: it takes effect when a caller lists it in a luabind module for a state.
 * Fields go through BindProperty while constructors use luabind's plain def, so assigning a field
 * and passing a constructor argument follow different conversion rules.
 */
#include "script/script_classes.h"

#include "script/binding_conventions.h"

namespace gd {

luabind::class_<CScripting> DescribeScriptingHost()
{
    luabind::class_<CScripting> host("CScripting");
    host.def("ResetLuaState", &CScripting::ResetLuaState).def("LoadScript", &CScripting::LoadScript);
    return host;
}

luabind::class_<Vec3> DescribeVec3()
{
    luabind::class_<Vec3> vec3("Vec3");
    vec3.def(luabind::constructor<float, float, float>());
    BindProperty<&Vec3::x>(vec3, "x");
    BindProperty<&Vec3::y>(vec3, "y");
    BindProperty<&Vec3::z>(vec3, "z");
    return vec3;
}

luabind::class_<Vec2> DescribeVec2()
{
    luabind::class_<Vec2> vec2("Vec2");
    vec2.def(luabind::constructor<float, float>());
    BindProperty<&Vec2::x>(vec2, "x");
    BindProperty<&Vec2::y>(vec2, "y");
    return vec2;
}

luabind::class_<SgdRGBA> DescribeRGBA()
{
    luabind::class_<SgdRGBA> rgba("RGBA");
    // This is the one constructor, so a script has to give alpha too: RGBA(255, 0, 0) matches no
    // overload.
    rgba.def(luabind::constructor<std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t>());
    BindProperty<&SgdRGBA::r>(rgba, "r");
    BindProperty<&SgdRGBA::g>(rgba, "g");
    BindProperty<&SgdRGBA::b>(rgba, "b");
    BindProperty<&SgdRGBA::a>(rgba, "a");
    return rgba;
}

luabind::class_<SgdRGBAFloat> DescribeRGBAFloat()
{
    luabind::class_<SgdRGBAFloat> rgba("RGBAFloat");
    rgba.def(luabind::constructor<float, float, float, float>());
    BindProperty<&SgdRGBAFloat::r>(rgba, "r");
    BindProperty<&SgdRGBAFloat::g>(rgba, "g");
    BindProperty<&SgdRGBAFloat::b>(rgba, "b");
    BindProperty<&SgdRGBAFloat::a>(rgba, "a");
    return rgba;
}

}  // namespace gd
