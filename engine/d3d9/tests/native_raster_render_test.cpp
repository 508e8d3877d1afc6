/*
 * Renders one raster into another and checks which device call does the work. The raster pushed as
 * the context is the target and the one passed to the render call is the source; the pair decides
 * between a surface copy, a drawn quad, a stretch and a refusal. Each test pops the contexts it
 * pushes.
 */
#include "engine/core/raster_context.h"
#include "engine/d3d9/d3d9_raster_format_choice.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_texture_binding.h"
#include "native_raster_fixture.h"

namespace ox::testing {
namespace {

class NativeRasterRenderTest : public NativeRasterTest {
protected:
    void SetUp() override
    {
        NativeRasterTest::SetUp();
        StartNative();
        std::int32_t width = 0;
        std::int32_t height = 0;
        D3D9ClientSize(&width, &height);
        m_camera = Make(width, height, kRasterTypeCamera);
        m_texture = Make(16, 16, kRasterTypeTexture | 0x0500);
        m_normal = Make(16, 16, kRasterTypeNormal | 0x0500);
        m_zBuffer = Make(16, 16, kRasterTypeZBuffer);
        ASSERT_NE(m_camera, nullptr);
        ASSERT_NE(m_texture, nullptr);
        ASSERT_NE(m_zBuffer, nullptr);
        // Emptied last, so that the counts in a test leave out the calls made by the start and by
        // creating the rasters.
        Null().ClearRecords();
    }

    Raster* m_camera = nullptr;
    Raster* m_texture = nullptr;
    Raster* m_normal = nullptr;
    Raster* m_zBuffer = nullptr;
};

TEST_F(NativeRasterRenderTest, ZBuffersTakePartInNoDrawing)
{
    // A depth raster is refused both as source and as target. Pushing it still works; it is the
    // render call that fails.
    ASSERT_EQ(RasterPushContext(m_camera), m_camera);
    EXPECT_EQ(RasterRender(m_zBuffer, 0, 0), nullptr);
    EXPECT_EQ(TakeError(), kErrorDriverMessage);
    RasterPopContext();
    ASSERT_EQ(RasterPushContext(m_zBuffer), m_zBuffer);
    EXPECT_EQ(RasterRender(m_texture, 0, 0), nullptr);
    EXPECT_EQ(TakeError(), kErrorDriverMessage);
    RasterPopContext();
}

TEST_F(NativeRasterRenderTest, NormalContextsTakeASurfaceCopy)
{
    ASSERT_EQ(RasterPushContext(m_normal), m_normal);
    RasterRender(m_texture, 2, 3);
    RasterPopContext();
    EXPECT_EQ(Count("UpdateSurface"), 1u);
    EXPECT_EQ(Count("DrawPrimitiveUP"), 0u);
}

TEST_F(NativeRasterRenderTest, CameraContextsDrawAQuadAndPutTheStatesBack)
{
    ASSERT_EQ(RasterPushContext(m_camera), m_camera);
    DWORD depthTest = 0;
    D3D9GetRenderState(D3DRS_ZENABLE, &depthTest);
    EXPECT_NE(RasterRender(m_texture, 4, 4), nullptr);
    EXPECT_NE(RasterRenderFast(m_texture, 4, 4), nullptr);
    const RasterRect rect{0, 0, 32, 32};
    EXPECT_NE(RasterRenderScaled(m_texture, &rect), nullptr);
    RasterPopContext();
    // The depth test has to read the same as before the three draws, and stage 0 must not keep the
    // source raster bound.
    DWORD after = 0;
    D3D9GetRenderState(D3DRS_ZENABLE, &after);
    EXPECT_EQ(after, depthTest);
    EXPECT_EQ(D3D9GetRaster(0), nullptr);
    EXPECT_EQ(Count("UpdateSurface"), 0u);
}

TEST_F(NativeRasterRenderTest, CameraIntoCameraStretches)
{
    Raster* target = Make(32, 32, kRasterTypeCameraTexture);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(RasterPushContext(target), target);
    const RasterRect rect{0, 0, 32, 32};
    // The source is a camera raster and not a texture, so the device stretches its surface into
    // the target.
    EXPECT_NE(RasterRenderScaled(m_camera, &rect), nullptr);
    RasterPopContext();
    EXPECT_EQ(Count("StretchRect"), 1u);
}

}  // namespace
}  // namespace ox::testing
