#pragma once

#include "base/vectors.h"

#include <ode/ode.h>

// A thin editor of one ODE contact, for the contact callback and the wheels: each operation touches
// only its own fields and mode flags. The game passes -1 for every optional second value, which
// leaves mu2 and the bounce velocity unset.
namespace gd {

class CContact {
public:
    // The optional second value left unset.
    static constexpr float kUnset = -1.0f;

    explicit CContact(dContact* contact) : m_pContact(contact) {}

    // Copies of the contact's position and normal, kept in the wrapper.
    const Vec3& GetPosition();
    const Vec3& GetNormal();
    dGeomID GetGeom1() const { return m_pContact->geom.g1; }
    dGeomID GetGeom2() const { return m_pContact->geom.g2; }

    void AddMode(int flags) { m_pContact->surface.mode |= flags; }
    // mu2 (with dContactMu2) only when it is not negative.
    void SetFriction(float mu, float mu2);
    // Both friction coefficients times the factor, the mode left as it is.
    void ScaleFriction(float factor);
    // The bounce velocity only when it is not negative; dContactBounce always.
    void SetBounce(float bounce, float velocity);
    void SetFrictionDirection(const Vec3& direction);
    void SetSoftness(float erp, float cfm);
    // motion2 (with dContactMotion2) only when it is not negative.
    void SetMotion(float motion1, float motion2);
    // A slip stands in for the world's constraint force mixing on its friction row: one below it (a
    // wheel at rest slips by 0) leaves the solver a row stiffer than every other, which it can fail on
    // ("LCP internal error"), so it is raised to the world's.
    void SetSlip1(float slip);
    void SetSlip2(float slip);

private:
    dContact* m_pContact;
    Vec3 m_position;
    Vec3 m_normal;
};

}  // namespace gd
