// A built world holds exactly the import's surface, material by material, in sectors whose tree
// boxes contain their triangles, and survives the world chunk unchanged.

#include <cmath>

#include "builder_fixture.h"
#include "engine/world/world_tree.h"
#include "engine/worldbuilder/world_builder.h"

namespace ox::test {
namespace {

// Builds a world from each of three imports and holds it against its source. Areas are summed by
// material on both sides, then each sector is checked against the polygon limit and its own tree
// box. Last, the world is written, read back and written again, and the two byte strings must
// agree.
struct ConservationCase {
    const char* name;
    WorldImport* (*make)();
    std::int32_t mostPolygons;
    float largestExtent;
    std::int32_t leastSectors;
};

WorldImport* Box()
{
    return MakeBoxImport(10.0f);
}

WorldImport* Terrain()
{
    return MakeTerrainImport(128);
}

WorldImport* Soup()
{
    return MakeSoupImport(3000, 7);
}

class GeometryConservation : public BuilderTest, public ::testing::WithParamInterface<ConservationCase> {};

// The slack widens the box on both sides of each axis, and points on the boundary count as inside.
bool Inside(const BoundingBox& box, const Vector3& p, float slack)
{
    return p.x <= box.sup.x + slack && p.y <= box.sup.y + slack && p.z <= box.sup.z + slack &&
           p.x >= box.inf.x - slack && p.y >= box.inf.y - slack && p.z >= box.inf.z - slack;
}

TEST_P(GeometryConservation, BuiltWorldCoversTheImportAreaPerMaterialInsideSectorBoxes)
{
    WorldImport* import = GetParam().make();
    WorldImportParameters parameters;
    WorldImportParametersInit(&parameters);
    parameters.mostPolygons = GetParam().mostPolygons;
    parameters.largestSectorExtent = GetParam().largestExtent;
    World* world = WorldImportCreateWorld(import, &parameters);
    ASSERT_NE(world, nullptr);
    EXPECT_GE(CountSectors(world), GetParam().leastSectors);

    // Area is compared and not the triangle count, because a triangle cut at a sector plane
    // becomes several while its area stays the same.
    const auto expected = ImportAreas(import);
    const auto built = WorldAreas(world);
    // The loop below visits the import's materials only, so this check is what catches an extra
    // material in the world.
    ASSERT_EQ(built.size(), expected.size());
    for (const auto& [material, area] : expected) {
        // The tolerance grows with the area: the box has 300 square units per material, which
        // allows an error of 0.03.
        EXPECT_NEAR(built.at(material), area, area * 1e-4) << "material " << material;
    }
    WorldWalkSectors(world->root, [&](WorldSector* sector) {
        EXPECT_LE(sector->triangleCount, parameters.mostPolygons);
        for (std::int32_t v = 0; v < sector->vertexCount; ++v) {
            EXPECT_TRUE(Inside(sector->treeBox, sector->positions[v], 1e-3f)) << "vertex " << v;
        }
        return true;
    });

    const std::vector<std::uint8_t> bytes = WorldBytes(world);
    ASSERT_FALSE(bytes.empty());
    World* read = ReadWorld(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(WorldBytes(read), bytes);
    EXPECT_EQ(CountSectors(read), CountSectors(world));
    WorldDestroy(read);
    WorldDestroy(world);
    WorldImportDestroy(import);
}

// The least sector counts follow from the limits. Box: a side of 10 with extents up to 4 needs 3
// sectors per axis, 27 in all. Terrain: 128 × 128 × 2 = 32768 triangles at 1024 each need 32.
// Soup: 3000 at 256 each need 12. An extent of 1e30 leaves the polygon limit alone to decide.
INSTANTIATE_TEST_SUITE_P(Imports, GeometryConservation,
                         ::testing::Values(ConservationCase{"Box", &Box, 1024, 4.0f, 27},
                                           ConservationCase{"Terrain", &Terrain, 1024, 1e30f, 32},
                                           ConservationCase{"Soup", &Soup, 256, 1e30f, 12}),
                         [](const ::testing::TestParamInfo<ConservationCase>& info) { return info.param.name; });

}  // namespace
}  // namespace ox::test
