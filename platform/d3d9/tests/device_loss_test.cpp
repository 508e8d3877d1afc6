/*
 * Drives a device through loss, refused resets and a successful reset, and checks what blocks a
 * reset and what survives it. Calls under test go through m_device, while m_null is used to force
 * the loss and to read counters and state that the interface does not offer. The order of steps
 * matters, since a refused Reset leaves its mark on what TestCooperativeLevel answers next.
 */
#include "platform/d3d9/tests/null_device_fixture.h"

namespace d3d9::testing {
namespace {

TEST_F(NullDeviceTest, LostThenNotResetThenResetOnceDefaultPoolResourcesAreGone)
{
    Open();
    // Two resources with opposite fates: this default-pool buffer must be released before a reset,
    // while the managed texture below may stay alive through it.
    IDirect3DVertexBuffer9* dynamic = nullptr;
    ASSERT_EQ(
        m_device->CreateVertexBuffer(256, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &dynamic, nullptr),
        D3D_OK);
    const Ref<IDirect3DTexture9> managed = MakeTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3D_OK);
    *static_cast<DWORD*>(locked.pBits) = 0xCAFEF00D;
    managed->UnlockRect(0);
    // Moves the state away from its default, so that finding D3DCULL_CCW after the reset proves
    // that the states were restored.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);

    m_null->LoseDevice();
    D3DPRESENT_PARAMETERS parameters = WindowedParameters();
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // While the device is lost a reset is refused with the loss itself, and the state stays as it
    // was.
    EXPECT_EQ(m_device->Reset(&parameters), D3DERR_DEVICELOST);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);

    m_null->MakeDeviceResettable();
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(m_device->Reset(&parameters), D3DERR_INVALIDCALL);  // the dynamic buffer lives
    // A refused reset can be tried again: the device keeps waiting for one.
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    dynamic->Release();
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    EXPECT_EQ(m_device->Reset(&parameters), D3DERR_INVALIDCALL);  // a back-buffer reference is held
    backBuffer->Release();

    parameters.BackBufferWidth = 800;
    parameters.BackBufferHeight = 600;
    ASSERT_EQ(m_device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
    // The three refused calls above are not counted.
    EXPECT_EQ(m_null->ResetCount(), 1u);
    EXPECT_EQ(m_null->BackBuffer()->Shape().width, 800u);
    EXPECT_EQ(m_null->RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The Present refused during the loss is not counted either.
    EXPECT_EQ(m_null->PresentCount(), 1u);

    // The managed texture was neither released nor refilled, so the value written before the loss
    // must still be there.
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<const DWORD*>(locked.pBits), 0xCAFEF00Du);
    managed->UnlockRect(0);
}

TEST_F(NullDeviceTest, AdditionalSwapChainsAndBoundDefaultPoolResourcesStopAReset)
{
    Open();
    D3DPRESENT_PARAMETERS chainParameters = WindowedParameters();
    chainParameters.EnableAutoDepthStencil = FALSE;
    chainParameters.BackBufferWidth = 64;
    chainParameters.BackBufferHeight = 32;
    IDirect3DSwapChain9* chain = nullptr;
    ASSERT_EQ(m_device->CreateAdditionalSwapChain(&chainParameters, &chain), D3D_OK);
    D3DPRESENT_PARAMETERS parameters = WindowedParameters();
    EXPECT_EQ(m_device->Reset(&parameters), D3DERR_INVALIDCALL);
    // Removes the first obstacle, so the next refusal can come from the texture alone.
    chain->Release();

    // The device's own binding does not count; the caller's reference does.
    const Ref<IDirect3DTexture9> target =
        MakeTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_EQ(m_device->SetTexture(0, target.Get()), D3D_OK);
    EXPECT_EQ(m_device->Reset(&parameters), D3DERR_INVALIDCALL);
}

TEST_F(NullDeviceTest, AWindowedResetFailsWhenTheDesktopNoLongerAcceptsTheBackBufferFormat)
{
    Open();
    // Changes the desktop under an open device, which was created while the old format was in use.
    MutableNullDisplay().adapters[0].desktopMode.Format = D3DFMT_R5G6B5;
    D3DPRESENT_PARAMETERS parameters = WindowedParameters();
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    EXPECT_EQ(m_device->Reset(&parameters), D3DERR_INVALIDCALL);
    // The device was not lost here; the failed reset by itself puts it in this state, and a good
    // reset brings it out.
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    parameters.BackBufferFormat = D3DFMT_R5G6B5;
    EXPECT_EQ(m_device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(m_null->BackBuffer()->Shape().format, D3DFMT_R5G6B5);
}

}  // namespace
}  // namespace d3d9::testing
