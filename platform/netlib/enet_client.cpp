/*
 * Runs the client end of a connection to one server over the shared endpoint. A connection attempt
 * goes out first, but game traffic flows only once the server's welcome marks the connection
 * accepted; until then arriving game packets are held back, and a refusal or loss ends the
 * attempt. Outcomes reach the game as packets with their own ids in the same inbox as game
 * packets. The game's thread and the idle service share this state under one non-recursive mutex,
 * so the private helpers and callbacks rely on their caller's lock and must not call the locking
 * public methods.
 */
#include "platform/netlib/enet_client.h"

#include "platform/netlib/byte_order.h"
#include "platform/netlib/packet_ids.h"

namespace netlib {

namespace {

// A server's game packets that overtake its welcome wait for it, up to this many.
constexpr size_t kMaxEarlyPackets = 256;
// An answer to a search ping older than this is not taken.
constexpr uint32_t kPongWaitMilliseconds = 5000;
// While the game does not serve the connection (a long start or load step), the idle service does,
// this often: well within the layer's ping interval and timeout.
constexpr std::chrono::milliseconds kIdleServiceInterval{100};

}  // namespace

// The idle service is declared last and so built last: the mutex and the endpoint its callback
// uses already exist by then. The callback does not call FlushQueued, so it does not hand over a
// half-built frame of game messages.
EnetClient::EnetClient(const Settings& settings)
    : Endpoint(settings), m_idleService(kIdleServiceInterval, [this] {
          std::lock_guard<std::mutex> lock(m_mutex);
          Service();
      })
{
}

void EnetClient::StartOccasionalPing()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_occasionalPing = true;
}

// An open host is kept as it is, so clientPort counts only for the first successful opening: after
// a search from port 5000, a Connect asking for 6000 still uses 5000. The caller holds the lock.
bool EnetClient::OpenOnPort(uint16_t clientPort)
{
    return IsOpen() || OpenHost(clientPort, 1);
}

// True means only that the attempt has begun; its outcome arrives later through Receive. A failure
// after the host was opened leaves it open for the next try.
bool EnetClient::Connect(const char* host, uint16_t serverPort, uint16_t clientPort, unsigned, int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!host || !m_connections.empty() || !OpenOnPort(clientPort)) {
        return false;
    }
    ENetAddress address{};
    address.port = serverPort;
    if (enet_address_set_host(&address, host) != 0) {
        return false;
    }
    ENetPeer* peer = enet_host_connect(m_host, &address, kChannelCount, 0);
    if (!peer) {
        return false;
    }
    Adopt(peer);
    // enet_host_connect only queues the request; flushing sends it now instead of at the next
    // service.
    enet_host_flush(m_host);
    return true;
}

void EnetClient::Disconnect(unsigned blockMilliseconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CloseGracefully(blockMilliseconds);
    m_ownId = UNASSIGNED_PLAYER_ID;
    m_early.clear();
}

// Connect refuses a second connection, so the front one is the server. The pointer is borrowed and
// good only while the lock is held.
Connection* EnetClient::Server() const
{
    return m_connections.empty() ? nullptr : m_connections.front().get();
}

bool EnetClient::Send(const unsigned char* data, int length, PacketPriority priority, PacketReliability reliability,
                      char orderingChannel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Connection* server = Server();
    return server && server->accepted && SendUser(*server, data, length, priority, reliability, orderingChannel);
}

Packet* EnetClient::Receive()
{
    m_idleService.Served();
    std::lock_guard<std::mutex> lock(m_mutex);
    // The caller owns the returned packet and gives it back through DeallocatePacket.
    return NextPacket();
}

void EnetClient::FlushSends()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    FlushQueued();
}

void EnetClient::ServiceConnections()
{
    m_idleService.Served();
    std::lock_guard<std::mutex> lock(m_mutex);
    FlushQueued();
    Service();
}

void EnetClient::DeallocatePacket(Packet* packet)
{
    delete packet;
}

void EnetClient::PingServer(uint16_t serverPort, uint16_t clientPort, bool onlyReplyOnAcceptingConnections)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ENetAddress address{};
    address.port = serverPort;
    if (!OpenOnPort(clientPort) || enet_address_set_host_ip(&address, m_settings.discoveryAddress.c_str()) != 0) {
        return;
    }
    DiscoveryMessage ping;
    ping.kind = DiscoveryKind::Ping;
    ping.time = Now();
    ping.onlyReplyOnAcceptingConnections = onlyReplyOnAcceptingConnections;
    // A newer search replaces the older: after pings at 1000 and 1200, an answer echoing 1000 is
    // dropped in OnDiscovery.
    m_lastPingTime = ping.time;
    m_pinged = true;
    SendDatagram(address, EncodeDiscoveryMessage(ping));
}

void EnetClient::SetStaticClientData(const SPeerId& playerId, const char* data, int length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the client's own data can be set, named by the unassigned id. A length of 0 is valid
    // and clears it.
    if (playerId != UNASSIGNED_PLAYER_ID || length < 0 || static_cast<size_t>(length) > kMaxStaticDataBytes ||
        (length > 0 && !data)) {
        return;
    }
    // Kept even without a connection, since the welcome sends whatever is stored here.
    m_staticData.assign(data, data + length);
    Connection* server = Server();
    if (server && server->accepted) {
        SendStaticData(*server);
        Flush();
    }
}

void EnetClient::SendStaticData(Connection& server)
{
    SystemMessage message;
    message.kind = SystemKind::StaticData;
    message.data = m_staticData;
    SendSystem(server, message);
}

SPeerId EnetClient::GetPlayerID() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ownId;
}

bool EnetClient::IsConnected() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Connection* server = Server();
    return server && server->accepted;
}

int EnetClient::GetLastPing() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Connection* server = Server();
    return server ? server->lastPing : -1;
}

int EnetClient::GetAveragePing() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Connection* server = Server();
    return server ? AveragePing(*server) : -1;
}

// The returned pointer stays valid as long as the client, but the next successful call overwrites
// what it points to.
const Statistics* EnetClient::GetStatistics()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Connection* server = Server();
    if (!server || !server->accepted) {
        return nullptr;
    }
    FillStatistics(*server);
    m_statistics = server->statistics;
    return &m_statistics;
}

void EnetClient::OnConnected(Connection&)
{
    // The connection counts once the server's welcome (or refusal) arrives.
}

void EnetClient::OnDisconnected(Connection& server, bool graceful)
{
    m_early.clear();
    // The refusal was already delivered when it arrived, so the game gets no second notice for the
    // same attempt.
    if (server.refused) {
        return;
    }
    if (!server.accepted) {
        DeliverWithMilliseconds(ID_CONNECTION_ATTEMPT_FAILED, server, Now() - server.statistics.connectionStartTime);
    } else if (graceful) {
        Deliver(ID_DISCONNECTION_NOTIFICATION, server.id, &server.endReason, server.endReason != 0 ? 1 : 0);
    } else {
        // Unsigned subtraction survives the clock's wrap: last heard at 4294967000 and now 704
        // gives 1000 ms.
        DeliverWithMilliseconds(ID_CONNECTION_LOST, server, Now() - server.lastHeardTime);
    }
    m_ownId = UNASSIGNED_PLAYER_ID;
}

void EnetClient::DeliverWithMilliseconds(unsigned char id, const Connection& server, uint32_t milliseconds)
{
    std::vector<unsigned char> payload;
    AppendUInt32(&payload, milliseconds);
    Deliver(id, server.id, payload.data(), payload.size());
}

void EnetClient::OnSystemMessage(Connection& server, const SystemMessage& message)
{
    if (message.kind == SystemKind::Welcome) {
        if (server.accepted || server.refused) {
            Warn("a second welcome", server.id);
            return;
        }
        server.accepted = true;
        m_ownId = message.peer;
        // The server's static data enters the inbox before the early packets, so the game has it
        // before the first game packet; those then follow in order of arrival.
        Deliver(ID_RECEIVED_STATIC_DATA, server.id, message.data.data(), message.data.size());
        SendStaticData(server);
        SendPing(server);
        for (auto& packet : m_early) {
            DeliverPacket(std::move(packet));
        }
        m_early.clear();
        return;
    }
    if (message.kind == SystemKind::Refused) {
        if (!server.accepted && !server.refused) {
            server.refused = true;
            // An older server says no reason; anything beyond the reason's byte is not ours to read.
            Deliver(ID_NO_FREE_INCOMING_CONNECTIONS, server.id, message.data.data(), message.data.empty() ? 0 : 1);
        }
        return;
    }
    if (!server.accepted) {
        Warn("a notice before the welcome", server.id);
        return;
    }
    switch (message.kind) {
    case SystemKind::RemoteConnected:
        Deliver(ID_REMOTE_NEW_INCOMING_CONNECTION, message.peer, nullptr, 0);
        break;
    case SystemKind::RemoteDisconnected:
        Deliver(ID_REMOTE_DISCONNECTION_NOTIFICATION, message.peer, nullptr, 0);
        break;
    case SystemKind::RemoteLost:
        Deliver(ID_REMOTE_CONNECTION_LOST, message.peer, nullptr, 0);
        break;
    case SystemKind::RemoteStaticData:
        Deliver(ID_REMOTE_STATIC_DATA, message.peer, message.data.data(), message.data.size());
        break;
    default:
        Warn("a system message meant for a server", server.id);
        break;
    }
}

void EnetClient::OnUserPacket(Connection& server, std::unique_ptr<Packet> packet)
{
    if (server.accepted) {
        DeliverPacket(std::move(packet));
    } else if (!server.refused && m_early.size() < kMaxEarlyPackets) {
        // With 256 packets held, the next one is dropped with a warning.
        m_early.push_back(std::move(packet));
    } else {
        Warn("a game packet before the welcome", server.id);
    }
}

void EnetClient::OnDiscovery(const DiscoveryMessage& message, const ENetAddress& from)
{
    if (message.kind != DiscoveryKind::Pong) {
        return;
    }
    // m_pinged is needed because m_lastPingTime starts at 0, which an unasked answer could echo.
    // The echoed time is our own, so the difference is a round trip on one clock: 5000 ms is still
    // taken, 5001 is not. Nothing is reset here, so several servers can answer one search.
    if (!m_pinged || message.time != m_lastPingTime || Now() - message.time > kPongWaitMilliseconds) {
        Warn("an answer to no recent search", IdOf(from));
        return;
    }
    std::vector<unsigned char> payload;
    AppendUInt32(&payload, Now() - message.time);
    payload.insert(payload.end(), message.data.begin(), message.data.end());
    Deliver(ID_PONG, IdOf(from), payload.data(), payload.size());
}

}  // namespace netlib
