// CModel::Load of a model whose set the manager has cached, against loading it with its file and
// variants read again (the set released first), on the engine over the null back end. The model is a
// vehicle of a body and six wheels with two lower levels, a shadow and a collision file. Both include
// destroying the model.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/presentation/presentation_bench_run.h"
#include "presentation/models/model.h"
#include "presentation/models/model_manager.h"
#include "presentation/tests/model_test_files.h"

namespace {

constexpr const char* kModelFile = "vehicle.dff";

std::vector<gd::test_models::SPart> VehicleParts()
{
    std::vector<gd::test_models::SPart> parts{gd::test_models::SPart(0, gd::Vec3(), 3.0f, 2.0f)};
    for (int wheel = 0; wheel < 6; ++wheel) {
        const gd::Vec3 at(wheel % 2 == 0 ? 1.0f : -1.0f, -0.5f, static_cast<float>(wheel / 2) - 1.0f);
        parts.push_back(gd::test_models::SPart(wheel + 1, at, 0.5f, 0.5f));
    }
    return parts;
}

// The model file and its variants in the run folder; made once.
struct SModelRun {
    bool ready = false;

    SModelRun()
    {
        if (!bench::PresentationRun().ready) {
            return;
        }
        for (const char* suffix : {"", "_lod1", "_lod2", "_shad", "_col"}) {
            if (!gd::test_models::WriteModelFile(gd::InsertNameSuffix(kModelFile, suffix), VehicleParts())) {
                return;
            }
        }
        ready = true;
    }
};

SModelRun& Run()
{
    static SModelRun run;
    return run;
}

bool LoadOnce()
{
    gd::CModel model;
    return model.Load(kModelFile);
}

void LoadFromCachedSet(benchmark::State& state)
{
    if (!Run().ready) {
        state.SkipWithError("the model files were not made");
        return;
    }
    gd::GetModelManager().AddModel(kModelFile);
    for (auto _ : state) {
        if (!LoadOnce()) {
            state.SkipWithError("the model did not load");
        }
    }
    gd::GetModelManager().ReleaseAll();
}

void LoadReadingTheFilesAgain(benchmark::State& state)
{
    if (!Run().ready) {
        state.SkipWithError("the model files were not made");
        return;
    }
    for (auto _ : state) {
        gd::GetModelManager().ReleaseAll();
        if (!LoadOnce()) {
            state.SkipWithError("the model did not load");
        }
    }
    gd::GetModelManager().ReleaseAll();
}

BENCHMARK(LoadFromCachedSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadReadingTheFilesAgain)->Unit(benchmark::kMicrosecond);

}  // namespace
