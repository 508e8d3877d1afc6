/*
 * Logs the immediate 3D buffer calls in order and answers them from a scripted table, without
 * touching a device.
 */
#include "engine/d3d9/d3d9_immediate_3d_stand_in.h"

namespace ox {

namespace {

// Filled by a lambda because plain zero-initialisation would script every call to fail.
D3D9Immediate3DStandInRecord record = [] {
    D3D9Immediate3DStandInRecord fresh{};
    for (int& result : fresh.results) {
        result = 1;
    }
    return fresh;
}();

int Answer(D3D9Immediate3DStandInCall call)
{
    record.calls.push_back(call);
    return record.results[static_cast<int>(call)];
}

}  // namespace

D3D9Immediate3DStandInRecord& D3D9Immediate3DStandIn()
{
    return record;
}

void D3D9Immediate3DStandInReset()
{
    record.calls.clear();
    for (int& result : record.results) {
        result = 1;
    }
}

int D3D9Immediate3DCreateBuffers()
{
    return Answer(D3D9Immediate3DStandInCall::Immediate3DCreateBuffers);
}

void D3D9Immediate3DDestroyBuffers()
{
    // The call returns nothing, so its scripted answer is dropped.
    Answer(D3D9Immediate3DStandInCall::Immediate3DDestroyBuffers);
}

}  // namespace ox
