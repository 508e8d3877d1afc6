/*
 * Logs device calls, answers them with failures planned by method name, and counts default-pool
 * resources through object lifetimes.
 */
#include "platform/d3d9/null/device_ledger.h"

namespace d3d9 {

HRESULT DeviceLedger::Enter(const char* method, std::initializer_list<std::uint64_t> arguments)
{
    log.Add(method, arguments);
    const auto found = m_failures.find(method);
    if (found == m_failures.end()) {
        return D3D_OK;
    }
    const HRESULT result = found->second.result;
    // A failure planned with times 2 answers two calls and is erased on the second. The result is
    // copied out first because erasing destroys the entry.
    if (--found->second.times == 0) {
        m_failures.erase(found);
    }
    return result;
}

void DeviceLedger::InjectFailure(const std::string& method, HRESULT result, unsigned times)
{
    // Zero cancels a plan; storing it would make the decrement in Enter wrap to a huge count.
    if (times == 0) {
        m_failures.erase(method);
        return;
    }
    m_failures[method] = Failure{result, times};
}

DefaultPoolEntry::DefaultPoolEntry(std::shared_ptr<DeviceLedger> ledger, bool counted)
    : m_ledger(std::move(ledger)), m_counted(counted)
{
    if (m_counted) {
        ++m_ledger->defaultPoolResources;
    }
}

DefaultPoolEntry::~DefaultPoolEntry()
{
    if (m_counted) {
        --m_ledger->defaultPoolResources;
    }
}

}  // namespace d3d9
