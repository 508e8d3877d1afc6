// Reading a world of 100,000 triangles in four sectors (positions, normals, prelit colours and one
// texture set) from a memory stream, against copying the same bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/core/chunk.h"
#include "engine/world/material.h"
#include "engine/world/tests/bsp_builder.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"
#include "world_bench_models.h"

namespace {

// 125 * 100 quads give 25,000 triangles a sector, and 126 * 101 = 12,726 vertices, which 16-bit
// indices can address.
constexpr int kColumns = 125;
constexpr int kRows = 100;
constexpr float kSide = 100.0f;

// A sector of columns x rows quads covering the square from (x, z) of side kSide.
ox::test::BspSector GridSector(float x, float z)
{
    ox::test::BspSector sector;
    for (int row = 0; row <= kRows; ++row) {
        for (int column = 0; column <= kColumns; ++column) {
            // kSide is a float and comes first, so the division is not an integer one. The last
            // column gives exactly x + 100, which makes a sector that starts at -100 end on the
            // plane at 0 where its neighbour begins.
            sector.positions.push_back({x + kSide * column / kColumns, 0.0f, z + kSide * row / kRows});
            sector.normals.push_back({0, 127, 0, 0});
            sector.prelit.push_back(0xFF808080u);
            sector.texCoords[0].push_back({static_cast<float>(column), static_cast<float>(row)});
        }
    }
    // Row-major numbering that has to match the order of the push_back calls above: vertex(0, 1)
    // is 126 and the last one is 12,725.
    const auto vertex = [](int column, int row) { return static_cast<std::uint16_t>(row * (kColumns + 1) + column); };
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            sector.triangles.push_back({{vertex(column, row), vertex(column, row + 1), vertex(column + 1, row)}, 0});
            sector.triangles.push_back(
                {{vertex(column + 1, row), vertex(column, row + 1), vertex(column + 1, row + 1)}, 0});
        }
    }
    // The larger corner goes first, as in the box of the world.
    sector.box = ox::BoundingBox{{x + kSide, 0, z + kSide}, {x, 0, z}};
    return sector;
}

// left and right are positions in the world's node list. Both side values equal the plane's own,
// so the two halves meet without overlap or gap.
ox::test::BspNode Plane(std::int32_t type, float value, int left, int right)
{
    ox::test::BspNode node;
    node.type = type;
    node.value = node.leftValue = node.rightValue = value;
    node.left = left;
    node.right = right;
    return node;
}

ox::test::BspNode Leaf(float x, float z)
{
    ox::test::BspNode node;
    node.sector = GridSector(x, z);
    return node;
}

// Creates a material, so the engine must be running; LargeWorld sees to that.
std::vector<std::uint8_t> WriteLargeWorld()
{
    ox::Material* material = ox::MaterialCreate();
    ox::test::BspWorld world;
    // These flags and the single texture set have to agree with the arrays GridSector fills.
    world.flags = ox::kGeometryTextured | ox::kGeometryPrelit | ox::kGeometryNormals;
    world.sets = 1;
    world.materials = {material};
    world.box = ox::BoundingBox{{kSide, 0, kSide}, {-kSide, 0, -kSide}};
    // Children are named by position in this list, so inserting or moving a node means
    // renumbering. Node 0 splits x at 0 into nodes 1 and 4; node 1 splits z into leaves 2 and 3,
    // node 4 into leaves 5 and 6. The negative side is the left child each time.
    world.nodes = {Plane(ox::kSectorTypePlaneX, 0, 1, 4),
                   Plane(ox::kSectorTypePlaneZ, 0, 2, 3),
                   Leaf(-kSide, -kSide),
                   Leaf(-kSide, 0),
                   Plane(ox::kSectorTypePlaneZ, 0, 5, 6),
                   Leaf(0, -kSide),
                   Leaf(0, 0)};
    // The world holds only a pointer to the material, so the bytes are written before the material
    // is destroyed.
    std::vector<std::uint8_t> bytes = ox::test::WriteBsp(world);
    ox::MaterialDestroy(material);
    return bytes;
}

// Built at the first call and shared by both benchmarks; empty when the engine did not start.
const std::vector<std::uint8_t>& LargeWorld()
{
    static const std::vector<std::uint8_t> world =
        bench::StartWorldEngine() ? WriteLargeWorld() : std::vector<std::uint8_t>();
    return world;
}

void BM_ReadWorldFromMemoryStream(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = LargeWorld();
    if (bytes.empty()) {
        state.SkipWithError("no world");
        return;
    }
    for (auto _ : state) {
        // A new stream is opened in each pass, so reading begins at the first byte again. The cast
        // is there for the non-const pointer of StreamMemory; the stream is opened for reading.
        ox::StreamMemory memory{const_cast<std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size())};
        ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessRead, &memory);
        ox::World* world =
            ox::StreamFindChunk(stream, ox::kChunkWorld, nullptr, nullptr) ? ox::WorldStreamRead(stream) : nullptr;
        // Closed before the result is checked, so the failing path closes it too.
        ox::StreamClose(stream, nullptr);
        if (!world) {
            state.SkipWithError("the world did not read");
            return;
        }
        // Inside the timed loop, so the measured time includes destroying the world.
        ox::WorldDestroy(world);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_CopyWorldBytes(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = LargeWorld();
    std::vector<std::uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        // Nothing reads the copy, so without these two calls the compiler could drop the memcpy.
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

}  // namespace

BENCHMARK(BM_ReadWorldFromMemoryStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyWorldBytes)->Unit(benchmark::kMillisecond);
