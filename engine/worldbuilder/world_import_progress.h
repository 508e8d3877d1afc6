#pragma once
// The state of the one build that runs at a time: the abort flag the progress function sets, the
// polygon counts its percentages come from, and the vertices that splits made, which the T-junction
// repair inserts into the edges of neighbouring sectors.

#include <cstdint>

#include "engine/core/vector_types.h"
#include "engine/worldbuilder/grow_array.h"

namespace ox {

enum WorldImportStage : std::int32_t {
    kStageStart = 0,
    kStagePartitioning = 1,
    kStagePartitioned = 2,
    kStageRepaired = 3,
    kStageConverting = 4,
    kStageDone = 5,
};

// Called with a stage and a percentage; 0 ends the build at the next sector.
using WorldImportProgressCallback = int (*)(std::int32_t stage, float percent);

// Null removes it.
void WorldImportSetProgressCallback(WorldImportProgressCallback callback);
WorldImportProgressCallback WorldImportGetProgressCallback();

struct SplitVertex {
    Vector3 position;
    std::int32_t planeType;
    float value;
};

struct WorldImportBuildState {
    std::uint32_t serial;  // counts the builds, so that work done once per build can tell them apart
    bool aborted;
    std::int64_t polygonTotal;
    std::int64_t polygonsPlaced;     // in leaves while partitioning
    std::int64_t polygonsConverted;  // into world sectors
    GrowArray<SplitVertex> splitVertices;
};

WorldImportBuildState& WorldImportState();
// A fresh state for a build with that many polygons and the next serial; the split vertices of a
// former build are freed.
void WorldImportStateBegin(std::int64_t polygonTotal);
void WorldImportStateEnd();

// Calls the progress function; a 0 answer sets the abort flag.
void WorldImportReportProgress(WorldImportStage stage, float percent);
// The count as a percentage of the polygon total (100 for no polygons).
float WorldImportPercentOf(std::int64_t count);

}  // namespace ox
