/*
 * Strokes, fills and triangulates small paths and checks the vertices, colours and indices that
 * come out. The drawing tests call Path2DStroke or Path2DFillConvex and then collect what the
 * fixture recorded with TakeDraws, which has to happen between two draws that are to be compared.
 * The triangulation test needs no brush or recording: it passes bare points to Path2DTriangulate
 * and judges the index list by its count and area.
 */
#include <cmath>
#include <vector>

#include "engine/core/immediate_2d_vertex.h"
#include "engine/toolkit2d/brush2d.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/tests/toolkit2d_fixture.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkit2d/transform2d.h"

namespace ox::test {

namespace {

const Brush2DRGBA kRed{255, 0, 0, 255};
const Brush2DRGBA kGreen{0, 255, 0, 255};
const Brush2DRGBA kBlue{0, 0, 255, 255};
// Alpha 128 is 0x80, so this colour packs to 0x80FFFFFF. It is the one colour here that shows
// alpha landing in the top byte.
const Brush2DRGBA kWhite{255, 255, 255, 128};

// Half the absolute cross product of two edges, so the winding of the triangle does not matter.
double TriangleArea(const Path2DPoint& a, const Path2DPoint& b, const Path2DPoint& c)
{
    return 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

// Normals and length stay zero: the outline is given by the corners alone, and the first corner is
// not repeated at the end.
std::vector<Path2DPoint> Polygon(const std::vector<std::pair<float, float>>& corners)
{
    std::vector<Path2DPoint> points;
    for (const auto& [x, y] : corners) {
        points.push_back(Path2DPoint{kPath2DLine, x, y, 0.0f, 0.0f, 0.0f});
    }
    return points;
}

}  // namespace

TEST_F(Toolkit2DTest, StrokeBandIsTwiceTheHalfWidthAndOffsetMovesItLeft)
{
    Brush2D* brush = Brush2DCreate();
    // The four colours go round the box from the lower left: lower left blue, lower right green,
    // upper right white, upper left red.
    Brush2DSetRGBA(brush, &kBlue, &kGreen, &kWhite, &kRed);
    brush->halfWidth = 0.1f;
    Path2D* line = Path2DCreate();
    Path2DMoveTo(line, 0.0f, 0.5f);
    Path2DLineTo(line, 1.0f, 0.5f);
    // The line runs along y = 0.5 with a half width of 0.1. Travel is towards +x, so left is +y,
    // and an offset of 0.05 puts the edges at 0.5 + 0.05 + 0.1 = 0.65 and 0.5 + 0.05 - 0.1 = 0.45.
    const struct {
        float offset;
        float top;
        float bottom;
    } cases[] = {{0.0f, 0.6f, 0.4f}, {0.05f, 0.65f, 0.45f}};
    for (const auto& step : cases) {
        Path2DSetOffset(line, step.offset);
        ASSERT_NE(Path2DStroke(line, brush), nullptr);
        const std::vector<RecordedDraw> draws = TakeDraws();
        ASSERT_EQ(draws.size(), 1u);
        const RecordedDraw& draw = draws[0];
        EXPECT_EQ(draw.type, kPrimitiveTriangleStrip);
        // Each path point gives a pair of vertices, the left one first, so a line of two points
        // makes a strip of four.
        ASSERT_EQ(draw.vertices.size(), 4u);
        EXPECT_NEAR(draw.vertices[0].y, step.top, 1e-6f);
        EXPECT_NEAR(draw.vertices[1].y, step.bottom, 1e-6f);
        EXPECT_EQ(draw.vertices[0].z, 1.0f);
        // The left side of travel takes the top colours, from left to right along the length.
        EXPECT_EQ(draw.vertices[0].colour, 0xFFFF0000u);
        EXPECT_EQ(draw.vertices[1].colour, 0xFF0000FFu);
        EXPECT_EQ(draw.vertices[2].colour, 0x80FFFFFFu);
        EXPECT_EQ(draw.vertices[3].colour, 0xFF00FF00u);
    }
    // One colour everywhere: the packed colour.
    Brush2DSetRGBA(brush, &kGreen, &kGreen, &kGreen, &kGreen);
    Path2DStroke(line, brush);
    const RecordedDraw plain = TakeDraws().at(0);
    for (const Immediate3DVertex& vertex : plain.vertices) {
        EXPECT_EQ(vertex.colour, 0xFF00FF00u);
    }
    Path2DDestroy(line);
    Brush2DDestroy(brush);
}

TEST_F(Toolkit2DTest, ScaleDoublesWhatIsDrawn)
{
    Brush2D* brush = Brush2DCreate();
    Path2D* square = Path2DCreate();
    Path2DRect(square, 0.0f, 0.0f, 1.0f, 1.0f);
    Path2DFillConvex(square, brush);
    const RecordedDraw plain = TakeDraws().at(0);
    // The path itself is not changed. The scale joins the current transformation, which is applied
    // when the square is drawn the second time.
    Transform2DScale(2.0f, 2.0f);
    Path2DFillConvex(square, brush);
    const RecordedDraw scaled = TakeDraws().at(0);
    ASSERT_EQ(plain.vertices.size(), scaled.vertices.size());
    // Vertex 1 is the path's first point, (0, 0), which scaling leaves in place. Measuring from it
    // removes the shift between 2D coordinates and the placed positions, so only the factor 2
    // remains.
    const Vector3 origin = Place(plain, plain.vertices[1]);
    for (std::size_t i = 0; i < plain.vertices.size(); ++i) {
        const Vector3 a = Place(plain, plain.vertices[i]);
        const Vector3 b = Place(scaled, scaled.vertices[i]);
        EXPECT_NEAR(b.x - origin.x, 2.0f * (a.x - origin.x), 1e-5f);
        EXPECT_NEAR(b.y - origin.y, 2.0f * (a.y - origin.y), 1e-5f);
    }
    Path2DDestroy(square);
    Brush2DDestroy(brush);
}

TEST_F(Toolkit2DTest, LongStrokeKeepsItsStripAcrossBatches)
{
    Brush2D* brush = Brush2DCreate();
    Path2D* zigzag = Path2DCreate();
    Path2DMoveTo(zigzag, 0.0f, 0.0f);
    for (int i = 1; i < 300; ++i) {
        Path2DLineTo(zigzag, 0.01f * i, (i % 2) * 0.02f);
    }
    Path2DStroke(zigzag, brush);
    const std::vector<RecordedDraw> draws = TakeDraws();
    // 300 points make 600 vertices, and a batch holds at most 256, or 128 pairs. Full batches
    // bring 128 new pairs, then 127 after the repeated one, and 45 are left for a third.
    ASSERT_GE(draws.size(), 3u);
    std::size_t pairs = 0;
    for (std::size_t d = 0; d < draws.size(); ++d) {
        const RecordedDraw& draw = draws[d];
        ASSERT_LE(draw.vertices.size(), 256u);
        EXPECT_EQ(draw.indices.size(), draw.vertices.size());
        // Indexes start from 0 again in each batch, so the last one names the batch's own last
        // vertex.
        EXPECT_EQ(draw.indices.back(), draw.vertices.size() - 1);
        // Every batch after the first opens with a pair already counted. Without taking it off,
        // the sum would exceed the 300 points of the path.
        pairs += draw.vertices.size() / 2 - (d == 0 ? 0 : 1);
        if (d > 0) {
            // The batch starts again from the pair the one before ended with.
            const RecordedDraw& before = draws[d - 1];
            EXPECT_EQ(draw.vertices[0].x, before.vertices[before.vertices.size() - 2].x);
            EXPECT_EQ(draw.vertices[1].y, before.vertices.back().y);
        }
    }
    EXPECT_EQ(pairs, 300u);
    Path2DDestroy(zigzag);
    Brush2DDestroy(brush);
}

TEST_F(Toolkit2DTest, ConvexFillTakesTheGradientAtTheBoxCorners)
{
    Brush2D* brush = Brush2DCreate();
    Brush2DSetRGBA(brush, &kBlue, &kGreen, &kWhite, &kRed);
    Path2D* box = Path2DCreate();
    Path2DRect(box, 1.0f, 1.0f, 2.0f, 1.0f);
    Path2DMoveTo(box, 0.0f, 0.0f);  // not closed: not filled
    Path2DLineTo(box, 1.0f, 0.0f);
    Path2DFillConvex(box, brush);
    const std::vector<RecordedDraw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    // The closed rect keeps its end point, equal to its start, so four corners give five vertices.
    // The first two, last and first, coincide at (1, 1).
    ASSERT_EQ(draws[0].vertices.size(), 5u);
    for (const Immediate3DVertex& vertex : draws[0].vertices) {
        // The box spans x from 1 to 3 and y from 1 to 2. Comparing with the middle, 2 and 1.5,
        // tells the corners apart without exact float equality.
        const bool right = vertex.x > 2.0f;
        const bool top = vertex.y > 1.5f;
        const std::uint32_t expected = top ? (right ? 0x80FFFFFFu : 0xFFFF0000u) : (right ? 0xFF00FF00u : 0xFF0000FFu);
        EXPECT_EQ(vertex.colour, expected) << vertex.x << ", " << vertex.y;
    }
    // Last, first, second to last, second, ...
    EXPECT_EQ(draws[0].vertices[2].x, 1.0f);
    EXPECT_EQ(draws[0].vertices[2].y, 2.0f);
    EXPECT_EQ(draws[0].vertices[3].x, 3.0f);
    EXPECT_EQ(draws[0].vertices[3].y, 1.0f);
    Path2DDestroy(box);
    Brush2DDestroy(brush);
}

TEST_F(Toolkit2DTest, TriangulationCoversExactlyTheOutline)
{
    // The L is 3 x 1 plus 1 x 2 = 5 and is given in both windings. The comb is a 7 x 1 base with
    // four teeth of 1 x 2, so 7 + 8 = 15, and has many corners that turn inward.
    const struct {
        const char* what;
        std::vector<std::pair<float, float>> corners;
        double area;
    } cases[] = {
        {"L", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, 5.0},
        {"L clockwise", {{0, 3}, {1, 3}, {1, 1}, {3, 1}, {3, 0}, {0, 0}}, 5.0},
        {"comb",
         {{0, 0},
          {7, 0},
          {7, 3},
          {6, 3},
          {6, 1},
          {5, 1},
          {5, 3},
          {4, 3},
          {4, 1},
          {3, 1},
          {3, 3},
          {2, 3},
          {2, 1},
          {1, 1},
          {1, 3},
          {0, 3}},
         15.0},
        {"triangle", {{0, 0}, {2, 0}, {0, 2}}, 2.0},
    };
    for (const auto& shape : cases) {
        const std::vector<Path2DPoint> points = Polygon(shape.corners);
        const auto count = static_cast<std::int32_t>(points.size());
        // An outline of n corners splits into n - 2 triangles of three indexes each. The caller
        // must provide that room before the call.
        std::vector<std::uint16_t> triangles(3 * (points.size() - 2));
        const std::int32_t emitted = Path2DTriangulate(points.data(), count, triangles.data());
        EXPECT_EQ(emitted, count - 2) << shape.what;
        double area = 0.0;
        for (std::int32_t t = 0; t < emitted; ++t) {
            area += TriangleArea(points[triangles[3 * t]], points[triangles[3 * t + 1]], points[triangles[3 * t + 2]]);
        }
        // A triangle laid across a notch or over another one would make the sum differ from the
        // outline's area, even when the count is right.
        EXPECT_NEAR(area, shape.area, 1e-5) << shape.what;
    }
    // Points all on one line have no convex corner: nothing is emitted.
    const std::vector<Path2DPoint> line = Polygon({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    // Room for the two triangles that four points could give, although none is expected.
    std::uint16_t unused[6];
    EXPECT_EQ(Path2DTriangulate(line.data(), 4, unused), 0);
}

}  // namespace ox::test
