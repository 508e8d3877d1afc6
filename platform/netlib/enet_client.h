#pragma once

#include "platform/netlib/client_interface.h"
#include "platform/netlib/endpoint.h"
#include "platform/netlib/idle_service.h"

#include <mutex>

namespace netlib {

// Every call takes the client's lock: between the game's calls the idle service may serve the connection
// from its own thread.
class EnetClient final : public ClientInterface, private Endpoint {
public:
    explicit EnetClient(const Settings& settings);

    void StartOccasionalPing() override;
    bool Connect(const char* host, uint16_t serverPort, uint16_t clientPort, unsigned unused,
                 int threadSleepMilliseconds) override;
    void Disconnect(unsigned blockMilliseconds) override;
    bool Send(const unsigned char* data, int length, PacketPriority priority, PacketReliability reliability,
              char orderingChannel) override;
    Packet* Receive() override;
    void FlushSends() override;
    void ServiceConnections() override;
    void DeallocatePacket(Packet* packet) override;
    void PingServer(uint16_t serverPort, uint16_t clientPort, bool onlyReplyOnAcceptingConnections) override;
    void SetStaticClientData(const SPeerId& playerId, const char* data, int length) override;
    SPeerId GetPlayerID() const override;
    bool IsConnected() const override;
    int GetLastPing() const override;
    int GetAveragePing() const override;
    const Statistics* GetStatistics() override;

private:
    bool OpenOnPort(uint16_t clientPort);
    Connection* Server() const;
    void SendStaticData(Connection& server);

    void OnConnected(Connection& server) override;
    void OnDisconnected(Connection& server, bool graceful) override;
    void OnSystemMessage(Connection& server, const SystemMessage& message) override;
    void OnDiscovery(const DiscoveryMessage& message, const ENetAddress& from) override;
    void OnUserPacket(Connection& server, std::unique_ptr<Packet> packet) override;
    // Delivers a notice with a u32 of milliseconds: how long the client waited or heard nothing.
    void DeliverWithMilliseconds(unsigned char id, const Connection& server, uint32_t milliseconds);

    SPeerId m_ownId = UNASSIGNED_PLAYER_ID;
    // The time of the last search ping: only an answer echoing it, while it is recent, is taken.
    uint32_t m_lastPingTime = 0;
    bool m_pinged = false;
    std::vector<unsigned char> m_staticData;
    std::vector<std::unique_ptr<Packet>> m_early;
    // What GetStatistics hands out: a copy, which the idle service's thread does not change.
    Statistics m_statistics{};
    mutable std::mutex m_mutex;
    // Last, so that its thread stops before anything it serves is gone.
    IdleService m_idleService;
};

}  // namespace netlib
