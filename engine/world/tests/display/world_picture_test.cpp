// Worlds drawn on gl through the all-in-one pipelines: a small ".bsp" written byte by byte, read back
// and seen through a camera, prelit sectors under a light, and the silhouette of an unlit atomic.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/chunk.h"
#include "engine/core/frame.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/d3d9/tests/display/gl_camera_picture_fixture.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/light.h"
#include "engine/world/material.h"
#include "engine/world/tests/bsp_builder.h"
#include "engine/world/tests/display/gl_world_engine.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_membership.h"

namespace ox::testing {
namespace {

using test::BspNode;
using test::BspSector;
using test::BspWorld;
using test::WriteBsp;

// Pixels this close to an edge may go either way.
constexpr float kEdgeMargin = 1.5f;
// Everything stands in planes facing the camera at these distances.
constexpr float kWallDistance = 10.0f;
constexpr float kAtomicDistance = 8.0f;

// A colour as the prelit arrays keep it: red, green, blue and alpha bytes in memory order.
constexpr std::uint32_t Rgba(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha = 255)
{
    return red | green << 8 | blue << 16 | alpha << 24;
}

// A rectangle of world x and y at a distance from the camera, and the colour expected inside it.
struct Patch {
    float x0;
    float y0;
    float x1;
    float y1;
    float distance;
    D3DCOLOR colour;
};

// Splits a square into its quarters, each showing the texel of a 2 x 2 texture that u and v, running
// from 0 at (x0, y0) to 1 at (x1, y1), pick there.
std::vector<Patch> TexelQuarters(float x0, float y0, float x1, float y1, float distance, const D3DCOLOR (&texels)[2][2])
{
    const float xm = (x0 + x1) / 2;
    const float ym = (y0 + y1) / 2;
    return {{x0, y0, xm, ym, distance, texels[0][0] & 0xFFFFFF},
            {xm, y0, x1, ym, distance, texels[0][1] & 0xFFFFFF},
            {x0, ym, xm, y1, distance, texels[1][0] & 0xFFFFFF},
            {xm, ym, x1, y1, distance, texels[1][1] & 0xFFFFFF}};
}

// A square facing the camera (normals toward it) as a sector of two triangles of the material, u and
// v running from 0 at (x0, y0) to 1 at (x1, y1), every vertex of the prelit colour.
BspSector Wall(float x0, float y0, float x1, float y1, std::uint16_t material, std::uint32_t prelit)
{
    const float z = kWallDistance;
    BspSector sector;
    sector.positions = {{x0, y0, z}, {x1, y0, z}, {x0, y1, z}, {x1, y1, z}};
    sector.normals.assign(4, PackedNormal{0, 0, -127, 0});
    sector.prelit.assign(4, prelit);
    sector.texCoords[0] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    sector.triangles = {{{0, 2, 1}, material}, {{1, 2, 3}, material}};
    sector.box = BoundingBox{{x1, y1, z}, {x0, y0, z}};
    return sector;
}

// Two walls side by side, split at x = 0: the first on the negative side.
BspWorld TwoWalls(std::uint32_t flags, const std::vector<Material*>& materials, const BspSector& negative,
                  const BspSector& positive)
{
    BspWorld world;
    world.flags = flags;
    world.sets = (flags & kGeometryTextured) != 0 ? 1 : 0;
    world.materials = materials;
    world.box = BoundingBox{{6, 6, 20}, {-6, -6, 0}};
    BspNode plane;
    plane.type = kSectorTypePlaneX;
    plane.left = 1;
    plane.right = 2;
    BspNode left;
    left.sector = negative;
    BspNode right;
    right.sector = positive;
    world.nodes = {plane, left, right};
    return world;
}

class WorldPicture : public GlCameraPictureTest {
protected:
    WorldPicture() : GlCameraPictureTest("WorldPictureTest") {}

    bool OpenEngine(HWND window) override { return OpenEngineWithWorldPlugin(window); }

    void TearDown() override
    {
        for (Atomic* atomic : m_atomics) {
            WorldRemoveAtomic(m_world, atomic);
            Frame* frame = AtomicGetFrame(atomic);
            AtomicSetFrame(atomic, nullptr);
            FrameDestroy(frame);
            AtomicDestroy(atomic);
        }
        for (Light* light : m_lights) {
            WorldRemoveLight(m_world, light);
            Frame* frame = LightGetFrame(light);
            LightSetFrame(light, nullptr);
            FrameDestroy(frame);
            LightDestroy(light);
        }
        if (m_world != nullptr) {
            WorldRemoveCamera(m_world, m_camera);
            WorldDestroy(m_world);
        }
        for (Material* material : m_materials) {
            MaterialDestroy(material);
        }
        if (m_dictionary != nullptr) {
            TextureDictionarySetCurrent(nullptr);
            TextureDictionaryDestroy(m_dictionary);
        }
        GlCameraPictureTest::TearDown();
    }

    // A material of the colour, with a 2 x 2 texture of the texels (rows top first) when named; the
    // texture sits in the current dictionary, where reading a material list finds it by name.
    Material* MakeMaterial(ColorRGBA colour, const char* textureName = nullptr, const D3DCOLOR (*texels)[2] = nullptr)
    {
        Material* material = MaterialCreate();
        material->color = colour;
        m_materials.push_back(material);
        if (textureName == nullptr) {
            return material;
        }
        if (m_dictionary == nullptr) {
            m_dictionary = TextureDictionaryCreate();
            TextureDictionarySetCurrent(m_dictionary);
        }
        Raster* raster = RasterCreate(2, 2, 32, kRasterTypeTexture | (0x05 << kRasterFormatShift));
        EXPECT_NE(raster, nullptr);
        std::uint8_t* pixels = RasterLock(raster, 0, kRasterLockWrite);
        EXPECT_NE(pixels, nullptr);
        for (int row = 0; row < 2; ++row) {
            std::memcpy(pixels + row * raster->stride, texels[row], 2 * sizeof(D3DCOLOR));
        }
        RasterUnlock(raster);
        Texture* texture = TextureCreate(raster);
        TextureSetName(texture, textureName);
        TextureDictionaryAddTexture(m_dictionary, texture);
        MaterialSetTexture(material, texture);
        return material;
    }

    // Writes the world as a ".bsp" would hold it, reads it back and puts the camera in it.
    bool ReadScene(const BspWorld& description)
    {
        std::vector<std::uint8_t> bytes = WriteBsp(description);
        StreamMemory memory{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
        Stream* stream = StreamOpen(kStreamTypeMemory, kStreamAccessRead, &memory);
        m_world = StreamFindChunk(stream, kChunkWorld, nullptr, nullptr) ? WorldStreamRead(stream) : nullptr;
        StreamClose(stream, nullptr);
        return m_world != nullptr && WorldAddCamera(m_world, m_camera) != nullptr;
    }

    // An atomic of a square facing the camera at kAtomicDistance, laid out as the walls are, added to
    // the world; prelit in the colour when the flags ask for it.
    Atomic* AddSquareAtomic(float x0, float y0, float x1, float y1, std::uint32_t flags, Material* material,
                            std::uint32_t prelit = 0)
    {
        Geometry* geometry = GeometryCreate(4, 2, flags | kGeometryPositions);
        if (geometry == nullptr) {
            return nullptr;
        }
        const float z = kAtomicDistance;
        const Vector3 corners[4] = {{x0, y0, z}, {x1, y0, z}, {x0, y1, z}, {x1, y1, z}};
        const TexCoords uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int v = 0; v < 4; ++v) {
            geometry->morphTargets[0].positions[v] = corners[v];
            if ((flags & kGeometryNormals) != 0) {
                geometry->morphTargets[0].normals[v] = Vector3{0, 0, -1};
            }
            if ((flags & kGeometryPrelit) != 0) {
                geometry->prelitColors[v] = prelit;
            }
            if (geometry->texCoordSetCount > 0) {
                geometry->texCoords[0][v] = uv[v];
            }
        }
        GeometryTriangleSetVertexIndices(geometry, &geometry->triangles[0], 0, 2, 1);
        GeometryTriangleSetMaterial(geometry, &geometry->triangles[0], material);
        GeometryTriangleSetVertexIndices(geometry, &geometry->triangles[1], 1, 2, 3);
        GeometryTriangleSetMaterial(geometry, &geometry->triangles[1], material);
        MorphTargetCalcBoundingSphere(&geometry->morphTargets[0], &geometry->morphTargets[0].boundingSphere);
        Atomic* atomic = GeometryUnlock(geometry) != nullptr ? AtomicCreate() : nullptr;
        if (atomic != nullptr) {
            AtomicSetGeometry(atomic, geometry, 0);
            AtomicSetFrame(atomic, FrameCreate());
            WorldAddAtomic(m_world, atomic);
            m_atomics.push_back(atomic);
        }
        GeometryDestroy(geometry);
        return atomic;
    }

    // A light of the type and colour in the world, on a frame of its own looking along +z.
    Light* AddLight(std::int32_t type, const LightColor& colour)
    {
        Light* light = LightCreate(type);
        LightSetColor(light, &colour);
        LightSetFrame(light, FrameCreate());
        WorldAddLight(m_world, light);
        m_lights.push_back(light);
        return light;
    }

    std::vector<D3DCOLOR> DrawWorld()
    {
        BeginFrame();
        EXPECT_NE(WorldRender(m_world), nullptr);
        return EndFrame();
    }

    // Every pixel well inside a patch has the colour of the first patch holding it (the nearest are
    // listed first), every pixel well outside them all the clear colour; answers how many pixels were
    // checked inside patches.
    // The distance of the pixel from the nearest edge of the patch on the screen, positive inside.
    static float InsideBy(const Patch& patch, float x, float y)
    {
        const ScreenPoint a = ScreenOf(patch.x0, patch.y0, patch.distance);
        const ScreenPoint b = ScreenOf(patch.x1, patch.y1, patch.distance);
        return std::min(std::min(x - std::min(a.x, b.x), std::max(a.x, b.x) - x),
                        std::min(y - std::min(a.y, b.y), std::max(a.y, b.y) - y));
    }

    int ExpectPatches(const std::vector<D3DCOLOR>& frame, const std::vector<Patch>& patches)
    {
        int inside = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                D3DCOLOR expected = kClearPixel;
                bool certain = true;
                for (const Patch& patch : patches) {
                    const float by = InsideBy(patch, static_cast<float>(x), static_cast<float>(y));
                    if (by >= kEdgeMargin) {
                        expected = patch.colour;
                        ++inside;
                        break;
                    }
                    if (by > -kEdgeMargin) {
                        certain = false;
                        break;
                    }
                }
                if (certain) {
                    EXPECT_TRUE(Near(Pixel(frame, x, y), expected))
                        << "(" << x << ", " << y << "): " << std::hex << Pixel(frame, x, y) << " not " << expected;
                }
            }
        }
        return inside;
    }

    World* m_world = nullptr;
    TextureDictionary* m_dictionary = nullptr;
    std::vector<Material*> m_materials;
    std::vector<Atomic*> m_atomics;
    std::vector<Light*> m_lights;
};

TEST_F(WorldPicture, SmallBspSeenThroughACameraShowsItsTexturedSectorsAndAMeshAtomic)
{
    const D3DCOLOR checker[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
    const D3DCOLOR plain[2][2] = {{0xFFC08020, 0xFFC08020}, {0xFFC08020, 0xFFC08020}};
    Material* checkered = MakeMaterial(ColorRGBA{255, 255, 255, 255}, "checker", checker);
    Material* brown = MakeMaterial(ColorRGBA{255, 255, 255, 255}, "brown", plain);
    const std::uint32_t white = Rgba(255, 255, 255);
    ASSERT_TRUE(ReadScene(TwoWalls(kGeometryTextured | kGeometryPrelit | kGeometryNormals, {checkered, brown},
                                   Wall(-4, -3, 0, 3, 0, white), Wall(0, -3, 4, 3, 1, white))));
    Material* yellow = MakeMaterial(ColorRGBA{255, 255, 255, 255});
    ASSERT_NE(AddSquareAtomic(1, 1, 4, 3.5f, kGeometryPrelit, yellow, Rgba(255, 255, 0)), nullptr);

    const std::vector<D3DCOLOR> frame = DrawWorld();
    std::vector<Patch> patches = {{1, 1, 4, 3.5f, kAtomicDistance, 0xFFFF00}};
    for (const Patch& quarter : TexelQuarters(-4, -3, 0, 3, kWallDistance, checker)) {
        patches.push_back(quarter);
    }
    patches.push_back({0, -3, 4, 3, kWallDistance, 0xC08020});
    EXPECT_GT(ExpectPatches(frame, patches), 1500);
}

TEST_F(WorldPicture, PrelitSectorsKeepTheirColoursWithLightingOnAndAddWhatTheLightsGive)
{
    Material* white = MakeMaterial(ColorRGBA{255, 255, 255, 255});
    ASSERT_TRUE(ReadScene(TwoWalls(kGeometryPrelit | kGeometryNormals | kGeometryLight, {white},
                                   Wall(-4, -3, 0, 3, 0, Rgba(64, 0, 0)), Wall(0, -3, 4, 3, 0, Rgba(0, 0, 192)))));
    // Head-on to the walls, so each gains the light's whole colour.
    AddLight(kLightDirectional, LightColor{0.0f, 0.5f, 0.0f, 1.0f});

    const std::vector<D3DCOLOR> frame = DrawWorld();
    EXPECT_GT(ExpectPatches(frame, {{-4, -3, 0, 3, kWallDistance, 0x408000}, {0, -3, 4, 3, kWallDistance, 0x0080C0}}),
              1500);
}

TEST_F(WorldPicture, UnlitAtomicWithoutPrelitColoursDrawsBlackWithItsTexturesAlpha)
{
    const D3DCOLOR texels[2][2] = {{0xFFFF0000, 0x0000FF00}, {0xFF0000FF, 0x00FFFFFF}};
    Material* textured = MakeMaterial(ColorRGBA{255, 255, 255, 255}, "half_clear", texels);
    Material* white = MakeMaterial(ColorRGBA{255, 255, 255, 255});
    ASSERT_TRUE(ReadScene(TwoWalls(kGeometryPrelit, {white}, Wall(-5, -5, -4, -4, 0, Rgba(255, 255, 255)),
                                   Wall(4, 4, 5, 5, 0, Rgba(255, 255, 255)))));
    ASSERT_NE(AddSquareAtomic(-3, -3, 3, 3, kGeometryTextured | kGeometryNormals, textured), nullptr);

    const std::vector<D3DCOLOR> frame = DrawWorld();
    // Black where the texture is opaque, whatever its colour; the clear colour where it is clear.
    const D3DCOLOR silhouette[2][2] = {{0x000000, kClearPixel}, {0x000000, kClearPixel}};
    std::vector<Patch> patches = TexelQuarters(-3, -3, 3, 3, kAtomicDistance, silhouette);
    patches.push_back({-5, -5, -4, -4, kWallDistance, 0xFFFFFF});
    patches.push_back({4, 4, 5, 5, kWallDistance, 0xFFFFFF});
    EXPECT_GT(ExpectPatches(frame, patches), 1500);
}

}  // namespace
}  // namespace ox::testing
