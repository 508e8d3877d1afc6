/*
 * Turns a shape's records into one Geometry and checks its vertices, triangles, materials and
 * colours, then how the shape renders with and without it. The usual order is Shape2DAddRecord,
 * Shape2DBuildGeometry, Object2DRender. A rendered atomic can be sent through a pipeline whose
 * single node stores what it saw in the shared rendered list, while TakeDraws shows what was drawn
 * immediately. An empty result from one side and a filled one from the other tells which route a
 * render took.
 */
#include <cmath>

#include "engine/core/pipeline.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/tests/toolkit2d_fixture.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkit2d/transform2d.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/world_ids.h"

namespace ox::test {

namespace {

// The atomics rendered, with the 2D-to-world matrix their frames held and their materials' colours.
struct RenderedAtomic {
    Atomic* atomic;
    // A copy, as are the colours below: the frame and the materials may change after the render,
    // and the test looks at them later.
    Matrix frameMatrix;
    std::vector<ColorRGBA> colours;
};
// Shared by the node and the tests, because the node is a plain function without access to the
// fixture. SetUp clears it for each test.
std::vector<RenderedAtomic> rendered;

// Stands in the place of real drawing: it reads the atomic's frame and materials at the moment of
// the render and appends one entry, so the list's size is the number of atomics rendered.
int RecordAtomic(PipelineNode*, const PipelineExecutionParams* params)
{
    auto* atomic = static_cast<Atomic*>(params->data);
    RenderedAtomic entry{atomic, *FrameGetWorldMatrix(AtomicGetFrame(atomic)), {}};
    const MaterialList& materials = atomic->geometry->materials;
    for (std::int32_t i = 0; i < materials.count; ++i) {
        entry.colours.push_back(materials.materials[i]->color);
    }
    rendered.push_back(entry);
    return 1;
}

PipelineNodeDefinition atomicNode{"RecordAtomic", &RecordAtomic};

class Shape2DGeometryTest : public Toolkit2DTest {
protected:
    // The base class opens the engine first, since the pipeline is created from it. Nodes are
    // added between the lock and the unlock.
    void SetUp() override
    {
        Toolkit2DTest::SetUp();
        rendered.clear();
        m_pipeline = PipelineCreate();
        PipelineLock(m_pipeline);
        PipelineAddNodes(m_pipeline, nullptr, &atomicNode, nullptr);
        PipelineUnlock(m_pipeline);
    }
    // The pipeline is an engine object: it goes before the engine closes.
    void TearDown() override
    {
        PipelineDestroy(m_pipeline);
        Toolkit2DTest::TearDown();
    }

    // Gives all four corners the same colour, which lets the build put the colour into the
    // material. The caller destroys the brush.
    Brush2D* FlatBrush(const Brush2DRGBA& colour)
    {
        Brush2D* brush = Brush2DCreate();
        Brush2DSetRGBA(brush, &colour, &colour, &colour, &colour);
        return brush;
    }

    // Has no effect until a test assigns it to an atomic.
    Pipeline* m_pipeline = nullptr;
};

// Uses x and y of the first morph target and ignores z, which is enough for flat shapes.
float TriangleArea(const Geometry* geometry, const GeometryTriangle& triangle)
{
    const Vector3* p = geometry->morphTargets[0].positions;
    const Vector3& a = p[triangle.vertices[0]];
    const Vector3& b = p[triangle.vertices[1]];
    const Vector3& c = p[triangle.vertices[2]];
    return 0.5f * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

}  // namespace

TEST_F(Shape2DGeometryTest, ABuiltShapeDrawsItsTrianglesThroughItsAtomic)
{
    Object2D* shape = Shape2DCreate();
    Brush2D* red = FlatBrush(Brush2DRGBA{200, 0, 0, 255});
    Brush2D* gradient = Brush2DCreate();
    const Brush2DRGBA black{0, 0, 0, 255};
    const Brush2DRGBA white{255, 255, 255, 255};
    Brush2DSetRGBA(gradient, &black, &black, &white, &white);
    // An L of six corners, filled, and a two-point line stroked with the gradient.
    Path2D* ell = Path2DCreate();
    Path2DMoveTo(ell, 0.0f, 0.0f);
    Path2DLineTo(ell, 2.0f, 0.0f);
    Path2DLineTo(ell, 2.0f, 1.0f);
    Path2DLineTo(ell, 1.0f, 1.0f);
    Path2DLineTo(ell, 1.0f, 2.0f);
    Path2DLineTo(ell, 0.0f, 2.0f);
    Path2DClose(ell);
    Path2D* line = Path2DCreate();
    Path2DMoveTo(line, 0.0f, 3.0f);
    Path2DLineTo(line, 2.0f, 3.0f);
    Shape2DAddRecord(shape, kShape2DFill, ell, red);
    Shape2DAddRecord(shape, 0, line, gradient);
    // The tests destroy their brushes but not the paths they add, so each record is given a path
    // of its own. The brush may be shared, and is: two records lead to one material.
    Shape2DAddRecord(shape, 0, Path2DCopy(line), gradient);

    ASSERT_EQ(Shape2DBuildGeometry(shape), shape);
    const Geometry* geometry = shape->shape->geometry;
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->format & 0xFF, 0x6Fu);
    EXPECT_EQ(geometry->vertexCount, 6 + 4 + 4);
    ASSERT_EQ(geometry->triangleCount, 4 + 2 + 2);
    // One material a brush; the flat brush's colour in its material, the gradient's in its vertices.
    ASSERT_EQ(geometry->materials.count, 2);
    const ColorRGBA redMaterial = geometry->materials.materials[0]->color;
    EXPECT_EQ(redMaterial.red, 200);
    EXPECT_EQ(redMaterial.green, 0);
    EXPECT_EQ(geometry->materials.materials[1]->color.green, 255);
    // The fill's vertices come first, at 0 to 5, and stay white because red sits in the material.
    // The first stroke begins at vertex 6.
    EXPECT_EQ(geometry->prelitColors[0], 0xFFFFFFFFu);
    EXPECT_EQ(geometry->prelitColors[6], 0xFFFFFFFFu);  // the stroke's left side takes the top colours
    EXPECT_EQ(geometry->prelitColors[7], 0xFF000000u);  // and its right side the bottom ones
    float fillArea = 0.0f;
    for (std::int32_t i = 0; i < 4; ++i) {
        fillArea += TriangleArea(geometry, geometry->triangles[i]);
    }
    EXPECT_NEAR(fillArea, 3.0f, 1e-5f);
    EXPECT_NEAR(TriangleArea(geometry, geometry->triangles[4]) + TriangleArea(geometry, geometry->triangles[5]),
                2.0f * 2.0f * 0.5f, 1e-5f);

    // The atomic exists once the geometry is built. From here on its renders are recorded in the
    // list.
    shape->shapeDraw.atomic->pipeline = m_pipeline;
    const Brush2DColour half{0.5f, 0.5f, 0.5f, 1.0f};
    Object2DSetColourMultiplier(shape, &half);
    Object2DTranslate(shape, 0.25f, 0.0f);
    // Throws away earlier draws, so the emptiness check after the render speaks for that render
    // alone.
    TakeDraws();
    Object2DRender(shape);
    EXPECT_TRUE(TakeDraws().empty());
    ASSERT_EQ(rendered.size(), 1u);
    EXPECT_EQ(rendered[0].colours[0].red, 100);
    // 255 x 0.5 is 127.5 and is cut to 127, not rounded up. The flat brush's 200 becomes exactly
    // 100.
    EXPECT_EQ(rendered[0].colours[1].red, 127);
    // Pushing the shape's local matrix rebuilds the matrix its render should have used. The pop is
    // needed so that later renders do not start from it.
    Transform2DPushMatrix(Object2DGetLocalMatrix(shape));
    const Matrix* expected = Toolkit2DGetMatrix();
    EXPECT_NEAR(rendered[0].frameMatrix.pos.x, expected->pos.x, 1e-5f);
    EXPECT_NEAR(rendered[0].frameMatrix.right.x, expected->right.x, 1e-5f);
    Transform2DPop();
    // Without a camera it draws nothing.
    Toolkit2DSetCamera(nullptr);
    Object2DRender(shape);
    EXPECT_EQ(rendered.size(), 1u);
    // The camera must be back, or the immediate draws after the release would not appear either.
    ASSERT_EQ(Toolkit2DSetCamera(m_camera), 1);

    ASSERT_EQ(Shape2DReleaseGeometry(shape), shape);
    EXPECT_EQ(shape->shape->geometry, nullptr);
    Object2DRender(shape);
    EXPECT_EQ(TakeDraws().size(), 3u);  // the records draw immediately again
    Object2DDestroy(shape);
    Brush2DDestroy(red);
    Brush2DDestroy(gradient);
}

TEST_F(Shape2DGeometryTest, ShapesOfOneDataShareOneGeometry)
{
    Object2D* first = Shape2DCreate();
    Brush2D* brush = FlatBrush(Brush2DRGBA{0, 0, 255, 255});
    Path2D* square = Path2DCreate();
    Path2DRect(square, 0.0f, 0.0f, 1.0f, 1.0f);
    Shape2DAddRecord(first, kShape2DFill, square, brush);
    Object2D* second = Shape2DCreate();
    // The copy refers to the same shape data, so a build through the first also serves the second,
    // which gets its own atomic when it renders.
    Object2DCopy(second, first);
    ASSERT_EQ(Shape2DBuildGeometry(first), first);
    Object2DRender(second);
    ASSERT_NE(second->shapeDraw.atomic, nullptr);
    EXPECT_EQ(second->shapeDraw.atomic->geometry, first->shapeDraw.atomic->geometry);
    EXPECT_TRUE(TakeDraws().empty());
    // A record added later is drawn: both shapes draw immediately until the geometry is built again.
    Path2D* line = Path2DCreate();
    Path2DMoveTo(line, 0.0f, 2.0f);
    Path2DLineTo(line, 1.0f, 2.0f);
    Shape2DAddRecord(second, 0, line, brush);
    Object2DRender(first);
    Object2DRender(second);
    // Two records in each of two shapes, all drawn immediately. The record was added through the
    // second shape, yet the first has dropped its atomic as well.
    EXPECT_EQ(TakeDraws().size(), 4u);
    EXPECT_EQ(first->shapeDraw.atomic, nullptr);
    Object2DDestroy(first);
    Object2DDestroy(second);
    Brush2DDestroy(brush);
}

TEST_F(Shape2DGeometryTest, AShapeBeyondSixteenBitIndexesIsRefusedAndKeepsNothing)
{
    Object2D* shape = Shape2DCreate();
    Brush2D* brush = FlatBrush(Brush2DRGBA{0, 255, 0, 255});
    // 32,768 points stroke to 65,536 vertices, one more than 16-bit indexes reach.
    Path2D* zigzag = Path2DCreate();
    // No move comes first: the first line on the empty path supplies its starting point, so 32,768
    // calls give 32,768 points.
    for (std::int32_t i = 0; i < 32768; ++i) {
        Path2DLineTo(zigzag, static_cast<float>(i), static_cast<float>(i % 2));
    }
    Shape2DAddRecord(shape, 0, zigzag, brush);
    EXPECT_EQ(Shape2DBuildGeometry(shape), nullptr);
    const EngineError error = TakeError();
    EXPECT_EQ(error.pluginId, kPluginIdWorldErrors);
    // A refused build must leave no half-made state: no geometry, no atomic, and no material on
    // the brush either.
    EXPECT_EQ(shape->shape->geometry, nullptr);
    EXPECT_EQ(shape->shapeDraw.atomic, nullptr);
    EXPECT_EQ(brush->material, nullptr);
    Object2DRender(shape);
    EXPECT_FALSE(TakeDraws().empty());  // it still draws, immediately
    Object2DDestroy(shape);
    Brush2DDestroy(brush);
}

}  // namespace ox::test
