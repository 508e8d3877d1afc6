/*
 * Keeps the running build's state and the progress function in file-level variables shared by the
 * whole builder. Beginning a build first ends the former one, and the serial survives both steps;
 * a report only ever raises the abort flag, which stays up until the next begin or end.
 */
#include "engine/worldbuilder/world_import_progress.h"

namespace ox {

namespace {

WorldImportProgressCallback progress = nullptr;
WorldImportBuildState state{};

}  // namespace

void WorldImportSetProgressCallback(WorldImportProgressCallback callback)
{
    progress = callback;
}

WorldImportProgressCallback WorldImportGetProgressCallback()
{
    return progress;
}

WorldImportBuildState& WorldImportState()
{
    return state;
}

void WorldImportStateBegin(std::int64_t polygonTotal)
{
    const std::uint32_t serial = state.serial;
    WorldImportStateEnd();
    state.serial = serial + 1;
    state.polygonTotal = polygonTotal;
}

void WorldImportStateEnd()
{
    const std::uint32_t serial = state.serial;
    // Freed before the state is overwritten, while the array can still be reached.
    GrowArrayFree(&state.splitVertices);
    state = WorldImportBuildState{};
    state.serial = serial;
}

void WorldImportReportProgress(WorldImportStage stage, float percent)
{
    if (progress && progress(stage, percent) == 0) {
        state.aborted = true;
    }
}

float WorldImportPercentOf(std::int64_t count)
{
    if (state.polygonTotal <= 0) {
        return 100.0f;
    }
    // 50 of 200 polygons give 25.
    return static_cast<float>(static_cast<double>(count) / static_cast<double>(state.polygonTotal) * 100.0);
}

}  // namespace ox
