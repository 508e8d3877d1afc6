#pragma once

#include "platform/netlib/packet.h"
#include "platform/netlib/peer_id.h"
#include "platform/netlib/send_parameters.h"
#include "platform/netlib/statistics.h"

#include <cstdint>

namespace netlib {

// The host side: accepts up to the allowed number of players and refuses further ones, and refuses at
// once connections from an address that come faster than its connection limit, each refusal with its
// reason (EnetServer).
class ServerInterface {
public:
    virtual ~ServerInterface() = default;

    // Keeps pinging every player while connected, for the ping figures.
    virtual void StartOccasionalPing() = 0;
    // Listens on port; true when the socket is open. The unused argument and the thread sleep are
    // accepted for the callers' sake.
    virtual bool Start(uint16_t allowedPlayers, unsigned unused, int threadSleepMilliseconds, uint16_t port) = 0;
    // Tells every player and waits up to blockMilliseconds for them to hear; then stops.
    virtual void Disconnect(unsigned blockMilliseconds) = 0;
    // With broadcast clear queues for playerId; with it set for every player except playerId. As on
    // the client, the queued messages leave at the next FlushSends.
    virtual bool Send(const unsigned char* data, int length, PacketPriority priority, PacketReliability reliability,
                      char orderingChannel, const SPeerId& playerId, bool broadcast) = 0;
    virtual void FlushSends() = 0;
    // Ends one player's connection from this side, telling it why: a reason other than 0 (a number of
    // the game's) reaches the player with its disconnection notice. Nothing for a peer that is not a
    // player.
    virtual void CloseConnection(const SPeerId& playerId, uint8_t reason) = 0;
    virtual Packet* Receive() = 0;
    // As the client's: sends what is queued and keeps every connection alive while the game is busy
    // elsewhere.
    virtual void ServiceConnections() = 0;
    virtual void DeallocatePacket(Packet* packet) = 0;
    virtual bool IsActive() const = 0;
    virtual uint16_t GetConnectedPlayers() const = 0;
    virtual bool IsActivePlayerID(const SPeerId& playerId) const = 0;
    // The data each connecting client receives.
    virtual void SetStaticServerData(const char* data, int length) = 0;
    // Passes a player's static data on, as the game took it: to every other player now, and to each
    // player who connects later. A player's static data goes nowhere until the game passes it on.
    virtual void SetStaticClientData(const SPeerId& playerId, const char* data, int length) = 0;
    // The data sent back with the answer to an unconnected ping.
    virtual void SetOfflinePingResponse(const char* data, unsigned length) = 0;
    virtual int GetLastPing(const SPeerId& playerId) const = 0;
    virtual int GetAveragePing(const SPeerId& playerId) const = 0;
    // Null for a player that is not connected.
    virtual const Statistics* GetStatistics(const SPeerId& playerId) = 0;
    // How many of the player's packets the layer dropped since the last call (malformed, cut short, or
    // under an id a peer must not send), and in lastReason why the last of them was; 0 for a peer that
    // is not a player. The layer writes nothing of them itself: the game counts them against the player
    // as it counts the messages it refuses.
    virtual unsigned TakeDroppedPackets(const SPeerId& playerId, const char** lastReason) = 0;
    // The game's word that the player has loaded and plays: from now on it holds no place of those kept
    // for players still joining.
    virtual void MarkInPlay(const SPeerId& playerId) = 0;
};

}  // namespace netlib
