/*
 * Tests the two 2D helpers: drawing a textured quad and rotating a vector. For the quad, the
 * device's immediate-mode draw function is swapped for RecordPrimitive, which copies the vertices
 * into g_draws, and the render states are read back from the device afterwards. The rotation tests
 * need no engine and compare exact floats at quarter turns.
 */
#include "engine/core/engine_instance.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/core/vector_types.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "skel/shell_draw_2d.h"
#include "skel/tests/null_engine_fixture.h"

#include <cmath>
#include <vector>

namespace {

using Draw2D = shell_testing::NullEngineTest;

// Holds a copy of the vertices, so that they can be checked after the drawing call has returned.
struct SDraw {
    std::int32_t type;
    std::vector<ox::Immediate2DVertex> vertices;
};
// Global because the device slot is a plain function pointer, and such a function cannot carry a
// reference to the test.
std::vector<SDraw> g_draws;

int RecordPrimitive(std::int32_t type, ox::Immediate2DVertex* vertices, std::int32_t count)
{
    g_draws.push_back(SDraw{type, std::vector<ox::Immediate2DVertex>(vertices, vertices + count)});
    return 1;
}

// The value is as wide as a pointer because some states hold one, such as the current texture
// raster.
std::uintptr_t State(std::int32_t state)
{
    std::uintptr_t value = 0;
    ox::engineInstance->deviceRecord.getRenderState(state, &value);
    return value;
}

TEST_F(Draw2D, AQuadIsOneStripWithP2AtThePicturesTopLeftAndItsStatesSet)
{
    ox::Raster* raster = ox::RasterCreate(4, 4, 32, ox::kRasterTypeTexture);
    ASSERT_NE(raster, nullptr);
    ox::Texture* texture = ox::TextureCreate(raster);
    ASSERT_NE(texture, nullptr);
    ox::DeviceRecord& device = ox::engineInstance->deviceRecord;
    const auto draw = device.immediate2DRenderPrimitive;
    device.immediate2DRenderPrimitive = &RecordPrimitive;
    g_draws.clear();

    // Screen y grows downwards, so p2 and p3 at y = 20 are the top edge and p0 and p1 at y = 50
    // the bottom one.
    const ox::Vector2 p0{10, 50}, p1{90, 50}, p2{10, 20}, p3{90, 20};
    DrawQuad2D(p0, p1, p2, p3, nullptr, 0.5f);
    EXPECT_TRUE(g_draws.empty()) << "no texture, nothing drawn";
    DrawQuad2D(p0, p1, p2, p3, texture, 0.5f);
    // Put back before the first ASSERT that follows, because an early return would leave the
    // recorder in the device for the rest of the test's life.
    device.immediate2DRenderPrimitive = draw;

    ASSERT_EQ(g_draws.size(), 1u);
    EXPECT_EQ(g_draws[0].type, ox::kPrimitiveTriangleStrip);
    ASSERT_EQ(g_draws[0].vertices.size(), 4u);
    // Going from p0 to p3, u runs from 0 at the left to 1 at the right and v from 0 at the top to
    // 1 at the bottom, so the picture stands upright.
    const struct {
        ox::Vector2 point;
        float u, v;
    } corners[] = {{p0, 0, 1}, {p1, 1, 1}, {p2, 0, 0}, {p3, 1, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        const ox::Immediate2DVertex& vertex = g_draws[0].vertices[i];
        EXPECT_EQ(vertex.x, corners[i].point.x) << i;
        EXPECT_EQ(vertex.y, corners[i].point.y) << i;
        EXPECT_EQ(vertex.z, device.zBufferNear) << i;
        EXPECT_EQ(vertex.reciprocalW, 0.5f) << i;
        EXPECT_EQ(vertex.colour, 0xFFFFFFFFu) << i;
        EXPECT_EQ(vertex.u, corners[i].u) << i;
        EXPECT_EQ(vertex.v, corners[i].v) << i;
    }
    EXPECT_EQ(State(ox::kEngineStateTextureRaster), reinterpret_cast<std::uintptr_t>(raster));
    EXPECT_EQ(State(ox::kEngineStateTextureAddress), 3u) << "clamped";
    EXPECT_EQ(State(ox::kEngineStateShadeMode), 2u) << "Gouraud";
    ox::TextureDestroy(texture);
}

// Plain cosine is not enough for these equalities: the cosine of 1.5707964f is about -4.4e-8 and
// not 0, which would make y slightly less than 1 in the quarter turn of (1, 2) to (-2, 1). The
// function also returns the new y.
TEST(RotateVector2D, QuarterHalfAndWholeTurnsAreExact)
{
    const struct {
        float angle;
        float x, y;
    } cases[] = {
        {0.0f, 1.0f, 2.0f},       {1.5707964f, -2.0f, 1.0f}, {3.1415927f, -1.0f, -2.0f},
        {4.712389f, 2.0f, -1.0f}, {6.2831855f, 1.0f, 2.0f},
    };
    for (const auto& c : cases) {
        float x = 1.0f;
        float y = 2.0f;
        EXPECT_EQ(RotateVector2D(&x, &y, c.angle), c.y) << c.angle;
        EXPECT_EQ(x, c.x) << c.angle;
        EXPECT_EQ(y, c.y) << c.angle;
    }
    float x = 1.0f;
    float y = 0.0f;
    EXPECT_EQ(RotateVector2D(&x, &y, 3.1415927f), 0.0f);
    EXPECT_EQ(x, -1.0f);
    // y is 0 again after the half turn, so the vector is (1, 0) and the result is simply the
    // cosine and sine of the angle.
    x = 1.0f;
    RotateVector2D(&x, &y, 0.5f);
    EXPECT_FLOAT_EQ(x, std::cos(0.5f));
    EXPECT_FLOAT_EQ(y, std::sin(0.5f));
}

}  // namespace
