/*
 * Turns a signed driver input into throttle and brake amounts, and an engine speed into a torque
 * read from a sampled curve. The constructor goes through the setters, so a fresh engine already
 * has a curve for GetTorque to index.
 */
#include "physics/vehicle_engine.h"

#include <algorithm>
#include <cmath>

namespace gd {

CVehicleEngine::CVehicleEngine()
{
    SetThrottleButtons(false, false);
    SetMaxRPM(40.0f);
    SetTorqueCurve2(0.5f, 5.0f);
}

bool CVehicleEngine::SetTorqueCurve(const float* samples, unsigned int count)
{
    // The look-up subtracts one from the unsigned sample count, so a count of zero must never be
    // stored.
    if (!samples || count == 0) {
        return false;
    }
    m_curve.assign(samples, samples + count);
    m_curve.push_back(samples[count - 1]);
    m_iSampleCount = count;
    return true;
}

void CVehicleEngine::SetTorqueCurve2(float a, float b)
{
    const float samples[] = {a, b};
    SetTorqueCurve(samples, 2);
}

void CVehicleEngine::SetEngineTorque(float torque)
{
    SetTorqueCurve2(torque, torque);
}

void CVehicleEngine::SetMaxRPM(float rpm)
{
    // The inverse becomes infinite for zero; GetTorque tests the maximum itself before trusting
    // the share.
    m_fMaxRPM = rpm;
    m_fInverseMaxRPM = 1.0f / rpm;
}

void CVehicleEngine::SetThrottle(float input)
{
    m_fThrottle = input > 0.0f ? input : 0.0f;
    m_fBrake = -input > 0.0f ? -input : 0.0f;
}

void CVehicleEngine::SetThrottleButtons(bool forward, bool brake)
{
    m_fThrottle = forward ? 1.0f : 0.0f;
    m_fBrake = brake ? 1.0f : 0.0f;
}

float CVehicleEngine::GetTorque(float speed)
{
    m_fEngineSpeed = speed;
    // A vehicle rolls backwards or faster than its engine drives it; the curve's ends hold there.
    float share = speed * m_fInverseMaxRPM;
    // Written as negated comparisons so that a NaN also lands here.
    if (!(m_fMaxRPM > 0.0f) || !(share > 0.0f)) {
        share = 0.0f;
    }
    share = std::min(share, 1.0f);
    // With the default curve, speed 20 of 40 gives u = 0.5 and i = 0, so 0.5 + 0.5 * 4.5 = 2.75.
    // At 40, i is 1 and the repeated sample serves as i + 1.
    const float u = share * static_cast<float>(m_iSampleCount - 1);
    const auto i = std::min(static_cast<unsigned int>(u), m_iSampleCount - 1);
    return m_curve[i] + (u - static_cast<float>(i)) * (m_curve[i + 1] - m_curve[i]);
}

}  // namespace gd
