/*
 * Draws triangles, a textured quad and a line with the immediate 3D calls on the gl back end and
 * checks the pixels read back. Each test fills a vertex array, begins a frame, gives the vertices
 * and a world matrix to Immediate3DTransform, renders, calls Immediate3DEnd and takes the picture
 * from EndFrame. The order matters, because the render calls are passed no vertices and work on
 * what the transform call was given. Expected triangles are projected separately with ScreenOf,
 * and ExpectTriangles holds the frame against them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/frame.h"
#include "engine/core/image.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/immediate_3d.h"
#include "engine/core/matrix.h"
#include "engine/core/raster.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_draw.h"
#include "engine/d3d9/d3d9_immediate_3d.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_transforms.h"
#include "engine/d3d9/tests/display/gl_camera_picture_fixture.h"

namespace ox::testing {
namespace {

constexpr std::uint32_t kFilterNearest = 1;
// Pixels this close to an edge may go either way.
constexpr float kEdgeMargin = 1.5f;

// The smallest distance of the point to the triangle's edges, positive inside and negative outside.
float InsideBy(const ScreenPoint (&corners)[3], float x, float y)
{
    // The shoelace sum gives twice the signed area. Only its sign is used, so the corners may come
    // in either winding. For (0, 0), (10, 0), (0, 10) the three terms are 0, 100 and 0.
    float area = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const ScreenPoint& a = corners[i];
        const ScreenPoint& b = corners[(i + 1) % 3];
        area += a.x * b.y - b.x * a.y;
    }
    const float orientation = area > 0 ? 1.0f : -1.0f;
    float nearest = 1e9f;
    for (int i = 0; i < 3; ++i) {
        const ScreenPoint& a = corners[i];
        const ScreenPoint& b = corners[(i + 1) % 3];
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        // The cross product over the edge length is the signed distance to the line through the
        // edge, so the two ends of an edge must differ. In the triangle above, the point (2, 3)
        // lies 3, 3.54 and 2 from the three edges, and 2 is the answer.
        const float side = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / length;
        nearest = std::min(nearest, side * orientation);
    }
    return nearest;
}

Immediate3DVertex Vertex(float x, float y, float z, std::uint32_t colour, float u = 0.0f, float v = 0.0f)
{
    return Immediate3DVertex{x, y, z, 0.0f, 0.0f, -1.0f, colour, u, v};
}

Matrix Translation(float x, float y, float z)
{
    return Matrix{{1, 0, 0}, 0, {0, 1, 0}, 0, {0, 0, 1}, 0, {x, y, z}, 0};
}

// The engine on gl with a camera at the world origin.
class Immediate3DPicture : public GlCameraPictureTest {
protected:
    Immediate3DPicture() : GlCameraPictureTest("Immediate3DPictureTest") {}

    // Every pixel well inside one of the triangles has its colour, every pixel well outside all of
    // them the clear colour; answers how many pixels were inside.
    int ExpectTriangles(const std::vector<D3DCOLOR>& frame, const std::vector<std::vector<ScreenPoint>>& triangles,
                        const std::vector<D3DCOLOR>& colours)
    {
        // The count comes from the geometry alone, not from the frame. Callers compare it with a
        // minimum, so that triangles projected off the screen cannot pass by leaving nothing to
        // check.
        int inside = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                D3DCOLOR expected = kClearPixel;
                bool certain = true;
                // With overlapping triangles the later one gives the expected colour, and a pixel
                // inside both is counted twice. A pixel near the edge of one triangle is not
                // compared, even when it lies well inside another.
                for (std::size_t t = 0; t < triangles.size(); ++t) {
                    const ScreenPoint corners[3] = {triangles[t][0], triangles[t][1], triangles[t][2]};
                    // Direct3D 9 puts pixel centres at whole coordinates, so no half is added to x
                    // and y.
                    const float by = InsideBy(corners, static_cast<float>(x), static_cast<float>(y));
                    if (by >= kEdgeMargin) {
                        expected = colours[t];
                        ++inside;
                    } else if (by > -kEdgeMargin) {
                        certain = false;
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
};

TEST_F(Immediate3DPicture, IndexedTriangleListUnderAWorldMatrixCoversItsPixelsInItsVertexColours)
{
    const Matrix world = Translation(0.5f, 0.0f, 6.0f);
    const std::uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    const float lefts[] = {-3.0f, -0.8f, 1.5f};
    std::vector<Immediate3DVertex> vertices;
    std::vector<std::vector<ScreenPoint>> expected;
    for (int t = 0; t < 3; ++t) {
        const float left = lefts[t];
        vertices.push_back(Vertex(left + 1.0f, 1.0f, 0.0f, colours[t]));
        vertices.push_back(Vertex(left, -2.0f, 0.0f, colours[t]));
        vertices.push_back(Vertex(left + 2.0f, -2.0f, 0.0f, colours[t]));
        // The corners are projected with the world offset already added, 0.5 in x and 6 in depth.
        // The top of the first triangle is at -3 + 1 in the vertices and expected at -1.5.
        expected.push_back({ScreenOf(left + 1.5f, 1.0f, 6.0f), ScreenOf(left + 0.5f, -2.0f, 6.0f),
                            ScreenOf(left + 2.5f, -2.0f, 6.0f)});
    }
    // Nine indices: more than a short batch, so they go through the index buffer.
    std::uint16_t indices[] = {1, 2, 0, 4, 5, 3, 7, 8, 6};
    BeginFrame();
    ASSERT_NE(Immediate3DTransform(vertices.data(), 9, &world, 0), nullptr);
    ASSERT_EQ(Immediate3DRenderIndexedPrimitive(kPrimitiveTriangleList, indices, 9), 1);
    Immediate3DEnd();
    // The position moves on by the nine indices written, which shows that the draw took that way.
    EXPECT_EQ(d3d9Immediate3D.indexPosition, 9u);
    const std::vector<D3DCOLOR> frame = EndFrame();
    // At depth 6 a unit is 64 / 6, about 10.7 pixels, so a triangle covers about 341 pixels.
    // Leaving out 1.5 pixels along the edges keeps about 221 of them, some 660 for the three, just
    // above the limit.
    EXPECT_GT(ExpectTriangles(frame, expected, {0xFF0000, 0x00FF00, 0x0000FF}), 600);
}

TEST_F(Immediate3DPicture, TexturedQuadShowsItsTexels)
{
    Raster* texture = RasterCreate(2, 2, 0, kRasterTypeTexture | 0x0500);
    ASSERT_NE(texture, nullptr);
    std::uint8_t* pixels = RasterLock(texture, 0, kRasterLockWrite);
    ASSERT_NE(pixels, nullptr);
    const std::uint32_t texels[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
    // The raster's stride may be wider than the eight bytes of a row, so each row is copied to its
    // own start.
    for (int row = 0; row < 2; ++row) {
        std::memcpy(pixels + row * texture->stride, texels[row], sizeof(texels[row]));
    }
    RasterUnlock(texture);
    SetState(kEngineStateTextureRaster, reinterpret_cast<std::uintptr_t>(texture));
    // Nearest sampling keeps each texel a flat block. Blending would mix the colours at the
    // samples close to the middle.
    SetState(kEngineStateTextureFilter, kFilterNearest);

    // Seen from the camera, +x is on the left: u runs from +x to -x.
    const Matrix world = Translation(0.0f, 0.0f, 4.0f);
    Immediate3DVertex quad[] = {
        Vertex(2.0f, 2.0f, 0.0f, 0xFFFFFFFF, 0.0f, 0.0f),
        Vertex(-2.0f, 2.0f, 0.0f, 0xFFFFFFFF, 1.0f, 0.0f),
        Vertex(2.0f, -2.0f, 0.0f, 0xFFFFFFFF, 0.0f, 1.0f),
        Vertex(-2.0f, -2.0f, 0.0f, 0xFFFFFFFF, 1.0f, 1.0f),
    };
    BeginFrame();
    ASSERT_NE(Immediate3DTransform(quad, 4, &world, kImmediate3DTextured | kImmediate3DOpaque), nullptr);
    ASSERT_EQ(Immediate3DRenderPrimitive(kPrimitiveTriangleStrip), 1);
    Immediate3DEnd();
    const std::vector<D3DCOLOR> frame = EndFrame();
    // The texture state is cleared before the raster goes, so that no later draw refers to a
    // destroyed raster.
    SetState(kEngineStateTextureRaster, 0);
    RasterDestroy(texture);

    // The quad spans pixels 32 to 96 both ways; each texel a quarter of it.
    struct Sample {
        int x;
        int y;
        D3DCOLOR colour;
    };
    // The samples at 60 and 68 sit on either side of the middle: u is (60 - 32) / 64 = 0.44 for
    // one and 0.56 for the other, so they pick different texels. The last two lie four pixels
    // outside the quad.
    const Sample samples[] = {
        {40, 40, 0xFF0000}, {88, 40, 0x00FF00}, {40, 88, 0x0000FF}, {88, 88, 0xFFFFFF},    {60, 60, 0xFF0000},
        {68, 60, 0x00FF00}, {60, 68, 0x0000FF}, {68, 68, 0xFFFFFF}, {28, 64, kClearPixel}, {100, 64, kClearPixel},
    };
    for (const Sample& sample : samples) {
        EXPECT_TRUE(Near(Pixel(frame, sample.x, sample.y), sample.colour))
            << "(" << sample.x << ", " << sample.y << "): " << std::hex << Pixel(frame, sample.x, sample.y);
    }
}

TEST_F(Immediate3DPicture, TriangleDrawnRightAfterALitDrawShowsItsOwnUnlitColours)
{
    const Matrix world = Translation(0.0f, 0.0f, 6.0f);
    // Lit with no light and no ambient light, the left triangle is black whatever its colours.
    Immediate3DVertex lit[] = {
        Vertex(3.0f, 1.0f, 0.0f, 0xFFFFFF00),
        Vertex(2.0f, -2.0f, 0.0f, 0xFFFFFF00),
        Vertex(4.0f, -2.0f, 0.0f, 0xFFFFFF00),
    };
    Immediate3DVertex unlit[] = {
        Vertex(-3.0f, 1.0f, 0.0f, 0xFFFFFF00),
        Vertex(-4.0f, -2.0f, 0.0f, 0xFFFFFF00),
        Vertex(-2.0f, -2.0f, 0.0f, 0xFFFFFF00),
    };
    BeginFrame();
    // This draw goes around the immediate 3D calls and leaves lighting switched on. If the next
    // draw did not set its own state, its yellow would come out black as well.
    D3D9SetRenderState(D3DRS_LIGHTING, TRUE);
    D3D9SetRenderState(D3DRS_AMBIENT, 0);
    D3D9SetWorldTransform(&world);
    D3D9SetVertexDeclaration(d3d9Immediate3D.fullDeclaration);
    ASSERT_EQ(D3D9DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, lit, sizeof(Immediate3DVertex)), 1);
    ASSERT_NE(Immediate3DTransform(unlit, 3, &world, kImmediate3DOpaque), nullptr);
    ASSERT_EQ(Immediate3DRenderPrimitive(kPrimitiveTriangleList), 1);
    Immediate3DEnd();
    const std::vector<D3DCOLOR> frame = EndFrame();
    const std::vector<std::vector<ScreenPoint>> triangles = {
        {ScreenOf(3.0f, 1.0f, 6.0f), ScreenOf(2.0f, -2.0f, 6.0f), ScreenOf(4.0f, -2.0f, 6.0f)},
        {ScreenOf(-3.0f, 1.0f, 6.0f), ScreenOf(-4.0f, -2.0f, 6.0f), ScreenOf(-2.0f, -2.0f, 6.0f)},
    };
    // Black for the first triangle also shows that it really was lit; unlit it would be yellow
    // too.
    EXPECT_GT(ExpectTriangles(frame, triangles, {0x000000, 0xFFFF00}), 200);
}

TEST_F(Immediate3DPicture, LineListLightsThePixelsAlongIt)
{
    const Matrix world = Translation(0.0f, 0.0f, 6.0f);
    // A line along the middle row, from x = 32 to x = 96 on the screen.
    Immediate3DVertex line[] = {
        Vertex(3.0f, 0.0f, 0.0f, 0xFF00FFFF),
        Vertex(-3.0f, 0.0f, 0.0f, 0xFF00FFFF),
    };
    BeginFrame();
    ASSERT_NE(Immediate3DTransform(line, 2, &world, kImmediate3DOpaque), nullptr);
    ASSERT_EQ(Immediate3DRenderLine(0, 1), 1);
    Immediate3DEnd();
    const std::vector<D3DCOLOR> frame = EndFrame();
    // The check stops four pixels short of both ends, where the last pixel may vary. The rows
    // three above and three below must stay clear, which limits the thickness of the line.
    for (int x = 36; x <= 92; ++x) {
        EXPECT_TRUE(Near(Pixel(frame, x, kSide / 2), 0x00FFFF)) << x << ": " << std::hex << Pixel(frame, x, kSide / 2);
        EXPECT_TRUE(Near(Pixel(frame, x, kSide / 2 - 3), kClearPixel)) << x;
        EXPECT_TRUE(Near(Pixel(frame, x, kSide / 2 + 3), kClearPixel)) << x;
    }
    EXPECT_TRUE(Near(Pixel(frame, 24, kSide / 2), kClearPixel));
    EXPECT_TRUE(Near(Pixel(frame, 104, kSide / 2), kClearPixel));
}

TEST_F(Immediate3DPicture, IndexedAndExpandedDrawsGiveTheSamePicture)
{
    const Matrix world = Translation(0.0f, 0.0f, 5.0f);
    Immediate3DVertex corners[] = {
        Vertex(2.0f, 2.0f, 0.0f, 0xFFFF0000),
        Vertex(-2.0f, 2.0f, 0.0f, 0xFF00FF00),
        Vertex(2.0f, -2.0f, 0.0f, 0xFF0000FF),
        Vertex(-2.0f, -1.0f, 0.0f, 0xFFFFFFFF),
    };
    std::uint16_t shared[] = {0, 1, 2, 2, 1, 3};
    Immediate3DVertex expandedCorners[6];
    std::uint16_t inOrder[6];
    // Copying by index gives each triangle corners of its own: entries 3, 4 and 5 become corners
    // 2, 1 and 3. The identity indices then name the same triangles in the same order.
    for (std::uint16_t i = 0; i < 6; ++i) {
        expandedCorners[i] = corners[shared[i]];
        inOrder[i] = i;
    }

    // Four vertices and six indices go through the index buffer.
    BeginFrame();
    ASSERT_NE(Immediate3DTransform(corners, 4, &world, kImmediate3DOpaque), nullptr);
    ASSERT_EQ(Immediate3DRenderIndexedPrimitive(kPrimitiveTriangleList, shared, 6), 1);
    Immediate3DEnd();
    EXPECT_EQ(d3d9Immediate3D.indexPosition, 6u);
    const std::vector<D3DCOLOR> indexed = EndFrame();

    // Six vertices and six indices are expanded into a plain list.
    BeginFrame();
    ASSERT_NE(Immediate3DTransform(expandedCorners, 6, &world, kImmediate3DOpaque), nullptr);
    ASSERT_EQ(Immediate3DRenderIndexedPrimitive(kPrimitiveTriangleList, inOrder, 6), 1);
    Immediate3DEnd();
    // Still the 6 of the first frame, so the second draw wrote no indices.
    EXPECT_EQ(d3d9Immediate3D.indexPosition, 6u);
    const std::vector<D3DCOLOR> expanded = EndFrame();

    ASSERT_EQ(indexed.size(), expanded.size());
    // Two empty frames would match each other, so the drawn pixels are counted too. The shape has
    // an area of 14 square units and a unit is 12.8 pixels at depth 5, which makes about 2290
    // pixels.
    int drawn = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            drawn += Near(Pixel(indexed, x, y), kClearPixel) ? 0 : 1;
            EXPECT_TRUE(Near(Pixel(indexed, x, y), Pixel(expanded, x, y), 1))
                << "(" << x << ", " << y << "): " << std::hex << Pixel(indexed, x, y) << " " << Pixel(expanded, x, y);
        }
    }
    EXPECT_GT(drawn, 1000);
}

}  // namespace
}  // namespace ox::testing
