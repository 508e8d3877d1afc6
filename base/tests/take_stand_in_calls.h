#pragma once

#include "base/stand_in_calls.h"

#include <string>
#include <vector>

namespace gd {

// The stand-in calls recorded so far, leaving the record empty for the next step of a test.
inline std::vector<std::string> TakeStandInCalls()
{
    std::vector<std::string> calls;
    calls.swap(StandInCalls());
    return calls;
}

}  // namespace gd
