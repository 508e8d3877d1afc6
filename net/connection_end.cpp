/*
 * Turns what the network layer reports about a failed, refused or ended connection into the
 * sentence the player reads. Two of the functions choose it by a reason number, the other two by a
 * waiting time read from a notice's payload, and each has an answer for a number or length it does
 * not know. None of them keeps state, so they may be called in any order.
 */
#include "net/connection_end.h"

#include "net/multiplayer.h"
#include "platform/netlib/byte_order.h"
#include "platform/netlib/packet_ids.h"

#include <algorithm>

namespace gd {

std::string ConnectionEndText(std::uint8_t reason)
{
    switch (reason) {
    case kConnectionEndNoCarFree:
        return "The server has no car free for another player.";
    case kConnectionEndNeverNamed:
        return "This game did not give the server its player's name in time.";
    case kConnectionEndLevelNotLoaded:
        // The limit is taken from the constant, so the text follows it when it changes; the cast
        // drops any fraction of a second.
        return "The level took longer than the server's " +
               std::to_string(static_cast<int>(CMultiplayer::kLoadSeconds)) + " s to load.";
    case kConnectionEndOverBudget:
        return "This game sent the server more than it takes.";
    default:
        return "";
    }
}

namespace {

// Whole seconds, rounded to the nearest, and at least one.
std::string Seconds(std::uint32_t milliseconds)
{
    // Adding 500 before the whole-number division rounds to the nearest: 1499 gives 1 and 1500
    // gives 2, while 499 gives 0, which the maximum lifts to 1.
    return std::to_string(std::max<std::uint32_t>(1, (milliseconds + 500) / 1000)) + " s";
}

}  // namespace

std::string RefusalText(std::uint8_t refusal)
{
    switch (refusal) {
    case netlib::kRefusalServerFull:
        return "The server is full.";
    case netlib::kRefusalAddressFull:
        return "Too many players from your network.";
    case netlib::kRefusalTooSoon:
        return "Try again in a moment.";
    default:
        return "The server refused this game.";
    }
}

std::string UnreachedText(const unsigned char* payload, int length)
{
    const std::string unreached = "The server could not be reached";
    // The length is tested first, so the four bytes are read only when the payload holds exactly
    // them.
    return length == 4 ? unreached + ": no answer in " + Seconds(netlib::ReadUInt32(payload)) + "." : unreached + ".";
}

std::string SilenceText(const unsigned char* payload, int length)
{
    return length == 4 ? "No answer from the server for " + Seconds(netlib::ReadUInt32(payload)) + "."
                       : "The server stopped answering.";
}

}  // namespace gd
