#pragma once

// When a held trigger fires: a warm-up, then shots at the rate of fire for the burst's length (0 for
// endless), then a new warm-up. A release of more than 0.1 s starts a new burst; shots fall only on
// frames without a physics step, which spreads the rays of the shots over the frames.
namespace gd {

struct SWeaponTiming {
    float warmUp = 0.0f;
    float burstLength = 0.0f;   // 0: the burst lasts as long as the trigger is held
    float shotInterval = 0.0f;  // infinite for a rate of fire of 0: never a shot
};

struct SWeaponTrigger {
    float burstTimer = 0.0f;  // seconds held in the current burst
    float timeSinceShot = 0.0f;
    float timeSinceFireCall = 0.0f;  // since the last fire step
    bool firingNow = false;          // a fire step ran this frame and the burst has not ended

    // Every update of an intact weapon, before its fire step.
    void Tick(float dt);
    // The fire step of a frame with the trigger held and ammunition left: true when a shot is due,
    // which restarts the time since the last shot.
    bool FireStep(float dt, bool physicsStepped, const SWeaponTiming& timing);
};

}  // namespace gd
