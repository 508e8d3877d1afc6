#pragma once

#include "net/bit_stream.h"
#include "platform/netlib/peer_id.h"
#include "platform/netlib/send_parameters.h"

#include <array>
#include <cstdint>
#include <string>

// The game's own messages, ids 48 to 67, field by field as they travel. Every message is one
// packet: byte 0 is its id, or, for a time-stamped one, the layer's time-stamp id 23, the sender's
// clock as a raw 32-bit value and then the id at byte 5. Each record's Write produces the whole
// packet; its Read takes a stream whose read position lies just after the header (see
// ReadMessageHeader), performs every read of the message and answers true only when all of them
// succeeded. A clear firing, has-velocities or has-ammunition bit ends the message: nothing after
// it is read, and the fields it guards keep their defaults.
namespace gd {

using SVector3 = std::array<float, 3>;
// The four floats of an orientation in the order the entity keeps them (x, y, z, w).
using SQuaternion4 = std::array<float, 4>;

enum EGameMessageId : std::uint8_t {
    ID_CLIENT_READY = 48,
    ID_JOIN = 49,
    ID_MISSION_COUNTERS = 50,
    ID_VEHICLE_FLAG = 51,
    ID_OWN_CAR_STATE = 52,
    ID_VEHICLE_STATE = 53,
    ID_VEHICLE_PLACEMENT = 54,
    ID_VEHICLE_RESET = 55,
    ID_VEHICLE_MOTION = 56,
    ID_PROJECTILE_LAUNCH = 57,
    ID_PROJECTILE_EXPLODE = 58,
    ID_WEAPON_STATE = 59,
    ID_SPAWN_POINT_STATE = 60,
    ID_SPAWN_POINT_UPDATE = 61,
    ID_SPAWN_POINT_EVENT = 62,
    ID_VEHICLE_HEALTH = 63,
    ID_WEAPON_HEALTH = 64,
    ID_WEAPON_DESTROYED = 65,
    ID_TANK_PART_HEALTH = 66,
    ID_TANK_PART_DESTROYED = 67,
};

constexpr int kFirstGameMessageId = ID_CLIENT_READY;
constexpr int kGameMessageCount = 20;
// What ReadMessageId answers for a time-stamped packet too short to hold its id.
constexpr std::uint8_t kUnreadableMessageId = 255;
// Names in messages are player and vehicle names: at most this many characters and a zero.
constexpr int kMaxMessageNameCharacters = 31;

// Priority, reliability and ordering channel handed to the layer's send operations.
struct SSendParameters {
    netlib::PacketPriority priority;
    netlib::PacketReliability reliability;
    char channel;
};

// Whether id is one of the game's messages (48 to 67).
bool IsGameMessageId(int id);
// The send parameters of a game message id; those of 48 for an id that is none.
SSendParameters GetSendParameters(int id);
// The most bytes a well-formed packet of that id can take, header and time stamp included; 0 for
// an id that is not a game message or is never sent.
int GetLongestMessageLength(int id);

// Byte 0, or byte 5 after a time stamp, or kUnreadableMessageId when the packet is empty or its
// time stamp is cut short.
std::uint8_t ReadMessageId(const unsigned char* bytes, int length);

// The header of a received packet: its id and, when it carries one, the sender's time stamp.
struct SMessageHeader {
    std::uint8_t id = kUnreadableMessageId;
    bool stamped = false;
    std::uint32_t stamp = 0;
};
// Reads the header and leaves the stream at the payload; false when it is cut short.
bool ReadMessageHeader(CBitStream& stream, SMessageHeader* header);

// Milliseconds of the layer's high-resolution clock, the time written into time stamps.
std::uint32_t GetNetTime();
// A message's age in seconds from its stamp, taken against now on the same 32-bit clock: the
// difference is taken in whole milliseconds, so it keeps its precision however long the counter
// has run and survives the counter wrapping. A stamp from the future is 0 old, and no message is
// more than kMaxMessageAgeSeconds old, so a skewed clock cannot hurl what it carries.
constexpr float kMaxMessageAgeSeconds = 2.0f;
float GetMessageAgeSeconds(std::uint32_t now, std::uint32_t stamp);

// A copy of the packet's bytes with its time stamp, when it has one, replaced by the stamp given: the
// same message said to be of that time.
CBitStream Restamped(const unsigned char* bytes, int length, std::uint32_t stamp);

// 48: the client has loaded the level. The four bytes 48, 0, 0, 0.
struct SClientReadyMessage {
    void Write(CBitStream& stream) const;
    bool Read(CBitStream& stream);
};

// 49: a road warrior now belongs to a peer.
struct SJoinMessage {
    netlib::SPeerId peer = netlib::UNASSIGNED_PLAYER_ID;
    std::uint8_t roadWarrior = 0;
    void Write(CBitStream& stream) const;
    bool Read(CBitStream& stream);
};

// 50.
struct SMissionCountersMessage {
    std::int32_t reinforcePoints = 0;
    std::int32_t tankersLost = 0;
    std::int32_t tankersRescued = 0;
    std::int32_t fuelDepotsDestroyed = 0;
    void Write(CBitStream& stream) const;
    bool Read(CBitStream& stream);
};

// 51: the equipment key of a road warrior is held or released.
struct SVehicleFlagMessage {
    std::uint8_t vehicle = 0;
    bool equipment = false;
    void Write(CBitStream& stream) const;
    bool Read(CBitStream& stream);
};

// 53: a vehicle's full state, for a peer that has just joined.
struct SVehicleStateMessage {
    std::uint8_t vehicle = 0;
    bool alive = false;
    std::int32_t type = 0;
    float health = 0.0f;
    SVector3 position{};
    SQuaternion4 orientation{};
    bool roadWarrior = false;
    bool player = false;
    std::string name;
    void Write(CBitStream& stream) const;
    bool Read(CBitStream& stream);
    bool IsFinite() const;
};

// 54: a vehicle is put into play.
struct SVehiclePlacementMessage {
    std::uint8_t vehicle = 0;
    std::int32_t type = 0;
    SVector3 position{};
    SQuaternion4 orientation{};
    bool player = false;
    std::string name;
    void Write(CBitStream& stream) const;
    bool Read(CBitStream& stream);
    bool IsFinite() const;
};

// 55: a vehicle is taken out of play, or destroyed.
struct SVehicleResetMessage {
    std::uint8_t vehicle = 0;
    bool destroyed = false;
    void Write(CBitStream& stream) const;
    bool Read(CBitStream& stream);
};

// 56 (time-stamped): where a vehicle is and how it moves.
struct SVehicleMotionMessage {
    std::uint32_t stamp = 0;
    std::uint8_t vehicle = 0;
    float steering = 0.0f;
    float throttle = 0.0f;
    SVector3 position{};
    SQuaternion4 orientation{};
    bool hasVelocities = false;
    SVector3 velocity{};
    SVector3 angularVelocity{};
    void Write(CBitStream& stream) const;
    bool Read(CBitStream& stream);
    bool IsFinite() const;
};

// 52 (time-stamped): where the host's physics has a client's own car, sent to its owner alone a few times
// a second; the fields of a motion.
struct SOwnCarStateMessage {
    SVehicleMotionMessage motion;
    void Write(CBitStream& stream) const;
    bool Read(CBitStream& stream) { return motion.Read(stream); }
    bool IsFinite() const { return motion.IsFinite(); }
};

// 57 (time-stamped): a missile is launched; a new peer's copy carries its time in flight.
struct SProjectileLaunchMessage {
    std::uint32_t stamp = 0;
    netlib::SPeerId owner = netlib::UNASSIGNED_PLAYER_ID;
    std::uint32_t shot = 0;
    std::uint8_t vehicle = 0;
    std::int8_t effect = 0;
    std::array<SVector3, 3> vectors{};
    bool hasExtraAge = false;
    float extraAge = 0.0f;
    void Write(CBitStream& stream) const;
    bool Read(CBitStream& stream);
    bool IsFinite() const;
};

// 58: a missile has exploded.
struct SProjectileExplodeMessage {
    netlib::SPeerId owner = netlib::UNASSIGNED_PLAYER_ID;
    std::uint32_t shot = 0;
    void Write(CBitStream& stream) const;
    bool Read(CBitStream& stream);
};

// 59 (time-stamped): where a weapon aims and whether it fires.
struct SWeaponStateMessage {
    std::uint32_t stamp = 0;
    std::uint8_t vehicle = 0;
    std::uint8_t weapon = 0;
    bool firing = false;
    float yaw = 0.0f;
    float pitch = 0.0f;
    SVector3 target{};
    bool secondFlag = false;
    bool hasAmmunition = false;
    std::int32_t ammunition = 0;
    void Write(CBitStream& stream) const;
    bool Read(CBitStream& stream);
    bool IsFinite() const;
};

// 60: a spawn point's full state, for a peer that has just joined.
struct SSpawnPointStateMessage {
    std::uint8_t spawnPoint = 0;
    bool activated = false;
    bool alive = false;
    float value = 0.0f;
    void Write(CBitStream& stream) const;
    bool Read(CBitStream& stream);
    bool IsFinite() const;
};

// 61 (periodic update) and 62 (event): a spawn point's capture or health; id says which.
struct SSpawnPointUpdateMessage {
    std::uint8_t id = ID_SPAWN_POINT_UPDATE;
    std::uint8_t spawnPoint = 0;
    bool activated = false;
    float value = 0.0f;
    void Write(CBitStream& stream) const;
    bool Read(CBitStream& stream);
    bool IsFinite() const;
};

// 63.
struct SVehicleHealthMessage {
    std::uint8_t vehicle = 0;
    float health = 0.0f;
    void Write(CBitStream& stream) const;
    bool Read(CBitStream& stream);
    bool IsFinite() const;
};

// 64 (health above 0) and 65 (destroyed); Write picks the id from the health.
struct SWeaponHealthMessage {
    std::uint8_t vehicle = 0;
    std::uint8_t weapon = 0;
    float health = 0.0f;
    std::uint8_t Id() const;
    void Write(CBitStream& stream) const;
    bool Read(CBitStream& stream);
    bool IsFinite() const;
};

// 66 (health above 0) and 67 (destroyed) for the giant tank (part 0), its radar (1) or its coolant
// pipes (2); Write picks the id from the health.
struct STankPartHealthMessage {
    std::uint8_t part = 0;
    float health = 0.0f;
    std::uint8_t Id() const;
    void Write(CBitStream& stream) const;
    bool Read(CBitStream& stream);
    bool IsFinite() const;
};

}  // namespace gd
