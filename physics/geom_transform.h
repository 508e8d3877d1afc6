#pragma once

#include <ode/ode.h>

// Geom transforms carry the vehicles' hull geoms, and the contact and ray filters tell a hull's mesh
// from its capsule by the transform around it. ODE marks the transform calls deprecated; they stay
// the tool for this, and every call of them is made here.
namespace gd {

// A transform in the space (or none) that destroys the geom it carries along with itself.
dGeomID CreateGeomTransform(dSpaceID space);
void SetTransformedGeom(dGeomID transform, dGeomID geom);
// The geom a transform carries; null when it carries none.
dGeomID GetTransformedGeom(dGeomID transform);

}  // namespace gd
