// The readers of the game's messages. A message acts only when all its reads succeeded, its floats
// are finite and the entities it names exist. On the server a message about a vehicle acts only when
// its sender owns that vehicle and claims no more than the server believes of its own car
// (net/client_claims.h), and is relayed to the other ready peers only when it acted; refusals are
// counted against the sender.
#include "net/multiplayer.h"

#include "base/timer.h"
#include "base/vehicle_class.h"
#include "net/client_claims.h"
#include "net/multiplayer_game.h"
#include "net/net_client.h"
#include "net/net_server.h"
#include "net/wire_vectors.h"
#include "physics/spatial_helpers.h"
#include "platform/win32/message_box.h"
#include "world/korvath_tank.h"
#include "world/mission_counters.h"
#include "world/projectile.h"
#include "world/spawn_point.h"
#include "world/weapon.h"
#include "world/wheeled_vehicle.h"
#include "world/world_entity.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace gd {

namespace {

constexpr float kCapturedValue = 100.0f;
// A client may launch this many missiles at once after a pause, so that launches bunched by the
// network pass.
constexpr float kLaunchBurst = 2.0f;
// A correction's log line gives the distance in whole units up to this; a body the host has thrown
// beyond it is that far at least.
constexpr float kFarthestLogged = 1.0e6f;

// An address's last placement holds back the next one no longer than the longest preparation of a class
// a player may take.
double LongestPlacementPreparation(const CWorldEntity& world)
{
    double longest = 0.0;
    for (std::int32_t type = kVehicleClassLight; type <= kVehicleClassHeavy; ++type) {
        longest = std::max(longest, PlacementPreparationSeconds(world, type));
    }
    return longest;
}

// The vehicle stands where the placement put it: its height is the ground's business of each machine.
bool StandsAt(const CVehicle& vehicle, const Vec3& position, const ox::Quaternion& orientation)
{
    const Vec3& p = vehicle.position;
    const ox::Quaternion& q = vehicle.orientation;
    return p.x == position.x && p.z == position.z && q.x == orientation.x && q.y == orientation.y &&
           q.z == orientation.z && q.w == orientation.w;
}

// A stream over the packet with the header read; false when the packet is longer than any message
// of its id or its header is cut short.
bool OpenMessage(const netlib::Packet& packet, CBitStream* stream, SMessageHeader* header)
{
    const int length = static_cast<int>(packet.length);
    const int id = ReadMessageId(packet.data, length);
    if (!IsGameMessageId(id) || length > GetLongestMessageLength(id)) {
        return false;
    }
    *stream = CBitStream::CBitStreamFromData(packet.data, length, false);
    return ReadMessageHeader(*stream, header);
}

}  // namespace

float CMultiplayer::MessageAge(const SMessageHeader& header, const netlib::SPeerId* sender) const
{
    const float stated = header.stamped ? GetMessageAgeSeconds(GetNetTime(), header.stamp) : 0.0f;
    return sender && m_server ? BelievedMessageAge(stated, m_server->Interface().GetAveragePing(*sender)) : stated;
}

CVehicle* CMultiplayer::VehicleFromSender(std::uint8_t index, const netlib::SPeerId* sender)
{
    CWorldEntity* world = GetWorld();
    CVehicle* vehicle = world ? world->GetVehicle(index) : nullptr;
    if (!vehicle) {
        return nullptr;
    }
    if (sender && vehicle->ownerPeer != *sender) {
        Refuse(*sender, "a message about a vehicle it does not own");
        return nullptr;
    }
    // A client is the one that sends for its own car: news of it from elsewhere is stale.
    if (!sender && vehicle->isLocalPlayer) {
        return nullptr;
    }
    return vehicle;
}

bool CMultiplayer::ApplyVehicleFlag(CBitStream& stream, const netlib::SPeerId* sender)
{
    SVehicleFlagMessage flag;
    if (!flag.Read(stream)) {
        return false;
    }
    CVehicle* vehicle = VehicleFromSender(flag.vehicle, sender);
    if (!vehicle || !vehicle->IsRoadWarrior() || !vehicle->alive) {
        return false;
    }
    auto& car = static_cast<CWheeledVehicle&>(*vehicle);
    car.equipment = flag.equipment;
    car.equipmentChanged = true;
    return true;
}

bool CMultiplayer::ApplyVehiclePlacement(CBitStream& stream, const netlib::SPeerId* sender,
                                         std::optional<SVehiclePlacementMessage>* moved)
{
    SVehiclePlacementMessage placement;
    if (!placement.Read(stream) || !placement.IsFinite()) {
        return false;
    }
    CWorldEntity* world = GetWorld();
    // The server speaks of a client's own car only when it put the car down elsewhere than the client.
    CVehicle* vehicle = sender  ? VehicleFromSender(placement.vehicle, sender)
                        : world ? world->GetVehicle(placement.vehicle)
                                : nullptr;
    if (!vehicle || !world) {
        return false;
    }
    const Vec3 sentPosition = FromWire(placement.position);
    const ox::Quaternion sentOrientation = FromWire(placement.orientation);
    if (!sender && vehicle->isLocalPlayer) {
        vehicle->PutDownAtRest(sentPosition, sentOrientation);
        return true;
    }
    if (sender && !TakePlacementClaim(*sender, *vehicle, placement)) {
        return false;
    }
    const std::string& name = placement.name;
    std::string chat;
    // A player taking the car is said here; one giving it back was said when the player left.
    if (placement.player && !vehicle->playerDriven) {
        if (!name.empty()) {
            chat = name + " joined the game";
        }
    } else if (placement.player && !name.empty() && name != vehicle->screenName && !IsAPlayersName(name)) {
        chat = vehicle->screenName + " changed their name to " + name;
    }
    // The name goes in before the spawn, which keeps it as the name of this life; a spawn the vehicle
    // refuses takes the name and the flag back and says nothing.
    const std::string oldName = vehicle->screenName;
    const bool oldFlag = vehicle->playerDriven;
    vehicle->playerDriven = placement.player;
    if (!name.empty()) {
        vehicle->screenName = name;
    }
    const bool entersPlay = !vehicle->inPlay;
    if (!vehicle->Spawn(placement.type, sentPosition, sentOrientation)) {
        vehicle->screenName = oldName;
        vehicle->playerDriven = oldFlag;
        if (sender) {
            Refuse(*sender, "a placement its vehicle could not take");
        }
        return false;
    }
    if (!chat.empty()) {
        world->ShowChatText(chat);
    }
    if (sender && !name.empty() && name != oldName) {
        TakeRename(*sender, name);
    }
    SPlayerInfo* player = sender ? FindPeer(*sender) : nullptr;
    if (player) {
        player->claimDrift.Restart();
        m_placements.Note(sender->binaryAddress, GetTimer().GetTime(), LongestPlacementPreparation(*world));
    }
    if (entersPlay && !StandsAt(*vehicle, sentPosition, sentOrientation)) {
        if (moved) {
            *moved = placement;
        }
        // Its owner drives on from where it asked to be put until it hears where the server put the car.
        if (player) {
            player->motionsStaleUntil = GetTimer().GetTime() + BelievedRoundTrip(*sender);
        }
    }
    return true;
}

bool CMultiplayer::IsAPlayersName(const std::string& name) const
{
    return std::any_of(m_players.begin(), m_players.end(),
                       [&name](const auto& player) { return player.second->name == name; });
}

bool CMultiplayer::TakePlacementClaim(const netlib::SPeerId& sender, CVehicle& vehicle,
                                      const SVehiclePlacementMessage& placement)
{
    const CWorldEntity* world = GetWorld();
    if (!world || !IsPlacementClaimable(*world, vehicle, placement)) {
        Refuse(sender, "a placement outside the spawn rules");
        return false;
    }
    if (!KeepsSpawnPaceAndNameRule(sender, *world, vehicle, placement)) {
        return false;
    }
    return true;
}

bool CMultiplayer::KeepsSpawnPaceAndNameRule(const netlib::SPeerId& sender, const CWorldEntity& world,
                                             const CVehicle& vehicle, const SVehiclePlacementMessage& placement)
{
    SPlayerInfo* player = FindPeer(sender);
    if (!player) {
        return false;
    }
    if (!IsPlacementPrepared(sender, *player, world, placement.type)) {
        player->heldPlacement = placement;
        return false;
    }
    // A name it carries is a rename as one in the player's static data is.
    return placement.name.empty() || placement.name == vehicle.screenName || MayRename(sender, *player);
}

bool CMultiplayer::IsPlacementPrepared(const netlib::SPeerId& peer, const SPlayerInfo& player,
                                       const CWorldEntity& world, std::int32_t type) const
{
    const double now = GetTimer().GetTime();
    const double preparation = PlacementPreparationSeconds(world, type);
    return now - player.preparationStart >= preparation && m_placements.Allows(peer.binaryAddress, now, preparation);
}

double CMultiplayer::BelievedRoundTrip(const netlib::SPeerId& peer) const
{
    const int ping = m_server ? m_server->Interface().GetAveragePing(peer) : -1;
    return 2.0 * BelievedMessageAge(kMaxMessageAgeSeconds, ping);
}

bool CMultiplayer::TakeMotionClaim(const netlib::SPeerId& sender, CVehicle& vehicle,
                                   const SVehicleMotionMessage& motion, const SMessageHeader& header, float age)
{
    SPlayerInfo* player = FindPeer(sender);
    if (!player) {
        return false;
    }
    const double now = GetTimer().GetTime();
    if (now < player->motionsStaleUntil) {
        return false;
    }
    const Vec3 claimed = FromWire(motion.position);
    // No car gets off the valley's ground: such a claim is refused, and its client told where its car is.
    const bool offTheValley = !IsOnTheLevelsGround(claimed);
    if (offTheValley) {
        Refuse(sender, "a motion off the valley's ground");
    }
    const Vec3 claimedVelocity = CapLength(FromWire(motion.velocity), MotionSpeedBound(vehicle));
    const float speed = claimedVelocity.Length();
    // A silence is its client's, on the clock of its stamps; an unstamped claim has only the server's.
    Vec3 stillClaimed;
    const bool endsSilence =
        header.stamped ? player->claimDrift.TakeSent(header.stamp) : !vehicle.ClaimedPlaceNow(&stillClaimed);
    const float parting = endsSilence ? CClaimDrift::PartingSpeed(claimedVelocity, FromWire(motion.orientation),
                                                                  vehicle.velocity, vehicle.orientation)
                                      : 0.0f;
    // The claim is measured where its car has gone on to since it was sent, as the host's body has: taken
    // where it was sent, a claim a moment late would lie behind the body by its speed times the lateness.
    const float drift =
        (claimed + claimedVelocity * age - vehicle.position).Length() + parting * CClaimDrift::kSilencePartingSeconds;
    const bool apart = offTheValley || player->claimDrift.ShowsApart(drift, speed, now, endsSilence);
    if (!apart || (player->lastCorrectionTime >= 0.0 && now - player->lastCorrectionTime < kCorrectionSeconds)) {
        return !offTheValley;
    }
    // The client drives a car the server does not have where it says: it is told where the server has
    // it, and what it sent before it heard so is dropped.
    player->lastCorrectionTime = now;
    ++player->corrections;
    player->motionsStaleUntil = now + BelievedRoundTrip(sender);
    player->claimDrift.Forget();
    SendMotionCorrection(sender, vehicle);
    OutputDebugStringA(("net: told " + netlib::PeerIdText(sender) + " where its car is, " +
                        std::to_string(std::lround(std::fmin(drift, kFarthestLogged))) + " units from its claim (" +
                        std::to_string(player->corrections) + " times)\n")
                           .c_str());
    return false;
}

bool CMultiplayer::TakeLaunchClaim(const netlib::SPeerId& sender, CVehicle& launcher,
                                   const SProjectileLaunchMessage& launch, float age)
{
    SPlayerInfo* player = FindPeer(sender);
    CWeapon* weapon = ClaimedLauncher(launcher, launch, age);
    if (!player || !weapon) {
        Refuse(sender, "a launch its car cannot make");
        return false;
    }
    const float interval = weapon->shotInterval;
    const double now = GetTimer().GetTime();
    const float earned = interval > 0.0f ? static_cast<float>(now - player->launchCreditTime) / interval : kLaunchBurst;
    player->launchCredit = std::min(kLaunchBurst, player->launchCredit + earned);
    player->launchCreditTime = now;
    if (player->launchCredit < 1.0f) {
        Refuse(sender, "a launch faster than its weapon fires");
        return false;
    }
    // Counted as the weapon counts the shots of a car this machine sends for; the client's own copy
    // spends one for each launch it sends, and both fill up at the same buildings.
    if (weapon->ammo < 1) {
        Refuse(sender, "a launch from an empty weapon");
        return false;
    }
    player->launchCredit -= 1.0f;
    --weapon->ammo;
    return true;
}

bool CMultiplayer::ApplyVehicleReset(CBitStream& stream, const netlib::SPeerId* sender)
{
    SVehicleResetMessage reset;
    if (!reset.Read(stream)) {
        return false;
    }
    // The server reports the end of a client's car too: a client takes resets of its own car.
    CWorldEntity* world = GetWorld();
    CVehicle* vehicle = sender  ? VehicleFromSender(reset.vehicle, sender)
                        : world ? world->GetVehicle(reset.vehicle)
                                : nullptr;
    if (!vehicle) {
        return false;
    }
    // A client resets its car once a life: while it is in play and alive. A reset of a car out of play
    // changes nothing, and passed on it would cost every player's connection for nothing.
    if (sender && (!vehicle->inPlay || !vehicle->alive)) {
        Refuse(*sender, "a reset of a car out of play");
        return false;
    }
    if (reset.destroyed) {
        vehicle->SetHealth(0.0f);
    } else {
        vehicle->Reset();
    }
    return true;
}

CVehicle* CMultiplayer::ApplyVehicleMotion(CBitStream& stream, const SMessageHeader& header,
                                           const netlib::SPeerId* sender)
{
    SVehicleMotionMessage motion;
    if (!motion.Read(stream) || !motion.IsFinite()) {
        return nullptr;
    }
    // The server's motion of a client's own car is its correction of a motion it refused.
    CWorldEntity* world = GetWorld();
    CVehicle* own = !sender && world ? world->GetVehicle(motion.vehicle) : nullptr;
    CVehicle* vehicle = own && own->isLocalPlayer ? own : VehicleFromSender(motion.vehicle, sender);
    if (!vehicle || !vehicle->alive) {
        return nullptr;
    }
    const float age = MessageAge(header, sender);
    if (sender && !TakeMotionClaim(*sender, *vehicle, motion, header, age)) {
        return nullptr;
    }
    vehicle->ApplyNetworkMotion(FromWire(motion.position), FromWire(motion.orientation), FromWire(motion.velocity),
                                FromWire(motion.angularVelocity), motion.steering, motion.throttle, age);
    return vehicle;
}

void CMultiplayer::ApplyOwnCarState(CBitStream& stream, const SMessageHeader& header)
{
    SOwnCarStateMessage state;
    CWorldEntity* world = GetWorld();
    if (!world || !state.Read(stream) || !state.IsFinite()) {
        return;
    }
    const SVehicleMotionMessage& motion = state.motion;
    if (CVehicle* own = world->GetVehicle(motion.vehicle)) {
        own->TakeHostsState(FromWire(motion.position), FromWire(motion.orientation), FromWire(motion.velocity),
                            FromWire(motion.angularVelocity), MessageAge(header, nullptr));
    }
}

bool CMultiplayer::ApplyProjectileLaunch(CBitStream& stream, const SMessageHeader& header,
                                         const netlib::SPeerId* sender)
{
    SProjectileLaunchMessage launch;
    if (!launch.Read(stream) || !launch.IsFinite()) {
        return false;
    }
    if (sender && launch.owner != *sender) {
        Refuse(*sender, "a launch under another player's id");
        return false;
    }
    CWorldEntity* world = GetWorld();
    CVehicle* launcher = sender  ? VehicleFromSender(launch.vehicle, sender)
                         : world ? world->GetVehicle(launch.vehicle)
                                 : nullptr;
    if (!launcher || !world) {
        return false;
    }
    if (sender && !TakeLaunchClaim(*sender, *launcher, launch, MessageAge(header, sender))) {
        return false;
    }
    // Only the server's copy for a new peer carries a time in flight; a client's would move its
    // missile on at will.
    const float extraAge = !sender && launch.hasExtraAge ? launch.extraAge : 0.0f;
    const bool launched = world->SpawnProjectile(launch.owner, launch.shot, launch.vehicle, launch.effect,
                                                 FromWire(launch.vectors[0]), FromWire(launch.vectors[1]),
                                                 FromWire(launch.vectors[2]), MessageAge(header, sender) + extraAge);
    if (!launched && sender) {
        Refuse(*sender, "a launch the world could not fly");
    }
    return launched;
}

bool CMultiplayer::ApplyWeaponState(CBitStream& stream, const SMessageHeader& header, const netlib::SPeerId* sender)
{
    SWeaponStateMessage state;
    if (!state.Read(stream) || !state.IsFinite()) {
        return false;
    }
    CVehicle* vehicle = VehicleFromSender(state.vehicle, sender);
    CWeapon* weapon = vehicle && vehicle->alive ? vehicle->GetWeapon(state.weapon) : nullptr;
    if (!weapon) {
        return false;
    }
    // The server counts a client's launches itself: what the client says is left in its launcher
    // would fill it again.
    const bool hasAmmunition = state.hasAmmunition && (!sender || IsAmmunitionClaimable(*weapon));
    weapon->ApplyNetworkState(state.firing, state.yaw, state.pitch, FromWire(state.target), state.secondFlag,
                              hasAmmunition, state.ammunition, MessageAge(header, sender));
    return true;
}

void CMultiplayer::ReadOnServer(const netlib::Packet& packet)
{
    CBitStream stream;
    SMessageHeader header;
    if (!m_server || !OpenMessage(packet, &stream, &header)) {
        return;
    }
    const netlib::SPeerId& sender = packet.playerId;
    const SSendParameters send = GetSendParameters(header.id);
    // Relays go out as the packet came in, but for a time stamp, which says the age the server
    // believed: no other player moves the message on by more.
    const auto relay = [&]() {
        const auto believedMilliseconds = static_cast<std::uint32_t>(MessageAge(header, &sender) * 1000.0f);
        SendPerPeer(Restamped(packet.data, static_cast<int>(packet.length), GetNetTime() - believedMilliseconds),
                    sender, send, nullptr);
    };
    switch (header.id) {
    case ID_VEHICLE_FLAG:
        ApplyVehicleFlag(stream, &sender);
        break;
    case ID_VEHICLE_PLACEMENT: {
        // A car the server put down elsewhere is announced where it stands, to its own client too.
        std::optional<SVehiclePlacementMessage> moved;
        if (ApplyVehiclePlacement(stream, &sender, &moved)) {
            if (moved) {
                SendPlacementAsPut(*moved);
            } else {
                relay();
            }
        }
        break;
    }
    case ID_VEHICLE_RESET:
        if (ApplyVehicleReset(stream, &sender)) {
            relay();
        }
        break;
    case ID_VEHICLE_MOTION:
        // The others hear where the server's physics has the car, as of every car it simulates.
        ApplyVehicleMotion(stream, header, &sender);
        break;
    case ID_PROJECTILE_LAUNCH:
        if (ApplyProjectileLaunch(stream, header, &sender)) {
            relay();
        }
        break;
    case ID_WEAPON_STATE:
        if (ApplyWeaponState(stream, header, &sender)) {
            relay();
        }
        break;
    default:
        break;
    }
}

void CMultiplayer::ReadPreparedPlacements()
{
    const CWorldEntity* world = GetWorld();
    if (!world) {
        return;
    }
    std::vector<std::pair<netlib::SPeerId, SVehiclePlacementMessage>> prepared;
    for (const auto& [peer, player] : m_players) {
        const std::optional<SVehiclePlacementMessage>& held = player->heldPlacement;
        if (held && IsPlacementPrepared(peer, *player, *world, held->type)) {
            prepared.emplace_back(peer, *held);
            player->heldPlacement.reset();
        }
    }
    for (const auto& [peer, placement] : prepared) {
        CBitStream bytes(64);
        placement.Write(bytes);
        netlib::Packet packet;
        packet.bytes.assign(bytes.Data(), bytes.Data() + bytes.BytesUsed());
        packet.data = packet.bytes.data();
        packet.length = static_cast<unsigned>(packet.bytes.size());
        packet.bitSize = packet.length * 8;
        packet.playerId = peer;
        ReadOnServer(packet);
    }
}

void CMultiplayer::ReadOnClient(const netlib::Packet& packet)
{
    CBitStream stream;
    SMessageHeader header;
    if (!m_client || !OpenMessage(packet, &stream, &header)) {
        return;
    }
    switch (header.id) {
    case ID_VEHICLE_FLAG:
        ApplyVehicleFlag(stream, nullptr);
        break;
    case ID_VEHICLE_PLACEMENT:
        ApplyVehiclePlacement(stream, nullptr, nullptr);
        break;
    case ID_VEHICLE_RESET:
        ApplyVehicleReset(stream, nullptr);
        break;
    case ID_VEHICLE_MOTION:
        ApplyVehicleMotion(stream, header, nullptr);
        break;
    case ID_OWN_CAR_STATE:
        ApplyOwnCarState(stream, header);
        break;
    case ID_PROJECTILE_LAUNCH:
        ApplyProjectileLaunch(stream, header, nullptr);
        break;
    case ID_WEAPON_STATE:
        ApplyWeaponState(stream, header, nullptr);
        break;
    default:
        ApplyClientOnly(header.id, stream);
        break;
    }
}

void CMultiplayer::ApplyClientOnly(std::uint8_t id, CBitStream& stream)
{
    CWorldEntity* world = GetWorld();
    switch (id) {
    case ID_JOIN: {
        SJoinMessage join;
        if (join.Read(stream) && m_client->AwaitsJoin() && join.peer == m_client->GetLocalPeerId()) {
            m_client->MarkJoined();
            GetMultiplayerGame().StartClient(m_client->GetMapScript(), join.roadWarrior);
        }
        break;
    }
    case ID_MISSION_COUNTERS: {
        SMissionCountersMessage counters;
        if (counters.Read(stream)) {
            SetReinforcePoints(counters.reinforcePoints);
            SetTankersRescued(counters.tankersRescued);
            SetTankersLost(counters.tankersLost);
            SetFuelDepotsDestroyed(counters.fuelDepotsDestroyed);
            // Counters that come before the level would end a game not yet begun.
            if (world && world->HasLevel()) {
                CheckMissionEnd();
            }
        }
        break;
    }
    case ID_VEHICLE_STATE: {
        SVehicleStateMessage state;
        CVehicle* vehicle =
            state.Read(stream) && state.IsFinite() && world ? world->GetVehicle(state.vehicle) : nullptr;
        if (!vehicle) {
            break;
        }
        if (state.roadWarrior && vehicle->IsRoadWarrior()) {
            vehicle->playerDriven = state.player;
            if (!state.name.empty()) {
                vehicle->screenName = state.name;
            }
        }
        if (state.alive) {
            vehicle->Spawn(state.type, FromWire(state.position), FromWire(state.orientation));
            vehicle->SetHealth(state.health);
        }
        break;
    }
    case ID_PROJECTILE_EXPLODE: {
        SProjectileExplodeMessage explode;
        CProjectile* projectile =
            explode.Read(stream) && world ? world->FindProjectile(&explode.owner, explode.shot) : nullptr;
        if (projectile) {
            projectile->OnDestroyed();
        }
        break;
    }
    case ID_SPAWN_POINT_STATE: {
        SSpawnPointStateMessage state;
        CSpawnPoint* building =
            state.Read(stream) && state.IsFinite() && world ? world->GetSpawnPoint(state.spawnPoint) : nullptr;
        if (building) {
            building->ApplyNetworkState(state.activated, state.alive, state.value);
        }
        break;
    }
    case ID_SPAWN_POINT_UPDATE:
    case ID_SPAWN_POINT_EVENT: {
        SSpawnPointUpdateMessage update;
        CSpawnPoint* building =
            update.Read(stream) && update.IsFinite() && world ? world->GetSpawnPoint(update.spawnPoint) : nullptr;
        if (!building) {
            break;
        }
        if (update.activated) {
            if (!building->activated) {
                building->SetIsActivated(true, false, false);
            }
            if (building->health != update.value) {
                building->SetHealth(update.value);
                building->healthChanged = true;
            }
        } else {
            building->repairProgress = update.value;
            if (update.value > kCapturedValue) {
                building->SetIsActivated(true, false, false);
            }
        }
        break;
    }
    case ID_VEHICLE_HEALTH: {
        SVehicleHealthMessage health;
        CVehicle* vehicle =
            health.Read(stream) && health.IsFinite() && world ? world->GetVehicle(health.vehicle) : nullptr;
        if (vehicle) {
            vehicle->SetHealth(health.health);
        }
        break;
    }
    case ID_WEAPON_HEALTH:
    case ID_WEAPON_DESTROYED: {
        SWeaponHealthMessage health;
        CVehicle* vehicle =
            health.Read(stream) && health.IsFinite() && world ? world->GetVehicle(health.vehicle) : nullptr;
        if (CWeapon* weapon = vehicle ? vehicle->GetWeapon(health.weapon) : nullptr) {
            weapon->SetHealth(health.health);
        }
        break;
    }
    case ID_TANK_PART_HEALTH:
    case ID_TANK_PART_DESTROYED: {
        STankPartHealthMessage health;
        if (health.Read(stream) && health.IsFinite() && world && world->korvathTank) {
            world->korvathTank->SetPartHealth(health.part, health.health);
        }
        break;
    }
    default:
        break;
    }
}

}  // namespace gd
