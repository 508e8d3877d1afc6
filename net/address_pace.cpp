/*
 * Holds the time of the last act per address. Allows only compares, so a caller must follow an
 * accepted act with Note for it to count.
 */
#include "net/address_pace.h"

#include <iterator>

namespace gd {

bool CAddressPace::Allows(std::uint32_t address, double now, double seconds) const
{
    const auto last = m_lastActs.find(address);
    return last == m_lastActs.end() || now - last->second >= seconds;
}

void CAddressPace::Note(std::uint32_t address, double now, double horizon)
{
    for (auto last = m_lastActs.begin(); last != m_lastActs.end();) {
        // erase returns the following entry, which keeps the loop valid while it removes.
        last = now - last->second >= horizon ? m_lastActs.erase(last) : std::next(last);
    }
    m_lastActs[address] = now;
}

}  // namespace gd
