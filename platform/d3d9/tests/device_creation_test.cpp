/*
 * Creates devices through Direct3DCreate9 and CreateDevice, then checks which requests are
 * accepted and what the device reports afterwards. Two tests look at the values filled in for a
 * windowed device, with a window and without one. The remaining test runs a table: a row edits one
 * windowed request, its behaviour flags or the shared null display, and names the HRESULT it
 * expects. The edits must come before the creation call, because the display state is held outside
 * the device and is reached through MutableNullDisplay.
 */
#include "platform/d3d9/tests/null_device_fixture.h"

#include "platform/win32/window.h"

#include <functional>
#include <string>

namespace d3d9::testing {
namespace {

TEST_F(NullDeviceTest, WindowedBackBufferTakesTheWindowClientSizeAndParametersAreWrittenBack)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.lpszClassName = "NullDeviceWindow";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    const HWND window =
        CreateWindowExA(0, "NullDeviceWindow", "device", 0, 0, 0, 320, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The expected size is read back instead of assumed to be 320 by 200: CreateWindowExA takes
    // the outer size, and a frame or caption would leave a smaller client area.
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));

    m_direct3d = Ref<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS parameters = WindowedParameters();
    parameters.hDeviceWindow = window;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(
        m_direct3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
        D3D_OK);
    // CreateDevice writes its choices into the structure it was given, so the same object is
    // examined after the call. GetClientRect puts the origin at 0, 0, which makes right and bottom
    // the width and height.
    EXPECT_EQ(parameters.BackBufferWidth, static_cast<UINT>(client.right));
    EXPECT_EQ(parameters.BackBufferHeight, static_cast<UINT>(client.bottom));
    EXPECT_EQ(parameters.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(parameters.BackBufferCount, 1u);
    // The surface is asked as well as the parameters, since a written-back width proves nothing
    // about the buffer that was really made.
    D3DSURFACE_DESC desc{};
    NullDevice::From(device)->BackBuffer()->GetDesc(&desc);
    EXPECT_EQ(desc.Width, static_cast<UINT>(client.right));
    EXPECT_EQ(NullDevice::From(device)->FocusWindow(), window);
    // The device goes before the window it presents to, and the class last, because a window class
    // cannot be unregistered while one of its windows exists.
    device->Release();
    DestroyWindow(window);
    UnregisterClassA("NullDeviceWindow", nullptr);
}

TEST_F(NullDeviceTest, WithoutAWindowTheBackBufferHasTheDesktopSize)
{
    Open();
    EXPECT_EQ(m_null->PresentParameters().BackBufferWidth, 1024u);
    EXPECT_EQ(m_null->PresentParameters().BackBufferHeight, 768u);
    // This one is an assertion that stops the test, as the next line dereferences the pointer.
    ASSERT_NE(m_null->AutoDepthStencil(), nullptr);
    EXPECT_EQ(m_null->AutoDepthStencil()->Shape().format, D3DFMT_D24S8);
    // Direct3D 9 makes the initial depth-test state depend on the automatic depth surface: enabled
    // when there is one, disabled otherwise.
    EXPECT_EQ(m_null->RenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
}

// One row of the table. The function edits its arguments in place, and lambdas that ignore an
// argument take it as auto*.
struct CreationCase {
    const char* name;
    std::function<void(D3DPRESENT_PARAMETERS*, DWORD*, NullAdapter*)> change;
    // Also decides whether a device pointer must come back, through SUCCEEDED.
    HRESULT expected;
};

class DeviceCreationTest : public NullDeviceTest, public ::testing::WithParamInterface<CreationCase> {};

// Starts from a valid windowed request with hardware vertex processing, so a row needs to state
// just its difference from that.
TEST_P(DeviceCreationTest, ChecksParametersAndBehaviourAgainstTheAdapter)
{
    D3DPRESENT_PARAMETERS parameters = WindowedParameters();
    DWORD behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    // Runs before the Direct3D object is made, so both the object and the device meet the edited
    // adapter.
    GetParam().change(&parameters, &behavior, &MutableNullDisplay().adapters[0]);
    m_direct3d = Ref<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(m_direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, behavior, &parameters, &device),
              GetParam().expected);
    // The pointer starts null, so for D3DERR_INVALIDCALL it must still be null, and for D3D_OK it
    // must be set.
    EXPECT_EQ(device != nullptr, SUCCEEDED(GetParam().expected));
    if (device) {
        device->Release();
    }
}

// Fills in a full-screen request in which the width is the one thing that varies. The rows use 800
// for a listed mode and 801 for an unlisted one, so the width alone separates success from
// D3DERR_INVALIDCALL.
void FullScreen(D3DPRESENT_PARAMETERS* p, UINT width)
{
    p->Windowed = FALSE;
    p->SwapEffect = D3DSWAPEFFECT_FLIP;
    p->BackBufferWidth = width;
    p->BackBufferHeight = 600;
    p->BackBufferFormat = D3DFMT_X8R8G8B8;
    p->FullScreen_RefreshRateInHz = 75;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceCreationTest,
    ::testing::Values(
        CreationCase{"pure hardware", [](auto*, DWORD* b, auto*) { *b |= D3DCREATE_PUREDEVICE; }, D3D_OK},
        CreationCase{"pure software",
                     [](auto*, DWORD* b, auto*) { *b = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE; },
                     D3DERR_INVALIDCALL},
        CreationCase{"no processing", [](auto*, DWORD* b, auto*) { *b = 0; }, D3DERR_INVALIDCALL},
        CreationCase{"hardware without lighting", [](auto*, DWORD*, NullAdapter* a) { a->caps.DevCaps = 0; },
                     D3DERR_INVALIDCALL},
        CreationCase{"software without lighting",
                     [](auto*, DWORD* b, NullAdapter* a) {
                         // Clearing the capabilities removes hardware transform and lighting,
                         // which made the previous row fail. Here the vertex work moves to the
                         // processor, so the same adapter is enough.
                         a->caps.DevCaps = 0;
                         *b = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
                     },
                     D3D_OK},
        CreationCase{"listed full-screen mode", [](D3DPRESENT_PARAMETERS* p, auto*, auto*) { FullScreen(p, 800); },
                     D3D_OK},
        CreationCase{"alpha back buffer on a listed mode without alpha",
                     [](D3DPRESENT_PARAMETERS* p, auto*, auto*) {
                         FullScreen(p, 800);
                         // Has to follow FullScreen, which sets the format without alpha and would
                         // overwrite this one.
                         p->BackBufferFormat = D3DFMT_A8R8G8B8;
                     },
                     D3D_OK},
        CreationCase{"unlisted full-screen mode", [](D3DPRESENT_PARAMETERS* p, auto*, auto*) { FullScreen(p, 801); },
                     D3DERR_INVALIDCALL},
        CreationCase{"depth format the adapter lacks",
                     [](D3DPRESENT_PARAMETERS* p, auto*, auto*) { p->AutoDepthStencilFormat = D3DFMT_D32; },
                     D3DERR_INVALIDCALL},
        CreationCase{"multisampling with copy", [](D3DPRESENT_PARAMETERS* p, auto*, auto*) { p->MultiSampleType = 2; },
                     D3DERR_INVALIDCALL},
        CreationCase{"multisampling with discard",
                     [](D3DPRESENT_PARAMETERS* p, auto*, auto*) {
                         p->MultiSampleType = 2;
                         // Direct3D 9 allows multisampling with the discard swap effect alone; the
                         // row before asks for the same sample type without it and is refused.
                         p->SwapEffect = D3DSWAPEFFECT_DISCARD;
                     },
                     D3D_OK},
        CreationCase{"scripted failure",
                     [](auto*, auto*, auto*) { MutableNullDisplay().createDeviceResult = D3DERR_OUTOFVIDEOMEMORY; },
                     D3DERR_OUTOFVIDEOMEMORY}),
    [](const ::testing::TestParamInfo<CreationCase>& info) {
        // Test names may hold letters, digits and underscores, so "listed full-screen mode"
        // becomes "listed_full_screen_mode". A row name with other punctuation needs a further
        // replacement here, and names must still differ after it.
        std::string name = info.param.name;
        for (char& c : name) {
            if (c == ' ' || c == '-')
                c = '_';
        }
        return name;
    });

}  // namespace
}  // namespace d3d9::testing
