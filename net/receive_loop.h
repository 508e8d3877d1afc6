#pragma once

// The receive loop the client and the server share: it hands each waiting packet to the handler and
// back to the interface, and takes at most kMaxPacketsPerReceive in a frame, so that a flood cannot
// hold the frame; the rest wait for the next. A packet the handler cannot read is simply dropped.
namespace gd {

constexpr int kMaxPacketsPerReceive = 1024;

// handle(packet) returns false to end the loop after that packet.
template <typename Interface, typename Handle> void ReceiveWaitingPackets(Interface& network, Handle handle)
{
    for (int taken = 0; taken < kMaxPacketsPerReceive; ++taken) {
        auto* packet = network.Receive();
        if (!packet) {
            return;
        }
        const bool more = handle(*packet);
        network.DeallocatePacket(packet);
        if (!more) {
            return;
        }
    }
}

}  // namespace gd
