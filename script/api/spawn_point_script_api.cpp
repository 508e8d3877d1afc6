/*
 * Binds six spawn point methods to luabind, each through a wrapper that first looks the reference
 * up with LiveSpawnPoint and then calls the method of the same name on the entity found. The
 * reference passed in supplies just its address.
 */
#include "script/api/spawn_point_script_api.h"

#include "script/api/live_entities.h"

#include <string>
#include <utility>

namespace gd {
namespace {

void SetName(CSpawnPoint& building, const std::string& name)
{
    LiveSpawnPoint(&building).SetName(name);
}

std::string GetName(const CSpawnPoint& building)
{
    return LiveSpawnPoint(&building).GetName();
}

bool GetIsActivated(const CSpawnPoint& building)
{
    return LiveSpawnPoint(&building).GetIsActivated();
}

// luabind knows no default arguments, so a script has to pass the three flags each time.
void SetIsActivated(CSpawnPoint& building, bool activate, bool initial, bool fromNetwork)
{
    LiveSpawnPoint(&building).SetIsActivated(activate, initial, fromNetwork);
}

int GetTypeAsInt(const CSpawnPoint& building)
{
    return LiveSpawnPoint(&building).GetTypeAsInt();
}

void SetScreenName(CSpawnPoint& building, std::string name)
{
    LiveSpawnPoint(&building).SetScreenName(std::move(name));
}

}  // namespace

luabind::class_<CSpawnPoint> DescribeSpawnPoint()
{
    luabind::class_<CSpawnPoint> building("CSpawnPoint");
    building.def("SetName", &SetName)
        .def("GetName", &GetName)
        .def("GetIsActivated", &GetIsActivated)
        .def("SetIsActivated", &SetIsActivated)
        .def("GetTypeAsInt", &GetTypeAsInt)
        .def("SetScreenName", &SetScreenName);
    return building;
}

}  // namespace gd
