#pragma once

#include "base/vehicle_class.h"
#include "physics/vehicle_engine.h"
#include "platform/netlib/peer_id.h"
#include "world/static_entity.h"

#include <cstdint>
#include <string>

// The abstract base of every vehicle: its definition and class, its owner in a networked game, the
// controls that keys and the AI write and the ramps that turn them into throttle, steering and turbo;
// it puts the vehicle into play (Spawn, PlaceAt), takes it out (Reset) and applies received motion.
namespace gd {

struct SVehicleDefinition;
class CWeapon;

// What the owner of a car last said of it, on the server that simulates the car for its owner: the
// state the server's physics steers the car's body towards, as of when the server took it (on the
// physics' simulated clock, which the body moves by, counting what the physics still owed the clock then)
// and how old the server believed it then.
struct SOwnerClaim {
    Vec3 position;
    ox::Quaternion orientation{0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 velocity;
    Vec3 angularVelocity;
    double takenTime = -1.0;  // negative while none is taken
    float age = 0.0f;
    // Its pedals and steering as its owner's machine had them, the turbo's boost in the throttle.
    float throttle = 0.0f;
    float steering = 0.0f;
    // Whether its throttle fell at this claim, and the throttle and the time (the server's) at which its
    // owner's pedal was taken as let go, the time negative while a pedal is held.
    bool falling = false;
    float letGoThrottle = 0.0f;
    double letGoTime = -1.0;
};

// value += rate x min(dt, 1), then kept between start and end (start may be the larger bound).
void ApproachClamped(float& value, float start, float end, float dt, float rate);

class CVehicle : public CDynamicEntity {
public:
    // Turbo multiplies the throttle by this much while its meter holds some.
    static constexpr float kTurboBoost = 1.5f;
    // A pressed key's throttle or steering starts here and ramps on at the class's rate.
    static constexpr float kKeyRampStart = 0.25f;
    // With both pedals up the throttle eases back towards nothing by this much a second.
    static constexpr float kThrottleDecay = 1.5f;

    explicit CVehicle(std::uint8_t vehicleSlot);
    ~CVehicle() override;

    // 19: the full state to the new peer while alive (answered true either way); else the base's.
    bool HandleMessage(const SMessage& message) override;
    virtual bool IsRoadWarrior() const { return false; }
    virtual bool IsKorvathTank() const { return false; }
    virtual bool IsDrone() const { return false; }
    virtual void UpdateBody() {}
    // Puts the steered wheels at once where the steering holds them, as a word from the server on the car
    // says it is steered.
    virtual void PutWheelsAtSteering(float /*steering*/) {}
    virtual CWeapon* GetWeapon(std::int32_t /*index*/) { return nullptr; }
    virtual void Respawn() {}
    virtual void OnReset() {}
    // A class outside the definitions table changes nothing and answers false.
    virtual bool SetVehicleType(std::int32_t type) = 0;
    // The road warrior's spawn-point flags; the physics clears them on frames without a step.
    virtual void ClearBuildingFlags() {}

    // Out of play only: the class first (when given and different), then PlaceAt. A class outside the
    // definitions or a place that is not finite changes nothing. True when the vehicle came into play.
    bool Spawn(std::int32_t type, const Vec3& spawnPosition, const ox::Quaternion& spawnOrientation);
    bool PlaceAt(const Vec3& placePosition, const ox::Quaternion& placeOrientation);
    // The car in play moves to the place, at rest, its body made anew there: where the server put this
    // machine's own car down, or back on its wheels where it lies. Nothing for a car out of play or
    // without a model.
    void PutDownAtRest(const Vec3& placePosition, const ox::Quaternion& placeOrientation);
    void Reset();
    void ResetControls();
    // The trigger of the vehicle's weapon, while the weapon is alive and engaged.
    void SetFireButton(bool pressed);
    void SetSteerNegative(bool pressed, float amount);
    void SetSteerPositive(bool pressed, float amount);
    void UpdateControls(float dt);
    void PushBodyIfDirty();
    // This machine's own car, told by the server where it is, slides the rest of the way there: a
    // share of what is left each frame, so that the correction shows as a quick slide, not a jump, over
    // a few frames however long each takes, and for no longer than the slide's time however short. The
    // slide carries the body with it and no further than the slide: the body goes on as its physics
    // steps it.
    void EaseIntoServersWord(float dt);
    // The host's state of this machine's own car in play, heard a few times a second, moved on by its age
    // to this machine's time: what is left between it and the car, unless they lie so far apart that the
    // host's word on where the car is must settle it. Values that are not finite change nothing.
    void TakeHostsState(const Vec3& statePosition, const ox::Quaternion& stateOrientation, const Vec3& stateVelocity,
                        const Vec3& stateAngularVelocity, float age);
    // The car and its body eased a share of what is left towards the host's state each frame: its place a
    // few units a second at the most, its heading a few degrees and its speed a few units a second each
    // second, so that the two copies never drift apart.
    void EaseTowardsHostsState(float dt);
    // Motion message 56 of the age in seconds. Values that are not finite are refused whole; a negative
    // age counts as 0. A server takes a peer's motion of its own car as the owner's claim, which its
    // physics drives the car's body towards; a client takes the server's motion of its own car as the
    // server's word on where the car is, into its body at once; any other car is put where it says.
    void ApplyNetworkMotion(const Vec3& motionPosition, const ox::Quaternion& motionOrientation,
                            const Vec3& motionVelocity, const Vec3& motionAngularVelocity, float motionSteering,
                            float motionThrottle, float motionAge);
    void SetOwnerPeerId(const netlib::SPeerId& peer);
    // A peer's car on the server: the server simulates its body, driven by the owner's controls and
    // steered towards the owner's claims, and is the one that tells the others where it is.
    bool IsDrivenForItsOwner() const;
    // Whether this machine's physics moves the car's body: where it has authority, or for its owner.
    bool IsSimulatedHere() const { return authority || IsDrivenForItsOwner(); }
    // Where the owner's last claim puts the car now, moved on by its velocity over its age and the
    // simulated time since it was taken (less, while the physics steps the time it owed then), so that
    // claim and body are measured on the clock the body moves by; false
    // when no claim was taken or the last is too old to steer by.
    bool ClaimedPlaceNow(Vec3* place) const;
    void SetAuthority(bool value) { authority = value; }
    // Key action 9: health 0 and the suicide flag.
    void Suicide();

    const SVehicleDefinition* GetDefinition() const { return definition; }

    CVehicleEngine engine;
    netlib::SPeerId ownerPeer = netlib::UNASSIGNED_PLAYER_ID;
    bool isLocalPlayer = false;
    bool unowned;
    bool playerDriven = false;
    // The absolute clock runs for days: a float would lose the 0.2 s window.
    double lastMotionTime = 0.0;
    Vec3 lastPosition;
    ox::Quaternion lastOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    // What is left of the server's correction of this machine's own car, for how long, and over how many
    // frames at the least.
    Vec3 correctionLeft;
    float correctionSecondsLeft = 0.0f;
    int correctionFramesLeft = 0;
    // What is left between this machine's own car and the host's state of it, to ease over the frames: its
    // place, its turn about the upright (radians) and its speed along the ground.
    struct SHostsStateLeft {
        Vec3 position;
        float heading = 0.0f;
        Vec3 velocity;
    };
    SHostsStateLeft hostsStateLeft;
    std::string playerName;
    bool forward = false;
    bool reverse = false;
    bool steerLeft = false;
    bool steerRight = false;
    bool turbo = false;
    bool suicide = false;
    float steerLeftAmount = 1.0f;
    float steerRightAmount = 1.0f;
    float maxSpeed = 0.0f;
    bool equipmentChanged = false;
    float turboLevel = 100.0f;
    float throttle = 0.0f;
    float steering = 0.0f;
    float turboCostPerSec = 0.0f;
    float turboRechargePerSec = 0.0f;
    float sightRadius = 0.0f;
    std::int32_t vehicleType = -1;
    const SVehicleDefinition* definition = nullptr;
    std::uint8_t slot;
    bool inPlay = false;
    SOwnerClaim ownerClaim;

protected:
    // The definition of a class inside the table; null otherwise.
    static const SVehicleDefinition* DefinitionOfClass(std::int32_t type);

private:
    // The owner's claim of its car on the server: its controls within what the car has, rising no
    // quicker than its owner's machine ramps them, its state the body's target.
    void TakeOwnersClaim(const Vec3& motionPosition, const ox::Quaternion& motionOrientation,
                         const Vec3& motionVelocity, const Vec3& motionAngularVelocity, float motionSteering,
                         float motionThrottle, float age, double now);
    // The server's word on this machine's own car: moved on by its age and put into the body at once, its
    // wheels steered as the server's.
    void TakeServersWord(const Vec3& motionPosition, const ox::Quaternion& motionOrientation,
                         const Vec3& motionVelocity, const Vec3& motionAngularVelocity, float motionSteering, float age,
                         double now);
    // The controls of a car driven for its owner are its owner's, as ramped when they were heard; the
    // turbo is spent and filled as the owner's machine does, boosting the throttle only while the meter
    // holds some.
    void FollowOwnersControls(float dt);
};

}  // namespace gd
