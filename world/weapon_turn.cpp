/*
 * Turns an angle towards a target without overshooting: an error is wrapped to the shorter way
 * round, sized into one step and applied within limits.
 */
#include "world/weapon_turn.h"

#include <cmath>

namespace gd {

namespace {

constexpr float kSettled = 0.001f;
constexpr float kWholeErrorWithin = 1.5f;

}  // namespace

void RotateClamped(float step, float& angle, float minimum, float maximum)
{
    const float turned = angle + step;
    const float sign = turned < 0.0f ? -1.0f : 1.0f;
    // The sign is taken out so that fmod works on a positive number: 190 becomes 10 - 180 = -170,
    // and -190 becomes 170.
    const float wrapped = sign * (std::fmod(turned * sign + 180.0f, 360.0f) - 180.0f);
    if (minimum != 0.0f && wrapped < minimum) {
        angle = minimum;
    } else if (maximum != 0.0f && wrapped > maximum) {
        angle = maximum;
    } else {
        angle = wrapped;
    }
}

float WrapError(float error)
{
    // A bounded number of turns: an error that is no finite number is left as it is.
    if (!std::isfinite(error)) {
        return error;
    }
    error = std::fmod(error, 360.0f);
    if (error > 180.0f) {
        error -= 360.0f;
    } else if (error < -180.0f) {
        error += 360.0f;
    }
    return error;
}

float TurnTowards(float error, float speed, float dt)
{
    const float step = std::copysign(speed * dt, error);
    // With a step of 2, an error of 3.5 turns by 2, while one of 2.5 is turned whole.
    if (std::fabs(error) > kWholeErrorWithin * std::fabs(step)) {
        return step;
    }
    return std::fabs(error) > kSettled ? error : 0.0f;
}

}  // namespace gd
