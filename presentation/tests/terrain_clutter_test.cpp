// The terrain clutter on the null device: its sets, the cells it queues and fills as the camera moves,
// where its items go, the variant each item draws and how the fade draws them.

#include "presentation/effects/terrain_clutter.h"

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/frame.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "platform/crt/random.h"
#include "presentation/tests/camera_test_world.h"
#include "presentation/tests/model_test_fixture.h"
#include "presentation/textures/texture_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gd {

namespace {

// The camera world answers this height for the ground wherever it is asked, so a placed item must
// have exactly this y, with no tolerance.
constexpr float kGround = 5.0f;

// The path is relative to the run folder: ("clutter_terrain", 2) gives
// data/models/clutter/clutter_terrain2.oxs, the file that the surface type test removes.
std::string ClutterFile(const char* stem, int index)
{
    return "data/models/clutter/" + std::string(stem) + std::to_string(index) + ".oxs";
}

// Reads the world matrix of the current variant's frame. An item's four variants share one frame,
// so the answer does not depend on which variant is current.
Vec3 PositionOf(const SClutterItem& item)
{
    const ox::Vector3& pos = ox::FrameGetWorldMatrix(ox::AtomicGetFrame(item.pCurrent))->pos;
    return Vec3(pos.x, pos.y, pos.z);
}

std::vector<SClutterCell> Cells(std::initializer_list<SClutterCell> cells)
{
    return cells;
}

// Each test makes its clutter with Make and then drives it with ResetAt, which fills cells at
// once, or with UpdateAt, which stands for one frame of the game. The fixture owns the clutter,
// the camera and the world that the camera and ground questions go to.
class TerrainClutterTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // A fixed seed starts each test from the same random sequence, so bounds on random
        // outcomes, such as the share of random sets, do not pass in one run and fail in the next.
        crt::SeedRandom(7);
        std::filesystem::create_directories("data/models/clutter");
        // Every set gets the same one-part model. The tests tell sets apart by their geometry
        // pointers, never by shape.
        for (int type = 0; type < CTerrainClutter::kTerrainSetCount; ++type) {
            Write(ClutterFile("clutter_terrain", type), {test_models::SPart(kNoComponentId, Vec3(), 1.0f, 0.5f)});
        }
        for (int index = 0; index < CTerrainClutter::kRandomSetCount; ++index) {
            Write(ClutterFile("clutter_terrainrandom", index),
                  {test_models::SPart(kNoComponentId, Vec3(), 1.0f, 0.5f)});
        }
        m_views.bHasGround = true;
        m_views.fGround = kGround;
        SetCameraWorld(&m_views);
        m_camera = ox::CameraCreate();
        ASSERT_NE(m_camera, nullptr);
        ox::FramedObjectSetFrame(&m_camera->object, ox::FrameCreate());
    }

    void TearDown() override
    {
        // The clutter's atomics belong to the engine that ModelTest::TearDown takes down, so they
        // go first. A test may have released the clutter already; a second Release has to do no
        // harm.
        if (m_clutter) {
            m_clutter->Release();
            m_clutter.reset();
        }
        // The frame is fetched before the camera is destroyed, because the camera holds the only
        // pointer to it, and it is destroyed on its own afterwards.
        ox::Frame* frame = ox::CameraGetFrame(m_camera);
        ox::CameraDestroy(m_camera);
        ox::FrameDestroy(frame);
        // m_views is a member of the fixture, so the global pointer to it must not outlive the
        // test.
        SetCameraWorld(nullptr);
        GetTextureManager().RemoveSearchPath("data/textures/clutter/");
        ModelTest::TearDown();
    }

    // A clutter over a terrain of the size, its sets loaded.
    CTerrainClutter& Make(float terrainSize)
    {
        // Assigning destroys the clutter made before, which is why tests that call Make in a loop
        // release the old one at the end of each round.
        m_clutter = std::make_unique<CTerrainClutter>(Vec3(terrainSize, 100.0f, terrainSize));
        m_clutter->LoadAtomicGroups();
        return *m_clutter;
    }

    // Replaces the camera's position rather than adding to it, then runs exactly one update, so
    // the number of calls is the number of frames the clutter sees.
    void UpdateAt(float x, float y, float z)
    {
        const ox::Vector3 at{x, y, z};
        ox::FrameTranslate(ox::CameraGetFrame(m_camera), &at, ox::kCombineReplace);
        m_clutter->Update(m_camera);
    }

    // Copies the queue in its order, so a comparison with the result checks the order of filling
    // as well as the cells.
    std::vector<SClutterCell> Pending() const
    {
        return {m_clutter->GetPendingCells().begin(), m_clutter->GetPendingCells().end()};
    }

    // A cell is listed when at least one item belongs to it; a cell that was visited but got no
    // item does not show.
    std::set<std::pair<float, float>> FilledCells() const
    {
        std::set<std::pair<float, float>> cells;
        for (const SClutterItem& item : m_clutter->GetItems()) {
            cells.emplace(item.fCellX, item.fCellZ);
        }
        return cells;
    }

    // Items share the geometry of the set they were made from, so comparing pointers of variant 0
    // finds the set. Sets that did not load hold null and are skipped.
    bool FromRandomSet(const SClutterItem& item) const
    {
        for (int index = 0; index < CTerrainClutter::kRandomSetCount; ++index) {
            const ox::Atomic* variant = m_clutter->GetRandomSet(index)[0];
            if (variant && variant->geometry == item.apVariants[0]->geometry) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<CTerrainClutter> m_clutter;
    testing::CTestCameraWorld m_views;
    ox::Camera* m_camera = nullptr;
};

TEST_F(TerrainClutterTest, LoadingMakesFourFadingWhiteVariantsOfEachSetAndReleaseGivesThemUp)
{
    CTerrainClutter& clutter = Make(1024.0f);
    // Cells are 128 units wide: 1024 / 128 = 8.
    EXPECT_EQ(clutter.GetCellsPerSide(), 8);
    EXPECT_EQ(clutter.GetTerrainSize(), 1024.0f);
    EXPECT_NE(GetTextureManager().GetSearchPath().find("data/textures/clutter/;"), std::string::npos);
    const std::uint8_t alphas[] = {255, 160, 90, 40};
    // One loop covers both kinds of set: indexes from kTerrainSetCount on become random sets
    // counted from 0.
    for (int set = 0; set < CTerrainClutter::kTerrainSetCount + CTerrainClutter::kRandomSetCount; ++set) {
        SCOPED_TRACE(set);
        const CTerrainClutter::SVariantSet& variants =
            set < CTerrainClutter::kTerrainSetCount ? clutter.GetTerrainSet(set)
                                                    : clutter.GetRandomSet(set - CTerrainClutter::kTerrainSetCount);
        for (int k = 0; k < SClutterItem::kVariantCount; ++k) {
            ASSERT_NE(variants[k], nullptr);
            const ox::Geometry* geometry = variants[k]->geometry;
            EXPECT_TRUE(geometry->flags & ox::kGeometryModulateMaterialColor);
            ASSERT_GT(geometry->materials.count, 0);
            const ox::ColorRGBA colour = geometry->materials.materials[0]->color;
            EXPECT_EQ(colour.red, 255);
            EXPECT_EQ(colour.blue, 255);
            EXPECT_EQ(colour.alpha, alphas[k]);
            // The alpha is kept in the geometry's material, so variants sharing a geometry would
            // all show the alpha written last.
            if (k > 0) {
                EXPECT_NE(variants[0]->geometry, geometry) << "each variant its own copy";
            }
        }
    }
    EXPECT_EQ(GroupsInWorld(), 0) << "the loaded groups are not kept";
    clutter.ResetAt({1.0f, 1.0f});
    ASSERT_FALSE(clutter.GetItems().empty());
    // The second call has nothing left to give up and must leave the clutter empty as the first
    // did.
    clutter.Release();
    clutter.Release();
    EXPECT_TRUE(clutter.GetItems().empty());
    EXPECT_EQ(clutter.GetTerrainSet(0)[0], nullptr);
    EXPECT_EQ(clutter.GetRandomSet(9)[3], nullptr);
}

TEST_F(TerrainClutterTest, CrossingACellQueuesTheRowOrColumnNewlyReached)
{
    struct SStep {
        const char* what;
        float x, z;
        std::vector<SClutterCell> queued;
    };
    // Each step starts from a fresh clutter after a first update in cell (3, 4).
    const SStep steps[] = {
        {"first update: a move in x away from cell (0, 0)", 3 * 128 + 10, 4 * 128 + 10,
         Cells({{4, 4}, {4, 5}, {4, 3}})},
        {"z up", 3 * 128 + 10, 5 * 128 + 10, Cells({{3, 6}, {4, 6}, {2, 6}})},
        {"z down", 3 * 128 + 10, 3 * 128 + 10, Cells({{3, 2}, {4, 2}, {2, 2}})},
        {"x down", 2 * 128 + 10, 4 * 128 + 10, Cells({{1, 4}, {1, 5}, {1, 3}})},
        {"diagonal: only the x column", 4 * 128 + 10, 5 * 128 + 10, Cells({{5, 5}, {5, 6}, {5, 4}})},
    };
    // The cell in the middle of the new row or column is queued first, then its neighbour on the
    // plus side, then the one on the minus side. From (3, 4) to (4, 5) both coordinates change,
    // yet only column x 5 is queued: (5, 5), (5, 6), (5, 4).
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.what);
        Make(1024.0f);
        UpdateAt(3 * 128 + 10, 0.0f, 4 * 128 + 10);
        // The first step checks the first update itself. For the others the reset empties the
        // queue, otherwise the three cells of the first update would stand before the expected
        // ones.
        if (&step != &steps[0]) {
            m_clutter->ResetAt({3.0f, 4.0f});
            UpdateAt(step.x, 0.0f, step.z);
        }
        EXPECT_EQ(Pending(), step.queued);
        EXPECT_EQ(m_clutter->GetCurrentCell(), (SClutterCell{std::trunc(step.x / 128), std::trunc(step.z / 128)}));
        m_clutter->Release();
    }
}

TEST_F(TerrainClutterTest, OneQueuedCellIsFilledAFrameAndCellsLeftBehindAreEmptied)
{
    Make(1024.0f);
    UpdateAt(3 * 128 + 10, 0.0f, 4 * 128 + 10);
    EXPECT_TRUE(m_clutter->GetItems().empty()) << "cells are filled only from the queue";
    // Moving by 10 units stays in cell (3, 4) and queues nothing, so each update only takes one
    // cell off the queue: after frame 1 there are 75 items and 2 cells waiting.
    for (std::size_t frame = 1; frame <= 3; ++frame) {
        UpdateAt(3 * 128 + 20, 0.0f, 4 * 128 + 20);
        EXPECT_EQ(m_clutter->GetItems().size(), frame * CTerrainClutter::kItemsPerCell);
        EXPECT_EQ(m_clutter->GetPendingCells().size(), 3 - frame);
    }
    EXPECT_EQ(FilledCells(), (std::set<std::pair<float, float>>{{4, 3}, {4, 4}, {4, 5}}));
    UpdateAt(3 * 128 + 20, 0.0f, 4 * 128 + 20);
    EXPECT_EQ(m_clutter->GetItems().size(), 3u * CTerrainClutter::kItemsPerCell) << "nothing more to fill";

    // A reset does not use the queue: it fills the camera's cell and its eight neighbours in one
    // call, here x 2 to 4 and z 3 to 5.
    m_clutter->ResetAt({3.0f, 4.0f});
    EXPECT_EQ(m_clutter->GetItems().size(), 9u * CTerrainClutter::kItemsPerCell);
    // From cell x 5 only columns 4 to 6 are within one cell. Columns 2 and 3 are emptied in this
    // very update, while column 6 is just queued, so column 4 alone is left.
    UpdateAt(5 * 128 + 10, 0.0f, 4 * 128 + 10);
    EXPECT_EQ(FilledCells(), (std::set<std::pair<float, float>>{{4, 3}, {4, 4}, {4, 5}}))
        << "two columns over, the cells of x 2 and 3 go";
}

TEST_F(TerrainClutterTest, CellsOutsideTheTerrainAreNeverFilled)
{
    struct SCase {
        const char* what;
        float terrainSize;
        SClutterCell reset;
        std::size_t cells;
    };
    // A reset asks for 3 x 3 cells and drops those outside. At (0, 0) the cells with x or z of -1
    // go and 2 x 2 are left. A terrain of 100 units has no whole cell, and a negative or NaN size
    // must count as none too.
    const SCase cases[] = {
        {"a corner of a 3 x 3 terrain", 3 * 128.0f, {0, 0}, 4},
        {"the far corner", 3 * 128.0f, {2, 2}, 4},
        {"the middle", 3 * 128.0f, {1, 1}, 9},
        {"a terrain smaller than a cell", 100.0f, {0, 0}, 0},
        {"a box with a negative x", -500.0f, {0, 0}, 0},
        {"a box with no x at all", std::numeric_limits<float>::quiet_NaN(), {0, 0}, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.terrainSize);
        m_clutter->ResetAt(c.reset);
        EXPECT_EQ(FilledCells().size(), c.cells);
        for (const auto& [x, z] : FilledCells()) {
            EXPECT_TRUE(x >= 0 && z >= 0 && x < m_clutter->GetCellsPerSide() && z < m_clutter->GetCellsPerSide());
        }
        m_clutter->Release();
    }

    // The terrain has columns 0 and 1. At x 200 the camera is in column 1, so the first update
    // queues column 2.
    Make(2 * 128.0f);
    UpdateAt(200.0f, 0.0f, 10.0f);
    // Four frames are more than the three queued cells need, so the list is not empty merely
    // because the queue is still waiting.
    for (int frame = 0; frame < 4; ++frame) {
        UpdateAt(200.0f, 0.0f, 10.0f);
    }
    EXPECT_TRUE(m_clutter->GetItems().empty()) << "the column beyond the last is queued but not filled";
}

TEST_F(TerrainClutterTest, ItemsStandOnTheGroundInsideTheTerrainScaledAndClustered)
{
    // Three whole cells end at 384, and 5 more units belong to no cell. Items may stray up to 9
    // units from their cell, so without a check against the terrain's edge some could stand beyond
    // 389.
    const float size = 3 * 128.0f + 5.0f;
    Make(size);
    m_clutter->ResetAt({1.0f, 1.0f});
    ASSERT_EQ(m_clutter->GetItems().size(), 9u * CTerrainClutter::kItemsPerCell);
    std::set<std::pair<float, float>> places;
    for (const SClutterItem& item : m_clutter->GetItems()) {
        const Vec3 at = PositionOf(item);
        EXPECT_TRUE(at.x >= 0.0f && at.x <= size && at.z >= 0.0f && at.z <= size) << at.x << ", " << at.z;
        EXPECT_EQ(at.y, kGround);
        // A new item starts with the faintest variant and keeps it until an update chooses by
        // distance.
        EXPECT_EQ(item.iCurrentVariant, 3);
        EXPECT_EQ(item.pCurrent, item.apVariants[3]);
        // With one shared frame, changing the variant needs no move and cannot shift or turn the
        // item.
        const ox::Frame* frame = ox::AtomicGetFrame(item.apVariants[0]);
        for (ox::Atomic* variant : item.apVariants) {
            EXPECT_EQ(ox::AtomicGetFrame(variant), frame) << "the four variants share one frame";
        }
        // The length of the up vector is the item's scale. If the item is turned about y only, up
        // stays on the y axis and its y equals that length, between 0.5 and 1.5.
        const ox::Vector3& up = ox::FrameGetWorldMatrix(ox::AtomicGetFrame(item.pCurrent))->up;
        EXPECT_NEAR(up.y, std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z), 1e-3f) << "turned about y only";
        EXPECT_GE(up.y, 0.5f - 1e-4f);
        EXPECT_LE(up.y, 1.5f + 1e-4f);
        // 128 * cell + 64 is the middle of the cell; 64 is half its width and 9 the room left for
        // clusters to spread over its border.
        EXPECT_LE(std::fabs(at.x - 128.0f * item.fCellX - 64.0f), 64.0f + 9.0f) << "near its cell";
        places.emplace(at.x, at.z);
    }
    EXPECT_GT(places.size(), 100u) << "items spread over their cells";
}

TEST_F(TerrainClutterTest, TheSurfaceTypeChoosesTheSetAndTypesOrSetsWithoutModelsFallBackToRandomSets)
{
    struct SCase {
        const char* what;
        std::int32_t type;
        const char* missing;  // a clutter file removed before loading
        bool allRandom;
    };
    const SCase cases[] = {
        {"type 2", 2, nullptr, false},
        {"type 6, beyond the terrain sets", 6, nullptr, true},
        {"type 255", 255, nullptr, true},
        {"type 2 whose file is missing", 2, "clutter_terrain2.oxs", true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.missing) {
            // The file is not written back within this test, so a case that needs the model of
            // type 2 has to come before this one.
            std::filesystem::remove(std::string("data/models/clutter/") + c.missing);
        }
        m_views.iSurfaceType = c.type;
        ::testing::internal::CaptureStderr();
        // Loading is what reports a missing model, so only Make runs under the capture.
        Make(3 * 128.0f);
        const std::string report = ::testing::internal::GetCapturedStderr();
        if (c.missing) {
            EXPECT_EQ(m_clutter->GetTerrainSet(2)[0], nullptr);
            EXPECT_NE(report.find(std::string("Warning: Terrain clutter model did not load: "
                                              "data/models/clutter/") +
                                  c.missing),
                      std::string::npos)
                << report;
        }
        m_clutter->ResetAt({1.0f, 1.0f});
        ASSERT_EQ(m_clutter->GetItems().size(), 9u * CTerrainClutter::kItemsPerCell);
        std::size_t random = 0;
        for (const SClutterItem& item : m_clutter->GetItems()) {
            // When the file is missing this is null, and an item from no random set then fails the
            // check below.
            const ox::Atomic* own = m_clutter->GetTerrainSet(2)[0];
            if (FromRandomSet(item)) {
                ++random;
            } else {
                EXPECT_TRUE(own && item.apVariants[0]->geometry == own->geometry);
            }
        }
        if (c.allRandom) {
            EXPECT_EQ(random, m_clutter->GetItems().size());
        } else {
            // A third of 675 items is 225; the bounds lie well to either side of it.
            EXPECT_GT(random, 100u) << "about a third";
            EXPECT_LT(random, 350u);
        }
        m_clutter->Release();
    }
}

TEST_F(TerrainClutterTest, WithNoClutterFileLoadedNoItemIsPlaced)
{
    std::filesystem::remove_all("data/models/clutter");
    ::testing::internal::CaptureStderr();
    // The warnings for the missing files are expected here; they are captured and dropped to keep
    // the test's output readable.
    Make(3 * 128.0f);
    ::testing::internal::GetCapturedStderr();
    m_clutter->ResetAt({1.0f, 1.0f});
    EXPECT_TRUE(m_clutter->GetItems().empty());
    m_clutter->Render();
}

TEST_F(TerrainClutterTest, EachItemDrawsTheVariantForItsDistanceAndOddCountsKeepTheMiddleItem)
{
    // The terrain is a single cell, so the reset keeps only cell (0, 0) of its nine and places 75
    // items.
    Make(128.0f);
    m_clutter->ResetAt({0.0f, 0.0f});
    ASSERT_EQ(m_clutter->GetItems().size(), 75u);
    // Two updates near the middle of the cell: the front half, then the back half.
    UpdateAt(64.0f, kGround, 64.0f);
    UpdateAt(64.0f, kGround, 64.0f);
    int index = 0;
    for (const SClutterItem& item : m_clutter->GetItems()) {
        // Half of 75 is 37 in whole numbers: one update covers items 0 to 36 and the other 38 to
        // 74, so item 37 is in neither half.
        if (index++ == 37) {
            EXPECT_EQ(item.iCurrentVariant, 3) << "the middle item of 75 keeps its variant";
        } else {
            // No item is farther than 64 units from the middle along x or z, and the camera is at
            // ground height, so the squared distance is at most 8192, short of the far variant.
            EXPECT_LT(item.iCurrentVariant, 3) << index;
            EXPECT_EQ(item.pCurrent, item.apVariants[item.iCurrentVariant]);
        }
    }

    // The first item seen from cameras at whole-number offsets with the squared distance.
    struct SCase {
        float dx, dy, dz;
        std::int32_t variant;
    };
    // The limit belongs to the farther variant: 63² + 5² + 2² = 3998 still gives variant 0, while
    // 60² + 20² = 4000 already gives variant 1.
    const SCase cases[] = {
        {63, 5, 2, 0},     // 3998
        {60, 0, 20, 1},    // 4000
        {100, 40, 20, 3},  // 12000
        {150, 0, 50, 3},   // 25000
    };
    // The reference holds only while the item list is unchanged. The offsets reach 150 at most, so
    // the camera gets no farther than cell -1 and cell (0, 0) keeps its items.
    const SClutterItem& first = m_clutter->GetItems().front();
    const Vec3 at = PositionOf(first);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.dx);
        // Every fifth frame chooses no variants: four frames reach both halves.
        for (int frame = 0; frame < 4; ++frame) {
            UpdateAt(at.x - c.dx, at.y - c.dy, at.z - c.dz);
        }
        ASSERT_EQ(m_clutter->GetItems().size(), 75u);
        EXPECT_EQ(first.iCurrentVariant, c.variant);
    }
}

TEST_F(TerrainClutterTest, TheFadeSetsTheAlphaForTheDistanceAndDrawsNothingBeyond25000)
{
    Make(128.0f);
    m_clutter->ResetAt({0.0f, 0.0f});
    const SClutterItem& first = m_clutter->GetItems().front();
    const Vec3 at = PositionOf(first);
    struct SCase {
        float dx, dy, dz;
        int alpha;  // 7: not drawn
    };
    // The fade has limits of its own, apart from those of the variants: alpha 90 holds past 9000
    // and 40 past 16000, whichever variant is current.
    const SCase cases[] = {
        {63, 5, 2, 255},   // 3998
        {63, 4, 4, 160},   // 4001
        {90, 30, 1, 90},   // 9001
        {126, 10, 5, 40},  // 16001
        {150, 0, 50, 40},  // 25000
        {150, 1, 50, 7},   // 25001
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.alpha);
        UpdateAt(at.x - c.dx, at.y - c.dy, at.z - c.dz);
        // Fetched anew for each case, because the update may have changed the current variant and
        // each variant has its own material.
        ox::Material* material = first.pCurrent->geometry->materials.materials[0];
        // 7 is none of the fade's alphas, so finding it afterwards shows that the callback
        // returned without drawing.
        material->color.alpha = 7;
        first.pCurrent->renderCallback(first.pCurrent);
        EXPECT_EQ(material->color.alpha, c.alpha);
    }
    m_clutter->Render();
}

// The atomics that Render sent to be drawn.
std::set<const ox::Atomic*> g_sentAtomics;

// Takes the place of an atomic's render callback, a plain function pointer with no room for data,
// hence the global set. It draws nothing.
ox::Atomic* RecordSent(ox::Atomic* atomic)
{
    g_sentAtomics.insert(atomic);
    return atomic;
}

TEST_F(TerrainClutterTest, RenderSendsTheItemsInTheCurrentCamerasViewAndEveryItemWithoutOne)
{
    Make(128.0f);
    m_clutter->ResetAt({0.0f, 0.0f});
    // Only the current variants are given the recorder, so no update may follow: it could choose
    // variants that still have their own callback.
    for (const SClutterItem& item : m_clutter->GetItems()) {
        item.pCurrent->renderCallback = &RecordSent;
    }
    // Straight down over the cell's middle from 20 units above the ground: the view reaches 40 units
    // either side of the middle on the ground, an item's sphere (scale at most 1.5) under 2 units.
    constexpr float kHeight = 20.0f;
    constexpr float kReach = 40.0f;
    constexpr float kItemRadius = 2.0f;
    // The camera looks along -y with z as its up direction. The window of 40 / 20 = 2 per unit of
    // depth gives 40 units either side at a depth of 20.
    ox::Matrix down{};
    down.right = ox::Vector3{1.0f, 0.0f, 0.0f};
    down.up = ox::Vector3{0.0f, 0.0f, 1.0f};
    down.at = ox::Vector3{0.0f, -1.0f, 0.0f};
    down.pos = ox::Vector3{64.0f, kGround + kHeight, 64.0f};
    ox::FrameTransform(ox::CameraGetFrame(m_camera), &down, ox::kCombineReplace);
    const ox::Vector2 window{kReach / kHeight, kReach / kHeight};
    ox::CameraSetViewWindow(m_camera, &window);
    ox::CameraSetFarClipPlane(m_camera, 1000.0f);
    // The culling has to see the new frame, window and far plane, so the camera is brought up to
    // date before Render.
    ox::CameraSyncFrame(m_camera);

    ox::Camera* const previous = ox::engineInstance->currentCamera;
    ox::engineInstance->currentCamera = m_camera;
    m_clutter->Render();
    // Put back at once, so that the second Render below and later tests run without this camera as
    // the current one.
    ox::engineInstance->currentCamera = previous;
    int inView = 0;
    int outOfView = 0;
    for (const SClutterItem& item : m_clutter->GetItems()) {
        const Vec3 at = PositionOf(item);
        // The view is a square on the ground, so the larger of the two offsets decides. Items
        // between 38 and 42 units are not judged, as their spheres may touch the border.
        const float across = std::max(std::fabs(at.x - 64.0f), std::fabs(at.z - 64.0f));
        const bool sent = g_sentAtomics.count(item.pCurrent) != 0;
        if (across < kReach - kItemRadius) {
            ++inView;
            EXPECT_TRUE(sent) << at.x << ", " << at.z;
        } else if (across > kReach + kItemRadius) {
            ++outOfView;
            EXPECT_FALSE(sent) << at.x << ", " << at.z;
        }
    }
    // Without items on both sides of the border the checks in the loop would prove nothing.
    EXPECT_GT(inView, 0);
    EXPECT_GT(outOfView, 0);

    // Outside a camera's update every item is sent.
    g_sentAtomics.clear();
    m_clutter->Render();
    EXPECT_EQ(g_sentAtomics.size(), m_clutter->GetItems().size());
    g_sentAtomics.clear();
}

TEST_F(TerrainClutterTest, ACameraBeyondTheIntegerRangeFillsNoCell)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 1.0e12 / 128 is about 7.8e9, more than a 32-bit integer holds, and NaN converts to no
    // integer at all, so cell numbers cannot simply be cast.
    const float places[][2] = {{1.0e12f, 10.0f}, {10.0f, -1.0e12f}, {nan, 10.0f}, {3.0e38f, 3.0e38f}};
    for (const auto& place : places) {
        SCOPED_TRACE(place[0]);
        Make(1024.0f);
        // Five updates would be enough to queue three cells and fill each of them, if any were
        // accepted.
        for (int frame = 0; frame < 5; ++frame) {
            UpdateAt(place[0], 0.0f, place[1]);
        }
        EXPECT_TRUE(m_clutter->GetItems().empty());
        m_clutter->Release();
    }
}

}  // namespace
}  // namespace gd
