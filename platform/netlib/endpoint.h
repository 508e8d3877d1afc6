#pragma once

#include "platform/netlib/discovery_messages.h"
#include "platform/netlib/log_limit.h"
#include "platform/netlib/loss_counter.h"
#include "platform/netlib/packet.h"
#include "platform/netlib/packet_ids.h"
#include "platform/netlib/send_parameters.h"
#include "platform/netlib/settings.h"
#include "platform/netlib/statistics.h"
#include "platform/netlib/system_messages.h"

#include <enet/enet.h>

#include <deque>
#include <memory>
#include <vector>

namespace netlib {

// A game message waiting for the frame's flush.
struct QueuedMessage {
    std::vector<unsigned char> bytes;
    PacketPriority priority;
    bool reliable;
    enet_uint8 channel;
};

// One connection to another endpoint.
struct Connection {
    ENetPeer* peer = nullptr;
    SPeerId id = UNASSIGNED_PLAYER_ID;
    bool accepted = false;  // a player of the server; on a client, welcomed by the server
    bool inPlay = false;    // a server's player that its game says has loaded and plays
    bool refused = false;
    bool hasStaticData = false;
    // Why the other side ended the connection, when it said (a number of the game's); 0 when it did not.
    uint8_t endReason = 0;
    std::vector<unsigned char> staticData;
    // The other side's clock minus ours, from the ping answer with the shortest round trip.
    int32_t clockOffset = 0;
    bool clockOffsetKnown = false;
    uint32_t bestRoundTrip = UINT32_MAX;
    int lastPing = -1;
    std::deque<int> recentPings;
    uint32_t nextPingTime = 0;
    // When (the layer's clock) a datagram of the other side last arrived.
    uint32_t lastHeardTime = 0;
    // The times of the pings sent and not yet answered, oldest first: a round trip is measured from
    // our own send time, so an answer cannot make the connection look slower than it is.
    std::deque<uint32_t> unansweredPings;
    // The send times of the last pings sent, answered or not, oldest first: an answer echoing one of them
    // that is no longer among the unanswered came late.
    std::deque<uint32_t> sentPings;
    // Its game packets in the inbox, not yet taken by the game.
    size_t packetsWaiting = 0;
    // Its packets the layer dropped and not yet handed to the game, with why the last one was.
    unsigned packetsDropped = 0;
    const char* lastDropReason = nullptr;
    // Its game messages sent since the last flush, in the order sent.
    std::vector<QueuedMessage> queued;
    LossCounter loss;
    Statistics statistics{};
};

// What clients and servers share: an ENet host, its connections, the layer's own messages, pings and
// time stamps, and the received packets waiting for the game. A game message waits in its
// connection's queue until the next FlushQueued, which the game calls once a frame: then a frame's
// messages leave together, packed by ENet into as few datagrams as fit, instead of one datagram
// each. They are handed to ENet in the order sent, so each channel keeps its order and reliability.
// The layer's own messages (pings, notices, static data) go out at once. Only what ENet itself holds
// back (reliable data beyond its send window) waits longer, in the order sent, whatever its priority.
class Endpoint {
public:
    // At most this many game packets of one peer wait for the game. The game takes 1,024 a frame, so
    // beside a flooding peer (or three) the others' packets are taken in the frame they arrive; an
    // honest peer's burst, even the reliable ones held back by a loss and released together, fits.
    static constexpr size_t kMaxWaitingPacketsPerPeer = 256;

    explicit Endpoint(const Settings& settings);
    virtual ~Endpoint();
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

protected:
    // The ENet channels: the layer's own, then for each ordering channel an unreliable and a
    // reliable one, so that the two kinds never hold each other up.
    static constexpr size_t kChannelCount = 1 + 2 * NUMBER_OF_ORDERED_STREAMS;

    bool OpenHost(uint16_t port, size_t peerCount);
    bool IsOpen() const { return m_host != nullptr; }
    // Drops every connection without a word (the other side finds them lost).
    void CloseHost();
    // Tells the other side that this connection ends, and why when reason is not 0; it is forgotten when
    // the other side has heard or stops answering, as for a disconnection of its own.
    void CloseConnection(Connection& connection, uint8_t reason);
    // Tells every connection, waits up to blockMilliseconds for them to hear, then closes.
    void CloseGracefully(unsigned blockMilliseconds);
    // Ends a connection at once without a word to the other side, and forgets it.
    void DropConnection(Connection& connection);
    // Tells the other side that it is refused and why, and ends the connection at once, so that refused
    // newcomers gone without a word hold no connection slot until the timeout; the ending itself says
    // the refusal and its reason, should the refusal's message be lost with the connection.
    void Refuse(Connection& connection, Refusal reason);

    Connection* Adopt(ENetPeer* peer);
    Connection* Find(const SPeerId& id) const;
    size_t AcceptedCount() const;
    uint32_t Now() const { return m_settings.clock(); }

    // Queues a game message for the next FlushQueued; false when its parameters are not the layer's.
    bool SendUser(Connection& to, const unsigned char* data, int length, PacketPriority priority,
                  PacketReliability reliability, char orderingChannel);
    void SendSystem(Connection& to, const SystemMessage& message);
    void SendPing(Connection& to);
    void SendDatagram(const ENetAddress& to, const std::vector<unsigned char>& bytes);
    void Deliver(unsigned char id, const SPeerId& from, const unsigned char* payload, size_t length);
    void DeliverPacket(std::unique_ptr<Packet> packet);
    // Delivers a game packet of the connection unless it already has kMaxWaitingPacketsPerPeer
    // waiting: then the packet is dropped and counted, so that one flooding peer cannot hold back
    // the others' packets.
    void DeliverWithinWaitingLimit(Connection& from, std::unique_ptr<Packet> packet);
    // The next received packet; services the host first when none is waiting.
    Packet* NextPacket();
    // Sends what ENet holds for sending, as far as its windows allow.
    void Flush();
    // Hands every connection's queued game messages to ENet and sends them.
    void FlushQueued();
    // Sends and receives: the layer's own messages are answered, connections made and lost, and
    // game packets kept for NextPacket.
    void Service();
    void FillStatistics(Connection& connection);

    static SPeerId IdOf(const ENetAddress& address);
    static int AveragePing(const Connection& connection);
    // Reports a dropped packet or datagram, or another fault of a peer, on the debugger output: at most
    // a line a second for the endpoint, whatever the sources, each with how many it dropped since.
    void Warn(const char* what, const SPeerId& from);

    virtual void OnConnected(Connection& connection) = 0;
    virtual void OnDisconnected(Connection& connection, bool graceful) = 0;
    virtual void OnSystemMessage(Connection& from, const SystemMessage& message) = 0;
    virtual void OnDiscovery(const DiscoveryMessage& message, const ENetAddress& from) = 0;
    // A game packet from an accepted connection, its stamp already rewritten.
    virtual void OnUserPacket(Connection& from, std::unique_ptr<Packet> packet);
    // A packet of the connection dropped for what it held (what says so). A client writes it to the
    // debugger output; a server keeps it for its game (EnetServer::TakeDroppedPackets).
    virtual void OnDropped(Connection& from, const char* what);
    // A game packet of the connection dropped over the waiting limit. Its statistics count it; a
    // client writes nothing, as its server's packets wait only while its game is busy.
    virtual void OnOverWaitingLimit(Connection& from);

    Settings m_settings;
    ENetHost* m_host = nullptr;
    std::vector<std::unique_ptr<Connection>> m_connections;
    bool m_occasionalPing = false;

private:
    void HandleEvent(const ENetEvent& event);
    void HandleReceive(Connection& from, const ENetEvent& event);
    void HandlePong(Connection& from, const SystemMessage& message);
    void SendDuePings();
    void Forget(Connection* connection);
    bool Send(Connection& to, PacketPriority priority, ENetPacket* packet, enet_uint8 channel);
    void ObserveLossCounts();
    static int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent* event);

    struct WaitingPacket {
        std::unique_ptr<Packet> packet;
        bool counted;  // against its connection's packetsWaiting
    };
    std::deque<WaitingPacket> m_inbox;
    LogLimit m_dropLog{"dropped"};
};

}  // namespace netlib
