#pragma once
// Stand-in for the immediate-mode 3D back end of the driver, which replaces it: the device reset
// path releases and makes again that back end's buffers through these two calls. Each call is
// recorded in order and answers what a test scripts (success by default).

#include <vector>

namespace ox {

enum class D3D9Immediate3DStandInCall {
    Immediate3DCreateBuffers,
    Immediate3DDestroyBuffers,
    Count,
};

struct D3D9Immediate3DStandInRecord {
    std::vector<D3D9Immediate3DStandInCall> calls;
    int results[static_cast<int>(D3D9Immediate3DStandInCall::Count)];
};

// The record; the reset clears the calls and makes every answer 1.
D3D9Immediate3DStandInRecord& D3D9Immediate3DStandIn();
void D3D9Immediate3DStandInReset();

int D3D9Immediate3DCreateBuffers();
void D3D9Immediate3DDestroyBuffers();

}  // namespace ox
