/*
 * Checks the byte form of the game's network messages by writing them to a bit stream and reading
 * them back, and checks how a message's age follows from two millisecond clocks. Small builders
 * supply filled messages; Written turns one into a packet and ReadPacket takes it apart, header
 * first. The tests hold the layouts to exact bit counts, and a table of largest forms drives both
 * the length limits and the reading of cut packets. A second table of setters puts a bad value
 * into one float at a time, to prove that IsFinite looks at it.
 */
#include "net/game_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "bit_stream_bytes.h"

namespace {

using namespace gd;
using gd::testing::Bytes;

// Write puts the header in as well, so the stream is a whole packet: its first byte is the message
// id, or 23 where a stamp goes before the id.
template <typename Message> CBitStream Written(const Message& message)
{
    CBitStream stream;
    message.Write(stream);
    return stream;
}

// Reads the header and then the message from packet bytes as a receiver does.
template <typename Message> bool ReadPacket(const std::vector<unsigned char>& bytes, Message* message)
{
    // The header has to be consumed first, because the message's Read goes on from where the
    // header ended. The id is not compared with the Message type here, so a test that cares about
    // it checks it through ReadMessageId.
    auto stream = CBitStream::CBitStreamFromData(bytes.data(), static_cast<int>(bytes.size()), false);
    SMessageHeader header;
    return ReadMessageHeader(stream, &header) && message->Read(stream);
}

SVehicleMotionMessage RoadWarriorMotion()
{
    SVehicleMotionMessage motion;
    // Four different bytes, so that a stamp written in the wrong byte order shows.
    motion.stamp = 0x01020304;
    motion.vehicle = 7;
    motion.steering = -0.5f;
    motion.throttle = 1.0f;
    motion.position = {1.0f, 2.0f, 3.0f};
    // Of unit length: 0.6 squared and 0.8 squared make 1.
    motion.orientation = {0.0f, 0.6f, 0.0f, 0.8f};
    // The velocities travel only while this is set; the largest form of a motion relies on it.
    motion.hasVelocities = true;
    motion.velocity = {4.0f, 5.0f, 6.0f};
    motion.angularVelocity = {0.1f, 0.2f, 0.3f};
    return motion;
}

SWeaponStateMessage FiringWeapon()
{
    SWeaponStateMessage state;
    state.stamp = 99;
    state.vehicle = 20;
    state.weapon = 3;
    // The fields from yaw on are in the packet only while this is set, so the largest form and the
    // round trip below both need it.
    state.firing = true;
    state.yaw = 0.25f;
    state.pitch = -0.125f;
    state.target = {10.0f, 20.0f, 30.0f};
    state.secondFlag = true;
    state.hasAmmunition = true;
    state.ammunition = 42;
    return state;
}

SVehicleStateMessage RoadWarriorState()
{
    SVehicleStateMessage state;
    // Too large for the five bits that a small index such as 7 takes in a motion.
    state.vehicle = 200;
    state.alive = true;
    state.type = 3;
    state.health = 75.0f;
    state.position = {1.0f, 2.0f, 3.0f};
    state.orientation = {0.0f, 0.0f, 0.0f, 1.0f};
    state.roadWarrior = true;
    state.player = true;
    state.name = "ANNA";
    return state;
}

SProjectileLaunchMessage Launch()
{
    SProjectileLaunchMessage launch;
    launch.stamp = 7;
    launch.owner = {0x0100007Fu, 6005, 0};
    launch.shot = 123456;
    launch.vehicle = 2;
    launch.effect = -3;
    launch.vectors = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    // Set so that the extra age is part of the packet; without it the launch would not be in its
    // longest form.
    launch.hasExtraAge = true;
    launch.extraAge = 0.75f;
    return launch;
}

TEST(GameMessageCodec, ClientReadyIsTheFourBytesOfItsId)
{
    // The three zero bytes after the id belong to the message, which is why the id alone fails to
    // read below.
    EXPECT_EQ(Bytes(Written(SClientReadyMessage{})), (std::vector<unsigned char>{48, 0, 0, 0}));
    SClientReadyMessage ready;
    EXPECT_FALSE(ReadPacket({48}, &ready)) << "a cut client-ready is no message";
}

TEST(GameMessageCodec, RoadWarriorMotionIsSixHeaderBytesAndItsFieldBits)
{
    const CBitStream stream = Written(RoadWarriorMotion());
    // Six header bytes (23, four of stamp, the id), five bits for vehicle 7, steering and
    // throttle, three floats of position, four of orientation, the velocity bit and two vectors of
    // three floats: 534 bits, sent as 67 bytes. The index is packed, so a larger vehicle number
    // would change the sum.
    EXPECT_EQ(stream.BitsUsed(), 6 * 8 + 5 + 32 + 32 + 96 + 128 + 1 + 96 + 96);
    const auto bytes = Bytes(stream);
    EXPECT_EQ(bytes[0], 23);
    EXPECT_EQ(bytes[1], 0x04) << "the stamp travels least significant byte first";
    EXPECT_EQ(bytes[5], ID_VEHICLE_MOTION);
    EXPECT_EQ(ReadMessageId(bytes.data(), static_cast<int>(bytes.size())), ID_VEHICLE_MOTION);

    SVehicleMotionMessage read;
    ASSERT_TRUE(ReadPacket(bytes, &read));
    EXPECT_EQ(read.vehicle, 7);
    // Exact comparison is right here, since a float travels in its full 32 bits and loses nothing.
    EXPECT_EQ(read.orientation, RoadWarriorMotion().orientation);
    EXPECT_EQ(read.angularVelocity, RoadWarriorMotion().angularVelocity);
    EXPECT_EQ(read.throttle, 1.0f);
}

TEST(GameMessageCodec, DroneMotionEndsAfterItsVelocityBit)
{
    // The velocities stay filled in at the sender. With the bit clear they are not written, which
    // saves 192 bits, and the receiver must end up with zeros and not with 4, 5, 6.
    SVehicleMotionMessage drone = RoadWarriorMotion();
    drone.hasVelocities = false;
    const CBitStream stream = Written(drone);
    EXPECT_EQ(stream.BitsUsed(), 6 * 8 + 5 + 32 + 32 + 96 + 128 + 1);
    SVehicleMotionMessage read;
    ASSERT_TRUE(ReadPacket(Bytes(stream), &read));
    EXPECT_FALSE(read.hasVelocities);
    EXPECT_EQ(read.velocity, (SVector3{0, 0, 0}));
    EXPECT_EQ(read.angularVelocity, (SVector3{0, 0, 0}));
}

TEST(GameMessageCodec, WeaponStateWithFiringClearIsThreeFields)
{
    SWeaponStateMessage idle = FiringWeapon();
    idle.firing = false;
    // The builder's 20 is replaced by a small index, so that vehicle and weapon take five bits
    // each in the sum below.
    idle.vehicle = 4;
    const CBitStream stream = Written(idle);
    EXPECT_EQ(stream.BitsUsed(), 6 * 8 + 5 + 5 + 1);

    // Bits after the clear firing bit are not the message's: a reader that went on would pick them up.
    auto bytes = Bytes(stream);
    // The message is 59 bits in 8 bytes. Twenty more bytes of ones are 160 bits, enough to fill
    // yaw, pitch and target with something other than zero if the reader did not stop.
    bytes.resize(bytes.size() + 20, 0xFF);
    SWeaponStateMessage read;
    ASSERT_TRUE(ReadPacket(bytes, &read));
    EXPECT_FALSE(read.firing);
    EXPECT_EQ(read.yaw, 0.0f);
    EXPECT_FALSE(read.hasAmmunition);

    SWeaponStateMessage firing;
    ASSERT_TRUE(ReadPacket(Bytes(Written(FiringWeapon())), &firing));
    EXPECT_EQ(firing.ammunition, 42);
    EXPECT_EQ(firing.target, FiringWeapon().target);
    EXPECT_TRUE(firing.secondFlag);
}

TEST(GameMessageCodec, NamesNeedTheirZeroAndKeepThirtyOneCharacters)
{
    SVehiclePlacementMessage placement;
    placement.vehicle = 1;
    // Nine characters over the limit: the name is shortened to 31 and the packet still reads, so a
    // long name is no error.
    placement.name = std::string(40, 'N');
    SVehiclePlacementMessage read;
    ASSERT_TRUE(ReadPacket(Bytes(Written(placement)), &read));
    EXPECT_EQ(read.name, std::string(31, 'N'));

    // The name is the packet's last field: its last byte is the zero.
    placement.name = "BOB";
    auto bytes = Bytes(Written(placement));
    // Makes sure that the byte overwritten next is the terminator. With it gone the name runs to
    // the packet's end without a zero, and the whole message is refused.
    ASSERT_EQ(bytes.back(), 0);
    bytes.back() = 'X';
    EXPECT_FALSE(ReadPacket(bytes, &read));

    placement.name = "A\tB";
    ASSERT_TRUE(ReadPacket(Bytes(Written(placement)), &read));
    EXPECT_EQ(read.name, "AB") << "control characters from a peer are left out";
    // Without its control characters this name is two spaces, which count as no name. The struct
    // still holds AB from the read before, so the empty name must really be stored.
    placement.name = " \t\x01 ";
    ASSERT_TRUE(ReadPacket(Bytes(Written(placement)), &read));
    EXPECT_EQ(read.name, "") << "nothing to show: no name";

    placement.name.clear();
    ASSERT_TRUE(ReadPacket(Bytes(Written(placement)), &read));
    EXPECT_EQ(read.name, "");
}

TEST(GameMessageCodec, ACutTimeStampReadsAsUnreadable)
{
    const unsigned char stamp[] = {23, 1, 2, 3, 4, 56};
    // Length 0 is an empty packet. Lengths 1 to 5 start with the stamp's id but end before the
    // message's id at index 5, and the 23 must not be returned in its place.
    for (int length = 0; length < 6; ++length) {
        EXPECT_EQ(ReadMessageId(stamp, length), kUnreadableMessageId) << length;
    }
    EXPECT_EQ(ReadMessageId(stamp, 6), 56);
    const unsigned char plain[] = {63};
    EXPECT_EQ(ReadMessageId(plain, 1), 63);
}

// Every message of every id in its largest form, and one of each id in an ordinary form.
struct SCodecCase {
    // The expected message id in decimal, compared with the id read from the packet; it also
    // labels failures.
    const char* name;
    CBitStream packet;
    // Hides the message's type, so that one list can hold them all. False when the header or the
    // message does not read.
    std::function<bool(const std::vector<unsigned char>&)> read;
};

// The packet is written at once, so later changes to the message do not reach it. The reader
// captures nothing: it keeps only the Message type, and reports success without handing back what
// it read.
template <typename Message> SCodecCase Case(const char* name, const Message& message)
{
    return {name, Written(message), [](const std::vector<unsigned char>& bytes) {
                Message read;
                return ReadPacket(bytes, &read);
            }};
}

// Small numbers are packed into fewer bits, so the indexes are 255, names have 31 characters and
// optional parts are switched on. A field added to a message needs its longest value here, or the
// exact length test no longer measures the longest form.
std::vector<SCodecCase> LargestForms()
{
    const float big = 1.0e30f;
    SJoinMessage join;
    join.roadWarrior = 255;
    // 1 << 30 is positive and has a bit set in its highest byte, so packing cannot drop leading
    // zero bytes.
    SMissionCountersMessage counters{1 << 30, 1 << 30, 1 << 30, 1 << 30};
    SVehicleFlagMessage flag{255, true};
    SVehicleStateMessage state = RoadWarriorState();
    state.type = 1 << 30;
    state.name = std::string(31, 'S');
    SVehiclePlacementMessage placement;
    placement.vehicle = 255;
    placement.type = 1 << 30;
    placement.name = std::string(31, 'P');
    SVehicleResetMessage reset{255, true};
    SVehicleMotionMessage motion = RoadWarriorMotion();
    motion.vehicle = 255;
    SProjectileLaunchMessage launch = Launch();
    launch.shot = 0xFFFFFFFFu;
    launch.vehicle = 255;
    launch.effect = 127;
    SProjectileExplodeMessage explode{{1, 2, 0}, 0xFFFFFFFFu};
    SWeaponStateMessage weapon = FiringWeapon();
    weapon.vehicle = 255;
    weapon.weapon = 255;
    weapon.ammunition = 1 << 30;
    SSpawnPointStateMessage spawnState{255, true, true, big};
    // One struct serves two ids, and its first field says which is written: 61 here, 62 for the
    // event below.
    SSpawnPointUpdateMessage update{ID_SPAWN_POINT_UPDATE, 255, true, big};
    SSpawnPointUpdateMessage event{ID_SPAWN_POINT_EVENT, 255, true, big};
    SVehicleHealthMessage health{255, big};
    SWeaponHealthMessage weaponHealth{255, 255, big};
    // The health picks the id: the same struct goes out as 64 with health left and as 65 at zero.
    // The tank part does likewise, 66 with health and 67 at -1.
    SWeaponHealthMessage weaponDestroyed{255, 255, 0.0f};
    STankPartHealthMessage part{255, big};
    STankPartHealthMessage partDestroyed{255, -1.0f};
    std::vector<SCodecCase> cases;
    cases.push_back(Case("48", SClientReadyMessage{}));
    cases.push_back(Case("49", join));
    cases.push_back(Case("50", counters));
    cases.push_back(Case("51", flag));
    cases.push_back(Case("52", SOwnCarStateMessage{motion}));
    cases.push_back(Case("53", state));
    cases.push_back(Case("54", placement));
    cases.push_back(Case("55", reset));
    cases.push_back(Case("56", motion));
    cases.push_back(Case("57", launch));
    cases.push_back(Case("58", explode));
    cases.push_back(Case("59", weapon));
    cases.push_back(Case("60", spawnState));
    cases.push_back(Case("61", update));
    cases.push_back(Case("62", event));
    cases.push_back(Case("63", health));
    cases.push_back(Case("64", weaponHealth));
    cases.push_back(Case("65", weaponDestroyed));
    cases.push_back(Case("66", part));
    cases.push_back(Case("67", partDestroyed));
    return cases;
}

// Equality and not a bound: a limit a byte too small would fall short of a legal message, and one
// too large would go unnoticed under a mere comparison. Id 47, just below the first in the list,
// has length 0.
TEST(GameMessageCodec, EveryLargestFormFitsItsIdsLongestLengthExactly)
{
    for (const SCodecCase& c : LargestForms()) {
        const auto bytes = Bytes(c.packet);
        const int id = ReadMessageId(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_EQ(std::to_string(id), c.name);
        EXPECT_EQ(static_cast<int>(bytes.size()), GetLongestMessageLength(id)) << c.name;
        EXPECT_TRUE(c.read(bytes)) << c.name;
    }
    EXPECT_EQ(GetLongestMessageLength(47), 0);
}

TEST(GameMessageCodec, EveryMessageCutAtAnyByteFailsToRead)
{
    for (const SCodecCase& c : LargestForms()) {
        const auto bytes = Bytes(c.packet);
        // Runs from the empty packet to one byte short. Even the last byte carries at least one
        // bit of the message, so losing it has to fail the read.
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            const std::vector<unsigned char> shorter(bytes.begin(), bytes.begin() + static_cast<long>(cut));
            EXPECT_FALSE(c.read(shorter)) << c.name << " cut to " << cut;
        }
    }
}

// Sets one float of a message to a value that is not finite.
template <typename Message> struct SFloatField {
    const char* name;
    std::function<void(Message&, float)> set;
};

template <typename Message>
void ExpectEveryFloatChecked(const Message& good, const std::vector<SFloatField<Message>>& fields)
{
    // If the good message were not finite to begin with, the checks below would pass without
    // proving anything. A failure here leaves only this helper; the calling test goes on to its
    // next message.
    ASSERT_TRUE(good.IsFinite());
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        for (const auto& field : fields) {
            // A fresh copy for each field, so that a bad value left from the field before cannot
            // hide one that IsFinite overlooks.
            Message message = good;
            field.set(message, bad);
            EXPECT_FALSE(message.IsFinite()) << field.name << " = " << bad;
        }
    }
}

// The lists are kept by hand: a float added to a message is tested only once it has a setter here.
TEST(GameMessageCodec, EveryFloatOfEveryMessageIsCheckedForFiniteness)
{
    using V = SVehicleMotionMessage;
    std::vector<SFloatField<V>> motion = {{"steering", [](V& m, float f) { m.steering = f; }},
                                          {"throttle", [](V& m, float f) { m.throttle = f; }}};
    for (int k = 0; k < 3; ++k) {
        // The index is captured by value, because the setter is called after the loop has ended.
        motion.push_back({"position", [k](V& m, float f) { m.position[k] = f; }});
        motion.push_back({"velocity", [k](V& m, float f) { m.velocity[k] = f; }});
        motion.push_back({"angular velocity", [k](V& m, float f) { m.angularVelocity[k] = f; }});
    }
    for (int k = 0; k < 4; ++k) {
        motion.push_back({"orientation", [k](V& m, float f) { m.orientation[k] = f; }});
    }
    ExpectEveryFloatChecked(RoadWarriorMotion(), motion);

    using S = SVehicleStateMessage;
    std::vector<SFloatField<S>> state = {{"health", [](S& m, float f) { m.health = f; }}};
    using P = SVehiclePlacementMessage;
    std::vector<SFloatField<P>> placement;
    for (int k = 0; k < 4; ++k) {
        state.push_back({"orientation", [k](S& m, float f) { m.orientation[k] = f; }});
        placement.push_back({"orientation", [k](P& m, float f) { m.orientation[k] = f; }});
        // Orientation has four components and position three, so the last turn of the loop adds
        // orientation only.
        if (k < 3) {
            state.push_back({"position", [k](S& m, float f) { m.position[k] = f; }});
            placement.push_back({"position", [k](P& m, float f) { m.position[k] = f; }});
        }
    }
    ExpectEveryFloatChecked(RoadWarriorState(), state);
    ExpectEveryFloatChecked(P{}, placement);

    using L = SProjectileLaunchMessage;
    std::vector<SFloatField<L>> launch = {{"extra age", [](L& m, float f) { m.extraAge = f; }}};
    for (int v = 0; v < 3; ++v) {
        for (int k = 0; k < 3; ++k) {
            launch.push_back({"vector", [v, k](L& m, float f) { m.vectors[v][k] = f; }});
        }
    }
    ExpectEveryFloatChecked(Launch(), launch);

    using W = SWeaponStateMessage;
    std::vector<SFloatField<W>> weapon = {{"yaw", [](W& m, float f) { m.yaw = f; }},
                                          {"pitch", [](W& m, float f) { m.pitch = f; }}};
    for (int k = 0; k < 3; ++k) {
        weapon.push_back({"target", [k](W& m, float f) { m.target[k] = f; }});
    }
    ExpectEveryFloatChecked(FiringWeapon(), weapon);

    // The message type is spelled out because empty braces give the compiler nothing to deduce it
    // from. A default message serves as the good one.
    ExpectEveryFloatChecked<SSpawnPointStateMessage>({}, {{"value", [](auto& m, float f) { m.value = f; }}});
    ExpectEveryFloatChecked<SSpawnPointUpdateMessage>({}, {{"value", [](auto& m, float f) { m.value = f; }}});
    ExpectEveryFloatChecked<SVehicleHealthMessage>({}, {{"health", [](auto& m, float f) { m.health = f; }}});
    ExpectEveryFloatChecked<SWeaponHealthMessage>({}, {{"health", [](auto& m, float f) { m.health = f; }}});
    ExpectEveryFloatChecked<STankPartHealthMessage>({}, {{"health", [](auto& m, float f) { m.health = f; }}});
}

TEST(GameMessageAge, AgesAreExactMillisecondsBoundedToTwoSeconds)
{
    struct SAgeCase {
        const char* name;
        std::uint32_t now;
        std::uint32_t stamp;
        float age;
    };
    // The difference is taken in wrapping 32-bit arithmetic before it becomes a float: 2 less
    // 0xFFFFFFFF is 3, so 3 ms. 1000 less 1500 is negative and counts as no age, and 9000 ms is
    // cut to the maximum.
    const SAgeCase cases[] = {
        {"fresh", 1000, 1000, 0.0f},
        {"a frame old", 1016, 1000, 0.016f},
        // After 4.7 hours of counter a float holds the stamps only to 2 ms.
        {"late in the counter", 0x01000003u, 0x01000000u, 0.003f},
        {"after 25 days", 0x80000001u, 0x80000000u, 0.001f},
        {"across the wrap", 2, 0xFFFFFFFFu, 0.003f},
        {"from the future", 1000, 1500, 0.0f},
        {"too old", 10000, 1000, kMaxMessageAgeSeconds},
    };
    for (const SAgeCase& c : cases) {
        // Tolerates only a few of the float's last digits, so an age of 3 ms that came out as 2 or
        // 4 would fail.
        EXPECT_FLOAT_EQ(GetMessageAgeSeconds(c.now, c.stamp), c.age) << c.name;
    }
}

}  // namespace
