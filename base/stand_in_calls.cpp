/*
 * Keeps one process-wide list, built on first use; callers clear it through the reference.
 */
#include "base/stand_in_calls.h"

namespace gd {

std::vector<std::string>& StandInCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

void RecordStandInCall(const std::string& call)
{
    StandInCalls().push_back(call);
}

}  // namespace gd
