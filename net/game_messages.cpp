/*
 * Turns game messages into packets and back over a bit stream. Each Write puts down a header and
 * then its fields; the matching Read takes the same fields in the same order and widths, as
 * nothing in the packet names them, so the two must change together. A receiver runs
 * ReadMessageHeader first, picks the record by the id found, calls its Read, and then IsFinite
 * where the record has one, since Read does not call it. A table indexed by id holds how each
 * message is sent and how long it can get, and must follow any change to the fields.
 */
#include "net/game_messages.h"

#include "base/finite_values.h"
#include "net/peer_text.h"
#include "platform/netlib/packet_ids.h"
#include "platform/netlib/settings.h"

#include <algorithm>
#include <cmath>

namespace gd {
namespace {

// One row of the table below. longestBytes is the sum of the widest fields in bits, rounded up to
// whole bytes: the mission counters take 8 + 4 * 33 = 140 bits, so 18 bytes.
struct SMessageKind {
    SSendParameters send;
    int longestBytes;
};

// Lets the table give plain numbers in the order priority, reliability, channel. The casts check
// no range, so a wrong number in a row compiles.
constexpr SSendParameters Parameters(int priority, int reliability, int channel)
{
    return {static_cast<netlib::PacketPriority>(priority), static_cast<netlib::PacketReliability>(reliability),
            static_cast<char>(channel)};
}

// Indexed by id - 48. The longest forms count every compressed field at its widest (an index of 16
// or more takes 9 bits, a non-negative 32-bit value 33) and names at 31 characters.
constexpr SMessageKind kMessageKinds[kGameMessageCount] = {
    {Parameters(1, 2, 0), 4},    // 48 client ready
    {Parameters(3, 2, 0), 11},   // 49 join
    {Parameters(2, 4, 0), 18},   // 50 mission counters
    {Parameters(1, 3, 1), 3},    // 51 equipment flag
    {Parameters(2, 1, 13), 68},  // 52 own car's state
    {Parameters(1, 3, 3), 72},   // 53 full vehicle state
    {Parameters(1, 3, 3), 68},   // 54 placement
    {Parameters(1, 3, 3), 3},    // 55 reset
    {Parameters(2, 1, 7), 68},   // 56 motion
    {Parameters(1, 3, 4), 61},   // 57 projectile launch
    {Parameters(1, 3, 4), 14},   // 58 projectile exploded
    {Parameters(2, 1, 8), 33},   // 59 weapon state
    {Parameters(1, 3, 5), 7},    // 60 spawn-point state
    {Parameters(2, 1, 11), 7},   // 61 spawn-point update
    {Parameters(1, 3, 5), 7},    // 62 spawn-point event
    {Parameters(3, 1, 9), 7},    // 63 vehicle health
    {Parameters(3, 1, 10), 8},   // 64 weapon health
    {Parameters(1, 3, 2), 8},    // 65 weapon destroyed
    {Parameters(3, 1, 12), 7},   // 66 tank part health
    {Parameters(1, 2, 6), 7},    // 67 tank part destroyed
};

void WriteHeader(CBitStream& stream, std::uint8_t id)
{
    stream.WriteUInt8(id);
}

// The stamp goes out uncompressed, so the header is always 8 + 32 + 8 bits, six whole bytes.
// ReadMessageId and Restamped find the id at byte 5 by index and rely on this, and on the header
// being the first thing in the stream.
void WriteStampedHeader(CBitStream& stream, std::uint8_t id, std::uint32_t stamp)
{
    stream.WriteUInt8(netlib::ID_TIMESTAMP);
    stream.WriteUInt32(stamp);
    stream.WriteUInt8(id);
}

void WriteVector(CBitStream& stream, const SVector3& vector)
{
    for (float component : vector) {
        stream.WriteFloat(component);
    }
}

// Stops at the first component that fails. Those already read stay overwritten, so after false the
// vector may be half new and must not be used.
bool ReadVector(CBitStream& stream, SVector3* vector)
{
    bool ok = true;
    for (float& component : *vector) {
        ok = ok && stream.ReadFloat(&component);
    }
    return ok;
}

void WriteQuaternion(CBitStream& stream, const SQuaternion4& quaternion)
{
    for (float component : quaternion) {
        stream.WriteFloat(component);
    }
}

bool ReadQuaternion(CBitStream& stream, SQuaternion4* quaternion)
{
    bool ok = true;
    for (float& component : *quaternion) {
        ok = ok && stream.ReadFloat(&component);
    }
    return ok;
}

// Eight bytes as the identifier lies in memory on the little-endian machines the game runs on;
// the padding is written as zeros and ignored when read.
void WritePeer(CBitStream& stream, const netlib::SPeerId& peer)
{
    stream.WriteUInt32(peer.binaryAddress);
    stream.WriteUInt16(peer.port);
    stream.WriteUInt16(0);
}

// Reads into a local first, so the caller's identifier is untouched when the packet ends early.
bool ReadPeer(CBitStream& stream, netlib::SPeerId* peer)
{
    netlib::SPeerId read{};
    std::uint16_t padding = 0;
    if (!stream.ReadUInt32(&read.binaryAddress) || !stream.ReadUInt16(&read.port) || !stream.ReadUInt16(&padding)) {
        return false;
    }
    *peer = read;
    return true;
}

void WriteName(CBitStream& stream, const std::string& name)
{
    // Cut here because ReadName refuses a longer name, and the whole message would fail with it.
    const std::string kept = name.substr(0, kMaxMessageNameCharacters);
    if (kept.empty()) {
        stream.WriteUInt8(0);
        return;
    }
    // The length counts the closing zero: a name of 3 characters sends 4 and then 4 bytes, one of
    // 31 sends 32 and then 32 bytes. An empty name is the single byte 0, without a closing zero.
    stream.WriteUInt8(static_cast<std::uint8_t>(kept.size() + 1));
    stream.WriteBytes(kept.c_str(), static_cast<int>(kept.size() + 1));
}

// A name longer than any the game writes, or whose last byte is not its zero, fails.
bool ReadName(CBitStream& stream, std::string* name)
{
    std::uint8_t length = 0;
    if (!stream.ReadUInt8(&length)) {
        return false;
    }
    if (length == 0) {
        name->clear();
        return true;
    }
    char bytes[kMaxMessageNameCharacters + 1];
    // The order of the tests matters. The length comes from the packet and can be up to 255, while
    // the buffer holds 32, so it is checked before any byte is copied. It is at least 1 here,
    // which keeps the index of the last byte valid.
    if (length > sizeof bytes || !stream.ReadBytes(bytes, length) || bytes[length - 1] != '\0') {
        return false;
    }
    *name = CleanPeerText(bytes, length, kMaxMessageNameCharacters);
    return true;
}

using gd::AllFinite;

// Hands the components as a braced list to the overload that the using declaration above brings
// in. Without that declaration the overloads of this unnamed namespace would hide it.
bool AllFinite(const SVector3& vector)
{
    return AllFinite({vector[0], vector[1], vector[2]});
}

bool AllFinite(const SQuaternion4& quaternion)
{
    return AllFinite({quaternion[0], quaternion[1], quaternion[2], quaternion[3]});
}

// A motion's fields after its header, as the motion and the own car's state carry them.
void WriteMotionFields(CBitStream& stream, const SVehicleMotionMessage& motion)
{
    stream.WriteCompressedUInt8(motion.vehicle);
    stream.WriteFloat(motion.steering);
    stream.WriteFloat(motion.throttle);
    WriteVector(stream, motion.position);
    WriteQuaternion(stream, motion.orientation);
    // The bit goes out even when clear, because the reader needs it to know whether 24 more bytes
    // follow. With a vehicle index of 16 or more, a motion without velocities is 346 bits, 44
    // bytes, against 68 with them.
    stream.WriteBool(motion.hasVelocities);
    if (motion.hasVelocities) {
        WriteVector(stream, motion.velocity);
        WriteVector(stream, motion.angularVelocity);
    }
}

}  // namespace

bool IsGameMessageId(int id)
{
    return id >= kFirstGameMessageId && id < kFirstGameMessageId + kGameMessageCount;
}

SSendParameters GetSendParameters(int id)
{
    // An id outside the range falls back to row 0, so the index stays inside the table. Id 56
    // gives row 8: priority 2, reliability 1, channel 7.
    return kMessageKinds[IsGameMessageId(id) ? id - kFirstGameMessageId : 0].send;
}

int GetLongestMessageLength(int id)
{
    return IsGameMessageId(id) ? kMessageKinds[id - kFirstGameMessageId].longestBytes : 0;
}

// Looks at the bytes by index without a stream, so a packet can be sorted before it is parsed. The
// id is not checked against the game's range; IsGameMessageId does that.
std::uint8_t ReadMessageId(const unsigned char* bytes, int length)
{
    if (bytes == nullptr || length < 1) {
        return kUnreadableMessageId;
    }
    if (bytes[0] != netlib::ID_TIMESTAMP) {
        return bytes[0];
    }
    // A stamped packet needs 1 + 4 + 1 bytes before its id can be read, so one of five bytes is
    // unreadable.
    return length < 6 ? kUnreadableMessageId : bytes[5];
}

// The caller's header is filled only on success, though the stream has moved on even after a
// failure. Any first byte other than the time-stamp id is taken as the message id.
bool ReadMessageHeader(CBitStream& stream, SMessageHeader* header)
{
    SMessageHeader read;
    std::uint8_t first = 0;
    if (!stream.ReadUInt8(&first)) {
        return false;
    }
    if (first == netlib::ID_TIMESTAMP) {
        read.stamped = true;
        if (!stream.ReadUInt32(&read.stamp) || !stream.ReadUInt8(&read.id)) {
            return false;
        }
    } else {
        read.id = first;
    }
    *header = read;
    return true;
}

CBitStream Restamped(const unsigned char* bytes, int length, std::uint32_t stamp)
{
    constexpr int kStampedHeaderLength = 6;
    // The length is tested first, so an empty packet is never indexed. A packet without a stamp,
    // or too short for a stamped header, keeps its bytes as they are.
    if (length < kStampedHeaderLength || bytes[0] != netlib::ID_TIMESTAMP) {
        return CBitStream::CBitStreamFromData(bytes, length, true);
    }
    CBitStream stream(length);
    WriteStampedHeader(stream, bytes[kStampedHeaderLength - 1], stamp);
    // The new header is also six whole bytes, so the payload stays on the same byte boundary and
    // can be copied without knowing its fields. Of a 44-byte motion, 38 bytes are copied.
    stream.WriteBytes(bytes + kStampedHeaderLength, length - kStampedHeaderLength);
    return stream;
}

std::uint32_t GetNetTime()
{
    return netlib::CounterMilliseconds();
}

float GetMessageAgeSeconds(std::uint32_t now, std::uint32_t stamp)
{
    // The unsigned difference wraps and is then taken as signed. With now at 100 and a stamp of
    // 4294967196, taken just before the counter wrapped, it is 200, so 0.2 seconds. A stamp 200
    // ahead gives -200 and counts as 0, as does one more than about 24.8 days old.
    const auto milliseconds = static_cast<std::int32_t>(now - stamp);
    if (milliseconds <= 0) {
        return 0.0f;
    }
    return std::min(static_cast<float>(milliseconds) * 0.001f, kMaxMessageAgeSeconds);
}

void SClientReadyMessage::Write(CBitStream& stream) const
{
    // Written as a 32-bit value, unlike the other headers: the id lands in byte 0,
    // ReadMessageHeader takes it, and three bytes are left for Read.
    stream.WriteUInt32(ID_CLIENT_READY);
}

// The id's three high zero bytes must be there, so that a cut packet is no message.
bool SClientReadyMessage::Read(CBitStream& stream)
{
    unsigned char high[3];
    return stream.ReadBytes(high, sizeof high);
}

void SJoinMessage::Write(CBitStream& stream) const
{
    WriteHeader(stream, ID_JOIN);
    WritePeer(stream, peer);
    stream.WriteCompressedUInt8(roadWarrior);
}

bool SJoinMessage::Read(CBitStream& stream)
{
    bool ok = ReadPeer(stream, &peer);
    ok = ok && stream.ReadCompressedUInt8(&roadWarrior);
    return ok;
}

void SMissionCountersMessage::Write(CBitStream& stream) const
{
    WriteHeader(stream, ID_MISSION_COUNTERS);
    stream.WriteCompressedInt32(reinforcePoints);
    stream.WriteCompressedInt32(tankersLost);
    stream.WriteCompressedInt32(tankersRescued);
    stream.WriteCompressedInt32(fuelDepotsDestroyed);
}

// As in the other Reads, the first failure skips the reads after it, so the later fields keep what
// they held while the earlier ones are already set.
bool SMissionCountersMessage::Read(CBitStream& stream)
{
    bool ok = stream.ReadCompressedInt32(&reinforcePoints);
    ok = ok && stream.ReadCompressedInt32(&tankersLost);
    ok = ok && stream.ReadCompressedInt32(&tankersRescued);
    ok = ok && stream.ReadCompressedInt32(&fuelDepotsDestroyed);
    return ok;
}

void SVehicleFlagMessage::Write(CBitStream& stream) const
{
    WriteHeader(stream, ID_VEHICLE_FLAG);
    stream.WriteCompressedUInt8(vehicle);
    stream.WriteBool(equipment);
}

bool SVehicleFlagMessage::Read(CBitStream& stream)
{
    bool ok = stream.ReadCompressedUInt8(&vehicle);
    ok = ok && stream.ReadBool(&equipment);
    return ok;
}

void SVehicleStateMessage::Write(CBitStream& stream) const
{
    WriteHeader(stream, ID_VEHICLE_STATE);
    stream.WriteCompressedUInt8(vehicle);
    stream.WriteBool(alive);
    // A vehicle that is not alive sends no type, health or place, but the road warrior part below
    // still follows, so its name arrives either way.
    if (alive) {
        stream.WriteCompressedInt32(type);
        stream.WriteFloat(health);
        WriteVector(stream, position);
        WriteQuaternion(stream, orientation);
    }
    stream.WriteBool(roadWarrior);
    if (roadWarrior) {
        stream.WriteBool(player);
        WriteName(stream, name);
    }
}

// Fields behind a clear bit are not reset here, so the record must be freshly made; a reused one
// would keep the values of the message before.
bool SVehicleStateMessage::Read(CBitStream& stream)
{
    bool ok = stream.ReadCompressedUInt8(&vehicle);
    ok = ok && stream.ReadBool(&alive);
    if (ok && alive) {
        ok = stream.ReadCompressedInt32(&type);
        ok = ok && stream.ReadFloat(&health);
        ok = ok && ReadVector(stream, &position);
        ok = ok && ReadQuaternion(stream, &orientation);
    }
    ok = ok && stream.ReadBool(&roadWarrior);
    if (ok && roadWarrior) {
        ok = stream.ReadBool(&player);
        ok = ok && ReadName(stream, &name);
    }
    return ok;
}

// For a vehicle that is not alive this tests the zeros of a fresh record, which pass.
bool SVehicleStateMessage::IsFinite() const
{
    return AllFinite({health}) && AllFinite(position) && AllFinite(orientation);
}

void SVehiclePlacementMessage::Write(CBitStream& stream) const
{
    WriteHeader(stream, ID_VEHICLE_PLACEMENT);
    stream.WriteCompressedUInt8(vehicle);
    stream.WriteCompressedInt32(type);
    WriteVector(stream, position);
    WriteQuaternion(stream, orientation);
    stream.WriteBool(player);
    WriteName(stream, name);
}

bool SVehiclePlacementMessage::Read(CBitStream& stream)
{
    bool ok = stream.ReadCompressedUInt8(&vehicle);
    ok = ok && stream.ReadCompressedInt32(&type);
    ok = ok && ReadVector(stream, &position);
    ok = ok && ReadQuaternion(stream, &orientation);
    ok = ok && stream.ReadBool(&player);
    ok = ok && ReadName(stream, &name);
    return ok;
}

bool SVehiclePlacementMessage::IsFinite() const
{
    return AllFinite(position) && AllFinite(orientation);
}

void SVehicleResetMessage::Write(CBitStream& stream) const
{
    WriteHeader(stream, ID_VEHICLE_RESET);
    stream.WriteCompressedUInt8(vehicle);
    stream.WriteBool(destroyed);
}

bool SVehicleResetMessage::Read(CBitStream& stream)
{
    bool ok = stream.ReadCompressedUInt8(&vehicle);
    ok = ok && stream.ReadBool(&destroyed);
    return ok;
}

void SVehicleMotionMessage::Write(CBitStream& stream) const
{
    WriteStampedHeader(stream, ID_VEHICLE_MOTION, stamp);
    WriteMotionFields(stream, *this);
}

// Shares the motion's field writer, since the inline Read hands the payload to the motion's Read.
// The stamp is the motion's own; only the id differs from a motion packet.
void SOwnCarStateMessage::Write(CBitStream& stream) const
{
    WriteStampedHeader(stream, ID_OWN_CAR_STATE, motion.stamp);
    WriteMotionFields(stream, motion);
}

// Leaves stamp alone, because ReadMessageHeader has already consumed it; the caller has to copy it
// from the header. The same holds for the launch and weapon state messages.
bool SVehicleMotionMessage::Read(CBitStream& stream)
{
    bool ok = stream.ReadCompressedUInt8(&vehicle);
    ok = ok && stream.ReadFloat(&steering);
    ok = ok && stream.ReadFloat(&throttle);
    ok = ok && ReadVector(stream, &position);
    ok = ok && ReadQuaternion(stream, &orientation);
    ok = ok && stream.ReadBool(&hasVelocities);
    if (ok && hasVelocities) {
        ok = ReadVector(stream, &velocity);
        ok = ok && ReadVector(stream, &angularVelocity);
    }
    return ok;
}

// Tests the velocities even when the packet had none, so they must still hold their zeros. Only
// finiteness is tested, neither the range of the steering nor the length of the quaternion.
bool SVehicleMotionMessage::IsFinite() const
{
    return AllFinite({steering, throttle}) && AllFinite(position) && AllFinite(orientation) && AllFinite(velocity) &&
           AllFinite(angularVelocity);
}

void SProjectileLaunchMessage::Write(CBitStream& stream) const
{
    WriteStampedHeader(stream, ID_PROJECTILE_LAUNCH, stamp);
    WritePeer(stream, owner);
    stream.WriteCompressedUInt32(shot);
    stream.WriteCompressedUInt8(vehicle);
    stream.WriteCompressedInt8(effect);
    for (const SVector3& vector : vectors) {
        WriteVector(stream, vector);
    }
    // The bit tells the reader whether one more float follows. Without it extraAge stays 0, which
    // IsFinite accepts.
    stream.WriteBool(hasExtraAge);
    if (hasExtraAge) {
        stream.WriteFloat(extraAge);
    }
}

bool SProjectileLaunchMessage::Read(CBitStream& stream)
{
    bool ok = ReadPeer(stream, &owner);
    ok = ok && stream.ReadCompressedUInt32(&shot);
    ok = ok && stream.ReadCompressedUInt8(&vehicle);
    ok = ok && stream.ReadCompressedInt8(&effect);
    for (SVector3& vector : vectors) {
        ok = ok && ReadVector(stream, &vector);
    }
    ok = ok && stream.ReadBool(&hasExtraAge);
    if (ok && hasExtraAge) {
        ok = stream.ReadFloat(&extraAge);
    }
    return ok;
}

bool SProjectileLaunchMessage::IsFinite() const
{
    return AllFinite(vectors[0]) && AllFinite(vectors[1]) && AllFinite(vectors[2]) && AllFinite({extraAge});
}

// Sends the same owner and shot pair as the launch, so the two messages can be matched.
void SProjectileExplodeMessage::Write(CBitStream& stream) const
{
    WriteHeader(stream, ID_PROJECTILE_EXPLODE);
    WritePeer(stream, owner);
    stream.WriteCompressedUInt32(shot);
}

bool SProjectileExplodeMessage::Read(CBitStream& stream)
{
    bool ok = ReadPeer(stream, &owner);
    ok = ok && stream.ReadCompressedUInt32(&shot);
    return ok;
}

void SWeaponStateMessage::Write(CBitStream& stream) const
{
    WriteStampedHeader(stream, ID_WEAPON_STATE, stamp);
    stream.WriteCompressedUInt8(vehicle);
    stream.WriteCompressedUInt8(weapon);
    stream.WriteBool(firing);
    // A weapon that is not firing ends here, after at most 67 bits or 9 bytes, against 33 for the
    // longest form.
    if (!firing) {
        return;
    }
    stream.WriteFloat(yaw);
    stream.WriteFloat(pitch);
    WriteVector(stream, target);
    stream.WriteBool(secondFlag);
    stream.WriteBool(hasAmmunition);
    if (hasAmmunition) {
        stream.WriteCompressedInt32(ammunition);
    }
}

bool SWeaponStateMessage::Read(CBitStream& stream)
{
    bool ok = stream.ReadCompressedUInt8(&vehicle);
    ok = ok && stream.ReadCompressedUInt8(&weapon);
    ok = ok && stream.ReadBool(&firing);
    // Returning ok serves both cases: false when a read failed, true when the message is complete
    // because the weapon is not firing.
    if (!ok || !firing) {
        return ok;
    }
    ok = stream.ReadFloat(&yaw);
    ok = ok && stream.ReadFloat(&pitch);
    ok = ok && ReadVector(stream, &target);
    ok = ok && stream.ReadBool(&secondFlag);
    ok = ok && stream.ReadBool(&hasAmmunition);
    if (ok && hasAmmunition) {
        ok = stream.ReadCompressedInt32(&ammunition);
    }
    return ok;
}

bool SWeaponStateMessage::IsFinite() const
{
    return AllFinite({yaw, pitch}) && AllFinite(target);
}

void SSpawnPointStateMessage::Write(CBitStream& stream) const
{
    WriteHeader(stream, ID_SPAWN_POINT_STATE);
    stream.WriteCompressedUInt8(spawnPoint);
    stream.WriteBool(activated);
    stream.WriteBool(alive);
    stream.WriteFloat(value);
}

bool SSpawnPointStateMessage::Read(CBitStream& stream)
{
    bool ok = stream.ReadCompressedUInt8(&spawnPoint);
    ok = ok && stream.ReadBool(&activated);
    ok = ok && stream.ReadBool(&alive);
    ok = ok && stream.ReadFloat(&value);
    return ok;
}

bool SSpawnPointStateMessage::IsFinite() const
{
    return AllFinite({value});
}

void SSpawnPointUpdateMessage::Write(CBitStream& stream) const
{
    // The id comes from the record, so the sender sets it to 61 or 62 before writing. The two rows
    // of the table differ in reliability and channel, so the send parameters must be asked for
    // with the same id.
    WriteHeader(stream, id);
    stream.WriteCompressedUInt8(spawnPoint);
    stream.WriteBool(activated);
    stream.WriteFloat(value);
}

// Does not set id, which belongs to the header; until the caller copies it, an event looks like a
// periodic update.
bool SSpawnPointUpdateMessage::Read(CBitStream& stream)
{
    bool ok = stream.ReadCompressedUInt8(&spawnPoint);
    ok = ok && stream.ReadBool(&activated);
    ok = ok && stream.ReadFloat(&value);
    return ok;
}

bool SSpawnPointUpdateMessage::IsFinite() const
{
    return AllFinite({value});
}

void SVehicleHealthMessage::Write(CBitStream& stream) const
{
    WriteHeader(stream, ID_VEHICLE_HEALTH);
    stream.WriteCompressedUInt8(vehicle);
    stream.WriteFloat(health);
}

bool SVehicleHealthMessage::Read(CBitStream& stream)
{
    bool ok = stream.ReadCompressedUInt8(&vehicle);
    ok = ok && stream.ReadFloat(&health);
    return ok;
}

bool SVehicleHealthMessage::IsFinite() const
{
    return AllFinite({health});
}

std::uint8_t SWeaponHealthMessage::Id() const
{
    // A health of 0.5 gives 64; 0, a negative value or a NaN gives 65. The two ids have different
    // send parameters, so ask GetSendParameters with this answer and not with a fixed id.
    return health > 0.0f ? ID_WEAPON_HEALTH : ID_WEAPON_DESTROYED;
}

void SWeaponHealthMessage::Write(CBitStream& stream) const
{
    WriteHeader(stream, Id());
    stream.WriteCompressedUInt8(vehicle);
    stream.WriteCompressedUInt8(weapon);
    stream.WriteFloat(health);
}

// Reads the payload of both ids, which is the same, and does not compare the health with the id it
// came under.
bool SWeaponHealthMessage::Read(CBitStream& stream)
{
    bool ok = stream.ReadCompressedUInt8(&vehicle);
    ok = ok && stream.ReadCompressedUInt8(&weapon);
    ok = ok && stream.ReadFloat(&health);
    return ok;
}

bool SWeaponHealthMessage::IsFinite() const
{
    return AllFinite({health});
}

// Splits on the health as the weapon message does: above 0 is 66, anything else 67. Write calls
// this, so the health must be set before writing.
std::uint8_t STankPartHealthMessage::Id() const
{
    return health > 0.0f ? ID_TANK_PART_HEALTH : ID_TANK_PART_DESTROYED;
}

void STankPartHealthMessage::Write(CBitStream& stream) const
{
    WriteHeader(stream, Id());
    stream.WriteCompressedUInt8(part);
    stream.WriteFloat(health);
}

bool STankPartHealthMessage::Read(CBitStream& stream)
{
    bool ok = stream.ReadCompressedUInt8(&part);
    ok = ok && stream.ReadFloat(&health);
    return ok;
}

bool STankPartHealthMessage::IsFinite() const
{
    return AllFinite({health});
}

}  // namespace gd
