#pragma once

#include <cstdint>
#include <string>

namespace gd {

// The multiplayer facade until networking is built: it opens no socket, but keeps which parts
// "run", so that the game's switching between the ways of playing can be followed. A started
// server has no peers until a test gives it some.
class CMultiplayer {
public:
    static bool IsServerActive();
    static std::uint16_t GetPeerCount();
    static void Update();
    static void Shutdown();
    static void StopClient();
    static void StopServer();
    static bool StartServer(const std::string& mapScript, int allowedPlayers, int port);
    static bool Connect(const std::string& host, int serverPort, int clientPort);
    static bool SendClientReady();
    static void SetServerMapName(const std::string& name);

    static bool IsClientActive();
    static void SetPeerCount(std::uint16_t count);
    static int GetUpdateCount();
};

}  // namespace gd
