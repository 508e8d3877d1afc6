/*
 * Places the wheels of a vehicle on the ground, rolled and steered. InitFromDefinition sizes the
 * wheel slots and then loads, during which OnComponent fills them and notes each wheel's rest
 * offset. UpdateWheel later rebuilds a wheel's frame from that offset, the model's position and
 * the rotation last set, so the model has to be placed before its wheels are updated. The roll
 * angle is one value shared by the wheels.
 */
#include "presentation/models/wheeled_model.h"

#include "engine/core/frame.h"
#include "engine/core/quaternion.h"
#include "engine/world/atomic.h"
#include "presentation/models/frame_rotation.h"

#include <cmath>

namespace gd {

namespace {

constexpr std::int32_t kRollingWheel = 3;
constexpr float kFullTurn = 360.0f;
constexpr float kSteeringTurn = -1.25f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kWheelRadiusShare = 0.9f;
// Animation stops beyond the first lower level of detail.
constexpr int kLastAnimatedLod = 1;

const ox::Vector3 kAxisX{1.0f, 0.0f, 0.0f};
const ox::Vector3 kAxisY{0.0f, 1.0f, 0.0f};

}  // namespace

CWheeledModel::CWheeledModel() : CModel(false) {}

bool CWheeledModel::InitFromDefinition(const std::string& modelPath, std::uint8_t wheelCount, float suspensionHeight)
{
    // The slots are set up before Load, because OnComponent fills them during it; clearing them
    // afterwards would lose the wheels.
    m_wheels.assign(wheelCount, nullptr);
    m_restOffsets.assign(wheelCount, Vec3());
    m_fSuspensionHeight = suspensionHeight;
    return Load(modelPath);
}

void CWheeledModel::OnComponent(ox::Atomic* atomic, std::int32_t componentId)
{
    if (componentId == 0) {
        m_pBody = atomic;
        return;
    }
    if (componentId < 1 || componentId > kMostWheels) {
        return;
    }
    const auto wheel = static_cast<std::size_t>(componentId - 1);
    // The file may hold more wheels than the definition names: with four slots, id 6 grows both
    // vectors to six. They share one index, so they must grow together.
    if (m_wheels.size() < wheel + 1) {
        m_wheels.resize(wheel + 1, nullptr);
        m_restOffsets.resize(wheel + 1);
    }
    m_wheels[wheel] = atomic;
    // Read while the frame still has the file's position; UpdateWheel overwrites it later.
    const ox::Vector3& local = ox::AtomicGetFrame(atomic)->modelling.pos;
    m_restOffsets[wheel] = Vec3(local.x, local.y, local.z);
}

ox::Atomic* CWheeledModel::GetWheel(std::int32_t wheel) const
{
    if (wheel < 0 || static_cast<std::size_t>(wheel) >= m_wheels.size()) {
        return nullptr;
    }
    return m_wheels[static_cast<std::size_t>(wheel)];
}

void CWheeledModel::UpdateWheel(std::int32_t wheel, const Vec3& groundPoint, float steering, float rollIncrement)
{
    if (GetCurrentLod() > kLastAnimatedLod) {
        return;
    }
    // One wheel advances the shared angle, or it would grow once for each wheel updated. This
    // comes before the atomic is looked up, so a call for wheel 3 rolls the others even if the
    // model lacks that wheel. Wheels updated earlier in the same round still show the previous
    // angle.
    if (wheel == kRollingWheel) {
        m_fRollAngle += rollIncrement;
        while (m_fRollAngle > kFullTurn) {
            m_fRollAngle -= kFullTurn;
        }
        while (m_fRollAngle < -kFullTurn) {
            m_fRollAngle += kFullTurn;
        }
    }
    ox::Atomic* atomic = GetWheel(wheel);
    if (!atomic) {
        return;
    }
    const Vec3& rest = m_restOffsets[static_cast<std::size_t>(wheel)];
    const ox::Vector3 offset{rest.x, rest.y, rest.z};
    ox::Vector3 turned{};
    // Turns the rest offset from the model's axes into the world's; adding the model's position
    // then gives the wheel's rest point in the world.
    ox::QuaternionTransformVectors(&turned, &offset, 1, &GetSetRotation());
    const Vec3 restPoint = GetPosition() + Vec3(turned.x, turned.y, turned.z);
    const Vec3 toGround = restPoint - groundPoint;
    const float distance = std::sqrt(toGround.Dot(toGround));
    // Shifts the wheel from its rest height by the distance to the ground point, down if that
    // point is level or lower, up if higher. With rest.y 0.5 and a rest point at height 2.0,
    // ground straight below at 1.7 gives 0.2 and ground at 2.1 gives 0.6. The distance is the full
    // one, so a sideways gap counts too.
    const float height = restPoint.y > groundPoint.y ? rest.y - distance : rest.y + distance;

    ox::Frame* frame = ox::AtomicGetFrame(atomic);
    const ox::Vector3 none{0.0f, 0.0f, 0.0f};
    // Starts from a clean matrix, so nothing builds up between updates. The order matters: roll
    // about the axle, then steer, then move into place. Steering first would leave the roll axis
    // out of line with the axle, and moving first would swing the wheel around the parent's
    // origin.
    ox::FrameTranslate(frame, &none, ox::kCombineReplace);
    ox::FrameRotate(frame, &kAxisX, m_fRollAngle, ox::kCombinePostConcat);
    if (steering != 0.0f) {
        // Steering is scaled in radians and turned into degrees: 0.2 gives about -14.3 degrees.
        ox::FrameRotate(frame, &kAxisY, kSteeringTurn * steering * kDegreesPerRadian, ox::kCombinePostConcat);
    }
    const ox::Vector3 placed{rest.x, height, rest.z};
    ox::FrameTranslate(frame, &placed, ox::kCombinePostConcat);
}

Vec3 CWheeledModel::GetWheelPosition(std::int32_t wheel) const
{
    ox::Atomic* atomic = GetWheel(wheel);
    return atomic ? GetFrameWorldPosition(ox::AtomicGetFrame(atomic)) : GetPosition();
}

Vec3 CWheeledModel::GetWheelOffset(std::int32_t wheel) const
{
    if (wheel < 0 || static_cast<std::size_t>(wheel) >= m_restOffsets.size()) {
        return Vec3();
    }
    return m_restOffsets[static_cast<std::size_t>(wheel)];
}

float CWheeledModel::GetWheelRadius(std::int32_t wheel) const
{
    ox::Atomic* atomic = GetWheel(wheel);
    if (!atomic) {
        return 0.0f;
    }
    // The sphere may be out of date, in which case it is worked out again before its radius is
    // read.
    if (atomic->interpolator.flags & ox::kInterpolatorLocalSphereStale) {
        ox::AtomicInterpolateBoundingSphere(atomic);
    }
    // A sphere of radius 0.5 gives a wheel radius of 0.45.
    return kWheelRadiusShare * atomic->localSphere.radius;
}

void CWheeledModel::SpinAllWheels(float degrees)
{
    for (ox::Atomic* atomic : m_wheels) {
        if (atomic) {
            // Combined in front of the existing transform, so the wheel spins about its own axle
            // and keeps its steering and place. The shared roll angle is not touched, so the next
            // UpdateWheel that rebuilds the frame discards this spin.
            ox::FrameRotate(ox::AtomicGetFrame(atomic), &kAxisX, degrees, ox::kCombinePreConcat);
        }
    }
}

}  // namespace gd
