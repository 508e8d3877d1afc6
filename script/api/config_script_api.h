#pragma once

#include "base/config_system.h"

#include <luabind/luabind.hpp>

// The configuration as the key-binding scripts see it: "CConfig" with its key, mouse-button and
// mouse settings.
namespace gd {

luabind::class_<CConfigSystem> DescribeConfig();

}  // namespace gd
