/*
 * Takes each peer from its connection into play and back out. A new peer gets a car and a join
 * message, names itself through static data, and on its ready message receives the world's state;
 * loss or cut-off gives the car back. Receive drives all this: it handles the waiting packets,
 * then charges players for dropped ones, and last ends those who missed a time limit. The static
 * data in m_data must be followed by Publish after a change, or neither clients nor searches see
 * it.
 */
#include "net/net_server.h"

#include "base/message.h"
#include "base/timer.h"
#include "net/connection_end.h"
#include "net/multiplayer.h"
#include "net/receive_loop.h"
#include "platform/netlib/network_factory.h"
#include "platform/netlib/packet_ids.h"
#include "world/road_warrior.h"
#include "world/world_entity.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace gd {

namespace {

constexpr unsigned kDisconnectBlockMilliseconds = 300;
// Marks a player without a car, so no car may ever have this index; OnNewPeer turns it down.
constexpr std::uint8_t kNoRoadWarrior = 255;

}  // namespace

CNetServer::CNetServer(const netlib::Settings& settings)
    : m_interface(netlib::NetworkFactory::GetServerInterface(settings))
{
    m_interface->StartOccasionalPing();
    Publish();
}

CNetServer::~CNetServer()
{
    netlib::NetworkFactory::DestroyServerInterface(m_interface);
}

// The same record goes to connected clients and into the answer to an unconnected ping, so a
// search shows the same name, map and player count as the game itself.
void CNetServer::Publish()
{
    const auto record = WriteServerStaticData(m_data);
    m_interface->SetStaticServerData(record.data(), static_cast<int>(record.size()));
    m_interface->SetOfflinePingResponse(record.data(), static_cast<unsigned>(record.size()));
}

void CNetServer::SetName(const std::string& name)
{
    m_data.serverName = name.substr(0, kMaxNameCharacters);
    Publish();
}

void CNetServer::SetMapScript(const std::string& script)
{
    m_data.mapScript = script.substr(0, kMaxNameCharacters);
    Publish();
}

void CNetServer::SetMapName(const std::string& name)
{
    m_data.mapName = name.substr(0, kMaxNameCharacters);
    Publish();
}

bool CNetServer::Start(int maxPlayers, int port)
{
    // The upper limit comes from the one-byte field the maximum is stored in, and the port must
    // fit 16 bits for the cast below. Nothing is changed or published when the values are turned
    // down.
    if (maxPlayers < 2 || maxPlayers > 255 || port < 0 || port > 0xFFFF) {
        return false;
    }
    m_data.maxPlayers = static_cast<std::uint8_t>(maxPlayers);
    // The host plays too and takes up one place without a connection: with a maximum of 8, the
    // count starts at 1 and the layer is given 7 connections.
    m_data.players = 1;
    Publish();
    return m_interface->Start(static_cast<std::uint16_t>(maxPlayers - 1), 0, 0, static_cast<std::uint16_t>(port));
}

void CNetServer::Disconnect()
{
    m_interface->Disconnect(kDisconnectBlockMilliseconds);
}

bool CNetServer::SendTo(const CBitStream& stream, const netlib::SPeerId& peer, const SSendParameters& send)
{
    return m_interface->Send(stream.Data(), stream.BytesUsed(), send.priority, send.reliability, send.channel, peer,
                             false);
}

bool CNetServer::IsActive() const
{
    return m_interface->IsActive();
}

void CNetServer::ServiceConnections()
{
    m_interface->ServiceConnections();
}

void CNetServer::Receive(CMultiplayer& multiplayer)
{
    ReceiveWaitingPackets(*m_interface, [this, &multiplayer](const netlib::Packet& packet) {
        Handle(multiplayer, packet);
        return true;
    });
    // These steps follow the packets on purpose: a name or ready message that was waiting is
    // handled before EndPlayersThatNeverJoined looks at the clock, so a player who made it in time
    // is not ended.
    TakeDroppedPackets(multiplayer);
    multiplayer.ReadPreparedPlacements();
    TakeHeldNames(multiplayer);
    EndPlayersThatNeverJoined(multiplayer);
}

void CNetServer::TakeHeldNames(CMultiplayer& multiplayer)
{
    std::vector<unsigned char> data;
    for (const auto& entry : multiplayer.GetPlayers()) {
        // A name that was held back is published here in the same way as one that Handle takes at
        // once.
        if (multiplayer.TakeHeldName(entry.first, &data)) {
            m_interface->SetStaticClientData(entry.first, reinterpret_cast<const char*>(data.data()),
                                             static_cast<int>(data.size()));
        }
    }
}

void CNetServer::EndPlayersThatNeverJoined(CMultiplayer& multiplayer)
{
    const double now = GetTimer().GetTime();
    // Collected first and ended afterwards, because CutOff removes the player from the list this
    // loop walks.
    std::vector<std::pair<netlib::SPeerId, std::uint8_t>> late;
    for (const auto& [peer, player] : multiplayer.GetPlayers()) {
        const double connected = now - player->joinedTime;
        // A negative lastRenamed means no name was taken yet. A player whose name is still held
        // has done its part and is not ended for it.
        if (player->lastRenamed < 0.0 && !player->heldStaticData && connected >= CMultiplayer::kNameSeconds) {
            late.emplace_back(peer, kConnectionEndNeverNamed);
        } else if (!player->ready && connected >= CMultiplayer::kLoadSeconds) {
            late.emplace_back(peer, kConnectionEndLevelNotLoaded);
        }
    }
    for (const auto& [peer, reason] : late) {
        // Must come before CutOff, after which the peer is no longer listed.
        multiplayer.Refuse(peer, reason == kConnectionEndNeverNamed
                                     ? "a connection that did not name itself in time"
                                     : "a connection that did not load the level in time");
        CutOff(multiplayer, peer, reason);
    }
}

void CNetServer::TakeDroppedPackets(CMultiplayer& multiplayer)
{
    // Copied first: a player over its budget for too long is cut off, which forgets it.
    std::vector<netlib::SPeerId> peers;
    for (const auto& entry : multiplayer.GetPlayers()) {
        peers.push_back(entry.first);
    }
    for (const netlib::SPeerId& peer : peers) {
        const char* what = nullptr;
        const unsigned dropped = m_interface->TakeDroppedPackets(peer, &what);
        if (dropped > 0) {
            // Without the limit, a count above INT_MAX would turn negative in the cast and no
            // longer be a charge.
            const int count = static_cast<int>(std::min<unsigned>(dropped, INT_MAX));
            multiplayer.Refuse(peer, what ? what : "a packet the layer dropped", count);
            // The result does not matter, as these packets are already gone. The call is made for
            // the charge, which may end in a cut-off.
            TakeFromBudget(multiplayer, peer, count);
        }
    }
}

void CNetServer::Handle(CMultiplayer& multiplayer, const netlib::Packet& packet)
{
    const std::uint8_t id = ReadMessageId(packet.data, static_cast<int>(packet.length));
    switch (id) {
    case netlib::ID_NEW_INCOMING_CONNECTION:
        OnNewPeer(multiplayer, packet.playerId);
        break;
    case netlib::ID_DISCONNECTION_NOTIFICATION:
    case netlib::ID_CONNECTION_LOST:
    // Loss notices are handled without touching the budget, so a player who has used it up can
    // still leave.
    case netlib::ID_NO_FREE_INCOMING_CONNECTIONS:
        OnPeerLost(multiplayer, packet.playerId);
        break;
    case netlib::ID_RECEIVED_STATIC_DATA:
        // Static data is a message like any other: within the sender's budget, and passed on to the
        // other players only when it was taken.
        if (TakeFromBudget(multiplayer, packet.playerId) &&
            multiplayer.OnRemoteStaticData(packet.playerId, packet.data + 1, static_cast<int>(packet.length) - 1)) {
            // The first byte is the message id, so the record to publish starts one byte further
            // on and is one byte shorter.
            m_interface->SetStaticClientData(packet.playerId, reinterpret_cast<const char*>(packet.data + 1),
                                             static_cast<int>(packet.length) - 1);
        }
        break;
    case ID_CLIENT_READY:
    case ID_VEHICLE_FLAG:
    case ID_VEHICLE_PLACEMENT:
    case ID_VEHICLE_RESET:
    case ID_VEHICLE_MOTION:
    case ID_PROJECTILE_LAUNCH:
    case ID_WEAPON_STATE:
        // Charged before anything is read, so a message over the budget costs no further work.
        if (!TakeFromBudget(multiplayer, packet.playerId)) {
            break;
        }
        if (id == ID_CLIENT_READY) {
            OnClientReady(multiplayer, packet.playerId);
        } else {
            multiplayer.ReadOnServer(packet);
        }
        break;
    default:
        // Ignored, as any id the server does not read, but not for free.
        if (TakeFromBudget(multiplayer, packet.playerId)) {
            multiplayer.Refuse(packet.playerId, "a message a server does not read");
        }
        break;
    }
}

// Running over the budget only drops the message; staying over it too long ends the connection.
// After false the peer may no longer exist, so a caller must not go on with it.
bool CNetServer::TakeFromBudget(CMultiplayer& multiplayer, const netlib::SPeerId& peer, int count)
{
    if (multiplayer.TakeFromBudget(peer, count)) {
        return true;
    }
    if (multiplayer.IsOverBudgetTooLong(peer)) {
        CutOff(multiplayer, peer, kConnectionEndOverBudget);
    }
    return false;
}

void CNetServer::OnNewPeer(CMultiplayer& multiplayer, const netlib::SPeerId& peer)
{
    CWorldEntity* world = GetWorld();
    // A repeated notice for a listed peer must not take a second car from the pool.
    if (multiplayer.FindPeer(peer) || multiplayer.GetPlayers().size() >= CMultiplayer::kMaxPlayers) {
        return;
    }
    const int index = multiplayer.GetRoadWarriorPool().Release();
    // A negative index means the pool had no car to give, and 255 is kept for the marker. A
    // missing world ends the same way, with no car.
    CRoadWarrior* car = world && index >= 0 && index < kNoRoadWarrior
                            ? world->GetRoadWarrior(static_cast<std::uint8_t>(index))
                            : nullptr;
    if (!car) {
        // Nothing to drive: the joiner is sent away rather than left waiting for a join that never comes.
        m_interface->CloseConnection(peer, kConnectionEndNoCarFree);
        return;
    }
    multiplayer.AddPeer(peer);
    ++m_data.players;
    Publish();
    // Ownership is set before the join message is built, because the message reads the peer id
    // back from the car. The host gives up authority over it here, and OnPeerLost takes it back.
    car->SetOwnerPeerId(peer);
    car->SetAuthority(false);
    // Used without a null test, which holds only because AddPeer was called just above.
    SPlayerInfo* player = multiplayer.FindPeer(peer);
    player->roadWarrior = static_cast<std::uint8_t>(index);
    CBitStream stream;
    SJoinMessage{car->ownerPeer, player->roadWarrior}.Write(stream);
    SendTo(stream, peer, GetSendParameters(ID_JOIN));
}

void CNetServer::OnPeerLost(CMultiplayer& multiplayer, const netlib::SPeerId& peer)
{
    const SPlayerInfo* player = multiplayer.FindPeer(peer);
    // Makes a second loss harmless: after CutOff the layer may still report the same peer, and
    // without this return the player count would drop twice.
    if (!player) {
        return;
    }
    CWorldEntity* world = GetWorld();
    CRoadWarrior* car =
        world && player->roadWarrior != kNoRoadWarrior ? world->GetRoadWarrior(player->roadWarrior) : nullptr;
    if (car) {
        // The car belongs to the host again before it is reset, so the reset runs under the host's
        // authority, and it returns to the pool only once that is done.
        car->SetOwnerPeerId(netlib::UNASSIGNED_PLAYER_ID);
        car->SetAuthority(true);
        car->Reset();
        multiplayer.GetRoadWarriorPool().Return(car);
    }
    // Comes after the car is dealt with, since the player entry read above is removed with the
    // peer.
    multiplayer.OnPlayerLeft(peer);
    // The count never goes below 1, which is the host itself.
    if (m_data.players > 1) {
        --m_data.players;
    }
    Publish();
}

void CNetServer::OnClientReady(CMultiplayer& multiplayer, const netlib::SPeerId& peer)
{
    // Only a listed peer that has its car, and only once: a repeat would resend the whole world and
    // hold back the throttled messages again.
    const SPlayerInfo* player = multiplayer.FindPeer(peer);
    if (!player || player->roadWarrior == kNoRoadWarrior || player->ready) {
        return;
    }
    if (CWorldEntity* world = GetWorld()) {
        // A local copy, because the message only carries a pointer to it; it must stay alive until
        // DispatchMessage returns.
        netlib::SPeerId argument = peer;
        const SMessageArg arg = SMessageArg::InitPeerId(&argument);
        SMessage message;
        message.iId = kMsgFullStateToPeer;
        message.pArg1 = &arg;
        world->DispatchMessage(message);
    }
    // Comes after the full state: broadcasts go to ready peers only, so the peer starts to hear
    // changes once it has been sent the world they apply to.
    multiplayer.SetPeerReady(peer);
    m_interface->MarkInPlay(peer);
}

void CNetServer::CutOff(CMultiplayer& multiplayer, const netlib::SPeerId& peer, std::uint8_t reason)
{
    // The loss is handled first, while the peer is still listed and its car can be found; then the
    // connection is closed with the reason.
    OnPeerLost(multiplayer, peer);
    m_interface->CloseConnection(peer, reason);
}

}  // namespace gd
