/*
 * Checks how the driver fills in its present parameters and how the engine's start creates the
 * device, over a null back end whose adapter can be scripted. The parameter tests open the engine
 * first, call the setup directly through ParametersFor and also look at what that call leaves in
 * d3d9Device. The start tests go on to create the device and read the flags and parameters the
 * null device was given. The last test swaps the engine's allocator for a watcher, so that a
 * failure can be set off in the middle of a start, when the device already exists.
 */
#include <cstddef>
#include <iterator>

#include "engine/core/memory.h"
#include "engine/core/raster.h"
#include "engine/d3d9/d3d9_immediate_2d.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_present_parameters.h"
#include "engine/d3d9/tests/d3d9_driver_fixture.h"
#include "platform/win32/window.h"

namespace ox::testing {
namespace {

// The owner id in the hints of the driver's raster records, the first of which the start makes
// once the device exists.
constexpr MemoryHint kDriverRasterOwner = 0x411;
// The owner id sits in the low 16 bits of a hint, so a hint such as 0x30411 still counts as the
// driver's raster owner.
constexpr MemoryHint kOwnerMask = 0xFFFF;

// Run once, at the start's first raster-record allocation; false makes that allocation fail.
bool (*onRasterRecord)() = nullptr;
// The allocator the watcher passes calls on to. It has to be stored before the watcher is
// installed, or the first allocation would call through null.
void* (*engineAlloc)(std::size_t size, MemoryHint hint) = nullptr;

// Passes every request on to the real allocator, except that the first one with the driver's
// raster owner runs the pending action, which may refuse it by returning null.
void* WatchRasterRecords(std::size_t size, MemoryHint hint)
{
    if ((hint & kOwnerMask) == kDriverRasterOwner && onRasterRecord != nullptr) {
        // The action is cleared before it runs, so it acts once and later raster records go
        // straight through. The test also reads the null pointer as proof that the start got this
        // far.
        const auto act = onRasterRecord;
        onRasterRecord = nullptr;
        if (!act()) {
            return nullptr;
        }
    }
    return engineAlloc(size, hint);
}

// The structure is zeroed first, so a field the setup leaves alone reads as 0. The call also
// writes to d3d9Device, for instance whether the chosen depth format has stencil bits.
D3DPRESENT_PARAMETERS ParametersFor(const D3D9VideoMode& mode, D3DFORMAT desktop)
{
    D3DPRESENT_PARAMETERS parameters{};
    D3D9SetupPresentParameters(mode, desktop, &parameters);
    return parameters;
}

TEST_F(D3D9DriverTest, WindowedParametersCopyOnTheDesktopFormatWithAnAlphaBackBuffer)
{
    Open();
    // The last field of the mode is 0 for a window and 1 for full screen. A windowed setup ignores
    // the mode's 1024 and 60: both come out as 0, which leaves the width to the window.
    const D3DPRESENT_PARAMETERS parameters =
        ParametersFor(D3D9VideoMode{1024, 768, 60, D3DFMT_X8R8G8B8, 0}, D3DFMT_X8R8G8B8);
    EXPECT_TRUE(parameters.Windowed);
    EXPECT_EQ(parameters.SwapEffect, D3DSWAPEFFECT_COPY);
    EXPECT_EQ(parameters.BackBufferFormat, D3DFMT_A8R8G8B8);
    EXPECT_EQ(parameters.BackBufferWidth, 0u);
    EXPECT_EQ(parameters.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(parameters.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(parameters.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_TRUE(d3d9Device.depthHasStencil);
    EXPECT_EQ(parameters.MultiSampleType, D3DMULTISAMPLE_NONE);
}

// Direct3D takes a back-buffer size of 0 from the window's client area, which is no use when that
// area has no width. The setup then asks for a width of 1 but leaves the height at 0.
TEST_F(D3D9DriverTest, WindowWithoutWidthGetsABackBufferOfWidthOne)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.lpszClassName = "D3D9DriverTestWindow";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    const HWND window =
        CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The setup measures this window, so the handle must be in place before the engine opens.
    m_params.windowHandle = window;
    Open();
    const D3DPRESENT_PARAMETERS parameters =
        ParametersFor(D3D9VideoMode{1024, 768, 60, D3DFMT_X8R8G8B8, 0}, D3DFMT_X8R8G8B8);
    EXPECT_EQ(parameters.BackBufferWidth, 1u);
    EXPECT_EQ(parameters.BackBufferHeight, 0u);
    // The window goes first, because Windows does not unregister a class that still has a window.
    DestroyWindow(window);
    UnregisterClassA(windowClass.lpszClassName, nullptr);
}

TEST_F(D3D9DriverTest, FullScreenParametersFlipInTheModesFormat)
{
    // The list holds a single pair, so X8R8G8B8 is the only back-buffer format the adapter
    // accepts.
    Adapter().backBufferFormats = {{D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8}};
    Open();
    const D3DPRESENT_PARAMETERS parameters =
        ParametersFor(D3D9VideoMode{800, 600, 75, D3DFMT_X8R8G8B8, 1}, D3DFMT_X8R8G8B8);
    EXPECT_FALSE(parameters.Windowed);
    EXPECT_EQ(parameters.SwapEffect, D3DSWAPEFFECT_FLIP);
    EXPECT_EQ(parameters.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(parameters.BackBufferWidth, 800u);
    EXPECT_EQ(parameters.FullScreen_RefreshRateInHz, 75u);
}

TEST_F(D3D9DriverTest, DepthFormatFallsBackAlongItsList)
{
    struct Case {
        std::vector<D3DFORMAT> depthFormats;
        D3DFORMAT backBuffer;
        D3DFORMAT expected;
        bool stencil;
    };
    // The cases show the order of preference: D32 wins over D24X8, and D15S1 over D16. An adapter
    // that offers nothing still gets D16, and a 16-bit back buffer gets D16 even though D24S8 is
    // on offer.
    const Case cases[] = {
        {{D3DFMT_D24X8, D3DFMT_D16}, D3DFMT_X8R8G8B8, D3DFMT_D24X8, false},
        {{D3DFMT_D32, D3DFMT_D24X8}, D3DFMT_X8R8G8B8, D3DFMT_D32, false},
        {{D3DFMT_D15S1, D3DFMT_D16}, D3DFMT_X8R8G8B8, D3DFMT_D15S1, true},
        {{}, D3DFMT_X8R8G8B8, D3DFMT_D16, false},
        {{D3DFMT_D24S8, D3DFMT_D16}, D3DFMT_R5G6B5, D3DFMT_D16, false},
    };
    Open();
    for (const Case& c : cases) {
        // The adapter is scripted anew after Open, which works because each setup call asks it
        // again. The depth texture formats are emptied so that the choice rests on the
        // depth-stencil list alone.
        Adapter().depthStencilFormats = c.depthFormats;
        Adapter().depthTextureFormats.clear();
        Adapter().backBufferFormats = {{c.backBuffer, c.backBuffer}};
        const D3DPRESENT_PARAMETERS parameters = ParametersFor(D3D9VideoMode{0, 0, 0, c.backBuffer, 0}, c.backBuffer);
        EXPECT_EQ(parameters.AutoDepthStencilFormat, c.expected) << c.expected;
        EXPECT_EQ(d3d9Device.depthHasStencil, c.stencil) << c.expected;
    }
}

// The adapter knows only the non-maskable type, so the request for type 4 cannot be met as asked,
// and level 3 comes out as quality 1. Direct3D allows multisampling with the discard swap effect
// only, hence no copy here although the mode is windowed.
TEST_F(D3D9DriverTest, RequestedMultisamplingFallsBackToNonMaskableAndDiscards)
{
    Adapter().multiSample = {{D3DMULTISAMPLE_NONMASKABLE, 4}};
    Open();
    d3d9Device.multiSample.requestedType = 4;
    d3d9Device.multiSample.requestedLevel = 3;
    const D3DPRESENT_PARAMETERS parameters = ParametersFor(D3D9VideoMode{0, 0, 0, D3DFMT_X8R8G8B8, 0}, D3DFMT_X8R8G8B8);
    EXPECT_EQ(parameters.MultiSampleType, D3DMULTISAMPLE_NONMASKABLE);
    EXPECT_EQ(parameters.MultiSampleQuality, 1u);
    EXPECT_EQ(parameters.SwapEffect, D3DSWAPEFFECT_DISCARD);
}

TEST_F(D3D9DriverTest, StartAsksForHardwareProcessingOnAPureDevice)
{
    Start();
    EXPECT_EQ(Null().BehaviorFlags(), D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE);
    EXPECT_TRUE(Null().PresentParameters().Windowed);
    EXPECT_NE(d3d9Device.caps.DevCaps2 & D3DDEVCAPS2_STREAMOFFSET, 0u);
    EXPECT_NE(d3d9Device.backBuffer, nullptr);
    EXPECT_NE(d3d9Device.depthStencil, nullptr);
    EXPECT_NE(d3d9Immediate2D.indices, nullptr);
    // The restore list takes an entry only while its module is open, so a 1 shows that the start
    // opened it. The probe lives on the stack and must leave the list before the test returns.
    Raster probe{};
    EXPECT_EQ(D3D9RestoreListAdd(&probe), 1);
    D3D9RestoreListRemove(&probe);
}

TEST_F(D3D9DriverTest, FullScreenModeStartsInThatMode)
{
    Adapter().backBufferFormats = {{D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8}};
    Open();
    const std::int32_t last = EngineGetNumVideoModes() - 1;
    VideoMode mode{};
    ASSERT_NE(EngineGetVideoModeInfo(&mode, last), nullptr);
    // The mode is chosen between Open and the start, because the start creates the device in the
    // mode set by then.
    ASSERT_EQ(EngineSetVideoMode(last), 1);
    ASSERT_EQ(EngineStart(), 1);
    EXPECT_FALSE(Null().PresentParameters().Windowed);
    EXPECT_EQ(Null().PresentParameters().BackBufferWidth, static_cast<UINT>(mode.width));
    EXPECT_EQ(Null().PresentParameters().SwapEffect, D3DSWAPEFFECT_FLIP);
}

TEST_F(D3D9DriverTest, StartWithoutHardwareLightingProcessesVerticesInSoftware)
{
    // Without the hardware transform and lighting bit the pure-device flag has to go as well,
    // since Direct3D accepts it only together with hardware vertex processing.
    Adapter().caps.DevCaps = 0;
    Start();
    EXPECT_EQ(Null().BehaviorFlags(), D3DCREATE_SOFTWARE_VERTEXPROCESSING);
}

// The adapter is recognised by its vendor and device ids together. The bit is missing from the
// driver's own copy of the caps, the one a plain start shows with the bit set.
TEST_F(D3D9DriverTest, TheOneAdapterWithBrokenStreamOffsetsNeverReportsThem)
{
    Adapter().vendorId = 0x1002;
    Adapter().deviceId = 0x5157;
    Start();
    EXPECT_EQ(d3d9Device.caps.DevCaps2 & D3DDEVCAPS2_STREAMOFFSET, 0u);
}

TEST_F(D3D9DriverTest, FailedDeviceCreationRefusesStart)
{
    d3d9::MutableNullDisplay().createDeviceResult = D3DERR_NOTAVAILABLE;
    Open();
    EXPECT_EQ(EngineStart(), 0);
    EXPECT_EQ(d3d9Device.device, nullptr);
    EXPECT_FALSE(d3d9Device.started);
}

// Each module the start opens may fail, or the device calls behind them; the start then fails and
// closes what it had opened.
TEST_F(D3D9DriverTest, FailingStartModulesFailTheStartAndAreUndone)
{
    // The first action refuses the allocation itself. The others let it through and make the next
    // call of one device method fail, so the start breaks at a later step. None captures anything,
    // which lets them convert to plain function pointers.
    bool (*const failures[])() = {
        [] { return false; },
        [] {
            Null().FailNextCalls("CreateIndexBuffer", D3DERR_OUTOFVIDEOMEMORY);
            return true;
        },
        [] {
            Null().FailNextCalls("SetRenderState", E_FAIL);
            return true;
        },
        [] {
            Null().FailNextCalls("CreateVertexBuffer", E_OUTOFMEMORY);
            return true;
        },
    };
    Open();
    MemoryFunctions& memory = *EngineGetMemoryFunctions();
    engineAlloc = memory.alloc;
    // The engine hands out a pointer to its live function table, so this assignment takes effect
    // for the allocations that follow.
    memory.alloc = &WatchRasterRecords;
    for (std::size_t i = 0; i < std::size(failures); ++i) {
        onRasterRecord = failures[i];
        EXPECT_EQ(EngineStart(), 0) << i;
        // Null here means the action ran, so the start failed at or after the raster record and
        // not before it.
        EXPECT_EQ(onRasterRecord, nullptr) << i;
        EXPECT_EQ(d3d9Device.device, nullptr) << i;
        EXPECT_FALSE(d3d9Device.started) << i;
        EXPECT_EQ(d3d9Immediate2D.indices, nullptr) << i;
        EXPECT_EQ(d3d9Immediate2D.declaration, nullptr) << i;
        Raster probe{};
        EXPECT_EQ(D3D9RestoreListAdd(&probe), 0) << i;
    }
    memory.alloc = engineAlloc;
    // With the allocator restored a start succeeds, so the four undone ones left nothing behind
    // that blocks another.
    EXPECT_EQ(EngineStart(), 1);
}

}  // namespace
}  // namespace ox::testing
