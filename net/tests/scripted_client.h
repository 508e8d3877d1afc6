#pragma once

#include "net/game_messages.h"
#include "net/multiplayer.h"
#include "platform/netlib/network_factory.h"
#include "platform/netlib/packet_ids.h"
#include "world/road_warrior.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

// A player on loopback that the test drives by hand: it connects with the layer's own client, keeps
// every packet it receives, and sends whatever bytes the test gives it. The server under test runs in
// the same process through the multiplayer facade.
namespace gd {

// Gives the joiners the road warriors from the first on, and keeps what comes back.
class CFirstCarPool : public CRoadWarriorPool {
public:
    int Release() override { return next < limit ? next++ : -1; }
    void Return(CRoadWarrior* car) override { returned.push_back(car); }

    int next = 0;
    int limit = 16;
    std::vector<CRoadWarrior*> returned;
};

// Hands out the free road warriors and takes them back, as the AI's planner does.
class CRecyclingPool : public CRoadWarriorPool {
public:
    int Release() override
    {
        if (free.empty()) {
            return -1;
        }
        const int index = free.back();
        free.pop_back();
        return index;
    }
    void Return(CRoadWarrior* car) override { free.push_back(car->slot); }

    std::vector<int> free;
};

struct SReceived {
    std::uint8_t id;
    std::vector<unsigned char> bytes;
};

class CScriptedClient {
public:
    // Bound to a loopback address of its own, so that several can use the game's client port. A short
    // timeout by default, so that tests of a lost server end soon.
    explicit CScriptedClient(const char* address = "127.0.0.1", std::uint32_t timeoutMilliseconds = 2000)
    {
        netlib::Settings settings = netlib::DefaultSettings();
        settings.bindAddress = address;
        settings.discoveryAddress = "127.0.0.1";
        settings.timeoutMilliseconds = timeoutMilliseconds;
        m_interface = netlib::NetworkFactory::GetClientInterface(settings);
    }
    ~CScriptedClient() { netlib::NetworkFactory::DestroyClientInterface(m_interface); }
    CScriptedClient(const CScriptedClient&) = delete;
    CScriptedClient& operator=(const CScriptedClient&) = delete;

    bool Connect(const char* host = "127.0.0.1") { return m_interface->Connect(host, 6004, 6005, 0, 0); }
    void SetName(const char* name)
    {
        char data[38] = {};
        for (int k = 0; k < 31 && name[k]; ++k) {
            data[k] = name[k];
        }
        m_interface->SetStaticClientData(netlib::UNASSIGNED_PLAYER_ID, data, sizeof data);
    }
    bool Send(const std::vector<unsigned char>& bytes, int id)
    {
        const SSendParameters send = GetSendParameters(id);
        return m_interface->Send(bytes.data(), static_cast<int>(bytes.size()), send.priority, send.reliability,
                                 send.channel);
    }
    template <typename Message> bool SendMessage(const Message& message)
    {
        CBitStream stream;
        message.Write(stream);
        const std::vector<unsigned char> bytes(stream.Data(), stream.Data() + stream.BytesUsed());
        return Send(bytes, ReadMessageId(bytes.data(), static_cast<int>(bytes.size())));
    }
    // Sends what it queued, then keeps what arrived.
    void Drain()
    {
        m_interface->FlushSends();
        while (netlib::Packet* packet = m_interface->Receive()) {
            const std::uint8_t id = ReadMessageId(packet->data, static_cast<int>(packet->length));
            received.push_back({id, std::vector<unsigned char>(packet->data, packet->data + packet->length)});
            m_interface->DeallocatePacket(packet);
        }
    }
    int Count(int id) const
    {
        int count = 0;
        for (const SReceived& packet : received) {
            count += packet.id == id ? 1 : 0;
        }
        return count;
    }
    netlib::ClientInterface& Interface() { return *m_interface; }

    std::vector<SReceived> received;

private:
    netlib::ClientInterface* m_interface;
};

// Runs the facade's frame and the clients' receiving, a few milliseconds apart, until the condition
// holds or two seconds have passed; true when it held.
inline bool PumpUntil(const std::vector<CScriptedClient*>& clients, const std::function<bool()>& condition)
{
    for (int round = 0; round < 400; ++round) {
        GetMultiplayer().Update();
        for (CScriptedClient* client : clients) {
            client->Drain();
        }
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Lets the traffic settle for a number of rounds, whatever arrives.
inline void Pump(const std::vector<CScriptedClient*>& clients, int rounds = 20)
{
    PumpUntil(clients, [&rounds] { return --rounds <= 0; });
}

}  // namespace gd
