#pragma once

#include "platform/d3d9/d3d9_types.h"
#include "platform/d3d9/null/call_log.h"

#include <map>
#include <memory>
#include <string>

namespace d3d9 {

// What the lost-device controls move between: working, lost (TestCooperativeLevel answers
// D3DERR_DEVICELOST and Reset is refused) and waiting for a reset (D3DERR_DEVICENOTRESET).
enum class CooperativeState {
    Working,
    Lost,
    NotReset
};

// What one null device shares with the resources it made: the call log, the injected failures, the
// cooperative state and the count of live default-pool resources (Reset is refused while any is
// alive). Resources hold it by shared pointer, so one that outlives its device stays safe.
class DeviceLedger {
public:
    // Records the call and answers the failure injected for the method, or D3D_OK.
    HRESULT Enter(const char* method, std::initializer_list<std::uint64_t> arguments);
    void InjectFailure(const std::string& method, HRESULT result, unsigned times);

    CallLog log;
    CooperativeState state = CooperativeState::Working;
    unsigned defaultPoolResources = 0;

private:
    struct Failure {
        HRESULT result;
        unsigned times;
    };
    std::map<std::string, Failure> m_failures;
};

// Counts one resource among the live default-pool resources while it lives.
class DefaultPoolEntry {
public:
    DefaultPoolEntry(std::shared_ptr<DeviceLedger> ledger, bool counted);
    ~DefaultPoolEntry();
    DefaultPoolEntry(const DefaultPoolEntry&) = delete;
    DefaultPoolEntry& operator=(const DefaultPoolEntry&) = delete;

    DeviceLedger& Ledger() const { return *m_ledger; }

private:
    std::shared_ptr<DeviceLedger> m_ledger;
    bool m_counted;
};

}  // namespace d3d9
