/*
 * Builds a three-sector world description, passes it through bytes to get an engine world, and
 * gives tests a window, cameras and atomics to draw it with. The scene tests work on a world that
 * came through the stream reader, not on one assembled by hand. The Add methods record what they
 * make in m_atomics and m_cameras, and Discard empties both lists before it destroys the world.
 * The window is made in OpenWindow and must outlast the base fixture's tear-down.
 */
#include "world_scene_fixture.h"

#include <algorithm>

#include "engine/core/chunk.h"
#include "engine/core/frame.h"
#include "engine/core/raster.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "engine/world/world.h"
#include "engine/world/world_membership.h"
#include "engine/world/world_tree.h"
#include "platform/win32/window.h"

namespace ox::test {

namespace {

constexpr int kRasterSide = 64;
constexpr const char* kWindowClass = "WorldSceneTestWindow";

// The children are indices into BspWorld::nodes, so a caller must push the nodes in the order
// these numbers assume.
BspNode Plane(std::int32_t type, float value, float leftValue, float rightValue, int left, int right)
{
    BspNode node;
    node.type = type;
    node.value = value;
    node.leftValue = leftValue;
    node.rightValue = rightValue;
    node.left = left;
    node.right = right;
    return node;
}

// The type stays at BspNode's default, which stands for a world sector.
BspNode Leaf(BspSector sector)
{
    BspNode node;
    node.sector = std::move(sector);
    return node;
}

}  // namespace

BspWorld ThreeSectorWorld(std::uint32_t flags, std::int32_t sets, const std::vector<Material*>& materials)
{
    BspWorld world;
    world.flags = flags;
    world.sets = sets;
    world.materials = materials;
    // The upper corner comes first, then the lower one.
    world.box = BoundingBox{{10, 1, 10}, {-10, -1, -10}};
    BspSector west = FlatSquare(-10, -10, 12, 0, 0, 0xFF0000FFu);
    west.box.sup.x = 2;
    BspSector south = FlatSquare(-2, -10, 12, 0, 1, 0xFF00FF00u);
    south.box.sup.z = 0;
    BspSector north = FlatSquare(-2, 0, 12, 0, 0, 0xFFFF0000u);
    // The triangles of this sector keep index 0, and the base is added to it: 1 + 0 names the
    // second material.
    north.materialBase = 1;
    world.nodes.push_back(Plane(kSectorTypePlaneX, 0, 2, -2, 1, 2));
    world.nodes.push_back(Leaf(west));
    world.nodes.push_back(Plane(kSectorTypePlaneZ, 0, 0, 0, 3, 4));
    world.nodes.push_back(Leaf(south));
    world.nodes.push_back(Leaf(north));
    return world;
}

World* ReadWorld(const Bytes& bytes)
{
    return ReadBytes(bytes, [](Stream* stream) -> World* {
        // Bytes without a world chunk give null, just as a refused world does.
        return StreamFindChunk(stream, kChunkWorld, nullptr, nullptr) ? WorldStreamRead(stream) : nullptr;
    });
}

Bytes WriteWorld(const World* world)
{
    return WriteBytes([world](Stream* stream) { return WorldStreamWrite(world, stream) != nullptr; });
}

std::vector<WorldSector*> SectorsOf(World* world)
{
    std::vector<WorldSector*> sectors;
    WorldWalkSectors(world->root, [&](WorldSector* sector) {
        sectors.push_back(sector);
        return true;
    });
    return sectors;
}

void* WorldSceneTest::OpenWindow()
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);
    // The style lacks WS_VISIBLE, so the window does not appear on screen when it is created.
    m_window =
        CreateWindowExA(0, kWindowClass, "", 0, 0, 0, kRasterSide, kRasterSide, nullptr, nullptr, nullptr, nullptr);
    return m_window;
}

void WorldSceneTest::TearDown()
{
    // The base goes first, while the window still exists. The window goes before its class, since
    // Windows will not unregister a class that still has windows.
    WorldTest::TearDown();
    DestroyWindow(static_cast<HWND>(m_window));
    UnregisterClassA(kWindowClass, nullptr);
}

void ThreeSectorSceneTest::SetUp()
{
    WorldSceneTest::SetUp();
    // The materials must exist before the description that points to them is written.
    m_materials = {MaterialCreate(), MaterialCreate()};
    m_world = ReadWorld(WriteBsp(ThreeSectorWorld(m_flags, 1, m_materials)));
    ASSERT_NE(m_world, nullptr);
}

void ThreeSectorSceneTest::TearDown()
{
    // GoogleTest runs TearDown even after the assertion in SetUp has failed, so the world may be
    // null here.
    if (m_world) {
        Discard(m_world);
    }
    for (Material* material : m_materials) {
        MaterialDestroy(material);
    }
    WorldSceneTest::TearDown();
}

Camera* WorldSceneTest::AddCamera(World* world, const Vector3& position, bool lookDown)
{
    Camera* camera = CameraCreate();
    Frame* frame = FrameCreate();
    if (lookDown) {
        const Vector3 axis{1, 0, 0};
        FrameRotate(frame, &axis, 90.0f, kCombineReplace);
    }
    // Applied after the rotation, the offset stays in world axes. Concatenated before it, a
    // position of (0, 10, 0) would be turned to (0, 0, 10) when looking down.
    FrameTranslate(frame, &position, kCombinePostConcat);
    FramedObjectSetFrame(&camera->object, frame);
    camera->frameBuffer = RasterCreate(kRasterSide, kRasterSide, 0, kRasterTypeCamera);
    camera->depthBuffer = RasterCreate(kRasterSide, kRasterSide, 0, kRasterTypeZBuffer);
    CameraSetFarClipPlane(camera, 1000.0f);
    WorldAddCamera(world, camera);
    m_cameras.push_back(camera);
    return camera;
}

Atomic* WorldSceneTest::AddGridAtomic(World* world, const Vector3& position, std::uint32_t flags)
{
    Geometry* grid = MakeGrid(1, 1, flags | kGeometryNormals | kGeometryLight | kGeometryPositions, nullptr);
    Atomic* atomic = AtomicCreate();
    AtomicSetGeometry(atomic, grid, 0);
    // Gives up only the creator's hold on the grid; the atomic goes on using it.
    GeometryDestroy(grid);
    Frame* frame = FrameCreate();
    FrameTranslate(frame, &position, kCombineReplace);
    AtomicSetFrame(atomic, frame);
    WorldAddAtomic(world, atomic);
    m_atomics.push_back(atomic);
    return atomic;
}

void WorldSceneTest::DiscardAtomic(World* world, Atomic* atomic)
{
    m_atomics.erase(std::remove(m_atomics.begin(), m_atomics.end(), atomic), m_atomics.end());
    // A test may already have taken the atomic out of the world itself.
    if (AtomicGetWorld(atomic)) {
        WorldRemoveAtomic(world, atomic);
    }
    Frame* frame = AtomicGetFrame(atomic);
    AtomicSetFrame(atomic, nullptr);
    FrameDestroy(frame);
    AtomicDestroy(atomic);
}

void WorldSceneTest::DiscardCamera(World* world, Camera* camera)
{
    m_cameras.erase(std::remove(m_cameras.begin(), m_cameras.end(), camera), m_cameras.end());
    // Unlike an atomic, the camera is not checked first: it must still be in this world.
    WorldRemoveCamera(world, camera);
    Frame* frame = CameraGetFrame(camera);
    FramedObjectSetFrame(&camera->object, nullptr);
    FrameDestroy(frame);
    // The rasters are reached through the camera, so they go before it does.
    RasterDestroy(camera->frameBuffer);
    RasterDestroy(camera->depthBuffer);
    CameraDestroy(camera);
}

bool WorldSceneTest::DrawFrame(Camera* camera, World* world, const std::function<void()>& check)
{
    if (!CameraBeginUpdate(camera)) {
        return false;
    }
    // Drops whatever beginning the camera recorded. If the begin fails, m_drawn still holds the
    // draws of the frame before.
    Null().ClearRecords();
    const bool rendered = WorldRender(world) != nullptr;
    m_drawn.assign(Null().Draws().begin(), Null().Draws().end());
    if (check) {
        check();
    }
    CameraEndUpdate(camera);
    return rendered;
}

void WorldSceneTest::Discard(World* world)
{
    // DiscardAtomic erases its argument from the list, which is what ends this loop. The objects
    // still listed must belong to the world given.
    while (!m_atomics.empty()) {
        DiscardAtomic(world, m_atomics.back());
    }
    while (!m_cameras.empty()) {
        DiscardCamera(world, m_cameras.back());
    }
    WorldDestroy(world);
}

}  // namespace ox::test
