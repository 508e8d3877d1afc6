/*
 * Runs the D3D9 engine driver through the engine's own calls and through raw device requests. The
 * fixture takes the engine from driver to init to open, and TearDown goes back down the same
 * steps, with the global engineInstance telling how far a test got. The last test uses no fixture,
 * so it calls the request handler without an engine opened by SetUp.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/d3d9/d3d9_device.h"

namespace ox {
namespace {

// The engine on the driver, opened on a window as the shell opens it.
class D3D9DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineSetDriver(D3D9GetEngineDriver());
        ASSERT_EQ(EngineInit(nullptr, 0, 0x400000), 1);
        ASSERT_EQ(EngineOpen(&params_), 1);
    }

    void TearDown() override
    {
        // Close is refused while the engine runs, so a test that started it needs the stop first.
        if (engineInstance->state == kEngineStateStarted) {
            EXPECT_EQ(EngineStop(), 1);
        }
        EXPECT_EQ(EngineClose(), 1);
        EXPECT_EQ(EngineTerm(), 1);
    }

    EngineOpenParams params_{reinterpret_cast<void*>(0x10)};
};

TEST_F(D3D9DeviceTest, OpenCopiesTheRecordAndFillsEveryStandardFunctionSlot)
{
    EXPECT_EQ(engineInstance->deviceRecord.requestHandler, &D3D9HandleDeviceRequest);
    EXPECT_FLOAT_EQ(engineInstance->deviceRecord.defaultGamma, 1.0f);
    EXPECT_FLOAT_EQ(engineInstance->deviceRecord.zBufferFar, 1.0f);
    for (StandardFunction slot : engineInstance->standardFunctions) {
        ASSERT_NE(slot, nullptr);
        // The engine is open but not started, and still each slot can be called and answers 0,
        // even with null arguments.
        EXPECT_EQ(slot(nullptr, nullptr, 0), 0);
    }
}

TEST_F(D3D9DeviceTest, ShellDeviceSelectionFindsOneSubSystemAndOneWindowedMode)
{
    SubSystemInfo info{};
    ASSERT_EQ(EngineGetNumSubSystems(), 1);
    ASSERT_EQ(EngineGetSubSystemInfo(&info, 0), &info);
    EXPECT_STREQ(info.name, "D3D9");
    EXPECT_EQ(EngineGetCurrentSubSystem(), 0);
    EXPECT_EQ(EngineSetSubSystem(0), 1);
    ASSERT_EQ(EngineGetNumVideoModes(), 1);
    VideoMode mode{};
    ASSERT_EQ(EngineGetVideoModeInfo(&mode, 0), &mode);
    EXPECT_EQ(mode.flags & kVideoModeFullScreen, 0);
    EXPECT_GT(mode.width, 0);
    EXPECT_EQ(mode.depth, 32);
    // Mode 0 is the whole list, so 1 is the first index past its end: the query answers null and
    // the selection 0.
    EXPECT_EQ(EngineGetVideoModeInfo(&mode, 1), nullptr);
    EXPECT_EQ(EngineSetVideoMode(1), 0);
    EXPECT_EQ(EngineSetVideoMode(0), 1);
    EXPECT_EQ(EngineGetCurrentVideoMode(), 0);
}

TEST_F(D3D9DeviceTest, StartedDeviceRefusesModeChangesAndCloseUntilStopped)
{
    EXPECT_EQ(EngineSetFocus(1), 0);  // no device yet
    ASSERT_EQ(EngineStart(), 1);
    EXPECT_EQ(EngineSetFocus(1), 1);
    EXPECT_EQ(EngineSetVideoMode(0), 0);
    // The handler is called directly here, so the refusals come from the driver itself and not
    // from a check in the engine.
    EXPECT_EQ(D3D9HandleDeviceRequest(kDeviceRequestClose, nullptr, nullptr, 0), 0);
    EXPECT_EQ(D3D9HandleDeviceRequest(kDeviceRequestStart, nullptr, nullptr, 0), 0);
}

TEST(D3D9DriverTest, RequestsBeforeOpenAreRefused)
{
    VideoMode mode{};
    EXPECT_EQ(D3D9HandleDeviceRequest(kDeviceRequestStart, nullptr, nullptr, 0), 0);
    EXPECT_EQ(D3D9HandleDeviceRequest(kDeviceRequestVideoModeInfo, &mode, nullptr, 0), 0);
    EXPECT_EQ(D3D9HandleDeviceRequest(kDeviceRequestOpen, nullptr, nullptr, 0), 0);
    EXPECT_EQ(D3D9RasterPluginAttach(), 1);
}

}  // namespace
}  // namespace ox
