/*
 * Binds three CConfigSystem setters directly by member pointer; scripts can use them once the
 * returned description is registered.
 */
#include "script/api/config_script_api.h"

namespace gd {

luabind::class_<CConfigSystem> DescribeConfig()
{
    luabind::class_<CConfigSystem> config("CConfig");
    config.def("SetKey", &CConfigSystem::SetKey)
        .def("SetMouse", &CConfigSystem::SetMouse)
        .def("SetMouseProperties", &CConfigSystem::SetMouseProperties);
    return config;
}

}  // namespace gd
