#include "net/connection_end.h"

#include "net/multiplayer.h"

namespace gd {

std::string ConnectionEndText(std::uint8_t reason)
{
    switch (reason) {
    case kConnectionEndNoCarFree:
        return "The server has no car free for another player.";
    case kConnectionEndNeverNamed:
        return "This game did not give the server its player's name in time.";
    case kConnectionEndLevelNotLoaded:
        return "The level took longer than the server's " +
               std::to_string(static_cast<int>(CMultiplayer::kLoadSeconds)) + " s to load.";
    case kConnectionEndOverBudget:
        return "This game sent the server more than it takes.";
    default:
        return "";
    }
}

}  // namespace gd
