#pragma once

#include <cstdint>
#include <map>

// When each address last did what the server holds to a pace per machine as well as per player: the
// players of one machine together place cars, rename themselves and come and go no faster than one of
// them may. An address is a machine: the game's client always uses the one client port, so a machine
// runs one honest player, and the pace of one address never holds up a player on another.
namespace gd {

class CAddressPace {
public:
    // Whether the address may act at `now` (seconds of any clock), `seconds` after its last act; an
    // address not heard of may.
    bool Allows(std::uint32_t address, double now, double seconds) const;
    // The address acted at `now`. The addresses whose last act lies `horizon` seconds or more before it
    // are forgotten: no pace asked of them is longer.
    void Note(std::uint32_t address, double now, double horizon);
    void Clear() { m_lastActs.clear(); }

private:
    std::map<std::uint32_t, double> m_lastActs;
};

}  // namespace gd
