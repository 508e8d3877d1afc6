// Motion received from the peers: a teleport when the sender stands still, else the sent state moved
// on by the message's age when the previous motion came recently enough to trust the velocities.
#include "base/timer.h"
#include "physics/spatial_helpers.h"
#include "world/vehicle.h"

#include <cmath>

namespace gd {

namespace {

constexpr float kExtrapolationWindow = 0.2f;
constexpr float kExtrapolationStep = 0.01f;

}  // namespace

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

    Vec3 p = motionPosition;
    ox::Quaternion q = motionOrientation;
    Vec3 v = motionVelocity;
    if (messageAge < kExtrapolationWindow && now - lastMotionTime < kExtrapolationWindow) {
        const float spin = motionAngularVelocity.Length();
        const Vec3 axis = spin > 0.0f ? motionAngularVelocity / spin : Vec3();
        for (float remaining = messageAge; remaining > 0.0f; remaining -= kExtrapolationStep) {
            const float step = remaining < kExtrapolationStep ? remaining : kExtrapolationStep;
            if (spin > 0.0f) {
                ox::Quaternion turn{0.0f, 0.0f, 0.0f, 1.0f};
                RotateOrientation(turn, axis, spin * step * kDegreesPerRadian);
                v = QuaternionRotateVector(turn, v);
            }
            AdvancePosition(p, v, step);
        }
        IntegrateAngularVelocity(q, motionAngularVelocity, messageAge);
    }
    lastMotionTime = now;
    lastPosition = motionPosition;
    lastOrientation = motionOrientation;
    position = p;
    orientation = q;
    velocity = v;
    angularVelocity = motionAngularVelocity;
    bodyDirty = true;
}

}  // namespace gd
