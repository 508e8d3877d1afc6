/*
 * Checks how a camera whose frame buffer is a camera texture draws through the null device. Begin
 * makes the texture's top level the render target when the device can draw into it; otherwise
 * drawing goes to the back buffer and StretchRect brings the picture into the texture on clear and
 * on end. The tests set the camera's rasters first, then run begin, clear and end, and read the
 * outcome from the recorded calls and the device state.
 */
#include <vector>

#include "engine/core/camera.h"
#include "engine/d3d9/d3d9_camera.h"
#include "engine/d3d9/tests/d3d9_camera_fixture.h"

namespace ox::testing {
namespace {

// A camera drawing into a camera texture.
class D3D9CameraTextureTest : public D3D9CameraTest {
protected:
    // The texture's level 0, without keeping a reference.
    static IDirect3DSurface9* SurfaceOf(Raster* raster)
    {
        IDirect3DSurface9* surface = D3D9RasterLevelSurface(D3D9RasterData(raster), 0);
        if (surface != nullptr) {
            // The reference is given back at once, so the pointer serves for comparison while the
            // raster lives and the caller must not release it.
            surface->Release();
        }
        return surface;
    }

    static IDirect3DSurface9* RenderTarget() { return Null().State().renderTargets[0].Get(); }
    static std::vector<d3d9::RecordedCall> Copies() { return Null().Calls().Named("StretchRect"); }

    int Clear(std::int32_t flags)
    {
        ColorRGBA colour{1, 2, 3, 4};
        return D3D9ClearCamera(m_camera, &colour, flags);
    }
};

TEST_F(D3D9CameraTextureTest, RenderTargetTextureIsDrawnIntoWithTheCamerasDepthRaster)
{
    m_camera->frameBuffer = Make(64, 64, kRasterTypeCameraTexture);
    m_camera->depthBuffer = Make(64, 64, kRasterTypeZBuffer);
    ASSERT_NE(m_camera->frameBuffer, nullptr);
    ASSERT_NE(m_camera->depthBuffer, nullptr);
    ASSERT_EQ(Begin(), 1);
    EXPECT_EQ(RenderTarget(), SurfaceOf(m_camera->frameBuffer));
    EXPECT_EQ(Null().State().depthStencil.Get(), D3D9RasterSurface(D3D9RasterData(m_camera->depthBuffer)));
    EXPECT_EQ(Null().State().viewport.Width, 64u);
    ASSERT_EQ(End(), 1);
    EXPECT_TRUE(Copies().empty());
    EXPECT_FALSE(D3D9CameraTextureNeedsCopy());
}

TEST_F(D3D9CameraTextureTest, TextureTheDeviceCannotDrawIntoIsCopiedFromTheBackBuffer)
{
    // The refused CreateTexture does not fail the raster: Make still returns one, which then
    // depends on the copy.
    Null().FailNextCalls("CreateTexture", D3DERR_NOTAVAILABLE);
    m_camera->frameBuffer = Make(64, 64, kRasterTypeCameraTexture);
    ASSERT_NE(m_camera->frameBuffer, nullptr);
    ASSERT_EQ(Begin(), 1);
    EXPECT_EQ(RenderTarget(), Null().BackBuffer());
    EXPECT_TRUE(D3D9CameraTextureNeedsCopy());

    // Clearing copies the cleared rectangle at once; no depth raster, so no depth clear.
    ASSERT_EQ(Clear(7), 1);
    const std::vector<d3d9::RecordedCall> clears = Null().Calls().Named("Clear");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].arguments[1], D3DCLEAR_TARGET);
    // Red 1, green 2, blue 3 and alpha 4 are packed with alpha in the top byte, giving 0x04010203.
    EXPECT_EQ(clears[0].arguments[2], 0x04010203u);
    ASSERT_EQ(Copies().size(), 1u);

    ASSERT_EQ(End(), 1);
    const std::vector<d3d9::RecordedCall> copies = Copies();
    // One copy came from the clear and one from the end, so index 1 is the end's.
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1].arguments[0], d3d9::CallArgument(Null().BackBuffer()));
    EXPECT_EQ(copies[1].arguments[1], d3d9::CallArgument(SurfaceOf(m_camera->frameBuffer)));
    EXPECT_EQ(copies[1].arguments[2], D3DTEXF_POINT);
    EXPECT_FALSE(D3D9CameraTextureNeedsCopy());
    // The flag is spent: a second end copies nothing.
    ASSERT_EQ(End(), 1);
    EXPECT_EQ(Copies().size(), 2u);
}

}  // namespace
}  // namespace ox::testing
