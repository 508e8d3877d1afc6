// A level world drawn on gl: one sector with the game's plug-in record, whose five square meshes are
// prelit in colours of their own, beside a sector drawn the engine's way; the viewer's distance picks
// the mesh that shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/chunk.h"
#include "engine/d3d9/tests/display/gl_camera_picture_fixture.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "engine/world/tests/bsp_builder.h"
#include "engine/world/tests/prelit_square.h"
#include "engine/world/world.h"
#include "engine/world/world_membership.h"
#include "engine/world/world_plugin.h"
#include "world/level_world_plugin.h"
#include "world/level_world_render.h"

namespace gd::test {
namespace {

using ox::ColorRGBA;
using ox::testing::GlCameraPictureTest;

constexpr float kDistance = 10.0f;
// The meshes cover x from -3 to -1 of the left sector, whose box is centred on (-2, kDistance); the
// engine's wall covers x from 1 to 3.
constexpr float kMeshLeft = -3.0f;
constexpr float kMeshRight = -1.0f;
constexpr float kSectorCentreX = -2.0f;

// Red goes in the lowest byte and alpha is full: Rgba(255, 0, 0) is 0xFF0000FF.
constexpr std::uint32_t Rgba(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return red | green << 8 | blue << 16 | 0xFF000000u;
}

// Screen pixels keep red and blue the other way round, and alpha is dropped to match the masked
// pixels: 0xFF0000FF becomes 0xFF0000.
constexpr D3DCOLOR ScreenColour(std::uint32_t rgba)
{
    return (rgba & 0xFF) << 16 | (rgba & 0xFF00) | (rgba >> 16 & 0xFF);
}

// All five differ from each other and from the wall, so one pixel tells which mesh was drawn.
constexpr std::uint32_t kMeshColours[kSectorLodMeshCount] = {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 0),
                                                             Rgba(0, 0, 255), Rgba(255, 255, 0)};
constexpr std::uint32_t kWallColour = Rgba(255, 0, 255);

class LevelWorldPicture : public GlCameraPictureTest {
protected:
    LevelWorldPicture() : GlCameraPictureTest("LevelWorldPictureTest") {}

    bool OpenEngine(HWND window) override
    {
        ox::EngineSetDriver(ox::D3D9GetEngineDriver());
        ox::EngineOpenParams params{window};
        // The order matters: the plug-ins attach after the engine is initialised and before it
        // opens, and the chain stops at the first step that fails.
        return ox::EngineInit(nullptr, 0, 0x400000) == 1 && ox::WorldPluginAttach() && RegisterLevelWorldPlugin() &&
               ox::EngineOpen(&params) == 1 && ox::EngineStart() == 1;
    }

    void SetUp() override
    {
        GlCameraPictureTest::SetUp();
        m_material = ox::MaterialCreate();
        ox::test::BspWorld description;
        description.flags = ox::kGeometryPrelit;
        description.materials = {m_material};
        // The larger corner comes first in these boxes.
        description.box = ox::BoundingBox{{6, 6, 20}, {-6, -6, 0}};
        ox::test::BspNode plane;
        plane.type = ox::kSectorTypePlaneX;
        // Children are named by their place in the node list below, so plane, left and right must
        // stay in that order.
        plane.left = 1;
        plane.right = 2;
        ox::test::BspNode left;
        // This sector gets a box but no triangles of its own; what shows there comes from the
        // record's meshes. Its x centre is (0 - 4) / 2 = -2, the value of kSectorCentreX.
        left.sector.box = ox::BoundingBox{{0, 1, kDistance + 1}, {-4, -1, kDistance - 1}};
        ox::test::BspNode right;
        right.sector.positions = {{1, -1, kDistance}, {3, -1, kDistance}, {1, 1, kDistance}, {3, 1, kDistance}};
        right.sector.prelit.assign(4, kWallColour);
        right.sector.triangles = {{{0, 2, 1}, 0}, {{1, 2, 3}, 0}};
        right.sector.box = ox::BoundingBox{{3, 1, kDistance}, {1, -1, kDistance}};
        description.nodes = {plane, left, right};
        // The world is written to bytes and read back as a stream, so it goes through the engine's
        // own loader. The bytes must stay alive until the stream is closed.
        std::vector<std::uint8_t> bytes = ox::test::BspWriter(description).Write();
        ox::StreamMemory memory{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
        ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessRead, &memory);
        m_world =
            ox::StreamFindChunk(stream, ox::kChunkWorld, nullptr, nullptr) ? ox::WorldStreamRead(stream) : nullptr;
        // Closed before the assertion, so a failed read does not leave the stream open.
        ox::StreamClose(stream, nullptr);
        ASSERT_NE(m_world, nullptr);
        ASSERT_NE(ox::WorldAddCamera(m_world, m_camera), nullptr);
        SSectorLod* record = SectorLodCreate();
        ASSERT_NE(record, nullptr);
        for (int i = 0; i < kSectorLodMeshCount; ++i) {
            record->meshes[static_cast<std::size_t>(i)] = MakeSquare(kMeshColours[i]);
        }
        // The record has to be on the sector before the world's meshes are attached in the next
        // step.
        ASSERT_TRUE(SetSectorLod(AsLeftSector(), record));
        ASSERT_TRUE(AttachLevelWorldMeshes(m_world));
    }

    void TearDown() override
    {
        // SetUp can stop at a failed assertion, so either pointer may still be null. The camera
        // leaves the world before the world is destroyed, and the material goes after the world
        // that uses it.
        if (m_world) {
            ox::WorldRemoveCamera(m_world, m_camera);
            ox::WorldDestroy(m_world);
        }
        if (m_material) {
            ox::MaterialDestroy(m_material);
        }
        GlCameraPictureTest::TearDown();
    }

    ox::WorldSector* AsLeftSector() const { return ox::AsWorldSector(ox::AsPlaneSector(m_world->root)->left); }

    // Faces the other way from the corners' usual order.
    ox::Atomic* MakeSquare(std::uint32_t colour) const
    {
        const ox::Vector3 corners[4] = {{kMeshLeft, -1, kDistance},
                                        {kMeshLeft, 1, kDistance},
                                        {kMeshRight, -1, kDistance},
                                        {kMeshRight, 1, kDistance}};
        return ox::test::MakePrelitSquare(corners, colour, m_material);
    }

    // The colour at the centre of a square of world x from x0 to x1 and y from -1 to 1.
    static D3DCOLOR CentreOf(const std::vector<D3DCOLOR>& frame, float x0, float x1)
    {
        const ox::testing::ScreenPoint at = ScreenOf((x0 + x1) / 2, 0, kDistance);
        // Pixels are stored row by row, kSide to a row; the mask drops the alpha byte.
        return frame[static_cast<std::size_t>(at.y) * kSide + static_cast<std::size_t>(at.x)] & 0xFFFFFF;
    }

    ox::Material* m_material = nullptr;
    ox::World* m_world = nullptr;
};

TEST_F(LevelWorldPicture, TheViewersDistanceShowsItsMeshBesideTheEnginesSector)
{
    struct Case {
        float distance;
        int mesh;
    };
    // One distance for each of four meshes; mesh 2, the black one, has no case here.
    const Case cases[] = {{400, 0}, {500, 1}, {700, 3}, {900, 4}};
    for (const Case& c : cases) {
        BeginFrame();
        // The viewer is a point apart from the camera. Moving it from x = 398 to x = 898 changes
        // the mesh while the squares are looked up at the same pixels.
        const Vec3 viewer(kSectorCentreX + c.distance, 50, kDistance);
        RenderLevelWorld(m_world, &viewer);
        const std::vector<D3DCOLOR> frame = EndFrame();
        EXPECT_EQ(CentreOf(frame, kMeshLeft, kMeshRight), ScreenColour(kMeshColours[c.mesh])) << c.distance;
        // The wall must look the same at each distance, as its sector carries no record.
        EXPECT_EQ(CentreOf(frame, 1, 3), ScreenColour(kWallColour)) << c.distance;
        EXPECT_EQ(frame[0] & 0xFFFFFF, kClearPixel) << "off the terrain";
        // Two triangles are one square: the wall's two are not counted, and the count does not
        // grow from frame to frame.
        EXPECT_EQ(GetLevelWorldData(m_world)->drawnTriangles, 2) << c.distance;
    }
}

}  // namespace
}  // namespace gd::test
