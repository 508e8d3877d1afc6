#pragma once

#include "presentation/models/collision_mesh.h"

#include <memory>

namespace ox {
struct AtomicGroup;
}

namespace gd {

// One model file and the variants beside it, read once and shared by every model made from it. The
// model manager owns the groups and the mesh and destroys them when it releases its sets.
struct SModelSet {
    ox::AtomicGroup* pAtomicGroup = nullptr;         // the model itself; never null
    ox::AtomicGroup* pFirstLodGroup = nullptr;       // "_lod1", or null
    ox::AtomicGroup* pSecondLodGroup = nullptr;      // "_lod2", or null
    ox::AtomicGroup* pShadowGroup = nullptr;         // "_shad" while shadows were on at load, or null
    std::unique_ptr<CCollisionMesh> pCollisionMesh;  // "_col", or null
};

}  // namespace gd
