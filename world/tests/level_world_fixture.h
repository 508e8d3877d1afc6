#pragma once
// The engine on the null device with the game's engine plug-in registered, and level worlds to read,
// write and draw: two flat sectors split on x at 0 (west from x = -20, east to x = 20, z from -20 to
// 20), and sector records whose mesh i is a grid of 2 (i + 1) triangles, so that the triangle count
// tells which mesh was drawn.

#include "engine/core/camera.h"
#include "engine/core/chunk.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "engine/world/tests/world_scene_fixture.h"
#include "engine/world/world.h"
#include "world/level_world_plugin.h"
#include "world/level_world_render.h"

#include <cstdint>

namespace gd::test {

using ox::test::Bytes;

class LevelWorldTest : public ox::test::WorldSceneTest {
public:
    // The worlds' bytes, also for tests whose engine another fixture starts (with the plug-in).

    // The bytes of the two-sector world chunk without any chunk of the plug-in.
    static Bytes PlainWorldBytes()
    {
        ox::Material* material = ox::MaterialCreate();
        ox::test::BspWorld world;
        world.flags = ox::kGeometryPrelit;
        world.materials = {material};
        world.box = ox::BoundingBox{{20, 1, 20}, {-20, -1, -20}};
        ox::test::BspNode plane;
        plane.type = ox::kSectorTypePlaneX;
        plane.leftValue = 0;
        plane.rightValue = 0;
        plane.left = 1;
        plane.right = 2;
        ox::test::BspNode west;
        west.sector = ox::test::FlatSquare(-20, -20, 20, 0, 0, 0xFF0000FFu);
        west.sector.box = ox::BoundingBox{{0, 0, 20}, {-20, 0, -20}};
        ox::test::BspNode east;
        east.sector = ox::test::FlatSquare(0, -20, 20, 0, 0, 0xFF00FF00u);
        east.sector.box = ox::BoundingBox{{20, 0, 20}, {0, 0, -20}};
        world.nodes = {plane, west, east};
        Bytes bytes = ox::test::BspWriter(world).Write();
        ox::MaterialDestroy(material);
        return bytes;
    }

    static ox::Atomic* MakeMesh(std::int32_t columns)
    {
        ox::Material* material = ox::MaterialCreate();
        ox::Geometry* grid = ox::test::MakeGrid(columns, 1, ox::kGeometryPositions, material);
        ox::MaterialDestroy(material);
        ox::Atomic* mesh = ox::AtomicCreate();
        ox::AtomicSetGeometry(mesh, grid, 0);
        ox::GeometryDestroy(grid);
        return mesh;
    }

    // A record with its five meshes and sector data seed, seed + 1, ...
    static SSectorLod* MakeRecord(std::uint8_t seed)
    {
        SSectorLod* record = SectorLodCreate();
        for (int i = 0; i < kSectorLodMeshCount; ++i) {
            record->meshes[static_cast<std::size_t>(i)] = MakeMesh(i + 1);
        }
        for (std::size_t i = 0; i < kSectorLodDataSize; ++i) {
            record->sectorData[i] = static_cast<std::uint8_t>(seed + i);
        }
        return record;
    }

    // The two-sector world with a record on the west sector and the world data given, as the plug-in
    // writes it.
    static Bytes LevelWorldBytes(std::int32_t extraInt, float extraFloat)
    {
        ox::World* world = ox::test::ReadWorld(PlainWorldBytes());
        ox::WorldSector* west = ox::test::SectorsOf(world)[0];
        SetSectorLod(west, MakeRecord(3));
        AttachLevelWorldMeshes(world);
        GetLevelWorldData(world)->extraInt = extraInt;
        GetLevelWorldData(world)->extraFloat = extraFloat;
        Bytes bytes = ox::test::WriteWorld(world);
        ox::WorldDestroy(world);
        return bytes;
    }

protected:
    void RegisterPlugins() override { ASSERT_TRUE(RegisterLevelWorldPlugin()); }

    // Draws the world through a camera high above the origin looking down, from the viewer's position;
    // the triangles the device drew.
    std::uint32_t DrawFrom(ox::Camera* camera, ox::World* world, const Vec3& viewer)
    {
        std::uint32_t primitives = 0;
        if (!ox::CameraBeginUpdate(camera)) {
            ADD_FAILURE() << "the camera does not begin";
            return 0;
        }
        ox::test::Null().ClearRecords();
        RenderLevelWorld(world, &viewer);
        for (const auto& draw : ox::test::Null().Draws()) {
            primitives += draw.primitiveCount;
        }
        ox::CameraEndUpdate(camera);
        return primitives;
    }
};

}  // namespace gd::test
