/*
 * Checks the immediate 2D drawing of the D3D9 driver by reading back what a recording null device
 * was handed. A test builds recognisable vertices, calls a render function and then looks at the
 * recorded draws and calls, or at the globals d3d9Immediate2D and d3d9Bindings. Index lists no
 * longer than the vertex list end up as plain draws, while longer ones go through a shared index
 * buffer. The derived fixture near the end covers the vertex buffer the module keeps for itself on
 * some devices.
 */
#include <cstring>
#include <vector>

#include "engine/core/engine_instance.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_camera.h"
#include "engine/d3d9/d3d9_device_reset.h"
#include "engine/d3d9/d3d9_immediate_2d.h"
#include "engine/d3d9/tests/d3d9_camera_fixture.h"
#include "engine/toolkits/charset.h"

namespace ox::testing {
namespace {

// Gives vertex i the position (i, 2i) and the colour 0xFF000000 + i, so a value read back names
// the vertex it came from: x 2, y 4 and colour 0xFF000002 belong to vertex 2.
std::vector<Immediate2DVertex> Vertices(int count)
{
    std::vector<Immediate2DVertex> vertices(count);
    for (int i = 0; i < count; ++i) {
        vertices[i] = Immediate2DVertex{static_cast<float>(i),
                                        static_cast<float>(2 * i),
                                        0.5f,
                                        1.0f,
                                        0xFF000000u + static_cast<std::uint32_t>(i),
                                        0.25f,
                                        0.75f};
    }
    return vertices;
}

// Copies one vertex out of the raw bytes of a recorded draw. A helper that returns a value cannot
// use ASSERT, so the size is tested twice: EXPECT reports a short record, and the if keeps the
// copy inside it and leaves a zeroed vertex.
Immediate2DVertex DrawnVertex(const d3d9::DrawRecord& draw, std::size_t index)
{
    Immediate2DVertex vertex{};
    EXPECT_GE(draw.vertices.size(), (index + 1) * sizeof(vertex));
    if (draw.vertices.size() >= (index + 1) * sizeof(vertex)) {
        std::memcpy(&vertex, draw.vertices.data() + index * sizeof(vertex), sizeof(vertex));
    }
    return vertex;
}

class D3D9Immediate2DTest : public D3D9CameraTest {
protected:
    void SetUp() override
    {
        D3D9CameraTest::SetUp();
        ASSERT_EQ(Begin(), 1);
        // Whatever the set-up and Begin sent is dropped here, so the tests can expect an empty
        // draw list and exact call counts.
        Null().ClearRecords();
    }

    // Needs at least one recorded draw, as back() on an empty list is undefined. Use the reference
    // before the next draw, which may grow the list.
    const d3d9::DrawRecord& LastDraw() const { return Null().Draws().back(); }
};

TEST_F(D3D9Immediate2DTest, OpenMakesTheIndexBufferAndTheDeclarationWithoutAnOwnVertexBuffer)
{
    EXPECT_NE(d3d9Immediate2D.indices, nullptr);
    EXPECT_NE(d3d9Immediate2D.declaration, nullptr);
    // A device with hardware transform uses the rotating buffers.
    EXPECT_EQ(d3d9Immediate2D.ownVertices, nullptr);
}

TEST_F(D3D9Immediate2DTest, PrimitiveCountsFollowTheTypeAndTheVertexCount)
{
    struct Case {
        std::int32_t type;
        int vertices;
        D3DPRIMITIVETYPE deviceType;
        UINT primitives;
    };
    // Lists divide and drop the rest, so 5 line vertices give 2 lines and 7 triangle vertices give
    // 2 triangles. A polyline of n gives n - 1, a strip or fan n - 2. For a strip of one vertex
    // that would be -1, a huge number once it is unsigned.
    const Case cases[] = {
        {kPrimitiveTriangleStrip, 4, D3DPT_TRIANGLESTRIP, 2},
        {kPrimitiveLineList, 5, D3DPT_LINELIST, 2},
        {kPrimitivePolyline, 1, D3DPT_LINESTRIP, 0},
        {kPrimitivePolyline, 4, D3DPT_LINESTRIP, 3},
        {kPrimitiveTriangleList, 7, D3DPT_TRIANGLELIST, 2},
        {kPrimitiveTriangleFan, 5, D3DPT_TRIANGLEFAN, 3},
        // Too few vertices for one primitive: none, never a negative count.
        {kPrimitiveTriangleStrip, 1, D3DPT_TRIANGLESTRIP, 0},
        {kPrimitiveTriangleFan, 1, D3DPT_TRIANGLEFAN, 0},
    };
    for (const Case& c : cases) {
        std::vector<Immediate2DVertex> vertices = Vertices(c.vertices);
        const std::size_t before = Null().Draws().size();
        ASSERT_EQ(D3D9Immediate2DRenderPrimitive(c.type, vertices.data(), c.vertices), 1) << c.type;
        // No primitive: the device accepts the draw and draws nothing.
        ASSERT_EQ(Null().Draws().size(), before + (c.primitives > 0 ? 1 : 0)) << c.type;
        if (c.primitives == 0) {
            continue;
        }
        EXPECT_EQ(LastDraw().type, c.deviceType);
        EXPECT_EQ(LastDraw().primitiveCount, c.primitives) << c.type << " " << c.vertices;
        EXPECT_EQ(LastDraw().stride, kD3D9Immediate2DStride);
    }
}

TEST_F(D3D9Immediate2DTest, VerticesGoToTheDeviceAsGivenWithTheTwoDStates)
{
    std::vector<Immediate2DVertex> vertices = Vertices(3);
    ASSERT_EQ(D3D9Immediate2DRenderPrimitive(kPrimitiveTriangleList, vertices.data(), 3), 1);
    const Immediate2DVertex drawn = DrawnVertex(LastDraw(), 2);
    EXPECT_EQ(drawn.x, 2.0f);
    EXPECT_EQ(drawn.y, 4.0f);
    EXPECT_EQ(drawn.z, 0.5f);
    EXPECT_EQ(drawn.reciprocalW, 1.0f);
    EXPECT_EQ(drawn.colour, 0xFF000002u);
    EXPECT_EQ(drawn.u, 0.25f);
    EXPECT_EQ(drawn.v, 0.75f);
    EXPECT_EQ(Null().RenderState(D3DRS_CLIPPING), static_cast<DWORD>(FALSE));
    EXPECT_EQ(Null().RenderState(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
    EXPECT_EQ(Null().State().stageStates[0][D3DTSS_COLOROP], D3DTOP_SELECTARG2);
    EXPECT_EQ(Null().State().stageStates[0][D3DTSS_ALPHAARG2], D3DTA_DIFFUSE);
    EXPECT_EQ(d3d9Bindings.declaration, d3d9Immediate2D.declaration);
    EXPECT_EQ(d3d9Bindings.vertexShader, nullptr);
}

TEST_F(D3D9Immediate2DTest, CameraOnASubRasterShiftsEveryDraw)
{
    PlaceFrameBuffer(100, 50, 200, 100);
    ASSERT_EQ(Begin(), 1);
    std::vector<Immediate2DVertex> vertices = Vertices(3);
    std::uint16_t indices[] = {0, 1, 2};
    ASSERT_EQ(D3D9Immediate2DRenderPrimitive(kPrimitiveTriangleList, vertices.data(), 3), 1);
    EXPECT_EQ(DrawnVertex(LastDraw(), 0).x, 100.0f);
    EXPECT_EQ(DrawnVertex(LastDraw(), 0).y, 50.0f);
    ASSERT_EQ(D3D9Immediate2DRenderLine(vertices.data(), 3, 2, 1), 1);
    EXPECT_EQ(LastDraw().type, D3DPT_LINELIST);
    // The line runs from vertex 2 to vertex 1, so the first x is 100 + 2 and the second y is 50 +
    // 2.
    EXPECT_EQ(DrawnVertex(LastDraw(), 0).x, 102.0f);
    EXPECT_EQ(DrawnVertex(LastDraw(), 1).y, 52.0f);
    ASSERT_EQ(D3D9Immediate2DRenderTriangle(vertices.data(), 3, 1, 2, 0), 1);
    EXPECT_EQ(LastDraw().type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(DrawnVertex(LastDraw(), 2).x, 100.0f);
    ASSERT_EQ(D3D9Immediate2DRenderIndexedPrimitive(kPrimitiveTriangleList, vertices.data(), 3, indices, 3), 1);
    EXPECT_EQ(DrawnVertex(LastDraw(), 1).x, 101.0f);
    // The caller's vertices are not touched.
    EXPECT_EQ(vertices[0].x, 0.0f);
}

TEST_F(D3D9Immediate2DTest, IndexedDrawsExpandUnlessThereAreMoreIndicesThanVertices)
{
    std::vector<Immediate2DVertex> vertices = Vertices(6);
    // Six indices are not more than six vertices, so the vertices are copied out in index order:
    // the reversed list puts vertex 5 first and vertex 0 last.
    std::uint16_t six[] = {5, 4, 3, 2, 1, 0};
    ASSERT_EQ(D3D9Immediate2DRenderIndexedPrimitive(kPrimitiveTriangleList, vertices.data(), 6, six, 6), 1);
    EXPECT_EQ(LastDraw().method, "DrawPrimitive");
    EXPECT_EQ(LastDraw().primitiveCount, 2u);
    EXPECT_EQ(DrawnVertex(LastDraw(), 0).x, 5.0f);
    EXPECT_EQ(DrawnVertex(LastDraw(), 5).x, 0.0f);

    // Twelve indices against six vertices tip the choice: the six vertices are sent once, and the
    // indices go into the shared buffer as 12 / 3 = 4 triangles.
    std::uint16_t twelve[] = {0, 1, 2, 2, 1, 3, 3, 4, 5, 5, 4, 0};
    ASSERT_EQ(D3D9Immediate2DRenderIndexedPrimitive(kPrimitiveTriangleList, vertices.data(), 6, twelve, 12), 1);
    EXPECT_EQ(LastDraw().method, "DrawIndexedPrimitive");
    EXPECT_EQ(LastDraw().primitiveCount, 4u);
    EXPECT_EQ(LastDraw().vertexCount, 6u);
    EXPECT_EQ(LastDraw().startIndex, 0u);
    EXPECT_EQ(d3d9Bindings.indexBuffer, d3d9Immediate2D.indices);
    ASSERT_EQ(LastDraw().indices.size(), sizeof(twelve));
    EXPECT_EQ(std::memcmp(LastDraw().indices.data(), twelve, sizeof(twelve)), 0);
    EXPECT_EQ(d3d9Immediate2D.indexPosition, 12u);
    // The next indexed draw appends behind the first.
    ASSERT_EQ(D3D9Immediate2DRenderIndexedPrimitive(kPrimitiveTriangleList, vertices.data(), 6, twelve, 12), 1);
    EXPECT_EQ(LastDraw().startIndex, 12u);
}

TEST_F(D3D9Immediate2DTest, RefusedDrawsAnswerZeroAndDrawNothing)
{
    std::vector<Immediate2DVertex> vertices = Vertices(20);
    // Each index is 0 and so within the vertices, which leaves the count as the only thing to
    // refuse.
    std::vector<std::uint16_t> tooMany(10001, 0);
    EXPECT_EQ(D3D9Immediate2DRenderIndexedPrimitive(kPrimitiveTriangleList, vertices.data(), 20, tooMany.data(), 10001),
              0);
    // An index past the vertices, or a line through a vertex that is not there.
    std::uint16_t outside[] = {0, 1, 20};
    EXPECT_EQ(D3D9Immediate2DRenderIndexedPrimitive(kPrimitiveTriangleList, vertices.data(), 20, outside, 3), 0);
    EXPECT_EQ(D3D9Immediate2DRenderLine(vertices.data(), 2, 0, 2), 0);
    EXPECT_EQ(D3D9Immediate2DRenderTriangle(vertices.data(), 3, -1, 0, 1), 0);
    std::uint16_t three[] = {0, 1, 2};
    for (const std::int32_t count : {0, -3}) {
        EXPECT_EQ(D3D9Immediate2DRenderPrimitive(kPrimitiveTriangleList, vertices.data(), count), 0) << count;
        EXPECT_EQ(D3D9Immediate2DRenderIndexedPrimitive(kPrimitiveTriangleList, vertices.data(), count, three, 3), 0)
            << count;
        EXPECT_EQ(D3D9Immediate2DRenderIndexedPrimitive(kPrimitiveTriangleList, vertices.data(), 3, three, count), 0)
            << count;
    }
    // First the lock is refused, then the draw itself. Both answer 0, without the fallback to the
    // caller's vertices that the immediate 3D functions have.
    Null().FailNextCalls("IDirect3DVertexBuffer9::Lock", D3DERR_INVALIDCALL);
    EXPECT_EQ(D3D9Immediate2DRenderPrimitive(kPrimitiveTriangleList, vertices.data(), 3), 0);
    Null().FailNextCalls("DrawPrimitive", D3DERR_INVALIDCALL);
    EXPECT_EQ(D3D9Immediate2DRenderPrimitive(kPrimitiveTriangleList, vertices.data(), 3), 0);
    EXPECT_TRUE(Null().Draws().empty());
}

TEST_F(D3D9Immediate2DTest, BuffersAreReleasedAndMadeAgainAroundAReset)
{
    std::vector<Immediate2DVertex> vertices = Vertices(6);
    // Zeroes are enough, since only the position in the index buffer matters; twelve indices for
    // six vertices take the indexed path.
    std::uint16_t twelve[12] = {};
    ASSERT_EQ(D3D9Immediate2DRenderIndexedPrimitive(kPrimitiveTriangleList, vertices.data(), 6, twelve, 12), 1);
    ASSERT_EQ(Show(), 1);
    Null().LoseDevice();
    Null().MakeDeviceResettable();
    ASSERT_EQ(D3D9RestoreDevice(), 1);
    EXPECT_NE(d3d9Immediate2D.indices, nullptr);
    // The first draw had moved the position to 12. The new buffer is empty, so a position kept
    // across the reset would skip its start.
    EXPECT_EQ(d3d9Immediate2D.indexPosition, 0u);
    ASSERT_EQ(Begin(), 1);
    ASSERT_EQ(D3D9Immediate2DRenderIndexedPrimitive(kPrimitiveTriangleList, vertices.data(), 6, twelve, 12), 1);
    EXPECT_EQ(LastDraw().startIndex, 0u);
}

TEST_F(D3D9Immediate2DTest, OpenFailsWithoutAnIndexBufferAndLeavesNothingBehind)
{
    D3D9Immediate2DClose();
    // Counted after the close, so the module's own buffers are not in it and one left behind by
    // the failed open would show.
    const unsigned resources = Null().DefaultPoolResources();
    Null().FailNextCalls("CreateIndexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(D3D9Immediate2DOpen(), 0);
    EXPECT_EQ(d3d9Immediate2D.indices, nullptr);
    EXPECT_EQ(d3d9Immediate2D.declaration, nullptr);
    EXPECT_EQ(Null().DefaultPoolResources(), resources);
    // A failed open must not stand in the way of a later one. This also leaves the module open
    // again for TearDown.
    EXPECT_EQ(D3D9Immediate2DOpen(), 1);
}

TEST_F(D3D9Immediate2DTest, BatchedTextReachesTheDeviceAsOneIndexedDraw)
{
    const ColorRGBA white{255, 255, 255, 255};
    const ColorRGBA clear{0, 0, 0, 0};
    Charset* charset = CharsetCreate(&white, &clear);
    ASSERT_NE(charset, nullptr);
    engineInstance->currentCamera = m_camera;
    ASSERT_EQ(CharsetBufferOpen(), 1);
    ASSERT_EQ(CharsetPrintBuffered(charset, "Hi", 8, 4, 0), charset);
    ASSERT_EQ(CharsetPrintBuffered(charset, "there", 8, 20, 1), charset);
    // Printing only fills the batch; the flush is what draws.
    EXPECT_TRUE(Null().Draws().empty());
    ASSERT_EQ(CharsetBufferFlush(), 1);
    CharsetBufferClose();
    engineInstance->currentCamera = nullptr;
    // The charset's texture was bound for the draw and unbound after it.
    EXPECT_EQ(CountWith("SetTexture", 0), 2u);
    CharsetDestroy(charset);
    ASSERT_EQ(Null().Draws().size(), 1u);
    const d3d9::DrawRecord& draw = LastDraw();
    EXPECT_EQ(draw.method, "DrawIndexedPrimitive");
    EXPECT_EQ(draw.type, D3DPT_TRIANGLELIST);
    // Seven characters over the two texts with one quad each: 7 x 2 = 14 triangles and 7 x 4 = 28
    // vertices.
    EXPECT_EQ(draw.primitiveCount, 14u);
    EXPECT_EQ(draw.vertexCount, 28u);
    EXPECT_EQ(DrawnVertex(draw, 0).x, 8.0f);
    // Vertex 1 is a lower corner of the first quad, 14 below its top at 4. Vertex 8 opens the
    // third quad, the first letter of the second text, at 20.
    EXPECT_EQ(DrawnVertex(draw, 1).y, 18.0f);
    EXPECT_EQ(DrawnVertex(draw, 8).y, 20.0f);
    // The depth and blending states the charset asked for reached the device with the draw.
    EXPECT_EQ(Null().RenderState(D3DRS_ZENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(Null().RenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(Null().RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
}

// A device without hardware transform and with plenty of texture memory gets its own vertex buffer.
class D3D9Immediate2DOwnBufferTest : public D3D9Immediate2DTest {
protected:
    void SetUp() override
    {
        // The adapter has to be changed before the base SetUp, because the choice of buffer is
        // already made when the test body starts.
        Adapter().caps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        Adapter().availableTextureMemory = 64u << 20;
        D3D9Immediate2DTest::SetUp();
    }
};

TEST_F(D3D9Immediate2DOwnBufferTest, AppendsWithoutOverwriteAndDiscardsWhenFull)
{
    ASSERT_NE(d3d9Immediate2D.ownVertices, nullptr);
    std::vector<Immediate2DVertex> vertices = Vertices(3);
    ASSERT_EQ(D3D9Immediate2DRenderPrimitive(kPrimitiveTriangleList, vertices.data(), 3), 1);
    EXPECT_EQ(LastDraw().firstVertex, 0u);
    ASSERT_EQ(D3D9Immediate2DRenderPrimitive(kPrimitiveTriangleList, vertices.data(), 3), 1);
    EXPECT_EQ(LastDraw().firstVertex, 3u);
    std::vector<d3d9::RecordedCall> locks = Null().Calls().Named("IDirect3DVertexBuffer9::Lock");
    ASSERT_EQ(locks.size(), 2u);
    // The second lock starts behind the three vertices of the first draw. NOOVERWRITE promises
    // that nothing already in use is touched, so the device can go on reading the earlier
    // vertices.
    EXPECT_EQ(locks[1].arguments.at(1), 3u * kD3D9Immediate2DStride);
    EXPECT_EQ(locks[1].arguments.back(), D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK);

    // Set by hand close to the end, so that three more vertices do not fit. The next draw starts
    // at 0 with DISCARD, which hands out fresh storage instead of writing over vertices that may
    // still be read.
    d3d9Immediate2D.vertexPosition = 9360;
    ASSERT_EQ(D3D9Immediate2DRenderPrimitive(kPrimitiveTriangleList, vertices.data(), 3), 1);
    EXPECT_EQ(LastDraw().firstVertex, 0u);
    EXPECT_EQ(DrawnVertex(LastDraw(), 1).x, 1.0f);
    locks = Null().Calls().Named("IDirect3DVertexBuffer9::Lock");
    EXPECT_EQ(locks.back().arguments.at(1), 0u);
    EXPECT_EQ(locks.back().arguments.back(), D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
    EXPECT_EQ(d3d9Immediate2D.vertexPosition, 3u);

    // More vertices than the whole buffer holds are refused rather than locked past its end.
    std::vector<Immediate2DVertex> tooMany = Vertices(static_cast<int>(kD3D9Immediate2DVertexCapacity) + 1);
    const std::size_t draws = Null().Draws().size();
    EXPECT_EQ(D3D9Immediate2DRenderPrimitive(kPrimitiveTriangleList, tooMany.data(),
                                             static_cast<std::int32_t>(tooMany.size())),
              0);
    EXPECT_EQ(Null().Draws().size(), draws);
}

}  // namespace
}  // namespace ox::testing
