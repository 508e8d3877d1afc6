// The senders of the game's messages: each checks its own condition, builds its message and hands it
// to the client, to one peer, or to every ready peer.
#include "net/multiplayer.h"

#include "net/net_client.h"
#include "net/net_server.h"
#include "net/wire_vectors.h"
#include "world/korvath_tank.h"
#include "world/mission_counters.h"
#include "world/projectile.h"
#include "world/spawn_point.h"
#include "world/weapon.h"
#include "world/wheeled_vehicle.h"
#include "world/world_entity.h"

namespace gd {

namespace {

// The stamp is the time of sending, not of firing, so a projectile already in flight needs its age
// added by the caller, as SendProjectileTo does. The values are not checked here: both callers
// test IsFinite before they send.
SProjectileLaunchMessage LaunchOf(const CProjectile& projectile, std::uint8_t launcher)
{
    SProjectileLaunchMessage launch;
    launch.stamp = GetNetTime();
    launch.owner = projectile.ownerPeer;
    launch.shot = projectile.shotNumber;
    launch.vehicle = launcher;
    launch.effect = static_cast<std::int8_t>(projectile.effectIndex);
    launch.vectors = {ToWire(projectile.start), ToWire(projectile.control), ToWire(projectile.end)};
    return launch;
}

// Works for any message with a Write that takes a stream. Nothing here adds the message id, so
// Write has to put it in itself; the id that senders give to GetSendParameters only picks how the
// message travels.
template <typename Message> CBitStream Packed(const Message& message, int bytes = 32)
{
    CBitStream stream(bytes);
    message.Write(stream);
    return stream;
}

// Shared by the regular motions and the corrections, so both describe a vehicle in the same way.
// It takes the values as they are, and callers must test IsFinite on the result.
SVehicleMotionMessage MotionOf(const CVehicle& vehicle)
{
    SVehicleMotionMessage motion;
    motion.stamp = GetNetTime();
    motion.vehicle = vehicle.slot;
    motion.steering = vehicle.steering;
    motion.throttle = vehicle.throttle;
    motion.position = ToWire(vehicle.position);
    motion.orientation = ToWire(vehicle.orientation);
    // A car off full simulation still moves at its velocity: without it, the others would see a far car
    // stand between its motions and then jump.
    motion.hasVelocities = !vehicle.IsDrone() && !vehicle.IsKorvathTank();
    // For a drone or the Korvath tank both velocities keep their default values, and hasVelocities
    // tells the reader not to expect them.
    if (motion.hasVelocities) {
        motion.velocity = ToWire(vehicle.velocity);
        motion.angularVelocity = ToWire(vehicle.angularVelocity);
    }
    return motion;
}

}  // namespace

void CMultiplayer::SendClientReady()
{
    if (m_client) {
        m_client->SendReady();
    }
}

// Works in two ways. A named peer gets the counters at once, whatever was sent before, while
// UNASSIGNED_PLAYER_ID means a broadcast, which goes out only when one of the four values differs
// from the last broadcast.
void CMultiplayer::SendMissionCounters(const CWorldEntity& world, const netlib::SPeerId& peer)
{
    if (!IsServerActive()) {
        return;
    }
    const SMissionCountersMessage counters{world.levelDef.iReinforcePoints, GetTankersLost(), GetTankersRescued(),
                                           GetFuelDepotsDestroyed()};
    const SSendParameters send = GetSendParameters(ID_MISSION_COUNTERS);
    // Leaves m_lastCounters alone, so telling one peer never holds back a broadcast. If the last
    // broadcast had 0 tankers lost and one peer is told 1, the next broadcast still sees 1 against
    // 0 and goes out to the others.
    if (peer != netlib::UNASSIGNED_PLAYER_ID) {
        SendTo(peer, Packed(counters), send);
        return;
    }
    const std::array<std::int32_t, 4> values{counters.reinforcePoints, counters.tankersLost, counters.tankersRescued,
                                             counters.fuelDepotsDestroyed};
    if (values == m_lastCounters) {
        return;
    }
    m_lastCounters = values;
    Send(Packed(counters), send, nullptr);
}

void CMultiplayer::SendVehicleFlag(const CVehicle& vehicle)
{
    if (!m_client || !IsLocalSender(vehicle) || !vehicle.IsRoadWarrior()) {
        return;
    }
    // The static_cast checks nothing at run time. It relies on the IsRoadWarrior test above, which
    // must stay in front of it.
    const bool equipment = static_cast<const CWheeledVehicle&>(vehicle).equipment;
    Send(Packed(SVehicleFlagMessage{vehicle.slot, equipment}), GetSendParameters(ID_VEHICLE_FLAG), nullptr);
}

void CMultiplayer::SendVehicleStateTo(const netlib::SPeerId& peer, const CVehicle& vehicle)
{
    // The owner is left out: it is not told the state of the car it drives itself.
    if (!IsServerActive() || vehicle.ownerPeer == peer) {
        return;
    }
    SVehicleStateMessage state;
    state.vehicle = vehicle.slot;
    state.alive = vehicle.alive;
    state.type = vehicle.vehicleType;
    state.health = vehicle.health;
    state.position = ToWire(vehicle.position);
    state.orientation = ToWire(vehicle.orientation);
    state.roadWarrior = vehicle.IsRoadWarrior();
    state.player = vehicle.playerDriven;
    state.name = vehicle.screenName;
    SendTo(peer, Packed(state), GetSendParameters(ID_VEHICLE_STATE));
}

void CMultiplayer::SendVehiclePlacement(const CVehicle& vehicle)
{
    if (!IsNetworked() || !IsLocalSender(vehicle)) {
        return;
    }
    SVehiclePlacementMessage placement;
    placement.vehicle = vehicle.slot;
    placement.type = vehicle.vehicleType;
    placement.position = ToWire(vehicle.position);
    placement.orientation = ToWire(vehicle.orientation);
    placement.player = vehicle.playerDriven;
    // A name only when the driver renamed the car since it last came into play.
    if (vehicle.IsRoadWarrior() && vehicle.screenName != vehicle.playerName) {
        placement.name = vehicle.screenName;
    }
    Send(Packed(placement, 64), GetSendParameters(ID_VEHICLE_PLACEMENT), nullptr);
}

// Passes on a placement with the position and orientation the server's own vehicle has now, so it
// must be called after the vehicle was put down. Type, name and player flag stay as they came in;
// the parameter is a copy, so the caller's message does not change.
void CMultiplayer::SendPlacementAsPut(SVehiclePlacementMessage placement)
{
    const CWorldEntity* world = GetWorld();
    const CVehicle* vehicle = world ? world->GetVehicle(placement.vehicle) : nullptr;
    if (!IsServerActive() || !vehicle) {
        return;
    }
    placement.position = ToWire(vehicle->position);
    placement.orientation = ToWire(vehicle->orientation);
    Send(Packed(placement, 64), GetSendParameters(ID_VEHICLE_PLACEMENT), nullptr);
}

// Who may announce a reset depends on why it happens. NoteCarLeftPlay comes before that choice, so
// it also runs when this side sends nothing.
void CMultiplayer::SendVehicleReset(const CVehicle& vehicle)
{
    NoteCarLeftPlay(vehicle);
    const bool destroyed = vehicle.health <= 0.0f;
    bool sends = false;
    if (destroyed) {
        // The server announces the destruction of any vehicle, but a client only that of its own
        // car by suicide. A client's car at health 0 without the suicide flag therefore sends
        // nothing from the client and waits for the server's word.
        sends = IsServerActive() || (m_client && IsLocalSender(vehicle) && vehicle.suicide);
    } else {
        // A reset with health left is announced by the side that sends for the vehicle, be it host
        // or client.
        sends = IsNetworked() && IsLocalSender(vehicle);
    }
    if (sends) {
        Send(Packed(SVehicleResetMessage{vehicle.slot, destroyed}), GetSendParameters(ID_VEHICLE_RESET), nullptr);
    }
}

void CMultiplayer::SendVehicleMotion(const CVehicle& vehicle)
{
    // The server tells where its physics has a client's car too, to everyone but its owner, who hears it as
    // the host's state of its own car.
    const bool forItsOwner = IsServerActive() && vehicle.IsDrivenForItsOwner();
    if (!IsNetworked() || (!IsLocalSender(vehicle) && !forItsOwner)) {
        return;
    }
    const SVehicleMotionMessage motion = MotionOf(vehicle);
    // A motion with a NaN or infinite value is dropped whole, so that it cannot spread to the
    // other machines; the next good one takes its place.
    if (!motion.IsFinite()) {
        return;
    }
    if (forItsOwner) {
        // The owner is named here as the peer to leave out, since it gets the same motion below
        // under another id.
        SendPerPeer(Packed(motion, 64), vehicle.ownerPeer, GetSendParameters(ID_VEHICLE_MOTION), &vehicle);
        // Its owner hears the host's state of it too, and eases its car towards it.
        SendTo(vehicle.ownerPeer, Packed(SOwnCarStateMessage{motion}, 64), GetSendParameters(ID_OWN_CAR_STATE));
    } else {
        Send(Packed(motion, 64), GetSendParameters(ID_VEHICLE_MOTION), &vehicle);
    }
}

// Goes to the owner as a plain ID_VEHICLE_MOTION and not as the ID_OWN_CAR_STATE that
// SendVehicleMotion uses, so the owner reads it as a motion of the car and not as a state to ease
// towards.
void CMultiplayer::SendMotionCorrection(const netlib::SPeerId& owner, const CVehicle& vehicle)
{
    const SVehicleMotionMessage motion = MotionOf(vehicle);
    if (IsServerActive() && motion.IsFinite()) {
        SendTo(owner, Packed(motion, 64), GetSendParameters(ID_VEHICLE_MOTION));
    }
}

// The slot comes from the launcher given by the caller, whose sender rights were just tested;
// SendProjectileTo has no launcher at hand and uses the slot stored in the projectile.
void CMultiplayer::SendProjectileSpawn(const CVehicle& launcher, const CProjectile& projectile)
{
    if (!IsNetworked() || !IsLocalSender(launcher)) {
        return;
    }
    const SProjectileLaunchMessage launch = LaunchOf(projectile, launcher.slot);
    if (launch.IsFinite()) {
        Send(Packed(launch, 64), GetSendParameters(ID_PROJECTILE_LAUNCH), nullptr);
    }
}

void CMultiplayer::SendProjectileTo(const netlib::SPeerId& peer, const CProjectile& projectile)
{
    if (!IsServerActive()) {
        return;
    }
    SProjectileLaunchMessage launch = LaunchOf(projectile, projectile.launcherSlot);
    launch.hasExtraAge = true;
    // Makes up for the stamp being the time of sending: a projectile of age 1.5 goes out with a
    // stamp of now and an extra age of 1.5, from which the peer can place it along its path.
    launch.extraAge = projectile.age;
    if (launch.IsFinite()) {
        SendTo(peer, Packed(launch, 64), GetSendParameters(ID_PROJECTILE_LAUNCH));
    }
}

void CMultiplayer::SendProjectileExplode(const CProjectile& projectile)
{
    if (IsServerActive()) {
        // Owner and shot number are the same pair the launch message carried, and together they
        // tell the receiver which projectile ends.
        Send(Packed(SProjectileExplodeMessage{projectile.ownerPeer, projectile.shotNumber}),
             GetSendParameters(ID_PROJECTILE_EXPLODE), nullptr);
    }
}

void CMultiplayer::SendWeaponState(const CVehicle& owner, const CWeapon& weapon)
{
    if (!IsNetworked() || !IsLocalSender(owner)) {
        return;
    }
    SWeaponStateMessage state;
    state.stamp = GetNetTime();
    state.vehicle = owner.slot;
    state.weapon = weapon.listIndex;
    state.firing = weapon.engaged;
    state.yaw = weapon.yaw;
    state.pitch = weapon.pitch;
    state.target = ToWire(weapon.aimVector);
    state.secondFlag = weapon.triggerHeld;
    // The count is filled in below in either case, and this flag says whether it counts: only for
    // a road warrior whose trigger is held.
    state.hasAmmunition = owner.IsRoadWarrior() && weapon.triggerHeld;
    state.ammunition = weapon.ammo;
    if (state.IsFinite()) {
        Send(Packed(state, 32), GetSendParameters(ID_WEAPON_STATE), nullptr);
    }
}

void CMultiplayer::SendSpawnPointStateTo(const netlib::SPeerId& peer, const CSpawnPoint& building)
{
    if (!IsServerActive()) {
        return;
    }
    // One field serves two meanings, and the activated flag sent beside it tells which. An
    // activated building with health 80 sends 80; one not yet activated with repair progress 0.4
    // sends 0.4.
    const float value = building.activated ? building.health : building.repairProgress;
    SendTo(peer, Packed(SSpawnPointStateMessage{building.listIndex, building.activated, building.alive, value}),
           GetSendParameters(ID_SPAWN_POINT_STATE));
}

void CMultiplayer::SendSpawnPointCapture(const CSpawnPoint& building, int kind)
{
    if (!IsServerActive()) {
        return;
    }
    // Kind 0 is an update and any other value an event. The same id goes into the message and into
    // the choice of send parameters, so the two cannot disagree.
    const std::uint8_t id = kind == 0 ? ID_SPAWN_POINT_UPDATE : ID_SPAWN_POINT_EVENT;
    const float value = building.activated ? building.health : building.repairProgress;
    Send(Packed(SSpawnPointUpdateMessage{id, building.listIndex, building.activated, value}), GetSendParameters(id),
         nullptr);
}

void CMultiplayer::SendVehicleHealth(const CVehicle& vehicle)
{
    if (IsServerActive()) {
        Send(Packed(SVehicleHealthMessage{vehicle.slot, vehicle.health}), GetSendParameters(ID_VEHICLE_HEALTH),
             &vehicle);
    }
}

void CMultiplayer::SendWeaponHealth(const CVehicle& owner, const CWeapon& weapon)
{
    if (!IsServerActive()) {
        return;
    }
    const SWeaponHealthMessage health{owner.slot, weapon.listIndex, weapon.health};
    // The message picks its own id from its contents, so it must be built before the send
    // parameters can be looked up. Only the ID_WEAPON_HEALTH form is sent with its vehicle.
    const std::uint8_t id = health.Id();
    Send(Packed(health), GetSendParameters(id), id == ID_WEAPON_HEALTH ? &owner : nullptr);
}

void CMultiplayer::SendKorvathHealth(std::int32_t part, float health)
{
    // The range test has to come before the cast to one byte below, where 256 would turn into part
    // 0 and -1 into 255.
    if (!IsServerActive() || part < 0 || part > 2) {
        return;
    }
    const STankPartHealthMessage message{static_cast<std::uint8_t>(part), health};
    const std::uint8_t id = message.Id();
    const CWorldEntity* world = GetWorld();
    // Without a world the tank is null and the message still goes out, just not tied to a vehicle.
    const CVehicle* tank = world ? world->korvathTank : nullptr;
    Send(Packed(message), GetSendParameters(id), id == ID_TANK_PART_HEALTH ? tank : nullptr);
}

}  // namespace gd
