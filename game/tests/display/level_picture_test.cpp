// A level built by the game and drawn by the world's own picture on gl: six columns of terrain side by
// side in front of the view camera. Four sectors carry the game's plug-in record, their boxes centred
// 400, 500, 700 and 900 units away, so each shows the mesh of its distance; one is drawn the engine's
// way and lit by the level's lights; one stands at the far plane, in the level's fog. The frame-rate
// line sits at the top left, and the level's clear colour shows off the terrain.

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/frame.h"
#include "engine/core/matrix.h"
#include "engine/toolkits/tests/charset_text_cells.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/light.h"
#include "engine/world/material.h"
#include "engine/world/tests/prelit_square.h"
#include "engine/world/world.h"
#include "engine/world/world_membership.h"
#include "game/tests/display/report_line_back_buffer.h"
#include "game/tests/game_run_fixture.h"
#include "platform/d3d9/d3d9.h"
#include "presentation/cameras/camera_manager.h"
#include "world/level_world_plugin.h"
#include "world/world_frame_rate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace gd::test {

namespace {

using d3d9::testing::ColourNear;

constexpr int kPictureWidth = 160;
constexpr int kPictureHeight = 120;
constexpr float kNear = 2.0f;
// The view camera's far plane and where its fog begins.
constexpr float kFar = 10.0f;
constexpr float kFogStart = 5.0f;
constexpr float kFogFar = 9.99f;
constexpr float kColumnWidth = 0.25f;
constexpr float kFirstColumn = -0.75f;
constexpr float kBottom = -0.5f;
constexpr float kTop = 0.2f;
constexpr std::uintptr_t kCullNone = 1;
constexpr int kLodColumns = 4;
constexpr int kLitColumn = 4;
constexpr int kFogColumn = 5;
constexpr int kColumns = 6;
constexpr float kSectorDistances[kLodColumns] = {400.0f, 500.0f, 700.0f, 900.0f};
constexpr int kMeshOfDistance[kLodColumns] = {0, 1, 3, 4};

constexpr std::uint32_t Rgba(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return red | green << 8 | blue << 16 | 0xFF000000u;
}

constexpr D3DCOLOR ScreenColour(std::uint32_t rgba)
{
    return (rgba & 0xFF) << 16 | (rgba & 0xFF00) | (rgba >> 16 & 0xFF);
}

constexpr std::uint32_t kMeshColours[kSectorLodMeshCount] = {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 0),
                                                             Rgba(0, 0, 255), Rgba(255, 255, 0)};
constexpr D3DCOLOR kClearPixel = 0x404040;
constexpr D3DCOLOR kFogPixel = 0xC87828;
constexpr D3DCOLOR kGlyphPixel = 0xC8C8C8;

float ColumnLeft(int column)
{
    return kFirstColumn + kColumnWidth * static_cast<float>(column);
}

// A square facing the camera over the column, at the distance, in the prelit colour.
ox::Atomic* MakeMesh(int column, std::uint32_t colour, ox::Material* material)
{
    const float left = ColumnLeft(column);
    const float right = left + kColumnWidth;
    const ox::Vector3 corners[4] = {
        {left, kBottom, kNear}, {right, kBottom, kNear}, {left, kTop, kNear}, {right, kTop, kNear}};
    return ox::test::MakePrelitSquare(corners, colour, material);
}

// A sector of the engine's own drawing: a square facing the camera over the column at the depth,
// scaled with the depth so that it covers the column on the screen.
ox::test::BspSector FacingSquare(int column, float depth, const ox::PackedNormal& normal)
{
    const float scale = depth / kNear;
    const float left = ColumnLeft(column) * scale;
    const float right = (ColumnLeft(column) + kColumnWidth) * scale;
    ox::test::BspSector sector;
    sector.positions = {{left, kBottom * scale, depth},
                        {right, kBottom * scale, depth},
                        {left, kTop * scale, depth},
                        {right, kTop * scale, depth}};
    sector.normals.assign(4, normal);
    sector.triangles = {{{0, 1, 2}, 0}, {{1, 3, 2}, 0}};
    sector.box = ox::BoundingBox{{right, kTop * scale, depth}, {left, kBottom * scale, depth}};
    return sector;
}

// The sun's direction as level creation turns it: 25 degrees about x, then 99 about y.
ox::Vector3 SunDirection()
{
    ox::Frame* frame = ox::FrameCreate();
    const ox::Vector3 xAxis{1.0f, 0.0f, 0.0f};
    const ox::Vector3 yAxis{0.0f, 1.0f, 0.0f};
    ox::FrameRotate(frame, &xAxis, 25.0f, ox::kCombineReplace);
    ox::FrameRotate(frame, &yAxis, 99.0f, ox::kCombinePostConcat);
    const ox::Vector3 at = ox::FrameGetWorldMatrix(frame)->at;
    ox::FrameDestroy(frame);
    return at;
}

// The lit square's normal: facing the camera, turned partly towards the sun, so that the sun lights it
// without the sum of the lights reaching white.
ox::PackedNormal TiltedNormal()
{
    const ox::Vector3 sun = SunDirection();
    const ox::Vector3 half{-sun.x, -sun.y, -sun.z - 2.0f};
    const float length = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
    const auto pack = [length](float value) { return static_cast<std::int8_t>(std::lround(value / length * 127.0f)); };
    return ox::PackedNormal{pack(half.x), pack(half.y), pack(half.z), 0};
}

// The six columns' sectors, split on x from the left: the level sectors' boxes reach from the camera's
// near squares to twice their distance, so that the box centres lie at those distances.
Bytes PictureWorldBytes(ox::Material* material)
{
    ox::test::BspWorld world;
    world.flags = ox::kGeometryNormals | ox::kGeometryLight;
    world.materials = {material};
    world.box = ox::BoundingBox{{10, 10, 2000}, {-10, -10, 0}};
    for (int column = 0; column < kColumns; ++column) {
        ox::test::BspNode leaf;
        if (column < kLodColumns) {
            const float left = ColumnLeft(column);
            leaf.sector.box = ox::BoundingBox{{left + kColumnWidth, kTop, 2.0f * kSectorDistances[column] - kNear},
                                              {left, kBottom, kNear}};
        } else {
            leaf.sector = column == kFogColumn ? FacingSquare(column, kFogFar, ox::PackedNormal{0, 0, -127, 0})
                                               : FacingSquare(column, kNear, TiltedNormal());
        }
        if (column + 1 < kColumns) {
            ox::test::BspNode plane;
            plane.type = ox::kSectorTypePlaneX;
            plane.value = ColumnLeft(column + 1);
            plane.leftValue = plane.value;
            plane.rightValue = plane.value;
            plane.left = static_cast<int>(world.nodes.size()) + 1;
            plane.right = plane.left + 1;
            world.nodes.push_back(plane);
            world.nodes.push_back(leaf);
        } else {
            world.nodes.push_back(leaf);
        }
    }
    // Each plane's right child is the next plane, or the last leaf.
    for (std::size_t i = 0; i + 2 < world.nodes.size(); i += 2) {
        world.nodes[i].right = static_cast<int>(i) + 2;
    }
    ox::World* read = ox::test::ReadWorld(ox::test::BspWriter(world).Write());
    const std::vector<ox::WorldSector*> sectors = ox::test::SectorsOf(read);
    for (int column = 0; column < kLodColumns; ++column) {
        SSectorLod* record = SectorLodCreate();
        for (int i = 0; i < kSectorLodMeshCount; ++i) {
            record->meshes[static_cast<std::size_t>(i)] = MakeMesh(column, kMeshColours[i], material);
        }
        SetSectorLod(sectors[static_cast<std::size_t>(column)], record);
    }
    AttachLevelWorldMeshes(read);
    Bytes bytes = ox::test::WriteWorld(read);
    ox::WorldDestroy(read);
    return bytes;
}

class LevelPicture : public GameRun {
protected:
    void SetUp() override
    {
        m_folder.Write("scripts/UserConfig.lua", "SetElement(\"screenWidth\", " + std::to_string(kPictureWidth) +
                                                     ")\nSetElement(\"screenHeight\", " +
                                                     std::to_string(kPictureHeight) +
                                                     ")\nSetElement(\"fullScreen\", false)\n");
        m_videoBackEnd = "gl";
        GameRun::SetUp();
        m_material = ox::MaterialCreate();
        LevelArchiveTest::WriteArchive(kLevelPath + ".zip", {{kBaseName + ".bsp", Text(PictureWorldBytes(m_material))},
                                                             {kBaseName + ".bin", GridEntry(kGridSide * kGridSide)}});
        m_game.pWorld->levelDef.vFogColour = Vec3(200.0f, 120.0f, 40.0f);
    }

    void TearDown() override
    {
        if (m_material) {
            ox::MaterialDestroy(m_material);
        }
        GameRun::TearDown();
    }

    D3DCOLOR Pixel(int x, int y) const
    {
        return m_frame.at(static_cast<std::size_t>(y) * kPictureWidth + static_cast<std::size_t>(x)) & 0xFFFFFF;
    }

    // The pixel at the centre of a column's square, as the view camera (view window 0.5 by 0.375) sees it.
    D3DCOLOR ColumnCentre(const ox::Camera* camera, int column) const
    {
        const float x = (ColumnLeft(column) + kColumnWidth / 2) / kNear;
        const float y = (kBottom + kTop) / 2 / kNear;
        const int screenX = static_cast<int>((1.0f - x / camera->viewWindow.x) * kPictureWidth / 2);
        const int screenY = static_cast<int>((1.0f - y / camera->viewWindow.y) * kPictureHeight / 2);
        return Pixel(screenX, screenY);
    }

    ox::Material* m_material = nullptr;
    std::vector<D3DCOLOR> m_frame;
};

TEST_F(LevelPicture, TheLevelShowsEachSectorsMeshByDistanceTheLitTerrainTheFogAndTheFrameRate)
{
    ASSERT_TRUE(m_game.StartSinglePlayer());
    CWorldEntity& world = *m_game.pWorld;
    // A view placed at the origin, looking along the level's z as a fresh camera does.
    m_game.pCameraManager->Clear();
    m_game.pCameraManager->AddView(Vec3());
    ox::Camera* camera = m_game.pCameraManager->GetViewCamera();
    ASSERT_NE(camera, nullptr);
    ox::CameraSetFarClipPlane(camera, kFar);
    camera->fogPlane = kFogStart;
    world.showFrameRate = true;
    SetFramesPerSecondCall([] { return 75; });
    {
        BackBufferAtReportLine capture(m_game.GetCharset());
        // The test's squares face the camera whichever way round their corners go.
        ox::engineInstance->deviceRecord.setRenderState(ox::kEngineStateCullMode, reinterpret_cast<void*>(kCullNone));
        world.Render(1.0f);
        m_frame = capture.Picture().pixels;
    }
    ASSERT_EQ(m_frame.size(), static_cast<std::size_t>(kPictureWidth * kPictureHeight));

    for (int column = 0; column < kLodColumns; ++column) {
        EXPECT_TRUE(ColourNear(ColumnCentre(camera, column), ScreenColour(kMeshColours[kMeshOfDistance[column]])))
            << kSectorDistances[column] << ": " << std::hex << ColumnCentre(camera, column);
    }
    // The white terrain under the ambient light and the sun, which shines along its frame's "at".
    const ox::Vector3 sun = ox::FrameGetWorldMatrix(ox::LightGetFrame(world.mainLight))->at;
    const ox::PackedNormal packed = TiltedNormal();
    const float nx = packed.x / 127.0f;
    const float ny = packed.y / 127.0f;
    const float nz = packed.z / 127.0f;
    const float facing =
        std::max(0.0f, -(nx * sun.x + ny * sun.y + nz * sun.z)) / std::sqrt(nx * nx + ny * ny + nz * nz);
    const auto level = static_cast<D3DCOLOR>(std::lround(std::min(1.0f, 0.4f + 0.9f * facing) * 255.0f));
    EXPECT_TRUE(ColourNear(ColumnCentre(camera, kLitColumn), level << 16 | level << 8 | level, 4))
        << std::hex << ColumnCentre(camera, kLitColumn) << " against " << level;
    EXPECT_TRUE(ColourNear(ColumnCentre(camera, kFogColumn), kFogPixel))
        << std::hex << ColumnCentre(camera, kFogColumn);
    EXPECT_EQ(Pixel(kPictureWidth - 2, kPictureHeight - 2), kClearPixel) << "off the terrain";

    // "FPS: 060" one cell in from the left and the top, glyph by glyph.
    const int lit = ox::test::ExpectCharsetText("FPS: 060", 9, 15, kGlyphPixel, kClearPixel,
                                                [this](int x, int y) { return Pixel(x, y); });
    EXPECT_GT(lit, 0);
    SetFramesPerSecondCall(nullptr);
}

}  // namespace

}  // namespace gd::test
