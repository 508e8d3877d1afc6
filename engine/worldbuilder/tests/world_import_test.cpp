// The import record's operations: growth, materials, extents and the refusals of null arguments.

#include <cmath>

#include "builder_fixture.h"
#include "engine/worldbuilder/box_list.h"
#include "engine/worldbuilder/world_builder.h"

namespace ox::test {
namespace {

// Counts its calls through data and returns null on the second: the count goes to 1, which is
// below 2, then to 2, which is not.
Material* CountMaterial(Material* material, void* data)
{
    return ++*static_cast<std::int32_t*>(data) < 2 ? material : nullptr;
}

TEST_F(BuilderTest, ImportGrowsByZeroedRecordsAndFindsItsMaterials)
{
    WorldImport* import = MakeImport(3);
    ASSERT_EQ(WorldImportAddVertices(import, 4), import);
    ASSERT_EQ(WorldImportAddTriangles(import, 2), import);
    EXPECT_EQ(WorldImportGetNumVertices(import), 4);
    EXPECT_EQ(WorldImportGetNumTriangles(import), 2);
    EXPECT_EQ(WorldImportGetVertices(import)[3].userData, nullptr);
    EXPECT_EQ(WorldImportGetTriangles(import)[1].materialIndex, 0);
    Material* second = WorldImportGetMaterial(import, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(WorldImportGetMaterialIndex(import, second), 1);
    // Three materials have the indices 0 to 2, so 3 is the first one out of range.
    EXPECT_EQ(WorldImportGetMaterial(import, 3), nullptr);
    std::int32_t visited = 0;
    EXPECT_EQ(WorldImportForAllMaterials(import, &CountMaterial, &visited), import);
    // The null from the second call ends the walk, so the third material is not visited.
    EXPECT_EQ(visited, 2);
    import->vertices[0].position = Vector3{0, -2, 0};
    import->vertices[1].position = Vector3{3, 4, 0};
    import->vertices[2].position = Vector3{0, 0, 12};
    // Lowest and highest are taken along y, since z reaches 12 yet highest is 4. The diagonal
    // spans 3, 6 and 12, the root of 189; the fourth vertex, still at the origin, widens nothing.
    float lowest = 0.0f;
    float highest = 0.0f;
    float diagonal = 0.0f;
    EXPECT_EQ(WorldImportGetExtent(import, &lowest, &highest, &diagonal), import);
    EXPECT_EQ(lowest, -2.0f);
    EXPECT_EQ(highest, 4.0f);
    EXPECT_FLOAT_EQ(diagonal, std::sqrt(9.0f + 36.0f + 144.0f));
    WorldImportDestroy(import);
}

TEST_F(BuilderTest, NullArgumentsAreRefusedWithInvalidArgument)
{
    WorldImportParameters parameters;
    WorldImportParametersInit(&parameters);
    const auto refused = [](const char* name) { EXPECT_EQ(TakeError().code, kErrorInvalidArgument) << name; };
    EXPECT_EQ(WorldImportDestroy(nullptr), 0);
    refused("destroy");
    // The failure answer is -1, since 0 is the count of an empty import.
    EXPECT_EQ(WorldImportGetNumVertices(nullptr), -1);
    refused("vertex count");
    EXPECT_EQ(WorldImportGetTriangles(nullptr), nullptr);
    refused("triangles");
    EXPECT_EQ(WorldImportAddMaterial(nullptr, nullptr), -1);
    refused("add material");
    EXPECT_EQ(WorldImportCreateWorld(nullptr, &parameters), nullptr);
    refused("create world");
    EXPECT_EQ(WorldImportCreateGeometry(nullptr, &parameters), nullptr);
    refused("create geometry");
    EXPECT_EQ(BoxListDestroy(nullptr), 0);
    refused("box list");
}

TEST_F(BuilderTest, FailedGrowthEmptiesTheArray)
{
    WorldImport* import = MakeImport(1);
    ASSERT_EQ(WorldImportAddVertices(import, 5), import);
    // Makes the next allocation fail; -1 lifts the limit again before anything else needs memory.
    Memory().failAfter = 0;
    EXPECT_EQ(WorldImportAddVertices(import, 5), nullptr);
    Memory().failAfter = -1;
    EXPECT_EQ(TakeError().code, kErrorOutOfMemory);
    // The five vertices added earlier are gone too: count and pointer are cleared together, so no
    // count is left over a missing array.
    EXPECT_EQ(import->vertexCount, 0);
    EXPECT_EQ(import->vertices, nullptr);
    EXPECT_EQ(WorldImportAddTriangles(import, -1), nullptr);
    WorldImportDestroy(import);
}

}  // namespace
}  // namespace ox::test
