#pragma once

#include "base/colours.h"
#include "base/vectors.h"
#include "script/scripting.h"

#include <luabind/luabind.hpp>

// The script classes of the types the script layer and the game base own: the host, which scripts use
// to load files and reset the state, and the four value classes, whose constructors take exactly
// their numbers (channels of RGBA as unsigned 8-bit arguments: truncated toward zero, low 8 bits
// kept). The game's registration puts them into its modules; a test may register them alone.
namespace gd {

luabind::class_<CScripting> DescribeScriptingHost();
luabind::class_<Vec3> DescribeVec3();
luabind::class_<Vec2> DescribeVec2();
luabind::class_<SgdRGBA> DescribeRGBA();
luabind::class_<SgdRGBAFloat> DescribeRGBAFloat();

}  // namespace gd
