/*
 * Binds two methods of the objective vehicle through wrappers that look the vehicle up with
 * LiveObjectiveVehicle first, so a stale reference throws before the vehicle's own method runs.
 */
#include "script/api/objective_vehicle_script_api.h"

#include "script/api/live_entities.h"

namespace gd {
namespace {

void OnEscape(CObjectiveVehicle& tanker)
{
    LiveObjectiveVehicle(&tanker).OnEscape();
}

bool IsEscaped(const CObjectiveVehicle& tanker)
{
    return LiveObjectiveVehicle(&tanker).IsEscaped();
}

}  // namespace

luabind::class_<CObjectiveVehicle> DescribeObjectiveVehicle()
{
    luabind::class_<CObjectiveVehicle> tanker("CObjectiveVehicle");
    tanker.def("OnEscape", &OnEscape).def("IsEscaped", &IsEscaped);
    return tanker;
}

}  // namespace gd
