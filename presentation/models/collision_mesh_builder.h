#pragma once

#include "presentation/models/collision_mesh.h"

#include <memory>

namespace ox {
struct AtomicGroup;
}

namespace gd {

// The collision mesh of a collision file's group: only the group's first atomic counts. Its vertex
// positions (first morph target) and triangles are copied, the material of each triangle dropped, and
// the box, extents and radius measured from the vertices. Null when the group has no atomic with a
// geometry of positions.
std::unique_ptr<CCollisionMesh> BuildCollisionMesh(ox::AtomicGroup* group);

}  // namespace gd
