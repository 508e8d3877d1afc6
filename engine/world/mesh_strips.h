#pragma once
// The strip builder's state over one material group, shared by its start choices. Triangles wait in
// four buckets by the number of free neighbours (those not yet in a strip); a strip starts at a
// triangle with a rotation F (its vertices F, F + 1, F + 2), grows forward across edge F + 1 and
// backward across edge F, and the strips of a group are joined into one.

#include <cstdint>

#include "engine/world/mesh.h"

namespace ox {

struct MeshStripState;

// Picks the next strip's start among the triangles of buckets 1 to 3.
using MeshStripStartChoice = void (*)(MeshStripState* state, std::int32_t* triangle, std::int32_t* rotation);

struct MeshStripOptions {
    bool keepWinding;
    bool lookAhead;
    MeshStripStartChoice choose;  // null: the lowest bucket's first triangle
};

constexpr std::int32_t kMeshBucketCount = 4;

struct MeshStripState {
    const MeshBuildTriangle* triangles;
    std::int32_t count;
    const std::int32_t* neighbours;  // 3 per triangle: the neighbour's half-edge, or -1
    std::uint8_t* used;
    std::uint32_t* trialStamp;  // equal to the current stamp: taken by the running trial
    std::uint32_t stamp;
    std::int32_t* bucketNext;
    std::int32_t* bucketPrevious;
    std::int8_t* bucketOf;
    std::int32_t bucketHead[kMeshBucketCount];
    bool lookAhead;
};

// What a trial growth gained.
struct MeshStripTrial {
    std::int32_t triangles;
    std::int32_t swaps;
};

// A trial from the triangle in the rotation, marking trial flags only; forward alone or both ways.
MeshStripTrial MeshStripTry(MeshStripState* state, std::int32_t triangle, std::int32_t rotation, bool backward);
// True when the triangle's edge borders a free triangle.
bool MeshStripEdgeBordersFree(const MeshStripState* state, std::int32_t triangle, std::int32_t edge);

MeshHeader* MeshBuildStrips(MeshBuildList* list, const MeshStripOptions& options);

}  // namespace ox
