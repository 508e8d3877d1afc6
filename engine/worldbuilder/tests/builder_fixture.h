#pragma once
// The engine on the driver's null video back end with the world plug-ins attached, memory that
// counts its live blocks (and those of the builder's own hints), remembers its largest request and
// can be told to fail, and the imports
// the builder tests share: a box, a terrain grid and a random soup.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/error.h"
#include "engine/world/world.h"
#include "engine/worldbuilder/world_import.h"
#include "engine/worldbuilder/world_import_parameters.h"

namespace ox::test {

struct BuilderMemory {
    std::int64_t live = 0;
    std::size_t largest = 0;      // the largest single request
    std::int64_t failAfter = -1;  // allocations still granted; -1 never fails
};

BuilderMemory& Memory();
// Live blocks allocated with the hints of the builder, the conditioning or the winged edges.
std::int64_t BuilderBlocks();

class BuilderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    static EngineError TakeError();
};

// An import with that many fresh materials.
WorldImport* MakeImport(std::int32_t materials);
// Appends a vertex at the position, its normal up, and answers its index.
std::int32_t AddVertex(WorldImport* import, const Vector3& position);
void AddTriangle(WorldImport* import, std::int32_t material, std::int32_t a, std::int32_t b, std::int32_t c);
void SetVertex(WorldImportVertex* vertex, const Vector3& position);
// Count triangles of three new vertices each: make(i, corners) fills the corners and answers the
// material.
template <typename Make> void AddLooseTriangles(WorldImport* import, std::int32_t count, Make make)
{
    const std::int32_t firstVertex = import->vertexCount;
    const std::int32_t firstTriangle = import->triangleCount;
    WorldImportAddVertices(import, count * 3);
    WorldImportAddTriangles(import, count);
    for (std::int32_t i = 0; i < count; ++i) {
        Vector3 corners[3];
        const std::int32_t material = make(i, corners);
        const std::int32_t v = firstVertex + i * 3;
        for (std::int32_t c = 0; c < 3; ++c) {
            SetVertex(&import->vertices[v + c], corners[c]);
        }
        import->triangles[firstTriangle + i] = WorldImportTriangle{material, {v, v + 1, v + 2}, nullptr};
    }
}
// Three new vertices and the triangle over them.
void AddLooseTriangle(WorldImport* import, std::int32_t material, const Vector3& a, const Vector3& b, const Vector3& c);

// The surface of a cube of that size at the origin, two materials, outward winding.
WorldImport* MakeBoxImport(float size);
// A height field of cells × cells unit cells in x-z with shared vertices and three materials by
// band of x.
WorldImport* MakeTerrainImport(std::int32_t cells);
// Triangles of random size, place and material (three) in a box of 100 units, from the seed.
WorldImport* MakeSoupImport(std::int32_t triangles, std::uint32_t seed);

// The area of the import's triangles by material.
std::map<std::int32_t, double> ImportAreas(const WorldImport* import);
// The area of the world's triangles by material.
std::map<std::int32_t, double> WorldAreas(World* world);
std::int32_t CountSectors(World* world);

// The bytes of the world chunk, and a world read back from them.
std::vector<std::uint8_t> WorldBytes(const World* world);
World* ReadWorld(const std::vector<std::uint8_t>& bytes);

}  // namespace ox::test
