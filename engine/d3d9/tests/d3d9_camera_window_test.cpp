#include "engine/core/camera.h"
#include "engine/d3d9/d3d9_camera.h"
#include "engine/d3d9/tests/d3d9_camera_fixture.h"

namespace ox::testing {
namespace {

// A camera drawing into a second window through an additional swap chain.
class D3D9CameraWindowTest : public D3D9CameraTest {
protected:
    static constexpr const char* kSecondClass = "D3D9CameraWindowTestWindow";

    void SetUp() override
    {
        D3D9CameraTest::SetUp();
        m_second = MakeWindow(kSecondClass, 200, 100);
        ASSERT_NE(m_second, nullptr);
        // The window swap chain destroys the camera's rasters: the fixture's is no longer the camera's.
        Forget(m_frameBuffer);
        m_camera->frameBuffer = m_frameBuffer;
    }

    void TearDown() override
    {
        if (m_camera->frameBuffer != nullptr) {
            RasterDestroy(m_camera->frameBuffer);
        }
        if (m_camera->depthBuffer != nullptr) {
            RasterDestroy(m_camera->depthBuffer);
        }
        m_camera->frameBuffer = nullptr;
        m_camera->depthBuffer = nullptr;
        D3D9CameraTest::TearDown();
        DestroyWindow(m_second);
        UnregisterClassA(kSecondClass, nullptr);
    }

    static IDirect3DSurface9* SurfaceOf(Raster* raster) { return D3D9RasterSurface(D3D9RasterData(raster)); }

    HWND m_second = nullptr;
};

TEST_F(D3D9CameraWindowTest, SecondWindowGetsASwapChainAndRastersOfItsSize)
{
    ASSERT_EQ(D3D9CameraWindowSwapChain(m_camera, m_second), 1);
    Raster* window = m_camera->frameBuffer;
    // The fixture's frame buffer was destroyed, so its address may be reused: the raster is told by
    // its type, size and swap chain.
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->type, kRasterTypeCamera);
    EXPECT_EQ(window->width, 200);
    EXPECT_EQ(window->height, 100);
    EXPECT_NE(D3D9CameraRasterSwapChain(window), nullptr);
    EXPECT_EQ(D3D9RasterData(window)->window, m_second);
    ASSERT_NE(m_camera->depthBuffer, nullptr);
    EXPECT_EQ(m_camera->depthBuffer->type, kRasterTypeZBuffer);
    EXPECT_EQ(m_camera->depthBuffer->width, 200);
    EXPECT_EQ(Count("CreateAdditionalSwapChain"), 1u);

    // Begin and clear draw into its back buffer; show presents through its swap chain.
    ASSERT_EQ(Begin(), 1);
    EXPECT_EQ(Null().State().renderTargets[0].Get(), SurfaceOf(window));
    EXPECT_EQ(Null().State().depthStencil.Get(), SurfaceOf(m_camera->depthBuffer));
    const ColorRGBA colour{0, 0, 0, 0};
    ASSERT_EQ(D3D9ClearCamera(m_camera, const_cast<ColorRGBA*>(&colour), 3), 1);
    EXPECT_EQ(Viewport().Width, 200u);
    ASSERT_EQ(End(), 1);
    EXPECT_EQ(Show(), 1);
    EXPECT_EQ(Null().PresentCount(), 0u);
}

TEST_F(D3D9CameraWindowTest, ResizedSecondWindowMakesTheSwapChainAgain)
{
    ASSERT_EQ(D3D9CameraWindowSwapChain(m_camera, m_second), 1);
    SetWindowPos(m_second, nullptr, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_EQ(Begin(), 1);
    EXPECT_EQ(Count("CreateAdditionalSwapChain"), 2u);
    EXPECT_EQ(m_camera->frameBuffer->width, 300);
    EXPECT_EQ(m_camera->depthBuffer->height, 150);
    EXPECT_EQ(Null().State().renderTargets[0].Get(), SurfaceOf(m_camera->frameBuffer));
    // The application window's size did not change: no reset.
    EXPECT_EQ(Null().ResetCount(), 0u);
}

TEST_F(D3D9CameraWindowTest, RefusedForTheApplicationWindowAndWhenNoSwapChainCanBeMade)
{
    EXPECT_EQ(D3D9CameraWindowSwapChain(m_camera, m_window), 0);
    EXPECT_EQ(m_camera->frameBuffer, m_frameBuffer);
    Null().FailNextCalls("CreateAdditionalSwapChain", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(D3D9CameraWindowSwapChain(m_camera, m_second), 0);
    EXPECT_EQ(m_camera->frameBuffer, nullptr);
}

TEST_F(D3D9CameraWindowTest, EmptySecondWindowSkipsTheFrame)
{
    ASSERT_EQ(D3D9CameraWindowSwapChain(m_camera, m_second), 1);
    SetWindowPos(m_second, nullptr, 0, 0, 0, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Begin(), 0);
    EXPECT_EQ(Count("BeginScene"), 0u);
}

}  // namespace
}  // namespace ox::testing
