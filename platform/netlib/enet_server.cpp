#include "platform/netlib/enet_server.h"

#include "platform/netlib/packet_ids.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace netlib {

namespace {

// Connection slots beyond the allowed players, so that a full server can still answer a newcomer
// with a refusal instead of silence.
constexpr size_t kRefusalSlots = 4;
constexpr unsigned kMaxPingAnswersPerSecond = 64;
constexpr unsigned kMaxPingAnswersPerAddressPerSecond = 4;
// Connections from one address: kConnectionBurst may come at once, and after them one a second. Each
// connection let through moves the time at which the address's credit is whole again one interval on
// (on from now when that time has passed); a connection that comes while that time lies more than
// kConnectionBurst - 1 intervals ahead is refused at once, before the game hears of it, and moves
// nothing. A process that joins and leaves many times a second thus gets one connection a second,
// and none of the refused ones costs the game a player, a car or a chat line. The rule holds per
// address, not per address and port, as a hostile client takes a new port for each connection; the
// burst lets a player whose game died come back at once from the same address and port (its earlier
// connection is dropped once the new one is let through, DropEarlierConnectionOf), and a few players
// behind one address join together.
constexpr uint32_t kConnectionBurst = 4;
constexpr uint32_t kConnectionIntervalMilliseconds = 1000;
// And at most this many players from one address at once, the few behind one router, so that one
// address that opens a connection a second and holds each cannot fill the server.
constexpr size_t kMaxPlayersPerAddress = 4;
// Players not yet in play (connected, naming themselves or loading) may hold this many places, or a
// quarter of them when that is more, from any addresses; beyond that each address may hold one place
// not in play, so that connections that never load, from a few addresses, cannot keep an honest joiner
// out: it is refused only when every place is taken.
constexpr size_t kFewestPlacesForJoiners = 4;

bool Fits(const void* data, int length)
{
    return length >= 0 && static_cast<size_t>(length) <= kMaxStaticDataBytes && (length == 0 || data);
}

}  // namespace

EnetServer::EnetServer(const Settings& settings) : Endpoint(settings) {}

void EnetServer::StartOccasionalPing()
{
    m_occasionalPing = true;
}

bool EnetServer::Start(uint16_t allowedPlayers, unsigned, int, uint16_t port)
{
    if (IsOpen()) {
        CloseHost();
    }
    m_allowedPlayers = allowedPlayers;
    return OpenHost(port, allowedPlayers + kRefusalSlots);
}

void EnetServer::Disconnect(unsigned blockMilliseconds)
{
    CloseGracefully(blockMilliseconds);
}

void EnetServer::CloseConnection(const SPeerId& playerId, uint8_t reason)
{
    if (Connection* player = FindPlayer(playerId)) {
        Endpoint::CloseConnection(*player, reason);
    }
}

Connection* EnetServer::FindPlayer(const SPeerId& playerId) const
{
    Connection* connection = Find(playerId);
    return connection && connection->accepted ? connection : nullptr;
}

bool EnetServer::Send(const unsigned char* data, int length, PacketPriority priority, PacketReliability reliability,
                      char orderingChannel, const SPeerId& playerId, bool broadcast)
{
    bool sent = true;
    if (!broadcast) {
        Connection* player = FindPlayer(playerId);
        sent = player && SendUser(*player, data, length, priority, reliability, orderingChannel);
    } else {
        for (const auto& connection : m_connections) {
            if (connection->accepted && connection->id != playerId) {
                sent = SendUser(*connection, data, length, priority, reliability, orderingChannel) && sent;
            }
        }
    }
    return sent;
}

Packet* EnetServer::Receive()
{
    return NextPacket();
}

void EnetServer::FlushSends()
{
    FlushQueued();
}

void EnetServer::ServiceConnections()
{
    FlushQueued();
    Service();
}

void EnetServer::DeallocatePacket(Packet* packet)
{
    delete packet;
}

bool EnetServer::IsActive() const
{
    return IsOpen();
}

uint16_t EnetServer::GetConnectedPlayers() const
{
    return static_cast<uint16_t>(AcceptedCount());
}

bool EnetServer::IsActivePlayerID(const SPeerId& playerId) const
{
    return FindPlayer(playerId) != nullptr;
}

void EnetServer::SetStaticServerData(const char* data, int length)
{
    if (Fits(data, length)) {
        m_staticData.assign(data, data + length);
    }
}

void EnetServer::SetStaticClientData(const SPeerId& playerId, const char* data, int length)
{
    Connection* player = FindPlayer(playerId);
    if (!player || !Fits(data, length)) {
        return;
    }
    player->staticData.assign(data, data + length);
    player->hasStaticData = true;
    SystemMessage relayed;
    relayed.kind = SystemKind::RemoteStaticData;
    relayed.peer = player->id;
    relayed.data = player->staticData;
    TellOthers(*player, relayed);
}

void EnetServer::SetOfflinePingResponse(const char* data, unsigned length)
{
    if (length <= kMaxStaticDataBytes && Fits(data, static_cast<int>(length))) {
        m_offlinePingResponse.assign(data, data + length);
    }
}

int EnetServer::GetLastPing(const SPeerId& playerId) const
{
    const Connection* player = FindPlayer(playerId);
    return player ? player->lastPing : -1;
}

int EnetServer::GetAveragePing(const SPeerId& playerId) const
{
    const Connection* player = FindPlayer(playerId);
    return player ? AveragePing(*player) : -1;
}

const Statistics* EnetServer::GetStatistics(const SPeerId& playerId)
{
    Connection* player = FindPlayer(playerId);
    if (!player) {
        return nullptr;
    }
    FillStatistics(*player);
    return &player->statistics;
}

unsigned EnetServer::TakeDroppedPackets(const SPeerId& playerId, const char** lastReason)
{
    Connection* player = FindPlayer(playerId);
    if (!player || player->packetsDropped == 0) {
        return 0;
    }
    const unsigned dropped = player->packetsDropped;
    if (lastReason) {
        *lastReason = player->lastDropReason;
    }
    player->packetsDropped = 0;
    return dropped;
}

void EnetServer::TellOthers(const Connection& about, const SystemMessage& message)
{
    for (const auto& connection : m_connections) {
        if (connection->accepted && connection.get() != &about) {
            SendSystem(*connection, message);
        }
    }
}

void EnetServer::OnConnected(Connection& player)
{
    // A connection the credit refuses leaves the address's live ones as they are, even one from the
    // same port: a refusal must not end a player's game.
    if (!TakeConnectionCredit(player.id.binaryAddress)) {
        Refuse(player, kRefusalTooSoon);
        return;
    }
    DropEarlierConnectionOf(player);
    if (const Refusal refusal = RefusalOf(player); refusal != kRefusalUnsaid) {
        Refuse(player, refusal);
        return;
    }
    player.accepted = true;
    Deliver(ID_NEW_INCOMING_CONNECTION, player.id, nullptr, 0);

    SystemMessage welcome;
    welcome.kind = SystemKind::Welcome;
    welcome.peer = player.id;
    welcome.data = m_staticData;
    SendSystem(player, welcome);
    for (const auto& other : m_connections) {
        if (!other->accepted || other.get() == &player) {
            continue;
        }
        SystemMessage connected;
        connected.kind = SystemKind::RemoteConnected;
        connected.peer = other->id;
        SendSystem(player, connected);
        if (other->hasStaticData) {
            SystemMessage data;
            data.kind = SystemKind::RemoteStaticData;
            data.peer = other->id;
            data.data = other->staticData;
            SendSystem(player, data);
        }
    }
    SystemMessage arrived;
    arrived.kind = SystemKind::RemoteConnected;
    arrived.peer = player.id;
    TellOthers(player, arrived);
    SendPing(player);
}

void EnetServer::DropEarlierConnectionOf(const Connection& player)
{
    const auto earlier = std::find_if(m_connections.begin(), m_connections.end(), [&player](const auto& connection) {
        return connection.get() != &player && connection->id == player.id;
    });
    if (earlier == m_connections.end()) {
        return;
    }
    Connection& stale = **earlier;
    OnDisconnected(stale, false);
    DropConnection(stale);
}

void EnetServer::OnDisconnected(Connection& player, bool graceful)
{
    if (!player.accepted) {
        return;
    }
    Deliver(graceful ? ID_DISCONNECTION_NOTIFICATION : ID_CONNECTION_LOST, player.id, nullptr, 0);
    SystemMessage left;
    left.kind = graceful ? SystemKind::RemoteDisconnected : SystemKind::RemoteLost;
    left.peer = player.id;
    TellOthers(player, left);
}

void EnetServer::OnSystemMessage(Connection& player, const SystemMessage& message)
{
    if (!player.accepted || message.kind != SystemKind::StaticData) {
        OnDropped(player, "a system message a server does not take");
        return;
    }
    // It waits for the game as a game packet does, within the same limit, and goes no further unless
    // the game passes it on: a flood of records costs the flooder its place in the queue, not the
    // other players their bandwidth.
    auto packet = std::make_unique<Packet>();
    packet->bytes.push_back(ID_RECEIVED_STATIC_DATA);
    packet->bytes.insert(packet->bytes.end(), message.data.begin(), message.data.end());
    packet->playerId = player.id;
    DeliverWithinWaitingLimit(player, std::move(packet));
}

void EnetServer::OnDiscovery(const DiscoveryMessage& message, const ENetAddress& from)
{
    if (message.kind != DiscoveryKind::Ping ||
        (message.onlyReplyOnAcceptingConnections && AcceptedCount() >= m_allowedPlayers)) {
        return;
    }
    if (!TakePingAnswer(from)) {
        Warn("a search ping over the answer limit", IdOf(from));
        return;
    }
    DiscoveryMessage pong;
    pong.kind = DiscoveryKind::Pong;
    pong.time = message.time;
    pong.data = m_offlinePingResponse;
    SendDatagram(from, EncodeDiscoveryMessage(pong));
}

Refusal EnetServer::RefusalOf(const Connection& newcomer) const
{
    const uint32_t address = newcomer.id.binaryAddress;
    if (AcceptedCount() >= m_allowedPlayers) {
        return kRefusalServerFull;
    }
    if (PlayersFrom(address) >= kMaxPlayersPerAddress) {
        return kRefusalAddressFull;
    }
    const size_t joinerPlaces = std::max<size_t>(kFewestPlacesForJoiners, m_allowedPlayers / 4);
    if (JoinersFrom(std::nullopt) >= joinerPlaces && JoinersFrom(address) >= 1) {
        return kRefusalTooSoon;
    }
    return kRefusalUnsaid;
}

size_t EnetServer::PlayersFrom(uint32_t address) const
{
    return static_cast<size_t>(std::count_if(m_connections.begin(), m_connections.end(), [address](const auto& other) {
        return other->accepted && other->id.binaryAddress == address;
    }));
}

size_t EnetServer::JoinersFrom(std::optional<uint32_t> address) const
{
    return static_cast<size_t>(std::count_if(m_connections.begin(), m_connections.end(), [address](const auto& other) {
        return other->accepted && !other->inPlay && (!address || other->id.binaryAddress == *address);
    }));
}

void EnetServer::MarkInPlay(const SPeerId& playerId)
{
    if (Connection* player = FindPlayer(playerId)) {
        player->inPlay = true;
    }
}

bool EnetServer::TakeConnectionCredit(uint32_t address)
{
    const uint32_t now = Now();
    for (auto entry = m_connectionCreditWhole.begin(); entry != m_connectionCreditWhole.end();) {
        entry =
            static_cast<int32_t>(entry->second - now) <= 0 ? m_connectionCreditWhole.erase(entry) : std::next(entry);
    }
    const auto found = m_connectionCreditWhole.find(address);
    const uint32_t whole = found == m_connectionCreditWhole.end() ? now : found->second;
    if (static_cast<int32_t>(whole - now) >
        static_cast<int32_t>((kConnectionBurst - 1) * kConnectionIntervalMilliseconds)) {
        return false;
    }
    m_connectionCreditWhole[address] = whole + kConnectionIntervalMilliseconds;
    return true;
}

void EnetServer::OnDropped(Connection& from, const char* what)
{
    ++from.packetsDropped;
    from.lastDropReason = what;
}

void EnetServer::OnOverWaitingLimit(Connection& from)
{
    OnDropped(from, "a packet over the waiting limit");
}

bool EnetServer::TakePingAnswer(const ENetAddress& from)
{
    const uint32_t now = Now();
    if (now - m_pingSecondStart >= 1000) {
        m_pingSecondStart = now;
        m_pingAnswersByAddress.clear();
        m_pingAnswers = 0;
    }
    if (m_pingAnswers >= kMaxPingAnswersPerSecond) {
        return false;
    }
    unsigned& fromAddress = m_pingAnswersByAddress[from.host];
    if (fromAddress >= kMaxPingAnswersPerAddressPerSecond) {
        return false;
    }
    ++fromAddress;
    ++m_pingAnswers;
    return true;
}

}  // namespace netlib
