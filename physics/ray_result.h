#pragma once

#include "base/vectors.h"

#include <cfloat>

// The answer of a ray query: where and what it hit first, or the no-hit values.
namespace gd {

struct SGeomUserData;

struct SRayResult {
    Vec3 position{FLT_MAX, FLT_MAX, FLT_MAX};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    SGeomUserData* hit = nullptr;  // null for the terrain or no hit
    float fraction = 1.0f;         // of the ray's length

    bool IsHit() const { return fraction < 1.0f; }
};

// Bits of the query flags; the ray callback reads the low 8 bits.
enum ERayFlags : int {
    kRayIgnoreKorvath = 0x01,       // drones, the tank, weapons, tank parts, projectiles
    kRayIgnoreHullMeshes = 0x02,    // a wheeled hull's mesh (its capsule answers instead)
    kRayIgnoreHullCapsules = 0x04,  // a wheeled hull's capsule and the wheels
    kRayNoTerrain = 0x08,
    kRayIgnoreStructures = 0x10,
    kRayNoStaticSpace = 0x20,
    kRayFirstHit = 0x40,
    kRayIgnoreProjectiles = 0x80,
    // Leaves nothing but the terrain: the geom pass is skipped.
    kRayTerrainOnly = kRayIgnoreKorvath | kRayIgnoreHullMeshes | kRayIgnoreHullCapsules | kRayIgnoreStructures,
};

}  // namespace gd
