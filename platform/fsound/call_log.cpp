/*
 * Keeps one process-wide record of calls behind a function-local static; RecordCall drops calls
 * while recording is off, starting clears what an earlier recording left, and stopping leaves the
 * calls readable.
 */
#include "platform/fsound/call_log.h"

#include <utility>

namespace fsound {

namespace {

struct CallLog {
    bool recording = false;
    std::vector<RecordedCall> calls;
};

CallLog& Log()
{
    static CallLog log;
    return log;
}

}  // namespace

void StartRecordingCalls()
{
    Log().calls.clear();
    Log().recording = true;
}

void StopRecordingCalls()
{
    Log().recording = false;
}

bool RecordingCalls()
{
    return Log().recording;
}

const std::vector<RecordedCall>& RecordedCalls()
{
    return Log().calls;
}

void RecordCall(RecordedCall call)
{
    if (Log().recording) {
        Log().calls.push_back(std::move(call));
    }
}

}  // namespace fsound
