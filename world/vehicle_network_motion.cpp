// Motion received from the peers. On the server a peer's motion of its own car is a claim that the
// server's physics steers the car's body towards; on a client the server's motion of the client's own
// car is the server's word, taken into the body at once; any other car is put where the motion says:
// a teleport when the sender stands still, else the sent state moved on by the message's age when the
// previous motion came recently enough to trust the velocities.
#include "base/timer.h"
#include "physics/dynamics_engine.h"
#include "physics/physics.h"
#include "physics/spatial_helpers.h"
#include "world/definition_records.h"
#include "world/vehicle.h"
#include "world/world_network.h"

#include <algorithm>
#include <cmath>

namespace gd {

namespace {

constexpr float kExtrapolationWindow = 0.2f;
constexpr float kExtrapolationStep = 0.01f;
// A claim steers the body for this long after it was taken: twenty claims a second come from an
// honest owner, so an older one means the owner fell silent, and its car drives on as its last
// controls say rather than towards a place that no longer moves.
constexpr double kClaimSteersSeconds = 0.3;
// The server's word on this machine's own car is slid into over this long, up to this far; a car
// further from it is put there at once, as a slide that far would carry it through what stands between.
constexpr float kCorrectionSlideSeconds = 0.2f;
constexpr float kLongestCorrectionSlide = 40.0f;
// On a machine that draws a few frames a second the slide takes this many frames all the same, rather
// than showing as a jump in the one frame its fifth of a second fits in.
constexpr int kLeastCorrectionSlideFrames = 3;
// The host's state of this machine's own car, heard a few times a second, is eased towards at this share
// of what is left a second: its place no faster than this many units a second, its heading this many
// radians a second and its speed along the ground this many units a second each second. Slides too slow to
// see, that keep the two copies from drifting apart, so that the host tells the car where it is only after
// a crash the two machines saw differently. The host tells a car at once once it lies a few units and what
// it covers in 0.6 s apart; the easing leaves a car further off than that to the host's word.
constexpr float kHostsStateEaseRate = 2.0f;
constexpr float kHostsStateEaseSpeed = 10.0f;
constexpr float kHostsStateEaseTurn = 0.35f;
constexpr float kHostsStateEaseSpeedChange = 10.0f;
constexpr float kFarthestEased = 20.0f;
constexpr float kFarthestEasedSeconds = 0.6f;
// What the meter of a car driven for its owner may run below empty before its turbo stops: the
// owner's own machine spends it a frame or two earlier than its claims arrive.
constexpr float kTurboMeterGrace = 2.0f;
// How much later than the first claim after its owner let go of a pedal a claim may come, in seconds:
// the time between two claims and their lateness. The throttle falls at the owner's decay but for that.
constexpr float kLateClaimsSeconds = 0.1f;

// A control moved towards where its owner's machine has it, as a key moves it there: away from nothing it
// starts where a key starts it and rises at the rate; towards nothing, or no further than it is, it
// goes there at once.
float RampedTowards(float value, float target, float start, float rate, float dt)
{
    if (target == 0.0f || (target > 0.0f ? value >= target : value <= target)) {
        return target;
    }
    const float sign = target > 0.0f ? 1.0f : -1.0f;
    const float from = value * sign > 0.0f ? std::fabs(value) : 0.0f;
    const float ramped = std::fmax(from, start) + rate * std::fmin(dt, 1.0f);
    return sign * std::fmin(ramped, std::fabs(target));
}

struct SMovedOn {
    Vec3 position;
    ox::Quaternion orientation;
    Vec3 velocity;
};

// The state moved on by its velocities over the age, in steps of the physics, the velocity turning
// with the spin.
SMovedOn MoveOn(const Vec3& position, const ox::Quaternion& orientation, const Vec3& velocity,
                const Vec3& angularVelocity, float age)
{
    SMovedOn moved{position, orientation, velocity};
    const float spin = angularVelocity.Length();
    const Vec3 axis = spin > 0.0f ? angularVelocity / spin : Vec3();
    for (float remaining = age; remaining > 0.0f; remaining -= kExtrapolationStep) {
        const float step = remaining < kExtrapolationStep ? remaining : kExtrapolationStep;
        if (spin > 0.0f) {
            ox::Quaternion turn{0.0f, 0.0f, 0.0f, 1.0f};
            RotateOrientation(turn, axis, spin * step * kDegreesPerRadian);
            moved.velocity = QuaternionRotateVector(turn, moved.velocity);
        }
        AdvancePosition(moved.position, moved.velocity, step);
    }
    IntegrateAngularVelocity(moved.orientation, angularVelocity, age);
    return moved;
}

// The host's state of this machine's own car moved on to this machine's time: the host's body went on from
// there for as long as the state took to be read here, however slow either machine's frames; what of
// that time this machine's physics still owes (the frame under way's, which it steps after reading the
// network, and a stalled frame's, carried over the frames after it) it steps on from here.
SMovedOn HostsStateNow(const Vec3& position, const ox::Quaternion& orientation, const Vec3& velocity,
                       const Vec3& angularVelocity, float age)
{
    const float owed = GetDynamicsEngine()->TimeOwedToTheClock();
    const float movedOn = std::clamp(age - owed, 0.0f, CDynamicsEngine::MostCarriedTime());
    return MoveOn(position, orientation, velocity, angularVelocity, movedOn);
}

Vec3 Flat(const Vec3& v)
{
    return Vec3(v.x, 0.0f, v.z);
}

// The turn about the upright, in radians, that takes the one way along the ground to the other.
float HeadingFromTo(const Vec3& from, const Vec3& to)
{
    if (from.IsZero() || to.IsZero()) {
        return 0.0f;
    }
    Vec3 axis;
    from.Cross(to, axis);
    return std::atan2(axis.y, from.Dot(to));
}

// The motion heard at the time as the car's state, moved on as given.
void TakeMovedMotion(CVehicle& car, const SMovedOn& moved, const Vec3& heardPosition,
                     const ox::Quaternion& heardOrientation, const Vec3& angularVelocity, double now)
{
    car.lastMotionTime = now;
    car.lastPosition = heardPosition;
    car.lastOrientation = heardOrientation;
    car.position = moved.position;
    car.orientation = moved.orientation;
    car.velocity = moved.velocity;
    car.angularVelocity = angularVelocity;
}

}  // namespace

bool CVehicle::IsDrivenForItsOwner() const
{
    return !authority && ownerPeer != netlib::UNASSIGNED_PLAYER_ID && GetWorldNetwork().IsServer();
}

bool CVehicle::ClaimedPlaceNow(Vec3* place) const
{
    const double since = GetDynamicsEngine()->SimulatedSeconds() - ownerClaim.takenTime;
    if (ownerClaim.takenTime < 0.0 || since > kClaimSteersSeconds) {
        return false;
    }
    *place = ownerClaim.position + ownerClaim.velocity * (static_cast<float>(since) + ownerClaim.age);
    return true;
}

void CVehicle::ApplyNetworkMotion(const Vec3& motionPosition, const ox::Quaternion& motionOrientation,
                                  const Vec3& motionVelocity, const Vec3& motionAngularVelocity, float motionSteering,
                                  float motionThrottle, float motionAge)
{
    if (!alive) {
        return;
    }
    // Peer data goes into the body: one value that is not a number would poison the whole world step.
    if (!motionPosition.IsFinite() || !IsFinite(motionOrientation) || !motionVelocity.IsFinite() ||
        !motionAngularVelocity.IsFinite() || !std::isfinite(motionSteering) || !std::isfinite(motionThrottle) ||
        std::isnan(motionAge)) {
        return;
    }
    const float messageAge = motionAge > 0.0f ? motionAge : 0.0f;
    const double now = GetTimer().GetTime();
    if (IsDrivenForItsOwner()) {
        TakeOwnersClaim(motionPosition, motionOrientation, motionVelocity, motionAngularVelocity, motionSteering,
                        motionThrottle, messageAge, now);
        return;
    }
    if (isLocalPlayer) {
        TakeServersWord(motionPosition, motionOrientation, motionVelocity, motionAngularVelocity, motionSteering,
                        messageAge, now);
        return;
    }
    steering = motionSteering;
    throttle = motionThrottle;
    if (motionVelocity.IsZero() && motionAngularVelocity.IsZero()) {
        position = motionPosition;
        orientation = motionOrientation;
        velocity = motionVelocity;
        angularVelocity = motionAngularVelocity;
        bodyDirty = true;
        return;
    }
    const bool trusted = messageAge < kExtrapolationWindow && now - lastMotionTime < kExtrapolationWindow;
    const SMovedOn moved =
        trusted ? MoveOn(motionPosition, motionOrientation, motionVelocity, motionAngularVelocity, messageAge)
                : SMovedOn{motionPosition, motionOrientation, motionVelocity};
    TakeMovedMotion(*this, moved, motionPosition, motionOrientation, motionAngularVelocity, now);
    bodyDirty = true;
}

void CVehicle::TakeOwnersClaim(const Vec3& motionPosition, const ox::Quaternion& motionOrientation,
                               const Vec3& motionVelocity, const Vec3& motionAngularVelocity, float motionSteering,
                               float motionThrottle, float age, double now)
{
    if (!definition) {
        return;
    }
    const float previous = ownerClaim.throttle;
    const float claimed = std::clamp(motionThrottle, -1.0f, CVehicle::kTurboBoost);
    // The pedals its owner holds, as its throttle shows them (the drive's brakes, its coasting and the
    // turbo meter go by them): a held pedal keeps the throttle at its end or moves it towards it; let
    // go, the throttle eases back towards nothing from wherever it was. A fall after a held pedal lets it
    // go (its machine may have let go a frame before it sent); from then the throttle falls at the
    // machine's decay, but for the lateness of its claims, or the pedal is held again until the throttle
    // stops falling: else a turbo claimed a hair less each time would boost the car while its meter fills.
    const bool falls =
        claimed != 0.0f && std::fabs(claimed) != 1.0f && (claimed > 0.0f ? claimed < previous : claimed > previous);
    bool easing = falls && !ownerClaim.falling;
    float letGoThrottle = claimed;
    double letGoTime = now;
    if (falls && ownerClaim.falling && ownerClaim.letGoTime >= 0.0) {
        const auto sinceLetGo = static_cast<float>(now - ownerClaim.letGoTime);
        const float leastFall = kThrottleDecay * std::fmax(sinceLetGo - kLateClaimsSeconds, 0.0f);
        easing = std::fabs(claimed) <= std::fabs(ownerClaim.letGoThrottle) - leastFall;
        letGoThrottle = ownerClaim.letGoThrottle;
        letGoTime = ownerClaim.letGoTime;
    }
    forward = claimed > 0.0f && !easing;
    reverse = claimed < 0.0f && !easing;
    turbo = forward && claimed > 1.0f;
    // Its pedal and steering rise no quicker than its owner's machine ramps them over the time since the
    // server last heard them, however many of its claims the server did not take between.
    // The turbo boosts the throttle's ramp with it.
    const float boost = claimed > 1.0f ? kTurboBoost : 1.0f;
    const float since = static_cast<float>(std::max(now - lastMotionTime, 0.0));
    const float rate = claimed > 0.0f ? definition->fMaxAcceleration * boost : definition->fBrakePower;
    const float ownersThrottle = RampedTowards(previous, claimed, kKeyRampStart * boost, rate, since);
    const float ownersSteering = RampedTowards(ownerClaim.steering, std::clamp(motionSteering, -1.0f, 1.0f),
                                               kKeyRampStart, definition->fMaxTurnRate, since);
    // The claim says where the car was its age ago on the clock. The physics, read at the start of a
    // frame, reaches the clock's now only once it has stepped what it still owes (the frame under way, a
    // stalled frame's carried time): on the physics' time the claim stands that much later, so that the
    // body is steered towards, and measured against, where the owner's car is at each step, neither
    // behind it by the age nor ahead of it by a stalled frame.
    const CDynamicsEngine* dynamics = GetDynamicsEngine();
    ownerClaim = SOwnerClaim{motionPosition,
                             motionOrientation,
                             motionVelocity,
                             motionAngularVelocity,
                             dynamics->SimulatedSeconds() + dynamics->TimeOwedToTheClock(),
                             age,
                             ownersThrottle,
                             ownersSteering,
                             falls,
                             letGoThrottle,
                             easing ? letGoTime : -1.0};
    lastMotionTime = now;
    lastPosition = motionPosition;
    lastOrientation = motionOrientation;
}

void CVehicle::TakeServersWord(const Vec3& motionPosition, const ox::Quaternion& motionOrientation,
                               const Vec3& motionVelocity, const Vec3& motionAngularVelocity, float motionSteering,
                               float age, double now)
{
    // Taken where it was sent, the car would lie behind the server's body by its speed times the word's
    // age, and the server would tell it where its car is again.
    const SMovedOn moved = HostsStateNow(motionPosition, motionOrientation, motionVelocity, motionAngularVelocity, age);
    const Vec3 from = position;
    hostsStateLeft = SHostsStateLeft{};
    TakeMovedMotion(*this, moved, motionPosition, motionOrientation, motionAngularVelocity, now);
    const Vec3 left = moved.position - from;
    const bool slides = inPlay && left.Length() <= kLongestCorrectionSlide;
    correctionLeft = slides ? left : Vec3();
    correctionSecondsLeft = slides ? kCorrectionSlideSeconds : 0.0f;
    correctionFramesLeft = slides ? kLeastCorrectionSlideFrames : 0;
    if (slides) {
        position = from;
    }
    bodyDirty = false;
    GetPhysics()->MoveBodyTo(*this);
    // Its wheels as the server's are steered: wheels still turned from a steering the server's car did
    // not have would turn this car from the heading it was told.
    PutWheelsAtSteering(motionSteering);
}

void CVehicle::EaseIntoServersWord(float dt)
{
    if ((correctionFramesLeft <= 0 && !(correctionSecondsLeft > 0.0f)) || !(dt > 0.0f)) {
        return;
    }
    // The frames the slide still takes: as many as the time left takes at this frame's length, and no
    // fewer than the least it is shown over. A frame of a fraction of a millisecond on a fast machine
    // takes a share as small, and the frames after it do not inherit its count.
    const float framesForTheTime = correctionSecondsLeft > dt ? correctionSecondsLeft / dt : 1.0f;
    const float framesToGo = std::fmax(static_cast<float>(correctionFramesLeft), framesForTheTime);
    const Vec3 step = correctionLeft / framesToGo;
    correctionLeft = correctionLeft - step;
    correctionSecondsLeft -= dt;
    correctionFramesLeft = std::max(correctionFramesLeft - 1, 0);
    // The car drawn between the physics' steps has run on from its body by its speed: were the body put
    // where the car is drawn, the physics would step that time again on top of it.
    position = position + step;
    GetPhysics()->ShiftBody(*this, step);
}

void CVehicle::TakeHostsState(const Vec3& statePosition, const ox::Quaternion& stateOrientation,
                              const Vec3& stateVelocity, const Vec3& stateAngularVelocity, float age)
{
    if (!isLocalPlayer || !inPlay || !alive || !statePosition.IsFinite() || !IsFinite(stateOrientation) ||
        !stateVelocity.IsFinite() || !stateAngularVelocity.IsFinite() || std::isnan(age)) {
        return;
    }
    const SMovedOn host =
        HostsStateNow(statePosition, stateOrientation, stateVelocity, stateAngularVelocity, std::fmax(age, 0.0f));
    const Vec3 apart = host.position - position;
    if (apart.Length() > kFarthestEased + kFarthestEasedSeconds * velocity.Length()) {
        hostsStateLeft = SHostsStateLeft{};
        return;
    }
    // Only the heading and the speed along the ground: the ground under each copy tilts it and lifts it.
    const Vec3 forward = Flat(QuaternionRotateVector(orientation, Vec3(0.0f, 0.0f, 1.0f)));
    const Vec3 hostsForward = Flat(QuaternionRotateVector(host.orientation, Vec3(0.0f, 0.0f, 1.0f)));
    hostsStateLeft = SHostsStateLeft{apart, HeadingFromTo(forward, hostsForward), Flat(host.velocity - velocity)};
}

void CVehicle::EaseTowardsHostsState(float dt)
{
    if (!(dt > 0.0f)) {
        return;
    }
    const float share = std::fmin(kHostsStateEaseRate * dt, 1.0f);
    const Vec3 step = CapLength(hostsStateLeft.position * share, kHostsStateEaseSpeed * dt);
    const float most = kHostsStateEaseTurn * dt;
    const float turn = std::clamp(hostsStateLeft.heading * share, -most, most);
    const Vec3 speedChange = CapLength(hostsStateLeft.velocity * share, kHostsStateEaseSpeedChange * dt);
    hostsStateLeft.position = hostsStateLeft.position - step;
    hostsStateLeft.heading -= turn;
    hostsStateLeft.velocity = hostsStateLeft.velocity - speedChange;
    if (!step.IsZero()) {
        position = position + step;
        GetPhysics()->ShiftBody(*this, step);
    }
    if (turn != 0.0f || !speedChange.IsZero()) {
        const ox::Quaternion from = orientation;
        RotateOrientation(orientation, Vec3(0.0f, 1.0f, 0.0f), turn * kDegreesPerRadian);
        velocity = velocity + speedChange;
        GetPhysics()->TurnAndSpeedBody(*this, from, orientation, speedChange);
    }
}

void CVehicle::FollowOwnersControls(float dt)
{
    ApproachClamped(turboLevel, -kTurboMeterGrace, 100.0f, dt, turbo ? turboCostPerSec : turboRechargePerSec);
    throttle = turboLevel > -kTurboMeterGrace ? ownerClaim.throttle : std::fmin(ownerClaim.throttle, 1.0f);
    steering = ownerClaim.steering;
}

}  // namespace gd
