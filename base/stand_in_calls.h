#pragma once

#include <string>
#include <vector>

// Managers whose subsystems are not built yet stand in with the smallest object that keeps the
// game's start-up, hand-over and shut-down honest. Each records the calls it is asked for here, in
// order, so that the order can be checked; calls made every frame are counted by the stand-in itself
// instead, so that a running game does not grow this list.
namespace gd {

// The calls recorded since the last clear, as "Class::Method" or "Class::Method(argument)".
std::vector<std::string>& StandInCalls();
void RecordStandInCall(const std::string& call);

}  // namespace gd
