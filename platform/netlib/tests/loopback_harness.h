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
    ServerInterface* AddServer(const Settings& settings = LoopbackSettings())
    {
        server_.reset(NetworkFactory::GetServerInterface(settings));
        return server_.get();
    }
    ClientInterface* AddClient(const Settings& settings = LoopbackSettings())
    {
        clients_.emplace_back(NetworkFactory::GetClientInterface(settings));
        clientLogs_.emplace_back();
        return clients_.back().get();
    }
    // Ends a client without a word, as a killed process would.
    void KillClient(size_t index) { clients_[index].reset(); }
    void KillServer() { server_.reset(); }

    std::vector<Received>& ServerLog() { return serverLog_; }
    std::vector<Received>& ClientLog(size_t index) { return clientLogs_[index]; }

    void PumpOnce()
    {
        if (server_) {
            while (Packet* packet = server_->Receive()) {
                serverLog_.push_back(Keep(*packet));
                server_->DeallocatePacket(packet);
            }
        }
        for (size_t i = 0; i < clients_.size(); ++i) {
            if (!clients_[i])
                continue;
            while (Packet* packet = clients_[i]->Receive()) {
                clientLogs_[i].push_back(Keep(*packet));
                clients_[i]->DeallocatePacket(packet);
            }
        }
    }

    // Pumps until done() holds, at most for the given time (and as many 1 ms rounds).
    bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (int round = 0; round < milliseconds && std::chrono::steady_clock::now() < end; ++round) {
            PumpOnce();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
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
        for (const Received& received : log)
            count += received.id == id;
        return count;
    }
    static const Received* First(const std::vector<Received>& log, unsigned char id)
    {
        for (const Received& received : log) {
            if (received.id == id)
                return &received;
        }
        return nullptr;
    }

private:
    static Received Keep(const Packet& packet)
    {
        return Received{packet.data[0], packet.playerId,
                        std::vector<unsigned char>(packet.data, packet.data + packet.length)};
    }

    ServerPtr server_;
    std::vector<ClientPtr> clients_;
    std::vector<Received> serverLog_;
    std::vector<std::vector<Received>> clientLogs_;
};

}  // namespace netlib::testing
