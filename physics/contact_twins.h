#pragma once

#include <ode/ode.h>

// Two contacts of one pair of geoms at nearly one point with nearly one normal (a wheel over a cell's
// edge meets the edge and the triangle beside it; a hull's end meets two triangles of a wall at their
// shared edge) make the world step's solver fail ("LCP internal error"): one of them is enough.
namespace gd {

// Keeps the deepest of each group of twins in place of the first of them, the others in their order,
// and answers how many are kept.
int DropTwinContacts(dContact* contacts, int count);

}  // namespace gd
