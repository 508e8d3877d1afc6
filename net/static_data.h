#pragma once

#include <array>
#include <cstdint>
#include <string>

// The two records the networking layer carries for the game: a client's (its player's name, sent to
// the server and the other players) and the server's (what a joining or searching client sees).
// Writers fill the fixed layouts; readers accept any number of received bytes: a short record reads
// as if zero-filled, bytes past its end are ignored, and each text ends at its zero or at the last
// character its field can hold with a zero after it.
namespace gd {

constexpr int kClientStaticDataBytes = 38;
constexpr int kServerStaticDataBytes = 120;
// A 32-byte text field keeps this many characters and always a zero.
constexpr int kMaxNameCharacters = 31;
constexpr const char* kNetworkVersion = "1.0.1";
// The name a client publishes until it is given one, and the one the game shows for a player whose
// record names nobody: the default of the option "playerName".
constexpr const char* kDefaultPlayerName = "UNNAMED PLAYER";

// Offset 0: player name (32 bytes); 32: version (6 bytes).
struct SClientStaticData {
    std::string playerName;
    std::string version = kNetworkVersion;
};

// Offsets 0, 32, 64: server name, map script, map name (32 bytes each); 96: game type (16);
// 112: maximum players; 113: players in the game, the host included; 114: version (6).
struct SServerStaticData {
    std::string serverName = "KORVATH SERVER";
    std::string mapScript;
    std::string mapName;
    std::string gameType = "CO-OP";
    std::uint8_t maxPlayers = 16;
    std::uint8_t players = 0;
    std::string version = kNetworkVersion;
};

std::array<char, kClientStaticDataBytes> WriteClientStaticData(const SClientStaticData& data);
SClientStaticData ReadClientStaticData(const unsigned char* bytes, int length);

std::array<char, kServerStaticDataBytes> WriteServerStaticData(const SServerStaticData& data);
SServerStaticData ReadServerStaticData(const unsigned char* bytes, int length);

}  // namespace gd
