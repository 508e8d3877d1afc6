#include "platform/netlib/endpoint.h"

#include "platform/netlib/byte_order.h"
#include "platform/netlib/user_packets.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace netlib {

namespace {

constexpr enet_uint8 kSystemChannel = 0;
// Disconnect codes that tell a graceful end and a refusal from a lost connection (which ENet reports
// with 0).
constexpr enet_uint32 kGracefulDisconnect = 0x4E4C4744;
// A connection the other side refused or ended for a reason: the reason in the low byte.
constexpr enet_uint32 kRefusedDisconnect = 0x4E4C5200;
constexpr enet_uint32 kEndedDisconnect = 0x4E4C4500;
constexpr enet_uint32 kEndReasonBits = 0xFF;
constexpr size_t kRecentPings = 8;
// Pings remembered as sent: at the clock's first pace (four a second) 16 s of them, past any stall of an
// honest peer that the layer's timeout lets live.
constexpr size_t kRememberedPings = 64;
// No message of the game or the layer comes near these: anything larger is refused by ENet before it
// is reassembled, and a peer cannot make the host hold more than this of its half-received data.
constexpr size_t kMaxPacketBytes = 4096;
constexpr size_t kMaxWaitingBytesPerPeer = 64 * 1024;
// Until the clock offset is known a connection is pinged often; with occasional pinging on, now and then.
constexpr uint32_t kClockSyncPingMilliseconds = 250;
constexpr uint32_t kOccasionalPingMilliseconds = 2000;
// ENet reads at most this many datagrams from its socket in one service call; a service of the
// endpoint reads on while the reads come back full, up to this many of them.
constexpr enet_uint32 kDatagramsPerRead = 256;
constexpr int kMostReadsPerService = 64;

// ENet hands its intercept only the host: this finds the endpoint behind it. The game runs the
// network on one thread; tests may run several endpoints, each on its own.
std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<ENetHost*, Endpoint*>& Registry()
{
    static std::map<ENetHost*, Endpoint*> registry;
    return registry;
}

void InitializeEnetOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}

}  // namespace

Endpoint::Endpoint(const Settings& settings) : m_settings(settings)
{
    InitializeEnetOnce();
    if (!m_settings.clock) {
        m_settings.clock = CounterMilliseconds;
    }
}

Endpoint::~Endpoint()
{
    CloseHost();
}

SPeerId Endpoint::IdOf(const ENetAddress& address)
{
    return SPeerId{address.host, address.port, 0};
}

void Endpoint::Warn(const char* what, const SPeerId& from)
{
    m_dropLog.Note(Now(), "netlib: dropped " + std::string(what) + " from " + PeerIdText(from), 1,
                   (uint64_t{from.binaryAddress} << 16) | from.port);
}

int Endpoint::AveragePing(const Connection& connection)
{
    if (connection.recentPings.empty()) {
        return -1;
    }
    int sum = 0;
    for (const int ping : connection.recentPings) {
        sum += ping;
    }
    return sum / static_cast<int>(connection.recentPings.size());
}

bool Endpoint::OpenHost(uint16_t port, size_t peerCount)
{
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!m_settings.bindAddress.empty() && enet_address_set_host_ip(&address, m_settings.bindAddress.c_str()) != 0) {
        return false;
    }
    m_host = enet_host_create(&address, peerCount, kChannelCount, 0, 0);
    if (!m_host) {
        return false;
    }
    m_host->intercept = Intercept;
    m_host->maximumPacketSize = kMaxPacketBytes;
    m_host->maximumWaitingData = kMaxWaitingBytesPerPeer;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry()[m_host] = this;
    return true;
}

void Endpoint::CloseHost()
{
    m_connections.clear();
    if (m_host) {
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            Registry().erase(m_host);
        }
        enet_host_destroy(m_host);
        m_host = nullptr;
    }
}

void Endpoint::CloseConnection(Connection& connection, uint8_t reason)
{
    FlushQueued();
    enet_peer_disconnect(connection.peer, reason == 0 ? kGracefulDisconnect : kEndedDisconnect | reason);
    Flush();
}

void Endpoint::CloseGracefully(unsigned blockMilliseconds)
{
    if (!m_host) {
        return;
    }
    FlushQueued();
    for (const auto& connection : m_connections) {
        enet_peer_disconnect(connection->peer, kGracefulDisconnect);
    }
    enet_host_flush(m_host);
    const uint32_t start = enet_time_get();
    ENetEvent event;
    while (!m_connections.empty() && enet_time_get() - start < blockMilliseconds) {
        const int result = enet_host_service(m_host, &event, 10);
        if (result < 0) {
            break;
        }
        if (result == 0) {
            continue;
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            Forget(static_cast<Connection*>(event.peer->data));
        }
    }
    m_inbox.clear();
    CloseHost();
}

void Endpoint::DropConnection(Connection& connection)
{
    ENetPeer* peer = connection.peer;
    Forget(&connection);
    enet_peer_reset(peer);
}

void Endpoint::Refuse(Connection& connection, Refusal reason)
{
    SystemMessage refusal;
    refusal.kind = SystemKind::Refused;
    refusal.data = {reason};
    SendSystem(connection, refusal);
    Flush();
    ENetPeer* peer = connection.peer;
    Forget(&connection);
    enet_peer_disconnect_now(peer, kRefusedDisconnect | reason);
}

Connection* Endpoint::Adopt(ENetPeer* peer)
{
    auto connection = std::make_unique<Connection>();
    connection->peer = peer;
    connection->id = IdOf(peer->address);
    connection->statistics.connectionStartTime = Now();
    connection->lastHeardTime = connection->statistics.connectionStartTime;
    const uint32_t timeout = m_settings.timeoutMilliseconds;
    enet_peer_timeout(peer, 0, timeout, timeout);
    enet_peer_ping_interval(peer, std::max<uint32_t>(std::min<uint32_t>(500, timeout / 4), 10));
    peer->data = connection.get();
    m_connections.push_back(std::move(connection));
    return m_connections.back().get();
}

void Endpoint::Forget(Connection* connection)
{
    if (!connection) {
        return;
    }
    connection->peer->data = nullptr;
    m_connections.erase(std::find_if(m_connections.begin(), m_connections.end(),
                                     [&](const auto& owned) { return owned.get() == connection; }));
}

Connection* Endpoint::Find(const SPeerId& id) const
{
    for (const auto& connection : m_connections) {
        if (connection->id == id) {
            return connection.get();
        }
    }
    return nullptr;
}

size_t Endpoint::AcceptedCount() const
{
    return static_cast<size_t>(std::count_if(m_connections.begin(), m_connections.end(),
                                             [](const auto& connection) { return connection->accepted; }));
}

bool Endpoint::Send(Connection& to, PacketPriority priority, ENetPacket* packet, enet_uint8 channel)
{
    // The priority rides along for the count of messages ENet still holds (FillStatistics).
    packet->userData = reinterpret_cast<void*>(static_cast<uintptr_t>(priority));
    if (enet_peer_send(to.peer, channel, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    const unsigned bits = static_cast<unsigned>(packet->dataLength * 8);
    Statistics& statistics = to.statistics;
    ++statistics.messagesSent[priority];
    statistics.messageDataBitsSent[priority] += bits;
    statistics.messageTotalBitsSent[priority] += bits;
    statistics.totalBitsSent += bits;
    return true;
}

bool Endpoint::SendUser(Connection& to, const unsigned char* data, int length, PacketPriority priority,
                        PacketReliability reliability, char orderingChannel)
{
    const int channel = static_cast<unsigned char>(orderingChannel);
    if (!data || length < 1 || static_cast<size_t>(length) > kMaxPacketBytes || priority < HIGH_PRIORITY ||
        priority > LOW_PRIORITY || reliability < UNRELIABLE_SEQUENCED || reliability > RELIABLE_SEQUENCED ||
        channel >= NUMBER_OF_ORDERED_STREAMS) {
        return false;
    }
    const bool reliable = reliability != UNRELIABLE_SEQUENCED;
    to.queued.push_back(QueuedMessage{std::vector<unsigned char>(data, data + length), priority, reliable,
                                      static_cast<enet_uint8>(1 + 2 * channel + (reliable ? 1 : 0))});
    return true;
}

void Endpoint::FlushQueued()
{
    if (!m_host) {
        return;
    }
    for (const auto& connection : m_connections) {
        for (const QueuedMessage& message : connection->queued) {
            ENetPacket* packet = enet_packet_create(message.bytes.data(), message.bytes.size(),
                                                    message.reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
            if (packet) {
                Send(*connection, message.priority, packet, message.channel);
            }
        }
        connection->queued.clear();
    }
    Flush();
}

void Endpoint::SendSystem(Connection& to, const SystemMessage& message)
{
    const std::vector<unsigned char> bytes = EncodeSystemMessage(message);
    // Pings travel unsequenced so that a lost one delays nothing and a late one measures truly.
    const bool ping = message.kind == SystemKind::Ping || message.kind == SystemKind::Pong;
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), ping ? ENET_PACKET_FLAG_UNSEQUENCED : ENET_PACKET_FLAG_RELIABLE);
    if (packet) {
        Send(to, SYSTEM_PRIORITY, packet, kSystemChannel);
    }
}

void Endpoint::SendPing(Connection& to)
{
    SystemMessage ping;
    ping.kind = SystemKind::Ping;
    ping.time = Now();
    SendSystem(to, ping);
    to.sentPings.push_back(ping.time);
    if (to.sentPings.size() > kRememberedPings) {
        to.sentPings.pop_front();
    }
    to.unansweredPings.push_back(ping.time);
    if (to.unansweredPings.size() > kRecentPings) {
        to.unansweredPings.pop_front();
    }
    to.nextPingTime = ping.time + (to.clockOffsetKnown ? kOccasionalPingMilliseconds : kClockSyncPingMilliseconds);
}

void Endpoint::SendDatagram(const ENetAddress& to, const std::vector<unsigned char>& bytes)
{
    ENetBuffer buffer;
    buffer.data = const_cast<unsigned char*>(bytes.data());
    buffer.dataLength = bytes.size();
    enet_socket_send(m_host->socket, &to, &buffer, 1);
}

void Endpoint::Deliver(unsigned char id, const SPeerId& from, const unsigned char* payload, size_t length)
{
    auto packet = std::make_unique<Packet>();
    packet->bytes.push_back(id);
    if (length > 0) {
        packet->bytes.insert(packet->bytes.end(), payload, payload + length);
    }
    packet->playerId = from;
    DeliverPacket(std::move(packet));
}

void Endpoint::DeliverPacket(std::unique_ptr<Packet> packet)
{
    packet->data = packet->bytes.data();
    packet->length = static_cast<unsigned>(packet->bytes.size());
    packet->bitSize = packet->length * 8;
    m_inbox.push_back(WaitingPacket{std::move(packet), false});
}

void Endpoint::DeliverWithinWaitingLimit(Connection& from, std::unique_ptr<Packet> packet)
{
    if (from.packetsWaiting >= kMaxWaitingPacketsPerPeer) {
        ++from.statistics.messagesDroppedOverWaitingLimit;
        OnOverWaitingLimit(from);
        return;
    }
    ++from.packetsWaiting;
    DeliverPacket(std::move(packet));
    m_inbox.back().counted = true;
}

Packet* Endpoint::NextPacket()
{
    if (m_inbox.empty()) {
        Service();
    }
    if (m_inbox.empty()) {
        return nullptr;
    }
    WaitingPacket waiting = std::move(m_inbox.front());
    m_inbox.pop_front();
    if (waiting.counted) {
        Connection* from = Find(waiting.packet->playerId);
        if (from && from->packetsWaiting > 0) {
            --from->packetsWaiting;
        }
    }
    return waiting.packet.release();
}

void Endpoint::Flush()
{
    if (!m_host) {
        return;
    }
    enet_host_flush(m_host);
    ObserveLossCounts();
}

void Endpoint::Service()
{
    if (!m_host) {
        return;
    }
    ENetEvent event;
    for (int reads = 0;;) {
        const enet_uint32 datagramsBefore = m_host->totalReceivedPackets;
        const int result = enet_host_service(m_host, &event, 0);
        ObserveLossCounts();
        if (result > 0) {
            HandleEvent(event);
            continue;
        }
        // ENet reads at most kDatagramsPerRead datagrams a call: a full read may have left more waiting,
        // datagrams it dropped itself (a flood of discovery datagrams) among them. They are read on, up to
        // kMostReadsPerService, so that a flood cannot fill the socket's buffer and crowd out the players.
        if (result < 0 || m_host->totalReceivedPackets - datagramsBefore < kDatagramsPerRead ||
            ++reads >= kMostReadsPerService) {
            break;
        }
    }
    SendDuePings();
    Flush();
    m_dropLog.Flush(Now());
}

void Endpoint::ObserveLossCounts()
{
    for (const auto& connection : m_connections) {
        connection->loss.Observe(*connection->peer);
    }
}

void Endpoint::HandleEvent(const ENetEvent& event)
{
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT: {
        auto* connection = static_cast<Connection*>(event.peer->data);
        OnConnected(connection ? *connection : *Adopt(event.peer));
        break;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
        auto* connection = static_cast<Connection*>(event.peer->data);
        if (connection) {
            // A refusal's message may be lost with the connection it ended: the ending says it too.
            if ((event.data & ~kEndReasonBits) == kRefusedDisconnect && !connection->accepted) {
                SystemMessage refusal;
                refusal.kind = SystemKind::Refused;
                refusal.data = {static_cast<unsigned char>(event.data & kEndReasonBits)};
                OnSystemMessage(*connection, refusal);
            }
            const bool ended = (event.data & ~kEndReasonBits) == kEndedDisconnect;
            connection->endReason = ended ? static_cast<uint8_t>(event.data & kEndReasonBits) : 0;
            OnDisconnected(*connection, ended || event.data == kGracefulDisconnect);
            Forget(connection);
        }
        break;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
        auto* connection = static_cast<Connection*>(event.peer->data);
        if (connection) {
            HandleReceive(*connection, event);
        }
        enet_packet_destroy(event.packet);
        break;
    }
    case ENET_EVENT_TYPE_NONE:
        break;
    }
}

void Endpoint::HandleReceive(Connection& from, const ENetEvent& event)
{
    const unsigned char* data = event.packet->data;
    const size_t length = event.packet->dataLength;
    ++from.statistics.packetsReceived;
    from.statistics.bitsReceived += static_cast<unsigned>(length * 8);
    if (event.channelID == kSystemChannel) {
        SystemMessage message;
        if (!ParseSystemMessage(data, length, &message)) {
            ++from.statistics.invalidMessagesReceived;
            OnDropped(from, "a malformed system message");
        } else if (message.kind == SystemKind::Ping) {
            SystemMessage pong;
            pong.kind = SystemKind::Pong;
            pong.time = Now();
            pong.echoedTime = message.time;
            SendSystem(from, pong);
        } else if (message.kind == SystemKind::Pong) {
            HandlePong(from, message);
        } else {
            OnSystemMessage(from, message);
        }
        return;
    }
    auto packet = std::make_unique<Packet>();
    packet->bytes.assign(data, data + length);
    packet->playerId = from.id;
    if (const char* problem = PrepareUserPacket(packet->bytes.data(), packet->bytes.size(), from.clockOffset)) {
        ++from.statistics.invalidMessagesReceived;
        OnDropped(from, problem);
        return;
    }
    ++from.statistics.messagesReceived;
    OnUserPacket(from, std::move(packet));
}

void Endpoint::OnUserPacket(Connection& from, std::unique_ptr<Packet> packet)
{
    if (from.accepted) {
        DeliverWithinWaitingLimit(from, std::move(packet));
    } else {
        OnDropped(from, "a game packet from a connection that was not accepted");
    }
}

void Endpoint::OnDropped(Connection& from, const char* what)
{
    Warn(what, from.id);
}

void Endpoint::OnOverWaitingLimit(Connection&) {}

// The answerer's clock stood at message.time about half a round trip ago.
void Endpoint::HandlePong(Connection& from, const SystemMessage& message)
{
    const uint32_t now = Now();
    auto sent = std::find(from.unansweredPings.begin(), from.unansweredPings.end(), message.echoedTime);
    if (sent == from.unansweredPings.end()) {
        // A ping given up on (answered after later ones, or held past the last kRecentPings by a stall
        // of the other side) is answered late, not falsely: it measures nothing and costs nothing.
        if (std::find(from.sentPings.begin(), from.sentPings.end(), message.echoedTime) == from.sentPings.end()) {
            OnDropped(from, "a ping answer that echoes a time never sent");
        }
        return;
    }
    // The pings sent before the one answered are answered late or never: neither counts again.
    from.unansweredPings.erase(from.unansweredPings.begin(), sent + 1);
    const uint32_t roundTrip = now - message.echoedTime;
    from.lastPing = static_cast<int>(roundTrip);
    from.recentPings.push_back(from.lastPing);
    if (from.recentPings.size() > kRecentPings) {
        from.recentPings.pop_front();
    }
    if (roundTrip <= from.bestRoundTrip) {
        from.bestRoundTrip = roundTrip;
        from.clockOffset = static_cast<int32_t>(message.time + roundTrip / 2 - now);
        from.clockOffsetKnown = true;
    }
}

void Endpoint::SendDuePings()
{
    const uint32_t now = Now();
    for (const auto& connection : m_connections) {
        if (!connection->accepted || static_cast<int32_t>(now - connection->nextPingTime) < 0) {
            continue;
        }
        if (!connection->clockOffsetKnown || m_occasionalPing) {
            SendPing(*connection);
        }
    }
}

// The counts the layer keeps itself (messages and bits handed to ENet and received), and ENet's own
// figures for what happens below it. ENet keeps no figures for acknowledgements sent or received,
// bad checksums, duplicates, splitting, ordering or its unreliable throttle: those stay 0.
void Endpoint::FillStatistics(Connection& connection)
{
    Statistics& statistics = connection.statistics;
    ENetPeer& peer = *connection.peer;
    for (auto& count : statistics.messageSendBuffer) {
        count = 0;
    }
    // What ENet still holds: held back by its send window, or a lost reliable one waiting to go again.
    // Every packet it holds is one of ours, tagged with its priority by Send; a message split into
    // fragments counts once.
    for (ENetListIterator node = enet_list_begin(&peer.outgoingCommands); node != enet_list_end(&peer.outgoingCommands);
         node = enet_list_next(node)) {
        const auto* command = reinterpret_cast<const ENetOutgoingCommand*>(node);
        if (command->packet && command->fragmentOffset == 0) {
            const auto priority = reinterpret_cast<uintptr_t>(command->packet->userData);
            ++statistics.messageSendBuffer[priority];
        }
    }
    statistics.acknowledgementsPending = static_cast<unsigned>(enet_list_size(&peer.acknowledgements));
    statistics.messagesOnResendQueue = static_cast<unsigned>(enet_list_size(&peer.sentReliableCommands));
    statistics.windowSize = peer.windowSize;

    connection.loss.Observe(peer);
    const uint64_t sent = connection.loss.PacketsSent();
    const uint64_t lost = connection.loss.PacketsLost();
    statistics.packetsSent = static_cast<unsigned>(sent);
    statistics.messageResends = static_cast<unsigned>(lost);
    // ENet counts lost packets, not their bits: the resent bits are the bits sent in the share of
    // packets that ENet lost, so that resent over sent bits reads as its packet loss.
    const uint64_t resentBits = sent > 0 ? uint64_t{statistics.totalBitsSent} * lost / sent : 0;
    statistics.messageDataBitsResent = static_cast<unsigned>(resentBits);
    statistics.messagesTotalBitsResent = static_cast<unsigned>(resentBits);
}

int ENET_CALLBACK Endpoint::Intercept(ENetHost* host, ENetEvent*)
{
    Endpoint* self;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        const auto found = Registry().find(host);
        if (found == Registry().end()) {
            return 0;
        }
        self = found->second;
    }
    const unsigned char* data = host->receivedData;
    const size_t length = host->receivedDataLength;
    if (self->m_settings.dropIncoming && self->m_settings.dropIncoming(data, length)) {
        return 1;
    }
    if (!IsDiscoveryDatagram(data, length)) {
        // ENet's own traffic (acknowledgements, its pings) counts as hearing from the other side.
        if (Connection* from = self->Find(IdOf(host->receivedAddress))) {
            from->lastHeardTime = self->Now();
        }
        return 0;
    }
    DiscoveryMessage message;
    if (ParseDiscoveryMessage(data, length, &message)) {
        self->OnDiscovery(message, host->receivedAddress);
    } else {
        self->Warn("a malformed discovery datagram", IdOf(host->receivedAddress));
    }
    return 1;
}

}  // namespace netlib
