#pragma once
// The model of a wheeled vehicle: part 0 is the body, parts 1 to 6 the wheels (wheel = part - 1).
// Wheels follow the ground and roll, all by the one roll angle that wheel 3 advances; nothing moves
// while the model shows its second lower level of detail. A wheel the model file does not have, or
// an index past the wheels, is skipped by UpdateWheel and reads as the model's position, a zero
// offset and a zero radius.

#include "presentation/models/model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gd {

class CWheeledModel : public CModel {
public:
    static constexpr std::int32_t kMostWheels = 6;

    CWheeledModel();

    // Sizes the wheels to the vehicle's wheel count, keeps its suspension height and loads its model.
    bool InitFromDefinition(const std::string& modelPath, std::uint8_t wheelCount, float suspensionHeight);

    void OnComponent(ox::Atomic* atomic, std::int32_t componentId) override;

    // Places the wheel at the ground point's distance from its rest point, rolled and steered
    // (radians); wheel 3 advances the roll angle by the increment (degrees).
    void UpdateWheel(std::int32_t wheel, const Vec3& groundPoint, float steering, float rollIncrement);
    Vec3 GetWheelPosition(std::int32_t wheel) const;
    Vec3 GetWheelOffset(std::int32_t wheel) const;
    // 0.9 of the wheel's local bounding radius.
    float GetWheelRadius(std::int32_t wheel) const;
    // Turns every wheel about its x axis.
    void SpinAllWheels(float degrees);

    ox::Atomic* GetBody() const { return m_pBody; }
    ox::Atomic* GetWheel(std::int32_t wheel) const;
    std::size_t GetWheelCount() const { return m_wheels.size(); }
    float GetSuspensionHeight() const { return m_fSuspensionHeight; }
    float GetRollAngle() const { return m_fRollAngle; }
    void SetRollAngle(float degrees) { m_fRollAngle = degrees; }

private:
    ox::Atomic* m_pBody = nullptr;
    float m_fSuspensionHeight = 0.0f;
    std::vector<ox::Atomic*> m_wheels;
    std::vector<Vec3> m_restOffsets;  // each wheel frame's local position as loaded
    float m_fRollAngle = 0.0f;        // degrees, within [-360, 360]
};

}  // namespace gd
