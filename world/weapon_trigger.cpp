/*
 * Decides on which frames a held trigger fires. Tick has to run before FireStep, because the
 * checks in FireStep compare the times that Tick adds up.
 */
#include "world/weapon_trigger.h"

namespace gd {

namespace {

constexpr float kBurstBreak = 0.1f;

}  // namespace

void SWeaponTrigger::Tick(float dt)
{
    timeSinceShot += dt;
    timeSinceFireCall += dt;
}

bool SWeaponTrigger::FireStep(float dt, bool physicsStepped, const SWeaponTiming& timing)
{
    if (timeSinceFireCall > kBurstBreak) {
        burstTimer = 0.0f;
    }
    timeSinceFireCall = 0.0f;
    firingNow = true;
    burstTimer += dt;
    if (physicsStepped || burstTimer < timing.warmUp) {
        return false;
    }
    if (timing.burstLength != 0.0f && burstTimer > timing.warmUp + timing.burstLength) {
        firingNow = false;
        burstTimer = 0.0f;
        return false;
    }
    if (timeSinceShot < timing.shotInterval) {
        return false;
    }
    // Time beyond the interval is dropped: 0.1 s at 0.03 s a frame fires every 0.12 s at the
    // soonest.
    timeSinceShot = 0.0f;
    return true;
}

}  // namespace gd
