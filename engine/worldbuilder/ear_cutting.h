#pragma once
// Cutting the merged faces of a winged-edge structure into triangles again, one ear at a time.

#include "engine/worldbuilder/conditioning_mesh.h"
#include "engine/worldbuilder/winged_edge.h"

namespace ox {

// Cuts every live face's polygon of four or more corners into triangles, each a new polygon of the
// face's material with a copy of its user data, the face's own polygon keeping the last. The walk
// over a face's corners starts where the ear-start parameter says. A corner qualifies when it is
// not reflex and the cut would not leave straight corners both at the cut's first vertex and at
// the vertex before that; the first cut takes the qualifying corner of the smallest angle, later
// cuts the first qualifying one, and the starting corner when none qualifies. False when memory
// runs out.
bool ConditioningCutEars(ConditioningMesh* mesh, const WingedEdgeMesh& winged);

}  // namespace ox
