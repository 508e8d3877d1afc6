#pragma once

#include "platform/netlib/packet.h"
#include "platform/netlib/peer_id.h"
#include "platform/netlib/send_parameters.h"
#include "platform/netlib/statistics.h"

#include <cstdint>

namespace netlib {

// One connection to a server, and the local-network search.
class ClientInterface {
public:
    virtual ~ClientInterface() = default;

    // Keeps pinging the server while connected, for the ping figures.
    virtual void StartOccasionalPing() = 0;
    // Starts a connection request from clientPort to host:serverPort; true when it was sent.
    // The unused argument and the thread sleep are accepted for the callers' sake.
    virtual bool Connect(const char* host, uint16_t serverPort, uint16_t clientPort, unsigned unused,
                         int threadSleepMilliseconds) = 0;
    // Tells the server and waits up to blockMilliseconds for it to hear.
    virtual void Disconnect(unsigned blockMilliseconds) = 0;
    // Queues a message to the server until the next FlushSends; true when queued. The priority is
    // kept for the statistics; it does not reorder.
    virtual bool Send(const unsigned char* data, int length, PacketPriority priority, PacketReliability reliability,
                      char orderingChannel) = 0;
    // Sends every message queued since the last call, packed into as few datagrams as fit, each
    // channel in the order sent. The game calls it once a frame.
    virtual void FlushSends() = 0;
    // The next packet or notice, or null.
    virtual Packet* Receive() = 0;
    // Keeps the connection alive without handing out packets: the queued messages are sent, the layer's
    // own messages are answered
    // and what arrives waits for Receive, in order. Call it now and then during a long load, which
    // would otherwise outlast the timeout.
    virtual void ServiceConnections() = 0;
    virtual void DeallocatePacket(Packet* packet) = 0;
    // An unconnected ping from clientPort to the discovery address on serverPort; answers arrive as
    // ID_PONG. With onlyReplyOnAcceptingConnections set, a full server does not answer.
    virtual void PingServer(uint16_t serverPort, uint16_t clientPort, bool onlyReplyOnAcceptingConnections) = 0;
    // This client's static data (the id must be UNASSIGNED_PLAYER_ID); the server and the other
    // players receive it.
    virtual void SetStaticClientData(const SPeerId& playerId, const char* data, int length) = 0;
    // The id by which the server knows this client; UNASSIGNED_PLAYER_ID until connected.
    virtual SPeerId GetPlayerID() const = 0;
    virtual bool IsConnected() const = 0;
    // Milliseconds; -1 before the first answer.
    virtual int GetLastPing() const = 0;
    virtual int GetAveragePing() const = 0;
    // Null when not connected.
    virtual const Statistics* GetStatistics() = 0;
};

}  // namespace netlib
