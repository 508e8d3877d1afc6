// Throughput of the vectorised transform kernels against the core's plain ones, on an array of
// points and of vectors large enough to stream through the cache.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/matrix.h"
#include "engine/core/vector.h"
#include "engine/d3d9/transform_kernels.h"

namespace {

// Runs six kernels, point and vector transforms each in a plain, an SSE and a scalar SSE form,
// through one timed body. Transform takes the kernel as a function pointer, so the captures at the
// end differ only in the pointer they pass and work on identical input. Arrays and matrix are
// built before the timed loop.
constexpr std::int32_t kCount = 4096;

ox::Matrix BenchMatrix()
{
    // The three axes are unit length and mutually perpendicular (0.64 + 0.1296 + 0.2304 = 1 for
    // right), so this is a rotation followed by a translation.
    ox::Matrix m{};
    m.right = ox::Vector3{0.8f, -0.36f, 0.48f};
    m.up = ox::Vector3{0.6f, 0.48f, -0.64f};
    m.at = ox::Vector3{0.0f, 0.8f, 0.6f};
    m.pos = ox::Vector3{10.0f, -20.0f, 30.0f};
    return m;
}

void Transform(benchmark::State& state, ox::VectorTransformArrayKernel kernel)
{
    // Aligned SSE loads demand a 16-byte boundary, which a plain local need not have.
    alignas(16) const ox::Matrix matrix = BenchMatrix();
    std::vector<ox::Vector3> in(kCount);
    for (std::int32_t i = 0; i < kCount; ++i) {
        in[i] = ox::Vector3{static_cast<float>(i), 0.5f * static_cast<float>(i), -1.0f};
    }
    std::vector<ox::Vector3> out(kCount);
    for (auto _ : state) {
        kernel(out.data(), in.data(), kCount, &matrix);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK_CAPTURE(Transform, PointsPlain, ox::Vector3TransformPointsPlain);
BENCHMARK_CAPTURE(Transform, PointsSSE, ox::Vector3TransformPointsSSE);
BENCHMARK_CAPTURE(Transform, PointsSSEScalar, ox::Vector3TransformPointsSSEScalar);
BENCHMARK_CAPTURE(Transform, VectorsPlain, ox::Vector3TransformVectorsPlain);
BENCHMARK_CAPTURE(Transform, VectorsSSE, ox::Vector3TransformVectorsSSE);
BENCHMARK_CAPTURE(Transform, VectorsSSEScalar, ox::Vector3TransformVectorsSSEScalar);

}  // namespace
