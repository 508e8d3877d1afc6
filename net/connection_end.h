#pragma once

#include <cstdint>
#include <string>

// Why a server ends or refuses a player's connection: the number the layer carries to the player with
// the disconnection or refusal, and what the player's screen says of it. A player told nothing (the host
// left, or an older server) is shown only that the connection ended.
namespace gd {

enum EConnectionEnd : std::uint8_t {
    kConnectionEndUnsaid = 0,
    kConnectionEndNoCarFree = 1,
    kConnectionEndNeverNamed = 2,
    kConnectionEndLevelNotLoaded = 3,
    kConnectionEndOverBudget = 4,
};

// The line the player is shown; empty for no reason or one this game does not know.
std::string ConnectionEndText(std::uint8_t reason);

// What a joining player is shown when the server's layer refused it (a netlib::Refusal; any other
// number, as from an older server, says only that it was refused).
std::string RefusalText(std::uint8_t refusal);
// What a player is shown when nothing answered, read from the layer's notice's payload (the u32 of
// milliseconds it waited): a join that never reached the server, and a connection that heard nothing
// for that long. A payload of another length says no time.
std::string UnreachedText(const unsigned char* payload, int length);
std::string SilenceText(const unsigned char* payload, int length);

}  // namespace gd
