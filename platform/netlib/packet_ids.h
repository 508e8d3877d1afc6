#pragma once

#include <cstdint>

namespace netlib {

// Byte 0 of every packet the layer hands to the game: either one of these notices or, from 48
// on, the game's own message id.
enum PacketId : uint8_t {
    ID_PONG = 10,                               // reply to an unconnected ping: u32 ping, then the server's data
    ID_REMOTE_DISCONNECTION_NOTIFICATION = 12,  // another player left (sender: that player)
    ID_REMOTE_CONNECTION_LOST = 13,             // another player was lost (sender: that player)
    ID_REMOTE_NEW_INCOMING_CONNECTION = 14,     // another player connected (sender: that player)
    ID_REMOTE_STATIC_DATA = 16,                 // another player's static data follows
    ID_NEW_INCOMING_CONNECTION = 19,            // server: a player connected
    ID_CONNECTION_ATTEMPT_FAILED = 20,          // client: the server never answered; u32 milliseconds waited
    ID_DISCONNECTION_NOTIFICATION = 21,         // the other side disconnected gracefully; from a server that
                                                // ended the connection for a reason, one byte: the reason
    ID_CONNECTION_LOST = 22,                    // the other side stopped answering; on a client, u32
                                                // milliseconds since the server was last heard
    ID_TIMESTAMP = 23,                          // prefix: u32 sender clock, then the message id
    ID_RECEIVED_STATIC_DATA = 24,               // the other side's static data follows
    ID_NO_FREE_INCOMING_CONNECTIONS = 27,       // client: the server refused it; one byte: the Refusal
    ID_USER_PACKET_ENUM = 48,                   // the first id of the game's own messages
};

// Why a server's layer refused a connection before its game heard of it.
enum Refusal : uint8_t {
    kRefusalUnsaid = 0,  // an older server
    kRefusalServerFull = 1,
    kRefusalAddressFull = 2,  // the address has its most players
    kRefusalTooSoon = 3,      // the address's connection credit is spent, or one of its connections still joins
};

}  // namespace netlib
