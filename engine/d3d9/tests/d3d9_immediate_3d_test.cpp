/*
 * Checks the immediate 3D drawing of the D3D9 driver against the draws, calls and states a
 * recording null device keeps. A draw takes two steps: Immediate3DTransform is given the vertices,
 * a matrix and flags, and the render functions then draw from that, more than once if wanted. The
 * tests cover the packed vertex layouts, the choice between expanded vertices and the index
 * buffer, the fallback when the device refuses, and the life of the buffers held in the global
 * d3d9Immediate3D.
 */
#include <cstring>
#include <vector>

#include "engine/core/block_heap.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/immediate_3d.h"
#include "engine/core/matrix.h"
#include "engine/core/pipeline.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_device_reset.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "engine/d3d9/d3d9_immediate_3d.h"
#include "engine/d3d9/tests/d3d9_camera_fixture.h"

namespace ox::testing {
namespace {

using Indices = std::vector<std::uint16_t>;

// Vertex i lies at (i, 2i, 3i) with colour 0x80000000 + i, so a value read back names its vertex.
// The texture coordinates are i / 10 and i / 20, which gives vertex 3 the pair 0.3 and 0.15.
std::vector<Immediate3DVertex> Vertices3D(int count)
{
    std::vector<Immediate3DVertex> vertices(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto f = static_cast<float>(i);
        vertices[static_cast<std::size_t>(i)] = Immediate3DVertex{
            f, 2 * f, 3 * f, 0.0f, 0.0f, -1.0f, 0x80000000u + static_cast<std::uint32_t>(i), f / 10, f / 20};
    }
    return vertices;
}

// What the device read of one vertex: position, colour and, at 24 bytes, texture coordinates.
struct Drawn {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};

// Reads the packed layouts only: 16 bytes of x, y, z and colour, then u and v if the stride is the
// textured one; otherwise u and v stay 0. A full Immediate3DVertex has three more floats between
// position and colour, so its colour would come out wrong here.
Drawn DrawnVertex3D(const d3d9::DrawRecord& draw, std::size_t index)
{
    Drawn drawn{};
    const std::size_t at = index * draw.stride;
    EXPECT_GE(draw.vertices.size(), at + draw.stride);
    if (draw.vertices.size() < at + draw.stride) {
        return drawn;
    }
    const std::uint8_t* bytes = draw.vertices.data() + at;
    std::memcpy(&drawn, bytes, 16);
    if (draw.stride == kD3D9Immediate3DTexturedStride) {
        std::memcpy(&drawn.u, bytes + 16, 8);
    }
    return drawn;
}

// Indices are 16 bits wide, so two recorded bytes make one.
Indices DrawnIndices(const d3d9::DrawRecord& draw)
{
    Indices indices(draw.indices.size() / 2);
    std::memcpy(indices.data(), draw.indices.data(), draw.indices.size());
    return indices;
}

class D3D9Immediate3DTest : public D3D9CameraTest {
protected:
    void SetUp() override
    {
        D3D9CameraTest::SetUp();
        ASSERT_EQ(Begin(), 1);
        Null().ClearRecords();
        m_vertices = Vertices3D(20);
    }

    void TearDown() override
    {
        // Ends a transform the test left open. The result is not checked, because a test may
        // already have ended it.
        Immediate3DEnd();
        D3D9CameraTest::TearDown();
    }

    // The count must not go past the end of m_vertices, which holds 20 unless a test makes it
    // larger. A null answer means the transform was refused.
    bool Transform(std::int32_t count, std::uint32_t flags = 0, const Matrix* matrix = nullptr)
    {
        return Immediate3DTransform(m_vertices.data(), count, matrix, flags) != nullptr;
    }

    const d3d9::DrawRecord& LastDraw() const { return Null().Draws().back(); }

    std::vector<Immediate3DVertex> m_vertices;
};

TEST_F(D3D9Immediate3DTest, VerticesGoAsSixteenBytesOrWithTextureCoordinatesAsTwentyFour)
{
    ASSERT_TRUE(Transform(3));
    ASSERT_EQ(Immediate3DRenderPrimitive(kPrimitiveTriangleList), 1);
    ASSERT_EQ(Null().Draws().size(), 1u);
    EXPECT_EQ(LastDraw().method, "DrawPrimitive");
    EXPECT_EQ(LastDraw().type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(LastDraw().primitiveCount, 1u);
    EXPECT_EQ(LastDraw().stride, kD3D9Immediate3DPlainStride);
    EXPECT_EQ(d3d9Bindings.declaration, d3d9Immediate3D.plainDeclaration);
    const Drawn plain = DrawnVertex3D(LastDraw(), 2);
    EXPECT_EQ(plain.x, 2.0f);
    EXPECT_EQ(plain.y, 4.0f);
    EXPECT_EQ(plain.z, 6.0f);
    EXPECT_EQ(plain.colour, 0x80000002u);

    ASSERT_TRUE(Transform(4, kImmediate3DTextured));
    ASSERT_EQ(Immediate3DRenderPrimitive(kPrimitiveTriangleStrip), 1);
    EXPECT_EQ(LastDraw().type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(LastDraw().primitiveCount, 2u);
    EXPECT_EQ(LastDraw().stride, kD3D9Immediate3DTexturedStride);
    EXPECT_EQ(d3d9Bindings.declaration, d3d9Immediate3D.texturedDeclaration);
    const Drawn textured = DrawnVertex3D(LastDraw(), 3);
    EXPECT_EQ(textured.colour, 0x80000003u);
    EXPECT_EQ(textured.u, 0.3f);
    EXPECT_EQ(textured.v, 0.15f);
}

TEST_F(D3D9Immediate3DTest, FlagsTurnVertexAlphaAndClippingOffAndTheMatrixBecomesTheWorldTransform)
{
    struct Case {
        std::uint32_t flags;
        bool vertexAlpha;
        DWORD clipping;
    };
    const Case cases[] = {
        {0, true, TRUE},
        {kImmediate3DOpaque, false, TRUE},
        {kImmediate3DNoClip, true, FALSE},
        {kImmediate3DOpaque | kImmediate3DNoClip, false, FALSE},
    };
    // The last triple is the position; it comes out in row 3 of the world matrix as 5, 6, 7.
    Matrix matrix{{1, 0, 0}, 0, {0, 1, 0}, 0, {0, 0, 1}, 0, {5, 6, 7}, 0};
    for (const Case& c : cases) {
        ASSERT_TRUE(Transform(3, c.flags, &matrix));
        ASSERT_EQ(Immediate3DRenderPrimitive(kPrimitiveTriangleList), 1);
        EXPECT_EQ(D3D9GetVertexAlpha(), c.vertexAlpha) << c.flags;
        // In these untextured draws the blend state follows the vertex alpha alone, so the opaque
        // flag has to switch both off.
        EXPECT_EQ(Null().RenderState(D3DRS_ALPHABLENDENABLE), c.vertexAlpha ? 1u : 0u) << c.flags;
        EXPECT_EQ(Null().RenderState(D3DRS_CLIPPING), c.clipping) << c.flags;
    }
    EXPECT_EQ(Null().RenderState(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
    EXPECT_EQ(Null().RenderState(D3DRS_NORMALIZENORMALS), static_cast<DWORD>(FALSE));
    EXPECT_EQ(Null().State().stageStates[0][D3DTSS_COLOROP], D3DTOP_SELECTARG2);
    EXPECT_EQ(Null().State().stageStates[0][D3DTSS_COLORARG2], D3DTA_DIFFUSE);
    const D3DMATRIX world = Null().Transform(D3DTS_WORLD);
    EXPECT_EQ(world.m[3][0], 5.0f);
    EXPECT_EQ(world.m[3][2], 7.0f);
    EXPECT_EQ(d3d9Bindings.vertexShader, nullptr);
    EXPECT_EQ(d3d9Bindings.pixelShader, nullptr);
}

TEST_F(D3D9Immediate3DTest, ShortIndexedBatchesAreExpandedAndLongOnesGoThroughTheIndexBuffer)
{
    ASSERT_TRUE(Transform(20));
    // Ten indices are fewer than the twenty vertices and still go through the index buffer, which
    // then stands at 10. The six that follow are few enough to be copied out as vertices, 19 first
    // and 1 last, and use no index space.
    const Indices ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    Indices indices = ten;
    ASSERT_EQ(Immediate3DRenderIndexedPrimitive(kPrimitiveLineList, indices.data(), 10), 1);
    EXPECT_EQ(LastDraw().method, "DrawIndexedPrimitive");
    EXPECT_EQ(LastDraw().primitiveCount, 5u);
    EXPECT_EQ(LastDraw().vertexCount, 20u);
    EXPECT_EQ(LastDraw().startIndex, 0u);
    EXPECT_EQ(DrawnIndices(LastDraw()), ten);
    EXPECT_EQ(d3d9Bindings.indexBuffer, d3d9Immediate3D.indices);
    EXPECT_EQ(d3d9Immediate3D.indexPosition, 10u);

    Indices six{19, 18, 17, 3, 2, 1};
    ASSERT_EQ(Immediate3DRenderIndexedPrimitive(kPrimitiveTriangleList, six.data(), 6), 1);
    EXPECT_EQ(LastDraw().method, "DrawPrimitive");
    EXPECT_EQ(LastDraw().primitiveCount, 2u);
    EXPECT_EQ(DrawnVertex3D(LastDraw(), 0).x, 19.0f);
    EXPECT_EQ(DrawnVertex3D(LastDraw(), 5).x, 1.0f);

    // More indices than vertices go through the index buffer however few they are.
    ASSERT_TRUE(Transform(3));
    Indices twice{0, 1, 2, 2, 1, 0};
    ASSERT_EQ(Immediate3DRenderIndexedPrimitive(kPrimitiveTriangleList, twice.data(), 6), 1);
    EXPECT_EQ(LastDraw().method, "DrawIndexedPrimitive");
    // The start of 10 shows that the expanded draw in between left the index position alone.
    EXPECT_EQ(LastDraw().startIndex, 10u);
    EXPECT_EQ(DrawnIndices(LastDraw()), twice);
}

TEST_F(D3D9Immediate3DTest, IndexedDrawsOfPartPrimitivesDrawTheWholeOnesOnly)
{
    struct Case {
        std::int32_t type;
        std::int32_t indices;
        D3DPRIMITIVETYPE deviceType;
        UINT primitives;
    };
    // Whole division drops the rest: 8 / 3 is 2 triangles with two indices over, and 5 / 2 is 2
    // lines with one over.
    const Case cases[] = {
        {kPrimitiveTriangleList, 8, D3DPT_TRIANGLELIST, 2},
        {kPrimitiveLineList, 5, D3DPT_LINELIST, 2},
    };
    Indices indices{7, 6, 5, 4, 3, 2, 1, 0};
    ASSERT_TRUE(Transform(20));
    for (const Case& c : cases) {
        ASSERT_EQ(Immediate3DRenderIndexedPrimitive(c.type, indices.data(), c.indices), 1) << c.type;
        EXPECT_EQ(LastDraw().type, c.deviceType);
        EXPECT_EQ(LastDraw().primitiveCount, c.primitives) << c.type;
        // The first vertex sent is number 7, the first index, so even eight indices were expanded;
        // the indexed path would have sent the vertices in their own order.
        EXPECT_EQ(DrawnVertex3D(LastDraw(), 0).x, 7.0f);
    }
}

TEST_F(D3D9Immediate3DTest, The65535VerticesOfAFullTransformAreDrawn)
{
    // A transform takes at most 65535 vertices. The array is one longer, so that the refused count
    // of 65536 has real vertices behind it.
    m_vertices = Vertices3D(65536);
    ASSERT_TRUE(Transform(65535));
    EXPECT_FALSE(Transform(65536));
    // Transformed again so that the draw does not rest on what the refused call left behind.
    ASSERT_TRUE(Transform(65535));
    ASSERT_EQ(Immediate3DRenderPrimitive(kPrimitivePolyline), 1);
    EXPECT_EQ(LastDraw().type, D3DPT_LINESTRIP);
    EXPECT_EQ(LastDraw().primitiveCount, 65534u);
    EXPECT_EQ(DrawnVertex3D(LastDraw(), 65534).x, 65534.0f);
}

TEST_F(D3D9Immediate3DTest, IndexBufferStartsAgainWithADiscardWhenItIsFull)
{
    ASSERT_TRUE(Transform(20));
    Indices indices{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The buffer holds 65535 indices and 65530 + 12 would be 65542, so the draw has to start again
    // at 0. The discard gives it fresh memory; without it, indices of earlier draws could be
    // overwritten while still in use.
    d3d9Immediate3D.indexPosition = 65530;
    ASSERT_EQ(Immediate3DRenderIndexedPrimitive(kPrimitiveTriangleList, indices.data(), 12), 1);
    EXPECT_EQ(LastDraw().startIndex, 0u);
    std::vector<d3d9::RecordedCall> locks = Null().Calls().Named("IDirect3DIndexBuffer9::Lock");
    ASSERT_FALSE(locks.empty());
    EXPECT_EQ(locks.back().arguments.back(), D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
    ASSERT_EQ(Immediate3DRenderIndexedPrimitive(kPrimitiveTriangleList, indices.data(), 12), 1);
    EXPECT_EQ(LastDraw().startIndex, 12u);
    locks = Null().Calls().Named("IDirect3DIndexBuffer9::Lock");
    EXPECT_EQ(locks.back().arguments.back(), D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK);
}

TEST_F(D3D9Immediate3DTest, RefusedLocksAndDrawsFallBackToTheCallersVerticesWithTheFullDeclaration)
{
    struct Case {
        const char* refused;
        bool indexed;
        const char* method;
    };
    const Case cases[] = {
        {"IDirect3DVertexBuffer9::Lock", false, "DrawPrimitiveUP"},
        {"DrawPrimitive", false, "DrawPrimitiveUP"},
        {"IDirect3DVertexBuffer9::Lock", true, "DrawIndexedPrimitiveUP"},
        {"IDirect3DIndexBuffer9::Lock", true, "DrawIndexedPrimitiveUP"},
        {"DrawIndexedPrimitive", true, "DrawIndexedPrimitiveUP"},
    };
    // Nine indices go through the index buffer, where eight are still expanded, so the refused
    // index lock and indexed draw are really met. Running from 9 down to 1, they also show that
    // the fallback keeps their order.
    Indices indices{9, 8, 7, 6, 5, 4, 3, 2, 1};
    ASSERT_TRUE(Transform(20));
    for (const Case& c : cases) {
        Null().FailNextCalls(c.refused, D3DERR_INVALIDCALL);
        const int drawn = c.indexed ? Immediate3DRenderIndexedPrimitive(kPrimitiveTriangleList, indices.data(), 9)
                                    : Immediate3DRenderPrimitive(kPrimitiveTriangleList);
        EXPECT_EQ(drawn, 1) << c.refused;
        ASSERT_FALSE(Null().Draws().empty());
        EXPECT_EQ(LastDraw().method, c.method) << c.refused;
        // The fallback hands over whole Immediate3DVertex records, so it needs the declaration for
        // that layout instead of a packed one.
        EXPECT_EQ(LastDraw().stride, sizeof(Immediate3DVertex)) << c.refused;
        // The indices give 9 / 3 = 3 triangles, the vertices 20 / 3 = 6 with two left over.
        EXPECT_EQ(LastDraw().primitiveCount, c.indexed ? 3u : 6u) << c.refused;
        EXPECT_EQ(d3d9Bindings.declaration, d3d9Immediate3D.fullDeclaration) << c.refused;
        EXPECT_EQ(std::memcmp(LastDraw().vertices.data(), m_vertices.data(), LastDraw().vertices.size()), 0);
        if (c.indexed) {
            EXPECT_EQ(DrawnIndices(LastDraw()), indices) << c.refused;
        }
    }
}

TEST_F(D3D9Immediate3DTest, ManySingleTrianglesAndLinesNeverGrowThePipelineHeap)
{
    ASSERT_TRUE(Transform(20));
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(Immediate3DRenderTriangle(i % 20, (i + 1) % 20, (i + 2) % 20), 1);
        ASSERT_EQ(Immediate3DRenderLine(i % 20, (i + 7) % 20), 1);
    }
    // One segment after 4000 draws means that whatever a draw takes from the heap does not pile up
    // until the next transform.
    EXPECT_EQ(PipelineGetCurrentHeap()->segmentCount, 1);
    EXPECT_EQ(Null().Draws().size(), 4000u);
    EXPECT_EQ(LastDraw().type, D3DPT_LINELIST);
    // The last round has i = 1999, and 2006 % 20 is 6.
    EXPECT_EQ(DrawnVertex3D(LastDraw(), 1).x, static_cast<float>((1999 + 7) % 20));
}

TEST_F(D3D9Immediate3DTest, LostDeviceReleasesTheBuffersAndMakesThemAgainWithPositionsAtZero)
{
    ASSERT_TRUE(Transform(20));
    Indices indices{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    ASSERT_EQ(Immediate3DRenderIndexedPrimitive(kPrimitiveTriangleList, indices.data(), 12), 1);
    // The transform and the camera update are both ended before the device is lost, and both are
    // begun again after the restore.
    ASSERT_EQ(Immediate3DEnd(), 1);
    ASSERT_EQ(End(), 1);
    ASSERT_EQ(Show(), 1);
    Null().LoseDevice();
    Null().MakeDeviceResettable();
    ASSERT_EQ(D3D9RestoreDevice(), 1);
    ASSERT_NE(d3d9Immediate3D.indices, nullptr);
    // The draw before the loss had moved the position to 12; the new buffer is empty, so the next
    // draw must start at 0.
    EXPECT_EQ(d3d9Immediate3D.indexPosition, 0u);
    EXPECT_NE(d3d9Immediate3D.plainDeclaration, nullptr);
    ASSERT_EQ(Begin(), 1);
    ASSERT_TRUE(Transform(20));
    ASSERT_EQ(Immediate3DRenderIndexedPrimitive(kPrimitiveTriangleList, indices.data(), 12), 1);
    EXPECT_EQ(LastDraw().method, "DrawIndexedPrimitive");
    EXPECT_EQ(LastDraw().startIndex, 0u);
    ASSERT_EQ(Immediate3DEnd(), 1);

    // Buffers that were not there before a reset are not made by it.
    D3D9Immediate3DDestroyBuffers();
    ASSERT_EQ(End(), 1);
    Null().LoseDevice();
    Null().MakeDeviceResettable();
    ASSERT_EQ(D3D9RestoreDevice(), 1);
    EXPECT_EQ(d3d9Immediate3D.indices, nullptr);
    // Made again by hand, so that TearDown finds the buffers as SetUp left them.
    EXPECT_EQ(D3D9Immediate3DCreateBuffers(), 1);
}

TEST_F(D3D9Immediate3DTest, BuffersThatCannotAllBeMadeLeaveNothingBehind)
{
    // The buffers from SetUp go first, so that the count below is taken without them and one left
    // behind would show.
    D3D9Immediate3DDestroyBuffers();
    const unsigned resources = Null().DefaultPoolResources();
    Null().FailNextCalls("CreateVertexDeclaration", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(D3D9Immediate3DCreateBuffers(), 0);
    EXPECT_EQ(d3d9Immediate3D.indices, nullptr);
    EXPECT_EQ(d3d9Immediate3D.fullDeclaration, nullptr);
    EXPECT_EQ(Null().DefaultPoolResources(), resources);
    // A second step is made to fail as well. The attempt after it succeeds, so neither failure
    // blocks a later creation.
    Null().FailNextCalls("CreateIndexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(D3D9Immediate3DCreateBuffers(), 0);
    ASSERT_EQ(D3D9Immediate3DCreateBuffers(), 1);
    D3DINDEXBUFFER_DESC desc{};
    ASSERT_EQ(d3d9Immediate3D.indices->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    // Room for 65535 indices of two bytes each: 65535 x 2 = 131070.
    EXPECT_EQ(desc.Size, 131070u);
}

// Without hardware transform the device reads the indices from system memory.
class D3D9Immediate3DSoftwareTest : public D3D9Immediate3DTest {
protected:
    void SetUp() override
    {
        // The capability is taken away before the base SetUp, because the pool is chosen when the
        // buffers are made, and they already exist when the test body runs.
        Adapter().caps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        D3D9Immediate3DTest::SetUp();
    }
};

TEST_F(D3D9Immediate3DSoftwareTest, IndexBufferLivesInSystemMemory)
{
    D3DINDEXBUFFER_DESC desc{};
    ASSERT_EQ(d3d9Immediate3D.indices->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
}

}  // namespace
}  // namespace ox::testing
