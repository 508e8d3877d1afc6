#pragma once

#include <cstdint>
#include <string>

// Why a server ends a player's connection: the number the layer carries to the player with the
// disconnection, and what the player's screen says of it. A player told nothing (the host left, or an
// older server) is shown only that the server closed the connection.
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

}  // namespace gd
