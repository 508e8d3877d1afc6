#include "script/api/trigger_script_api.h"

#include <string>

namespace gd {

luabind::class_<CTriggerManager> DescribeTriggerManager()
{
    using TimedOnPoint = void (CTriggerManager::*)(int, const std::string&, const Vec3&);
    using Proximity = void (CTriggerManager::*)(const Vec3&, float, const std::string&, int);
    luabind::class_<CTriggerManager> triggers("CTrigger");
    triggers.def("AddTrigger", static_cast<TimedOnPoint>(&CTriggerManager::AddTrigger))
        .def("AddTrigger", static_cast<Proximity>(&CTriggerManager::AddTrigger));
    return triggers;
}

}  // namespace gd
