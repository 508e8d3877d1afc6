/*
 * Runs a server and its clients in one process over loopback for the tests. A test adds endpoints,
 * starts or connects them itself, then pumps: each round flushes every living endpoint before any
 * receives, and copies each packet into that endpoint's log before giving it back. The test then
 * searches the logs. Pumping runs on the calling thread, so the harness logs nothing between
 * pumps.
 */
#pragma once

#include "platform/netlib/network_factory.h"
#include "platform/netlib/packet_ids.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace netlib::testing {

// Loopback only: bound to 127.0.0.1, the discovery ping aimed at 127.0.0.1, short timeouts.
inline Settings LoopbackSettings()
{
    Settings settings = DefaultSettings();
    settings.bindAddress = "127.0.0.1";
    settings.discoveryAddress = "127.0.0.1";
    settings.timeoutMilliseconds = 1000;
    return settings;
}

struct Received {
    unsigned char id;
    SPeerId from;
    // The whole packet, id included, so the payload starts at index 1.
    std::vector<unsigned char> bytes;
};

struct ClientDeleter {
    void operator()(ClientInterface* client) const { NetworkFactory::DestroyClientInterface(client); }
};
struct ServerDeleter {
    void operator()(ServerInterface* server) const { NetworkFactory::DestroyServerInterface(server); }
};
using ClientPtr = std::unique_ptr<ClientInterface, ClientDeleter>;
using ServerPtr = std::unique_ptr<ServerInterface, ServerDeleter>;

// Receives on every endpoint it is given and keeps what arrived, per endpoint.
class Harness {
public:
    // A second call destroys the earlier server, and pointers to it dangle.
    ServerInterface* AddServer(const Settings& settings = LoopbackSettings())
    {
        m_server.reset(NetworkFactory::GetServerInterface(settings));
        return m_server.get();
    }
    // Clients are numbered from 0 in the order added, and both vectors grow together so that one
    // index serves for client and log. A reference from ClientLog may not survive a later
    // AddClient, which can move the logs.
    ClientInterface* AddClient(const Settings& settings = LoopbackSettings())
    {
        m_clients.emplace_back(NetworkFactory::GetClientInterface(settings));
        m_clientLogs.emplace_back();
        return m_clients.back().get();
    }
    // Ends a client without a word, as a killed process would.
    void KillClient(size_t index) { m_clients[index].reset(); }
    void KillServer() { m_server.reset(); }

    std::vector<Received>& ServerLog() { return m_serverLog; }
    std::vector<Received>& ClientLog(size_t index) { return m_clientLogs[index]; }

    // One frame of every endpoint: what each queued goes out, then each takes what arrived.
    void PumpOnce()
    {
        if (m_server) {
            m_server->FlushSends();
        }
        for (const ClientPtr& client : m_clients) {
            if (client) {
                client->FlushSends();
            }
        }
        if (m_server) {
            while (Packet* packet = m_server->Receive()) {
                // As the game does with a name it takes, every player's data is passed on.
                if (packet->data[0] == ID_RECEIVED_STATIC_DATA) {
                    // The id byte is skipped, so a 7-byte packet passes on 6 bytes. This reads the
                    // packet's own memory and must come before DeallocatePacket.
                    m_server->SetStaticClientData(packet->playerId, reinterpret_cast<const char*>(packet->data + 1),
                                                  static_cast<int>(packet->length) - 1);
                }
                m_serverLog.push_back(Keep(*packet));
                m_server->DeallocatePacket(packet);
            }
        }
        for (size_t i = 0; i < m_clients.size(); ++i) {
            // A killed client keeps its empty slot, so that the indexes of the others still hold.
            if (!m_clients[i]) {
                continue;
            }
            while (Packet* packet = m_clients[i]->Receive()) {
                m_clientLogs[i].push_back(Keep(*packet));
                m_clients[i]->DeallocatePacket(packet);
            }
        }
    }

    // Pumps until done() holds, at most for the given time (and as many 1 ms rounds).
    bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (int round = 0; round < milliseconds && std::chrono::steady_clock::now() < end; ++round) {
            PumpOnce();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One last round after the time is up, so that what arrived during the final sleep still
        // counts; with 0 milliseconds it is the only round.
        PumpOnce();
        return done();
    }

    void PumpFor(int milliseconds)
    {
        PumpUntil([] { return false; }, milliseconds);
    }

    static bool Has(const std::vector<Received>& log, unsigned char id) { return Count(log, id) > 0; }
    static size_t Count(const std::vector<Received>& log, unsigned char id)
    {
        size_t count = 0;
        for (const Received& received : log) {
            count += received.id == id;
        }
        return count;
    }
    // Null when the log has none. The pointer leads into the log and holds only until the log next
    // grows or is cleared.
    static const Received* First(const std::vector<Received>& log, unsigned char id)
    {
        for (const Received& received : log) {
            if (received.id == id) {
                return &received;
            }
        }
        return nullptr;
    }

private:
    // Needs a packet of at least one byte, as the id is read from data[0].
    static Received Keep(const Packet& packet)
    {
        return Received{packet.data[0], packet.playerId,
                        std::vector<unsigned char>(packet.data, packet.data + packet.length)};
    }

    ServerPtr m_server;
    std::vector<ClientPtr> m_clients;
    std::vector<Received> m_serverLog;
    std::vector<std::vector<Received>> m_clientLogs;
};

}  // namespace netlib::testing
