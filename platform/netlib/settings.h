#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace netlib {

// How an interface reaches the network. The game uses the defaults; tests bind to loopback, shorten
// the timeouts, skew a clock or lose datagrams on purpose.
struct Settings {
    // Where the local-network search sends its ping: "255.255.255.255", or the environment
    // variable SKARNHOLM_DISCOVERY_ADDRESS when it is set.
    std::string discoveryAddress;
    // The local address sockets bind to; empty for every interface.
    std::string bindAddress;
    // A connection that answers nothing for this long is lost; a connection attempt fails after it.
    uint32_t timeoutMilliseconds = 10000;
    // The layer's clock in milliseconds, used for pings and time stamps.
    std::function<uint32_t()> clock;
    // Sees every datagram that arrives; returning true drops it.
    std::function<bool(const unsigned char* data, size_t length)> dropIncoming;
};

Settings DefaultSettings();

// Milliseconds of the high-resolution counter, the clock that game time stamps are written in.
uint32_t CounterMilliseconds();

}  // namespace netlib
