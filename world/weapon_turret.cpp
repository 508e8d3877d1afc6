/*
 * Poses a weapon model's parts as a turret by writing their frames. Capture stores the frames and
 * their rest positions and has to run before Pose, which works from those stored positions each
 * time, so repeated poses gather no drift. The frames are only pointed to, so they must live as
 * long as the turret is posed.
 */
#include "world/weapon_turret.h"

#include "engine/core/frame.h"
#include "engine/core/matrix.h"
#include "engine/world/atomic.h"
#include "physics/spatial_helpers.h"
#include "presentation/models/frame_rotation.h"
#include "presentation/models/weapon_model.h"

namespace gd {

namespace {

constexpr std::size_t kMount = 0;
constexpr std::size_t kBody = 1;
constexpr std::size_t kBarrel = 2;

ox::Quaternion Turn(const Vec3& axis, float degrees)
{
    ox::Quaternion q = kIdentityRotation;
    RotateOrientation(q, axis, degrees);
    return q;
}

void Place(ox::Frame* frame, const Vec3& position, const ox::Quaternion& rotation)
{
    if (!frame) {
        return;
    }
    SetMatrixRotation(frame->modelling, rotation);
    frame->modelling.pos = {position.x, position.y, position.z};
    MarkModellingChanged(frame);
}

}  // namespace

void CWeaponTurret::Capture(const CWeaponModel& model)
{
    for (std::size_t i = 0; i < kParts; ++i) {
        ox::Atomic* part = model.GetPart(static_cast<std::int32_t>(i));
        m_frames[i] = part ? ox::AtomicGetFrame(part) : nullptr;
        if (m_frames[i]) {
            // Pose overwrites this same position, so the rest place is only right when read before
            // the first pose.
            const ox::Vector3& at = m_frames[i]->modelling.pos;
            m_rest[i] = Vec3(at.x, at.y, at.z);
        }
    }
}

void CWeaponTurret::Pose(float yaw, float pitch) const
{
    const ox::Quaternion yawTurn = Turn(Vec3(0.0f, 1.0f, 0.0f), yaw);
    const ox::Quaternion pitchTurn = Turn(Vec3(1.0f, 0.0f, 0.0f), pitch);
    // Pitched first, then yawed with the mount.
    ox::Quaternion bodyTurn = pitchTurn;
    RotateOrientation(bodyTurn, Vec3(0.0f, 1.0f, 0.0f), yaw);

    const Vec3 mount = m_rest[kMount];
    const Vec3 body = mount + QuaternionRotateVector(yawTurn, m_rest[kBody] - mount);
    // The pitch is applied before the yaw, so the barrel tips about the yawed sideways axis and
    // not the model's fixed one.
    const Vec3 barrelFromBody = QuaternionRotateVector(pitchTurn, m_rest[kBarrel] - m_rest[kBody]);
    const Vec3 barrel = body + QuaternionRotateVector(yawTurn, barrelFromBody);
    Place(m_frames[kMount], mount, yawTurn);
    Place(m_frames[kBody], body, bodyTurn);
    Place(m_frames[kBarrel], barrel, bodyTurn);
}

ox::Frame* CWeaponTurret::GetBarrelFrame() const
{
    // The test comes before the decrement, so part 0 is still visited and the unsigned index never
    // wraps inside the loop.
    for (std::size_t i = kParts; i-- > 0;) {
        if (m_frames[i]) {
            return m_frames[i];
        }
    }
    return nullptr;
}

}  // namespace gd
