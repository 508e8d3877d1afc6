// Feeds arbitrary packets to the game-message readers: the header, then the record of whatever id
// it names. A message that reads must write back to a packet that reads again and is no longer than
// its id's longest form.
#include "net/game_messages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Expects the stream just past its header, where the caller's header read leaves it. Message needs
// a default constructor, a Read that tells whether it succeeded, and a Write that puts the header
// before the record, since both are read back below.
template <typename Message> void ReadAndRewrite(gd::CBitStream& stream)
{
    Message message;
    // Arbitrary bytes often make no valid record, so a refused read is an ordinary end and not a
    // finding.
    if (!message.Read(stream)) {
        return;
    }
    gd::CBitStream rewritten;
    message.Write(rewritten);
    // The id is taken from the rewritten packet and not from the input, so the length limit is the
    // one for the id that Write put there.
    const int id = gd::ReadMessageId(rewritten.Data(), rewritten.BytesUsed());
    if (rewritten.BytesUsed() > gd::GetLongestMessageLength(id)) {
        // Aborting ends the process, which is how the fuzzer learns that this input broke a rule.
        std::abort();
    }
    gd::SMessageHeader header;
    Message again;
    // The header must be read first, as it moves the stream on to the record. Only the success of
    // the second read is checked; the values of the two messages are not compared.
    if (!gd::ReadMessageHeader(rewritten, &header) || !again.Read(rewritten)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int length = static_cast<int>(size);
    const std::uint8_t id = gd::ReadMessageId(data, length);
    // The stream borrows the fuzzer's bytes instead of copying them, so it must not outlive this
    // call.
    auto stream = gd::CBitStream::CBitStreamFromData(data, length, false);
    gd::SMessageHeader header;
    // The id is found in two ways, from the raw bytes and through the stream, and a packet on
    // which they differ goes no further.
    if (!gd::ReadMessageHeader(stream, &header) || header.id != id) {
        return 0;
    }
    switch (id) {
    case gd::ID_CLIENT_READY:
        ReadAndRewrite<gd::SClientReadyMessage>(stream);
        break;
    case gd::ID_JOIN:
        ReadAndRewrite<gd::SJoinMessage>(stream);
        break;
    case gd::ID_MISSION_COUNTERS:
        ReadAndRewrite<gd::SMissionCountersMessage>(stream);
        break;
    case gd::ID_VEHICLE_FLAG:
        ReadAndRewrite<gd::SVehicleFlagMessage>(stream);
        break;
    case gd::ID_OWN_CAR_STATE:
        ReadAndRewrite<gd::SOwnCarStateMessage>(stream);
        break;
    case gd::ID_VEHICLE_STATE:
        ReadAndRewrite<gd::SVehicleStateMessage>(stream);
        break;
    case gd::ID_VEHICLE_PLACEMENT:
        ReadAndRewrite<gd::SVehiclePlacementMessage>(stream);
        break;
    case gd::ID_VEHICLE_RESET:
        ReadAndRewrite<gd::SVehicleResetMessage>(stream);
        break;
    case gd::ID_VEHICLE_MOTION:
        ReadAndRewrite<gd::SVehicleMotionMessage>(stream);
        break;
    case gd::ID_PROJECTILE_LAUNCH:
        ReadAndRewrite<gd::SProjectileLaunchMessage>(stream);
        break;
    case gd::ID_PROJECTILE_EXPLODE:
        ReadAndRewrite<gd::SProjectileExplodeMessage>(stream);
        break;
    case gd::ID_WEAPON_STATE:
        ReadAndRewrite<gd::SWeaponStateMessage>(stream);
        break;
    case gd::ID_SPAWN_POINT_STATE:
        ReadAndRewrite<gd::SSpawnPointStateMessage>(stream);
        break;
    // Both ids carry the same record, as do the weapon and tank part pairs below, so one reader
    // serves each pair.
    case gd::ID_SPAWN_POINT_UPDATE:
    case gd::ID_SPAWN_POINT_EVENT:
        ReadAndRewrite<gd::SSpawnPointUpdateMessage>(stream);
        break;
    case gd::ID_VEHICLE_HEALTH:
        ReadAndRewrite<gd::SVehicleHealthMessage>(stream);
        break;
    case gd::ID_WEAPON_HEALTH:
    case gd::ID_WEAPON_DESTROYED:
        ReadAndRewrite<gd::SWeaponHealthMessage>(stream);
        break;
    case gd::ID_TANK_PART_HEALTH:
    case gd::ID_TANK_PART_DESTROYED:
        ReadAndRewrite<gd::STankPartHealthMessage>(stream);
        break;
    // An id without a case here has only its header read.
    default:
        break;
    }
    return 0;
}
