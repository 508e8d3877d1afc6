#include "engine/world/mesh_strips.h"

namespace ox {

namespace {

// Tries a forward growth from every waiting triangle with neighbours in every rotation whose
// forward edge borders a free triangle; the score is the triangles gained minus the swaps, and the
// first best found wins.
void ChooseBestTrial(MeshStripState* state, std::int32_t* triangle, std::int32_t* rotation)
{
    std::int32_t best = INT32_MIN;
    for (std::int32_t bucket = 1; bucket < kMeshBucketCount; ++bucket) {
        for (std::int32_t t = state->bucketHead[bucket]; t >= 0; t = state->bucketNext[t]) {
            for (std::int32_t candidate = 0; candidate < 3; ++candidate) {
                if (!MeshStripEdgeBordersFree(state, t, (candidate + 1) % 3)) {
                    continue;
                }
                const MeshStripTrial trial = MeshStripTry(state, t, candidate, false);
                const std::int32_t score = trial.triangles - trial.swaps;
                if (score > best) {
                    best = score;
                    *triangle = t;
                    *rotation = candidate;
                }
            }
        }
    }
}

}  // namespace

MeshHeader* MeshBuildStripsExhaustive(MeshBuildList* list, void*)
{
    return MeshBuildStrips(list, MeshStripOptions{true, false, &ChooseBestTrial});
}

MeshHeader* MeshBuildStripsExhaustivePlain(MeshBuildList* list, void*)
{
    return MeshBuildStrips(list, MeshStripOptions{false, false, &ChooseBestTrial});
}

}  // namespace ox
