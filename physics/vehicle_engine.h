#pragma once

#include <vector>

// The small engine model every vehicle embeds: the driver's signed throttle becomes a throttle and a
// brake amount, which give the wheels' target speed and brake torque; the drive torque at an engine
// speed comes from a torque curve whose samples spread evenly from 0 to the maximum RPM, linearly
// interpolated. The look-up never leaves the curve: speeds below 0, above the maximum or not a number
// read the nearest end, and a maximum RPM not above 0 reads the first sample.
namespace gd {

class CVehicleEngine {
public:
    CVehicleEngine();

    // Refused (false, the old curve kept) for no samples.
    bool SetTorqueCurve(const float* samples, unsigned int count);
    void SetTorqueCurve2(float a, float b);
    // A flat curve of the torque.
    void SetEngineTorque(float torque);
    void SetMaxRPM(float rpm);
    void SetBrakePower(float power) { m_fBrakePower = power; }

    // A positive input throttles, a negative one brakes.
    void SetThrottle(float input);
    void SetThrottleButtons(bool forward, bool brake);

    float GetTargetRPM() const { return (m_fThrottle - m_fBrake) * m_fMaxRPM; }
    float GetBrakeTorque() const { return m_fBrakePower * m_fBrake; }
    float GetTorque(float speed);
    // Nothing to advance: the drive step calls it once a frame before reading the torque.
    void Update(float /*dt*/) {}

    float GetThrottle() const { return m_fThrottle; }
    float GetBrake() const { return m_fBrake; }
    float GetMaxRPM() const { return m_fMaxRPM; }
    float GetEngineSpeed() const { return m_fEngineSpeed; }
    unsigned int GetSampleCount() const { return m_iSampleCount; }

private:
    // The samples with the last one repeated, so that the top end has a right neighbour.
    std::vector<float> m_curve;
    unsigned int m_iSampleCount = 0;
    float m_fMaxRPM = 40.0f;
    float m_fInverseMaxRPM = 1.0f / 40.0f;
    float m_fThrottle = 0.0f;
    float m_fBrake = 0.0f;
    float m_fEngineSpeed = 0.0f;
    float m_fBrakePower = 500.0f;
};

}  // namespace gd
