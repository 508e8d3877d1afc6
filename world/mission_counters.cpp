/*
 * Passes the mission's counters and its end check to script functions of the same names. The
 * setters share SetCounter, which decides whether a value reaches the script at all.
 */
#include "world/mission_counters.h"

#include "script/script_call.h"

#include <cmath>
#include <limits>

namespace gd {

namespace {

// Finite values within an int are passed on, truncated toward zero.
void SetCounter(const char* functionName, double value)
{
    // The range is tested on the double because converting one that does not fit an int is
    // undefined. So 3.9 is passed as 3 and -3.9 as -3, while 3000000000 is dropped.
    if (!std::isfinite(value) || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return;
    }
    CallScriptFunction(functionName, static_cast<int>(value));
}

}  // namespace

int GetTankersRescued()
{
    return CallScriptFunction<int>("GetTankersRescued");
}

int GetTankersLost()
{
    return CallScriptFunction<int>("GetTankersLost");
}

int GetFuelDepotsDestroyed()
{
    return CallScriptFunction<int>("GetFuelDepotsDestroyed");
}

void SetReinforcePoints(double points)
{
    SetCounter("SetReinforcePoints", points);
}

void SetTankersRescued(double count)
{
    SetCounter("SetTankersRescued", count);
}

void SetTankersLost(double count)
{
    SetCounter("SetTankersLost", count);
}

void SetFuelDepotsDestroyed(double count)
{
    SetCounter("SetFuelDepotsDestroyed", count);
}

void CheckMissionEnd()
{
    CallScriptFunction("CheckMissionEnd");
}

}  // namespace gd
