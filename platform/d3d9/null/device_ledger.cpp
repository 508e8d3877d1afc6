#include "platform/d3d9/null/device_ledger.h"

namespace d3d9 {

HRESULT DeviceLedger::Enter(const char* method, std::initializer_list<std::uint64_t> arguments)
{
    log.Add(method, arguments);
    const auto found = failures_.find(method);
    if (found == failures_.end())
        return D3D_OK;
    const HRESULT result = found->second.result;
    if (--found->second.times == 0)
        failures_.erase(found);
    return result;
}

void DeviceLedger::InjectFailure(const std::string& method, HRESULT result, unsigned times)
{
    if (times == 0) {
        failures_.erase(method);
        return;
    }
    failures_[method] = Failure{result, times};
}

DefaultPoolEntry::DefaultPoolEntry(std::shared_ptr<DeviceLedger> ledger, bool counted)
    : ledger_(std::move(ledger)), counted_(counted)
{
    if (counted_)
        ++ledger_->defaultPoolResources;
}

DefaultPoolEntry::~DefaultPoolEntry()
{
    if (counted_)
        --ledger_->defaultPoolResources;
}

}  // namespace d3d9
