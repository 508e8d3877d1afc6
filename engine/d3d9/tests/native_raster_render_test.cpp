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
        camera_ = Make(width, height, kRasterTypeCamera);
        texture_ = Make(16, 16, kRasterTypeTexture | 0x0500);
        normal_ = Make(16, 16, kRasterTypeNormal | 0x0500);
        zBuffer_ = Make(16, 16, kRasterTypeZBuffer);
        ASSERT_NE(camera_, nullptr);
        ASSERT_NE(texture_, nullptr);
        ASSERT_NE(zBuffer_, nullptr);
        Null().ClearRecords();
    }

    Raster* camera_ = nullptr;
    Raster* texture_ = nullptr;
    Raster* normal_ = nullptr;
    Raster* zBuffer_ = nullptr;
};

TEST_F(NativeRasterRenderTest, ZBuffersTakePartInNoDrawing)
{
    ASSERT_EQ(RasterPushContext(camera_), camera_);
    EXPECT_EQ(RasterRender(zBuffer_, 0, 0), nullptr);
    EXPECT_EQ(TakeError(), kErrorDriverMessage);
    RasterPopContext();
    ASSERT_EQ(RasterPushContext(zBuffer_), zBuffer_);
    EXPECT_EQ(RasterRender(texture_, 0, 0), nullptr);
    EXPECT_EQ(TakeError(), kErrorDriverMessage);
    RasterPopContext();
}

TEST_F(NativeRasterRenderTest, NormalContextsTakeASurfaceCopy)
{
    ASSERT_EQ(RasterPushContext(normal_), normal_);
    RasterRender(texture_, 2, 3);
    RasterPopContext();
    EXPECT_EQ(Count("UpdateSurface"), 1u);
    EXPECT_EQ(Count("DrawPrimitiveUP"), 0u);
}

TEST_F(NativeRasterRenderTest, CameraContextsDrawAQuadAndPutTheStatesBack)
{
    ASSERT_EQ(RasterPushContext(camera_), camera_);
    DWORD depthTest = 0;
    D3D9GetRenderState(D3DRS_ZENABLE, &depthTest);
    EXPECT_NE(RasterRender(texture_, 4, 4), nullptr);
    EXPECT_NE(RasterRenderFast(texture_, 4, 4), nullptr);
    const RasterRect rect{0, 0, 32, 32};
    EXPECT_NE(RasterRenderScaled(texture_, &rect), nullptr);
    RasterPopContext();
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
    EXPECT_NE(RasterRenderScaled(camera_, &rect), nullptr);
    RasterPopContext();
    EXPECT_EQ(Count("StretchRect"), 1u);
}

}  // namespace
}  // namespace ox::testing
