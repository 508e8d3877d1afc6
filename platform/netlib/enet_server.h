#pragma once

#include "platform/netlib/endpoint.h"

#include "platform/netlib/server_interface.h"
#include <map>
#include <optional>

namespace netlib {

class EnetServer final : public ServerInterface, private Endpoint {
public:
    explicit EnetServer(const Settings& settings);

    void StartOccasionalPing() override;
    bool Start(uint16_t allowedPlayers, unsigned unused, int threadSleepMilliseconds, uint16_t port) override;
    void Disconnect(unsigned blockMilliseconds) override;
    bool Send(const unsigned char* data, int length, PacketPriority priority, PacketReliability reliability,
              char orderingChannel, const SPeerId& playerId, bool broadcast) override;
    void CloseConnection(const SPeerId& playerId, uint8_t reason) override;
    Packet* Receive() override;
    void FlushSends() override;
    void ServiceConnections() override;
    void DeallocatePacket(Packet* packet) override;
    bool IsActive() const override;
    uint16_t GetConnectedPlayers() const override;
    bool IsActivePlayerID(const SPeerId& playerId) const override;
    void SetStaticServerData(const char* data, int length) override;
    void SetStaticClientData(const SPeerId& playerId, const char* data, int length) override;
    void SetOfflinePingResponse(const char* data, unsigned length) override;
    int GetLastPing(const SPeerId& playerId) const override;
    int GetAveragePing(const SPeerId& playerId) const override;
    const Statistics* GetStatistics(const SPeerId& playerId) override;
    unsigned TakeDroppedPackets(const SPeerId& playerId, const char** lastReason) override;
    void MarkInPlay(const SPeerId& playerId) override;

private:
    Connection* FindPlayer(const SPeerId& playerId) const;
    void TellOthers(const Connection& about, const SystemMessage& message);
    // A connection from the address and port of an earlier one: the player's game ended without a
    // word and came back before the earlier connection timed out. The earlier one is over, lost before
    // the new one arrives, so that its timeout can never end the new player's game.
    void DropEarlierConnectionOf(const Connection& player);

    void OnConnected(Connection& player) override;
    void OnDisconnected(Connection& player, bool graceful) override;
    void OnSystemMessage(Connection& player, const SystemMessage& message) override;
    void OnDiscovery(const DiscoveryMessage& message, const ENetAddress& from) override;
    void OnDropped(Connection& from, const char* what) override;
    // A flooder's packets over the waiting limit count against its budget as other drops do.
    void OnOverWaitingLimit(Connection& from) override;

    // Whether a connection from the address may come now (the rule in enet_server.cpp); counts it when so.
    bool TakeConnectionCredit(uint32_t address);
    // Why a newcomer let through by the credit is refused (the rules in enet_server.cpp); kRefusalUnsaid
    // when it is taken.
    Refusal RefusalOf(const Connection& newcomer) const;
    // The players connected from the address.
    size_t PlayersFrom(uint32_t address) const;
    // The players not yet in play, from the address or from every address.
    size_t JoinersFrom(std::optional<uint32_t> address) const;

    // Whether one more search ping may be answered in the current second; counts it when so.
    bool TakePingAnswer(const ENetAddress& from);

    uint16_t m_allowedPlayers = 0;
    // The search pings answered in the current second, per address and in all: an answer is many
    // times the ping, so a forged source must not make this server an amplifier.
    uint32_t m_pingSecondStart = 0;
    std::map<uint32_t, unsigned> m_pingAnswersByAddress;
    unsigned m_pingAnswers = 0;
    // Per address that connected lately: when (the layer's clock) its connection credit is whole again.
    std::map<uint32_t, uint32_t> m_connectionCreditWhole;
    std::vector<unsigned char> m_staticData;
    std::vector<unsigned char> m_offlinePingResponse;
};

}  // namespace netlib
