// The generated content read back by the game's own readers on the null back end: every model through
// the model manager and its kind, every texture through the texture manager's search folders, the
// level's world from its archive, drawn through its level-of-detail meshes, and the surface grid with
// the map script's values.

#include "content/builder/level_layout.h"
#include "content/builder/map_script.h"
#include "content/builder/model_catalogue.h"
#include "content/builder/terrain_world.h"
#include "content/builder/tests/content_engine_fixture.h"
#include "content/builder/tests/level_world_file.h"
#include "content/builder/texture_catalogue.h"
#include "engine/core/camera.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/world/atomic.h"
#include "engine/world/atomic_group.h"
#include "engine/world/geometry.h"
#include "engine/world/user_data.h"
#include "engine/world/world.h"
#include "presentation/effects/terrain_clutter.h"
#include "presentation/models/collision_mesh.h"
#include "presentation/models/group_atomics.h"
#include "presentation/models/model_manager.h"
#include "presentation/models/tracked_model.h"
#include "presentation/models/weapon_model.h"
#include "presentation/models/wheeled_model.h"
#include "presentation/textures/texture_manager.h"
#include "world/level_definition.h"
#include "world/level_world_plugin.h"
#include "world/level_world_render.h"
#include "world/surface_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

namespace content::testing {

namespace {

// The layout is made on the first call and shared by the tests after it, which only read it.
const SLevelLayout& Layout()
{
    static const SLevelLayout layout = MakeLevelLayout();
    return layout;
}

// Every edge of a closed mesh joins exactly two of its triangles, once each way.
bool IsClosed(const ox::Geometry* geometry)
{
    // Counts each triangle's three edges with their direction. Where two evenly wound triangles
    // meet, one has the edge from a to b and the other from b to a. A lone triangle 0, 1, 2 gives
    // 0-1, 1-2 and 2-0 without any twin and so is not closed. Vertices are compared by index, so
    // two vertices at the same place count as different ones.
    std::map<std::pair<int, int>, int> directed;
    for (std::int32_t t = 0; t < geometry->triangleCount; ++t) {
        const auto& v = geometry->triangles[t].vertices;
        for (int k = 0; k < 3; ++k) {
            ++directed[{v[k], v[(k + 1) % 3]}];
        }
    }
    // A count above 1 means that two triangles run along the edge the same way, through a flipped
    // face or a third one on the edge.
    for (const auto& [edge, count] : directed) {
        const auto twin = directed.find({edge.second, edge.first});
        if (count != 1 || twin == directed.end() || twin->second != 1) {
            return false;
        }
    }
    // A mesh without triangles has no edge to fail on, so it is turned down here.
    return !directed.empty();
}

std::string WithoutExtension(const std::string& path)
{
    return path.substr(0, path.size() - 4);
}

using ContentReadBack = ContentEngineTest;

// The set shows what the model manager attached to each model. The collision and shadow files are
// then loaded once more by themselves, because their atomics are what the last checks look at.
TEST_F(ContentReadBack, EveryModelLoadsWithItsVariantsAndTaggedParts)
{
    for (const SModel& model : ModelCatalogue()) {
        SCOPED_TRACE(model.path);
        gd::SModelSet* set = gd::GetModelManager().AddModel(model.path);
        ASSERT_NE(set->pFirstLodGroup, nullptr);
        ASSERT_NE(set->pSecondLodGroup, nullptr);
        // Fatal, unlike the expectations further on, because the next line follows this pointer.
        ASSERT_NE(set->pCollisionMesh, nullptr);
        const gd::Vec3& extents = set->pCollisionMesh->extents;
        EXPECT_TRUE(extents.x > 0.0f && extents.y > 0.0f && extents.z > 0.0f);
        const std::vector<ox::Atomic*> atomics = gd::AtomicsOf(set->pAtomicGroup);
        ASSERT_EQ(atomics.size(), model.parts.size());
        for (ox::Atomic* atomic : atomics) {
            const ox::Geometry* geometry = atomic->geometry;
            // A single atomic cannot be mixed up with another and needs no id; with several, each
            // geometry must carry exactly one user data array.
            EXPECT_TRUE(atomics.size() == 1 || ox::GeometryGetUserDataArrayCount(geometry) == 1)
                << "each atomic of a model of several has an id";
        }
        ox::AtomicGroup* collision = gd::CModelManager::LoadAtomicGroup(WithoutExtension(model.path) + "_col.oxs");
        ASSERT_NE(collision, nullptr);
        EXPECT_EQ(gd::AtomicsOf(collision).size(), 1u);
        // A group loaded directly belongs to the test, while the one in the set stays with the
        // model manager.
        ox::AtomicGroupDestroy(collision);
        ox::AtomicGroup* shadow = gd::CModelManager::LoadAtomicGroup(WithoutExtension(model.path) + "_shad.oxs");
        ASSERT_NE(shadow, nullptr);
        for (ox::Atomic* atomic : gd::AtomicsOf(shadow)) {
            EXPECT_TRUE(IsClosed(atomic->geometry)) << "the shadow volume is closed";
        }
        ox::AtomicGroupDestroy(shadow);
    }
}

// The physics takes a collision mesh's vertices as they lie in the file: each model's box must lie
// where its parts (wheels aside) are drawn, a building's behind its spawn point, an obstacle's on the
// ground.
TEST_F(ContentReadBack, EveryCollisionBoxLiesWhereItsModelIsDrawn)
{
    for (const SModel& model : ModelCatalogue()) {
        SCOPED_TRACE(model.path);
        // The planned box is a centre with half sizes and the loaded mesh holds two opposite
        // corners. A centre at y = 1 with a half height of 0.5 must read back as 0.5 and 1.5.
        const SModelPart box = CollisionBox(model);
        const gd::Vec3 centre(box.x, box.y, box.z);
        const gd::Vec3 half(box.hx, box.hy, box.hz);
        const gd::CCollisionMesh* mesh = gd::GetModelManager().AddModel(model.path)->pCollisionMesh.get();
        ASSERT_NE(mesh, nullptr);
        // The length of the difference bounds all three axes at once, with a hundredth of a unit
        // left for rounding.
        EXPECT_LT((mesh->boxMinimum - (centre - half)).Length(), 0.01f);
        EXPECT_LT((mesh->boxMaximum - (centre + half)).Length(), 0.01f);
    }
}

// Raised 80 units and scaled by 4 around the camera, the sky's horizon lies 20 model units below its
// centre; from inside, every face looks at the centre, and the row the horizon meets is the fog's.
TEST_F(ContentReadBack, TheSkyIsALoneBoxSeenFromInsideFadingToTheFogAtTheHorizon)
{
    gd::SModelSet* set = gd::GetModelManager().AddModel(kSkyBoxPath);
    // The sky comes without the variants that the catalogue's other models must have, so the set's
    // pointers for them stay null.
    EXPECT_EQ(set->pFirstLodGroup, nullptr);
    EXPECT_EQ(set->pSecondLodGroup, nullptr);
    EXPECT_EQ(set->pCollisionMesh, nullptr);
    EXPECT_EQ(set->pShadowGroup, nullptr);
    const std::vector<ox::Atomic*> atomics = gd::AtomicsOf(set->pAtomicGroup);
    ASSERT_EQ(atomics.size(), 1u);
    const ox::Geometry* geometry = atomics.front()->geometry;
    // The mask keeps the two lighting bits and wants the prelit one alone, so a geometry with both
    // or with neither fails.
    EXPECT_EQ(geometry->format & (ox::kGeometryLight | ox::kGeometryPrelit), ox::kGeometryPrelit)
        << "the sun does not light the sky";
    for (std::int32_t i = 0; i < geometry->vertexCount; ++i) {
        ASSERT_EQ(geometry->prelitColors[i], 0xFFFFFFFFu) << "the sky shows its texture's own colours";
    }
    const ox::Vector3* positions = geometry->morphTargets[0].positions;
    // Half becomes the largest coordinate by magnitude, which is half the side of a box centred on
    // the origin. The two rows start at the opposite ends of the range 0 to 1, so that the
    // vertices can only move them towards the rows in use.
    float half = 0.0f;
    float topRow = 1.0f;
    float bottomRow = 0.0f;
    for (std::int32_t i = 0; i < geometry->vertexCount; ++i) {
        half = std::max({half, std::fabs(positions[i].x), std::fabs(positions[i].y), std::fabs(positions[i].z)});
        topRow = std::min(topRow, geometry->texCoords[0][i].v);
        bottomRow = std::max(bottomRow, geometry->texCoords[0][i].v);
    }
    // At this limit the farthest corner lies at sqrt(3) * 4 * 130 + 80, about 981, which still
    // passes the next check.
    EXPECT_LE(half, 130.0f);
    EXPECT_LT(std::sqrt(3.0f) * 4.0f * half + 80.0f, 1000.0f) << "the farthest corner stays inside the far clip";
    for (std::int32_t t = 0; t < geometry->triangleCount; ++t) {
        const auto& v = geometry->triangles[t].vertices;
        const gd::Vec3 a(positions[v[0]].x, positions[v[0]].y, positions[v[0]].z);
        const gd::Vec3 b(positions[v[1]].x, positions[v[1]].y, positions[v[1]].z);
        const gd::Vec3 c(positions[v[2]].x, positions[v[2]].y, positions[v[2]].z);
        gd::Vec3 normal;
        (b - a).Cross(c - a, normal);
        // In a box round the origin, a + b + c is three times the triangle's middle and points
        // outwards, so a negative product means that the face's normal points back to the centre.
        EXPECT_LT(normal.Dot(a + b + c), 0.0f) << "triangle " << t << " looks inwards";
    }
    const std::vector<STexture> textures = TextureCatalogue();
    const auto sky = std::find_if(textures.begin(), textures.end(), [](const STexture& t) { return t.name == "sky"; });
    ASSERT_NE(sky, textures.end());
    EXPECT_EQ(TexturePath(*sky), "data/textures/skybox/sky.png");
    constexpr std::int32_t kSide = 32;
    const SRgbaImage image = TextureImage(*sky, kSide);
    const auto pixel = [&](float v, int channel) {
        // The clamp is for v = 1, which would give row 32, one past the last; v = 0.5 gives row
        // 16.
        const auto row = std::min(kSide - 1, static_cast<std::int32_t>(v * kSide));
        return static_cast<int>(image.pixels[static_cast<std::size_t>(row) * kSide * 4 + channel]);
    };
    // The rows run from topRow at y = half down to bottomRow at y = -half, so 20 units below the
    // centre lie at 0.5 + 10 / half of the way. With a half of 100 that is 0.6, a little under the
    // middle of the image.
    const float horizon = topRow + (bottomRow - topRow) * (0.5f + 0.5f * 20.0f / half);
    const int fog[3] = {kFogRed, kFogGreen, kFogBlue};
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_NEAR(pixel(horizon, channel), fog[channel], 4) << "channel " << channel << " at the horizon";
        EXPECT_NEAR(pixel(bottomRow, channel), fog[channel], 4) << "channel " << channel << " below";
    }
    EXPECT_GT(pixel(topRow, 2), pixel(topRow, 0) + 100) << "a clear blue overhead";
}

// Clutter stands on the ground at its origin, small and one atomic each, in colours that stand out
// from every ground texture.
TEST_F(ContentReadBack, EveryClutterModelIsOneSmallAtomicOnItsOriginThatTheClutterLoads)
{
    std::size_t clutterModels = 0;
    for (const SModel& model : SceneryCatalogue()) {
        // A search that may only begin at position 0 finds the folder just at the start of the
        // path, which makes this a prefix test.
        if (model.path.rfind("data/models/clutter/", 0) != 0) {
            continue;
        }
        SCOPED_TRACE(model.path);
        ++clutterModels;
        ox::AtomicGroup* group = gd::CModelManager::LoadAtomicGroup(model.path);
        ASSERT_NE(group, nullptr);
        const std::vector<ox::Atomic*> atomics = gd::AtomicsOf(group);
        ASSERT_EQ(atomics.size(), 1u);
        const ox::Geometry* geometry = atomics.front()->geometry;
        // Only the frame's position is added to the vertices below; a turn or a scale in the frame
        // would not show in the measured box.
        const ox::Vector3& at = ox::FrameGetWorldMatrix(ox::AtomicGetFrame(atomics.front()))->pos;
        // The corners start inside out, so that the first vertex sets both.
        gd::Vec3 low(1e9f, 1e9f, 1e9f);
        gd::Vec3 high(-1e9f, -1e9f, -1e9f);
        for (std::int32_t i = 0; i < geometry->vertexCount; ++i) {
            const ox::Vector3& p = geometry->morphTargets[0].positions[i];
            const gd::Vec3 point(p.x + at.x, p.y + at.y, p.z + at.z);
            low = gd::Vec3(std::min(low.x, point.x), std::min(low.y, point.y), std::min(low.z, point.z));
            high = gd::Vec3(std::max(high.x, point.x), std::max(high.y, point.y), std::max(high.z, point.z));
        }
        EXPECT_NEAR(low.y, 0.0f, 1e-4f) << "standing on its origin";
        EXPECT_LT(std::max({high.x - low.x, high.y - low.y, high.z - low.z}), 2.0f);
        ox::AtomicGroupDestroy(group);
    }
    // Without this count the loop would also pass when no path had the prefix.
    EXPECT_EQ(clutterModels, 16u);

    const std::vector<STexture> textures = TextureCatalogue();
    std::vector<STexture> ground;
    // Picks the ground textures by the names that the world's materials use, so a material without
    // a texture in the catalogue fails here.
    for (const char* name : kTerrainTextures) {
        const auto found =
            std::find_if(textures.begin(), textures.end(), [name](const STexture& t) { return t.name == name; });
        ASSERT_NE(found, textures.end());
        ground.push_back(*found);
    }
    for (const STexture& texture : textures) {
        if (texture.folder != "clutter/") {
            continue;
        }
        for (const STexture& soil : ground) {
            // The colours' distance is the sum of the differences by channel: 100, 120, 60 against
            // 80, 100, 50 gives 20 + 20 + 10 = 50, which is too close.
            const int apart =
                std::abs(texture.r - soil.r) + std::abs(texture.g - soil.g) + std::abs(texture.b - soil.b);
            EXPECT_GT(apart, 60) << texture.name << " against " << soil.name;
        }
    }

    gd::CTerrainClutter clutter(gd::Vec3(1024.0f, 100.0f, 1024.0f));
    ::testing::internal::CaptureStderr();
    // The error output is captured round this call, so that a complaint printed there fails the
    // test even when the loading carries on.
    clutter.LoadAtomicGroups();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    for (int type = 0; type < gd::CTerrainClutter::kTerrainSetCount; ++type) {
        // Only the entry at index 3 is looked at, here and in the random sets below.
        EXPECT_NE(clutter.GetTerrainSet(type)[3], nullptr) << type;
    }
    for (int index = 0; index < gd::CTerrainClutter::kRandomSetCount; ++index) {
        EXPECT_NE(clutter.GetRandomSet(index)[3], nullptr) << index;
    }
    clutter.Release();
    gd::GetTextureManager().RemoveSearchPath("data/textures/clutter/");
}

TEST_F(ContentReadBack, WheeledVehiclesHaveTheirPlannedWheels)
{
    for (const SWheelPlan& plan : WheelPlans()) {
        SCOPED_TRACE(plan.path);
        gd::CWheeledModel vehicle;
        // The wheel count is narrowed to a byte for the call, and the plan's full number is
        // compared with what the model found.
        ASSERT_TRUE(vehicle.InitFromDefinition(plan.path, static_cast<std::uint8_t>(plan.wheels), 0.5f));
        ASSERT_NE(vehicle.GetBody(), nullptr);
        ASSERT_EQ(vehicle.GetWheelCount(), static_cast<std::size_t>(plan.wheels));
        // The physics puts the hull's collision box on the origin and hangs the wheel bodies at their
        // offsets: the box lies there in the model too, and every wheel reaches below the largest hull
        // capsule the box can give (1.05 times its half height).
        ox::AtomicGroup* collision = gd::CModelManager::LoadAtomicGroup(WithoutExtension(plan.path) + "_col.oxs");
        ASSERT_NE(collision, nullptr);
        // Taken by value, as the group that holds the frame is destroyed on the next line. This is
        // the frame's own modelling matrix, not the world matrix that the clutter test reads.
        const ox::Vector3 boxAt = ox::AtomicGetFrame(gd::AtomicsOf(collision).front())->modelling.pos;
        ox::AtomicGroupDestroy(collision);
        EXPECT_EQ(boxAt.x, 0.0f);
        EXPECT_EQ(boxAt.y, 0.0f);
        EXPECT_EQ(boxAt.z, 0.0f);
        const gd::CCollisionMesh* hull = vehicle.GetCollisionMesh();
        ASSERT_NE(hull, nullptr);
        for (std::int32_t wheel = 0; wheel < plan.wheels; ++wheel) {
            ASSERT_NE(vehicle.GetWheel(wheel), nullptr) << wheel;
            // The tolerance is a twentieth of the planned radius, so 0.4 may read back as anything
            // from 0.38 to 0.42.
            EXPECT_NEAR(vehicle.GetWheelRadius(wheel), plan.radius, 0.05f * plan.radius) << wheel;
            // A wheel's lowest point is its offset less its radius. With an offset of -0.3, a
            // radius of 0.4 and a hull half height of 0.6, the wheel reaches -0.7, below the
            // hull's -0.63.
            EXPECT_LT(vehicle.GetWheelOffset(wheel).y - plan.radius, -1.05f * hull->halfExtents.y)
                << "the car stands on its wheels";
        }
    }
}

TEST_F(ContentReadBack, TheKorvathHasFourPodsOfTwoWheelsAndTwoTracks)
{
    gd::CTrackedModel korvath({0.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(korvath.Load("data/models/korvath/korvath.oxs"));
    EXPECT_NE(korvath.GetHull(), nullptr);
    EXPECT_NE(korvath.GetSpinningPart(), nullptr);
    // The number of pods is the model class's own constant. Each pod needs its own atomic, and a
    // wheel and a track in both of its slots.
    for (std::int32_t pod = 0; pod < gd::CTrackedModel::kPodCount; ++pod) {
        SCOPED_TRACE(pod);
        const gd::CTrackUnit& unit = korvath.GetTrackUnit(pod);
        EXPECT_NE(unit.GetAtomic(), nullptr);
        for (int slot = 0; slot < 2; ++slot) {
            EXPECT_NE(unit.GetWheel(slot), nullptr);
            EXPECT_NE(unit.GetTrack(slot), nullptr);
        }
    }
}

TEST_F(ContentReadBack, EveryWeaponHasABarrel)
{
    for (const SModel& model : ModelCatalogue()) {
        // Takes only the weapon models of three parts, which must give part 0, part 1 and a barrel
        // once loaded; others in the folder are passed over.
        if (model.path.rfind("data/models/weapons/", 0) != 0 || model.parts.size() != 3) {
            continue;
        }
        SCOPED_TRACE(model.path);
        gd::CWeaponModel weapon;
        ASSERT_TRUE(weapon.Load(model.path));
        EXPECT_NE(weapon.GetPart(0), nullptr);
        EXPECT_NE(weapon.GetPart(1), nullptr);
        EXPECT_NE(weapon.GetBarrel(), nullptr);
    }
}

TEST_F(ContentReadBack, EveryTextureIsFoundAlongTheSearchFoldersUnderAUniqueShortName)
{
    std::set<std::string> names;
    for (const STexture& texture : TextureCatalogue()) {
        SCOPED_TRACE(texture.name);
        EXPECT_LE(texture.name.size(), 31u);
        std::string folded = texture.name;
        // The lambda takes an unsigned char because tolower is undefined for the negative values
        // that a plain char may hold.
        std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char c) { return std::tolower(c); });
        // Inserting says false when the folded name is already there, so Rock and rock would
        // clash.
        EXPECT_TRUE(names.insert(folded).second) << "names are unique ignoring case and extension";
        // Decals are named from "data/textures/" with their folder, the rest by their file alone.
        const std::string file = texture.folder == "decals/"
                                     ? texture.folder + texture.name + ".dds"
                                     : TexturePath(texture).substr(TexturePath(texture).rfind('/') + 1);
        // Apart from decals the name has no folder left, so the manager must find the file along
        // its search folders. The decals folder is not one of them, but data/textures/ is, which
        // is why decals keep theirs in the name.
        ox::Texture* loaded = gd::GetTextureManager().GetTexture(file);
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(loaded->raster, nullptr);
        EXPECT_GE(loaded->raster->width, 32);
    }
    const std::vector<STexture> textures = TextureCatalogue();
    const auto lightCar =
        std::find_if(textures.begin(), textures.end(), [](const STexture& t) { return t.name == "light_car"; });
    ASSERT_NE(lightCar, textures.end());
    for (const STexture& texture : textures) {
        // The light car's own entry is skipped by its address in this same vector; any other
        // texture passes when at least one channel differs.
        EXPECT_TRUE(&texture == &*lightCar || texture.r != lightCar->r || texture.g != lightCar->g ||
                    texture.b != lightCar->b)
            << texture.name << " has the light car's colour";
    }
}

// The level's world, read from its archive as the level loading reads it.
class LevelWorld : public ContentEngineTest {
protected:
    void SetUp() override
    {
        // The base comes first, since it brings up the engine, its plug-ins and the folder that
        // the world is read from.
        ContentEngineTest::SetUp();
        std::string failure;
        m_world = ReadLevelWorld(failure);
        ASSERT_NE(m_world, nullptr) << failure;
    }

    void TearDown() override
    {
        // The world is given back while the engine still runs, and the check covers a set-up that
        // ended before one was read.
        if (m_world) {
            Discard(m_world);
        }
        ContentEngineTest::TearDown();
    }

    std::vector<ox::WorldSector*> Sectors() const
    {
        std::vector<ox::WorldSector*> sectors;
        // The lambda captures nothing and gets the vector through the data pointer instead. The
        // sectors stay the world's own, so the list must not be used after the world is discarded.
        ox::WorldForAllSectors(
            m_world,
            [](ox::WorldSector* sector, void* data) {
                static_cast<std::vector<ox::WorldSector*>*>(data)->push_back(sector);
                return sector;
            },
            &sectors);
        return sectors;
    }

    // Null until SetUp has read the world; from then on the fixture holds it until TearDown.
    ox::World* m_world = nullptr;
};

TEST_F(LevelWorld, HoldsTheTerrainGridInEightByEightSectors)
{
    const SLevelLayout& layout = Layout();
    const std::vector<ox::WorldSector*> sectors = Sectors();
    EXPECT_EQ(sectors.size(), 64u);
    const std::int32_t cells = layout.pointsPerSide - 1;
    std::int64_t triangles = 0;
    std::int64_t vertices = 0;
    for (const ox::WorldSector* sector : sectors) {
        triangles += sector->triangleCount;
        vertices += sector->vertexCount;
        // A sector may be smaller than an eighth of the level but not larger; the hundredth is for
        // rounding.
        EXPECT_LE(sector->box.sup.x - sector->box.inf.x, layout.extent / 8.0f + 0.01f);
        EXPECT_LE(sector->box.sup.z - sector->box.inf.z, layout.extent / 8.0f + 0.01f);
        ASSERT_NE(sector->normals, nullptr);
        ASSERT_NE(sector->texCoords[0], nullptr);
        for (std::int32_t v = 0; v < sector->vertexCount; ++v) {
            const ox::Vector3& p = sector->positions[v];
            // Adding a half before the cut picks the nearest grid point: with cells of 12, x =
            // 35.9 gives 3 where the plain cut would give 2.
            const auto ix = static_cast<std::int32_t>(p.x / layout.cellSize + 0.5f);
            const auto iz = static_cast<std::int32_t>(p.z / layout.cellSize + 0.5f);
            // Exact equality is fair, because the import made its coordinates by this same product
            // of index and cell size; a vertex that was welded or moved on the way would fail.
            ASSERT_EQ(p.x, static_cast<float>(ix) * layout.cellSize) << "vertices lie on the grid";
            ASSERT_EQ(p.z, static_cast<float>(iz) * layout.cellSize);
            ASSERT_EQ(p.y, layout.heights[static_cast<std::size_t>(iz) * layout.pointsPerSide + ix])
                << "the world's heights are the grid's";
        }
    }
    // Each grid triangle must lie in exactly one sector, so their sum is exact. A vertex on a
    // border may be held by more than one sector, so the grid's number of points is only the least
    // there can be.
    EXPECT_EQ(triangles, 2 * static_cast<std::int64_t>(cells) * cells);
    EXPECT_GE(vertices, static_cast<std::int64_t>(layout.pointsPerSide) * layout.pointsPerSide);
    EXPECT_EQ(m_world->box.inf.x, 0.0f);
    EXPECT_EQ(m_world->box.inf.z, 0.0f);
    EXPECT_EQ(m_world->box.sup.x, layout.extent);
    EXPECT_EQ(m_world->box.sup.z, layout.extent);
    // One material for each name in kTerrainTextures, so the building neither dropped nor doubled
    // any.
    EXPECT_EQ(m_world->materials.count, 4);
}

// What the game draws of the level: every sector's five meshes of falling detail, each on the grid with
// the layout's heights, and a render that draws each sector's mesh of its distance from the viewer.
TEST_F(LevelWorld, EverySectorIsDrawnThroughItsMeshOfFallingDetailForItsDistance)
{
    const SLevelLayout& layout = Layout();
    EXPECT_EQ(ox::WorldGetSectorRenderCallback(m_world), &gd::RenderSectorLod);
    // The middle of a sector next to the level's middle: the sectors around it lie at every distance.
    const float sectorSide = layout.extent / 8.0f;
    // With eight sectors per side, 3.5 sides is the middle of the sector at index 3. The distances
    // to other sectors' middles along one axis then run from 0 to 4 sides.
    const gd::Vec3 viewer(3.5f * sectorSide, 0.0f, 3.5f * sectorSide);
    std::int32_t expectedDrawn = 0;
    std::set<int> chosen;
    for (const ox::WorldSector* sector : Sectors()) {
        const gd::SSectorLod* record = gd::GetSectorLod(sector);
        ASSERT_NE(record, nullptr);
        // The sector's own triangles and the finest mesh must agree in number, so near ground
        // loses no detail.
        EXPECT_EQ(record->meshes[0]->geometry->triangleCount, sector->triangleCount) << "mesh 0 is the full grid";
        for (std::size_t lod = 0; lod < record->meshes.size(); ++lod) {
            const ox::Geometry* geometry = record->meshes[lod]->geometry;
            if (lod > 0) {
                EXPECT_LT(geometry->triangleCount, record->meshes[lod - 1]->geometry->triangleCount) << lod;
            }
            for (std::int32_t v = 0; v < geometry->vertexCount; ++v) {
                const ox::Vector3& p = geometry->morphTargets[0].positions[v];
                // Rounded to the nearest grid point as in the test above; the height is then
                // compared with the layout's value at that point.
                const auto ix = static_cast<std::int32_t>(p.x / layout.cellSize + 0.5f);
                const auto iz = static_cast<std::int32_t>(p.z / layout.cellSize + 0.5f);
                ASSERT_TRUE(p.x >= sector->box.inf.x && p.x <= sector->box.sup.x && p.z >= sector->box.inf.z &&
                            p.z <= sector->box.sup.z)
                    << lod << ": inside the sector";
                // A coarser mesh leaves points out but does not average the rest, so its heights
                // match the layout exactly too.
                ASSERT_EQ(p.y, layout.heights[static_cast<std::size_t>(iz) * layout.pointsPerSide + ix])
                    << lod << ": on the grid";
            }
        }
        // Measured over the ground from the middle of the sector's box, without height, and left
        // squared for SectorLodMeshIndex.
        const float dx = 0.5f * (sector->box.inf.x + sector->box.sup.x) - viewer.x;
        const float dz = 0.5f * (sector->box.inf.z + sector->box.sup.z) - viewer.z;
        const int lod = gd::SectorLodMeshIndex(dx * dx + dz * dz);
        chosen.insert(lod);
        // Adds up the triangles of the mesh chosen for each sector, the total that the render's
        // own counter must reach below.
        expectedDrawn += record->meshes[static_cast<std::size_t>(lod)]->geometry->triangleCount;
    }
    EXPECT_EQ(chosen, (std::set<int>{0, 1, 3, 4})) << "every mesh but the unused 2 is drawn somewhere";

    // High over the viewer, looking down with the whole level in view.
    ox::Camera* camera = AddCamera(m_world, ox::Vector3{viewer.x, 4.0f * layout.extent, viewer.z}, true);
    // The camera stands four extents up, so a far plane at eight keeps even the level's corners in
    // front of it.
    ox::CameraSetFarClipPlane(camera, 8.0f * layout.extent);
    ASSERT_NE(ox::CameraBeginUpdate(camera), nullptr);
    // Must run between the camera's begin and end of update. The viewer has the camera's x and z,
    // the only coordinates that the distances above use.
    gd::RenderLevelWorld(m_world, &viewer);
    ox::CameraEndUpdate(camera);
    // A sector left out of view or drawn with another mesh would change this sum.
    EXPECT_EQ(gd::GetLevelWorldData(m_world)->drawnTriangles, expectedDrawn);
}

TEST_F(LevelWorld, SurfaceGridLoadsWithTheMapScriptsValues)
{
    const SLevelLayout& layout = Layout();
    gd::SLevelDefinition levelDef;
    // This takes the points per side, one more than the cells between them, because the grid keeps
    // its values by point.
    levelDef.iNumTerrainCells = layout.pointsPerSide;
    levelDef.fCellSize = layout.cellSize;
    levelDef.vHighWorldBBox = gd::Vec3(layout.extent, layout.highestY + kBoxHeadroom, layout.extent);
    gd::CSurfaceGrid grid(levelDef);
    ASSERT_TRUE(grid.Load(std::string(kTerrainMapPath) + ".zip"));
    for (const ox::WorldSector* sector : Sectors()) {
        for (std::int32_t v = 0; v < sector->vertexCount; ++v) {
            const ox::Vector3& p = sector->positions[v];
            // The question is asked with y = 0, so the height must come from the grid and not from
            // the given position. It must equal the drawn vertex exactly, so that the ground that
            // is seen and the surface grid agree.
            ASSERT_EQ(grid.GetCellHeight(gd::Vec3(p.x, 0.0f, p.z)), p.y);
        }
    }
    // As a set this asks for two things at once: each type from 0 to 5 occurs somewhere, and no
    // other value does.
    std::set<int> types;
    for (std::size_t i = 0; i < grid.surfaceTypes.size(); ++i) {
        types.insert(grid.surfaceTypes[i]);
        const gd::Vec3& n = grid.normals[i];
        // Checks the squared length, which needs no root; within 1e-5 of one, the length itself is
        // off by about half of that.
        ASSERT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f) << "normals are unit length";
    }
    EXPECT_EQ(types, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

}  // namespace

}  // namespace content::testing
