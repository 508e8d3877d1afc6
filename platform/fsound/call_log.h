#pragma once

#include <string>
#include <vector>

// A record of the FSOUND calls the program makes, for tests: while recording is on, every call is
// kept with its arguments as they were passed (vectors with x still negated), whatever the back end
// and whether or not the call succeeds. Recording is off until a test starts it, so that a long
// silent run does not pile calls up.
namespace fsound {

struct RecordedCall {
    std::string function;                     // "FSOUND_PlaySound"
    std::vector<double> numbers;              // the numeric arguments, in order
    std::vector<std::vector<float>> vectors;  // the vector arguments, in order: x, y, z, or empty when null
    const void* handle = nullptr;             // the sample or stream passed
    std::string text;                         // the path passed
};

// Starts recording from an empty record; stopping keeps what was recorded.
void StartRecordingCalls();
void StopRecordingCalls();
bool RecordingCalls();
const std::vector<RecordedCall>& RecordedCalls();

void RecordCall(RecordedCall call);

}  // namespace fsound
