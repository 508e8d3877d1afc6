#include "ai/korvath/ai_low_kor_shoot.h"

#include "base/message.h"
#include "world/weapon.h"

namespace gd {

namespace {

// The cosine of the cone around the aim direction inside which the trigger is held.
constexpr float kOnTarget = 0.98f;
// Missile launchers are aligned by the direction they will fire at, elevation taken off.
constexpr int kElevatedLauncherType = 6;

}  // namespace

CAILowKorShoot::CAILowKorShoot()
{
    SetName("CAILowKorShoot");
}

bool CAILowKorShoot::HandleMessage(const SMessage& message)
{
    if (message.iId == kMsgDebugStatus) {
        return true;
    }
    return CEntity::HandleMessage(message);
}

void CAILowKorShoot::SetAimPoint(float x, float y, float z)
{
    m_vAimPoint = Vec3(x, y, z);
    m_bActive = true;
}

void CAILowKorShoot::Stop()
{
    m_bActive = false;
    if (m_pWeapon && m_pWeapon->alive && m_pWeapon->engaged && m_pWeapon->triggerHeld) {
        m_pWeapon->SetTrigger(false);
    }
}

void CAILowKorShoot::Update(float /*dt*/)
{
    if (!m_bActive || !m_pWeapon) {
        return;
    }
    Aim();
    TriggerWhenAligned();
}

void CAILowKorShoot::Aim()
{
    m_vAimDir = m_vAimPoint - m_pWeapon->muzzlePoint;
    m_pWeapon->SetAimTarget(m_vAimPoint);
}

void CAILowKorShoot::TriggerWhenAligned()
{
    if (!m_vAimDir.IsZero()) {
        m_vAimDir.Normalize();
    }
    const Vec3 barrel =
        m_pWeapon->weaponType == kElevatedLauncherType ? m_pWeapon->GetAimDirection() : m_pWeapon->GetMuzzleDirection();
    if (m_pWeapon->alive && m_pWeapon->engaged) {
        const bool onTarget = barrel.Dot(m_vAimDir) >= kOnTarget;
        if (onTarget != m_pWeapon->triggerHeld) {
            m_pWeapon->SetTrigger(onTarget);
        }
    }
}

}  // namespace gd
