/*
 * Edits the caller's ODE contact in place, so a setting counts as soon as it is made. ODE reads
 * most optional surface fields only when their mode flag is set, so setters raise the flag with
 * the field. Flags are only added here: the caller clears the mode before reusing a contact.
 */
#include "physics/contact.h"

#include "physics/dynamics_engine.h"

#include <algorithm>

namespace gd {

const Vec3& CContact::GetPosition()
{
    const dReal* p = m_pContact->geom.pos;
    m_position = Vec3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
    return m_position;
}

const Vec3& CContact::GetNormal()
{
    const dReal* n = m_pContact->geom.normal;
    m_normal = Vec3(static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]));
    return m_normal;
}

void CContact::SetFriction(float mu, float mu2)
{
    m_pContact->surface.mu = mu;
    // 0 counts as a value; with -1 ODE uses mu in both directions.
    if (mu2 >= 0.0f) {
        m_pContact->surface.mu2 = mu2;
        AddMode(dContactMu2);
    }
}

// Call after SetFriction, which would overwrite the result; factors compound, 0.5 then 0.1 leaving
// 0.05.
void CContact::ScaleFriction(float factor)
{
    m_pContact->surface.mu *= factor;
    m_pContact->surface.mu2 *= factor;
}

void CContact::SetBounce(float bounce, float velocity)
{
    m_pContact->surface.bounce = bounce;
    if (velocity >= 0.0f) {
        m_pContact->surface.bounce_vel = velocity;
    }
    AddMode(dContactBounce);
}

// Stored as given: ODE expects a unit vector at right angles to the normal.
void CContact::SetFrictionDirection(const Vec3& direction)
{
    m_pContact->fdir1[0] = direction.x;
    m_pContact->fdir1[1] = direction.y;
    m_pContact->fdir1[2] = direction.z;
    AddMode(dContactFDir1);
}

void CContact::SetSoftness(float erp, float cfm)
{
    m_pContact->surface.soft_erp = erp;
    m_pContact->surface.soft_cfm = cfm;
    AddMode(dContactSoftERP | dContactSoftCFM);
}

void CContact::SetMotion(float motion1, float motion2)
{
    m_pContact->surface.motion1 = motion1;
    AddMode(dContactMotion1);
    if (motion2 >= 0.0f) {
        m_pContact->surface.motion2 = motion2;
        AddMode(dContactMotion2);
    }
}

void CContact::SetSlip1(float slip)
{
    // A slip of 0 becomes kWorldCfm; a larger one passes unchanged.
    m_pContact->surface.slip1 = std::max(slip, static_cast<float>(CDynamicsEngine::kWorldCfm));
    AddMode(dContactSlip1);
}

void CContact::SetSlip2(float slip)
{
    m_pContact->surface.slip2 = std::max(slip, static_cast<float>(CDynamicsEngine::kWorldCfm));
    AddMode(dContactSlip2);
}

}  // namespace gd
