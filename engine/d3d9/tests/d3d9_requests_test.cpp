/*
 * Tests the requests the engine sends to the Direct3D 9 driver and the state that opening the
 * driver sets up. A test first shapes the null display's adapters, then opens the driver, and
 * starts it where a device is needed; what a request may do depends on which of these stages has
 * been reached. Adapters have to be changed before the open, because that is when the driver
 * chooses its adapter and surveys modes and multisampling.
 */
#include <cstring>

#include "engine/d3d9/tests/d3d9_driver_fixture.h"

namespace ox::testing {
namespace {

using d3d9::NullAdapter;

TEST_F(D3D9DriverTest, OpenCopiesTheRecordAndWiresTheStandardFunctionSlots)
{
    Open();
    const DeviceRecord& record = engineInstance->deviceRecord;
    EXPECT_EQ(record.requestHandler, &D3D9HandleDeviceRequest);
    EXPECT_FLOAT_EQ(record.defaultGamma, 1.0f);
    EXPECT_FLOAT_EQ(record.zBufferFar, 1.0f);
    ASSERT_NE(record.setRenderState, nullptr);
    ASSERT_NE(record.getRenderState, nullptr);
    EXPECT_STREQ(d3d9Device.name, "D3D9");
    // Slots 0 and 22 refuse; the others are the driver's own functions, distinct from the refusal.
    const StandardFunction refuse = engineInstance->standardFunctions[0];
    EXPECT_EQ(engineInstance->standardFunctions[22], refuse);
    for (int slot = 1; slot < kStandardFunctionCount; ++slot) {
        if (slot != 22) {
            EXPECT_NE(engineInstance->standardFunctions[slot], refuse) << slot;
        }
    }
}

TEST_F(D3D9DriverTest, RequestsAreGatedByTheDriverState)
{
    std::int32_t number = -1;
    VideoMode mode{};
    // Before open only the record, the table, the identifier and the current mode answer.
    for (std::int32_t code : {5, 6, 12, 13, 14, 15, 16, 19, 2, 3, 1, 8, 17}) {
        EXPECT_EQ(Request(code, &mode), 0) << code;
    }
    Open();
    for (std::int32_t code : {9, 18, 20, 21, 23, 100, -1}) {
        EXPECT_EQ(Request(code, &number), 0) << code;
    }
    EXPECT_EQ(Request(kDeviceRequestTextureMemory, &number), 0);  // needs the device
    // Focus is refused while the driver is merely open and accepted once it has started, as the
    // same request shows further down.
    EXPECT_EQ(Request(kDeviceRequestFocus, nullptr, 1), 0);
    EXPECT_EQ(Request(kDeviceRequestNumSubSystems, &number), 1);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(Request(kDeviceRequestMaxTextureSize, &number), 1);
    EXPECT_EQ(number, 4096);
    ASSERT_EQ(EngineStart(), 1);
    EXPECT_EQ(Request(kDeviceRequestTextureMemory, &number), 1);
    // 256 << 20 is 268435456 bytes, which still fits the signed 32-bit result.
    EXPECT_EQ(number, 256 << 20);
    EXPECT_EQ(Request(kDeviceRequestFocus, nullptr, 1), 1);
    // A started driver can be neither started again nor closed; it has to be stopped first.
    EXPECT_EQ(Request(kDeviceRequestStart), 0);
    EXPECT_EQ(Request(kDeviceRequestClose), 0);
}

TEST_F(D3D9DriverTest, DeviceIdentifierWritesExactlyTwoBytes)
{
    // The filler bytes reveal a write wider than 16 bits: a 32-bit store of 2 would turn out[2]
    // and out[3] into 0.
    unsigned char out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    ASSERT_EQ(Request(kDeviceRequestDeviceIdentifier, out), 1);
    std::uint16_t identifier = 0;
    std::memcpy(&identifier, out, 2);
    EXPECT_EQ(identifier, 2);
    EXPECT_EQ(out[2], 0xAA);
    EXPECT_EQ(out[3], 0xAA);
}

TEST_F(D3D9DriverTest, AdapterDescriptionIsCutToTheCallersBuffer)
{
    // Direct3D 9 descriptions have room for 512 characters, so 511 and a terminator is the longest
    // possible.
    Adapter().description = std::string(511, 'x');
    Open();
    struct {
        SubSystemInfo info;
        char canary[16];
    } out;
    // Filling the whole struct means a missing terminator would make strlen run on into the
    // canary, and a write past the info would change the canary's first byte.
    std::memset(&out, 'C', sizeof(out));
    ASSERT_EQ(Request(kDeviceRequestSubSystemInfo, &out.info, 0), 1);
    EXPECT_EQ(std::strlen(out.info.name), sizeof(out.info.name) - 1);
    EXPECT_EQ(out.canary[0], 'C');
}

TEST_F(D3D9DriverTest, AdapterIndexesBeyondTheCountAreRefused)
{
    d3d9::MutableNullDisplay().adapters.push_back(d3d9::DefaultNullAdapter());
    Adapter(1).description = "second";
    Open();
    SubSystemInfo info{};
    // With two adapters, 0 and 1 are valid, so 2 is the first index past the end. Refused
    // selections must leave adapter 0 chosen.
    for (std::int32_t index : {2, 100, -1}) {
        EXPECT_EQ(Request(kDeviceRequestSubSystemInfo, &info, index), 0) << index;
        EXPECT_EQ(Request(kDeviceRequestSelectSubSystem, nullptr, index), 0) << index;
    }
    EXPECT_EQ(d3d9Device.adapter, 0u);
    ASSERT_EQ(Request(kDeviceRequestSubSystemInfo, &info, 1), 1);
    EXPECT_STREQ(info.name, "second");
    ASSERT_EQ(Request(kDeviceRequestSelectSubSystem, nullptr, 1), 1);
    std::int32_t current = -1;
    EXPECT_EQ(Request(kDeviceRequestCurrentSubSystem, &current), 1);
    EXPECT_EQ(current, 1);
}

TEST_F(D3D9DriverTest, OpenTakesTheFirstAdapterWithHardwareCapabilities)
{
    d3d9::MutableNullDisplay().adapters.push_back(d3d9::DefaultNullAdapter());
    Adapter(0).hardwareDevice = false;
    Open();
    EXPECT_EQ(d3d9Device.adapter, 1u);
}

TEST_F(D3D9DriverTest, OpenIsRefusedWithoutAHardwareAdapterOrDirect3D)
{
    Adapter(0).hardwareDevice = false;
    EXPECT_EQ(EngineOpen(&m_params), 0);
    // Hardware support is given back first, so the second refusal can come only from Direct3D
    // being unavailable.
    d3d9::MutableNullDisplay().adapters[0].hardwareDevice = true;
    d3d9::MutableNullDisplay().direct3dAvailable = false;
    EXPECT_EQ(EngineOpen(&m_params), 0);
    EXPECT_EQ(d3d9Device.direct3d, nullptr);
}

// The default adapter lists 800 x 600 X8R8G8B8 at 60 and 75 Hz.
TEST_F(D3D9DriverTest, ModeListHasTheDesktopFirstAndMergesRefreshRates)
{
    Open();
    const std::int32_t count = EngineGetNumVideoModes();
    // One desktop entry and 3 + 4 fullscreen modes make 8, so the valid indexes are 0 to 7.
    ASSERT_EQ(count, 1 + 3 + 4);
    VideoMode mode{};
    ASSERT_NE(EngineGetVideoModeInfo(&mode, 0), nullptr);
    EXPECT_EQ(mode.flags, 0);
    EXPECT_EQ(mode.width, 1024);
    EXPECT_EQ(mode.depth, 32);
    EXPECT_EQ(mode.format, 0x0600);
    // The 60 and 75 Hz variants must appear as one entry that keeps the higher rate; counting the
    // matches catches a duplicate.
    int seen800x600x32 = 0;
    for (std::int32_t index = 1; index < count; ++index) {
        ASSERT_NE(EngineGetVideoModeInfo(&mode, index), nullptr);
        EXPECT_EQ(mode.flags, 1);
        if (mode.width == 800 && mode.depth == 32) {
            ++seen800x600x32;
            EXPECT_EQ(mode.refreshRate, 75);
        }
        if (mode.depth == 16) {
            EXPECT_EQ(mode.format, 0x0200);
        }
    }
    EXPECT_EQ(seen800x600x32, 1);
    EXPECT_EQ(EngineGetVideoModeInfo(&mode, count), nullptr);
}

TEST_F(D3D9DriverTest, DesktopOfAnUnlistedFormatHasNoWindowedEntry)
{
    Adapter().desktopMode.Format = D3DFMT_R8G8B8;
    Open();
    // The desktop entry drops out of the 8, and index 0 is now a fullscreen mode, as its flag
    // shows.
    ASSERT_EQ(EngineGetNumVideoModes(), 7);
    VideoMode mode{};
    ASSERT_NE(EngineGetVideoModeInfo(&mode, 0), nullptr);
    EXPECT_EQ(mode.flags, 1);
}

TEST_F(D3D9DriverTest, UseModeTakesListedIndexesOnlyAndNeverWhileStarted)
{
    Open();
    const std::int32_t count = EngineGetNumVideoModes();
    // The count itself is one past the last index, so it is refused just like -1.
    EXPECT_EQ(Request(kDeviceRequestUseVideoMode, nullptr, count), 0);
    EXPECT_EQ(Request(kDeviceRequestUseVideoMode, nullptr, -1), 0);
    ASSERT_EQ(Request(kDeviceRequestUseVideoMode, nullptr, 1), 1);
    std::int32_t current = -1;
    EXPECT_EQ(Request(kDeviceRequestCurrentVideoMode, &current), 1);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(d3d9Device.chosenMode.flags, 1u);
    // The desktop entry is chosen again so that the start below is windowed. From then on each
    // listed index is refused, even the one in use.
    ASSERT_EQ(Request(kDeviceRequestUseVideoMode, nullptr, 0), 1);
    ASSERT_EQ(EngineStart(), 1);
    for (std::int32_t index = 0; index < count; ++index) {
        EXPECT_EQ(Request(kDeviceRequestUseVideoMode, nullptr, index), 0);
    }
}

TEST_F(D3D9DriverTest, MultisampleSurveyFindsTheLargestTypeAndQualityCount)
{
    // The highest type listed is 4, so the 7 expected below is not a type from this list; it is
    // one more than the 6 quality levels of the nonmaskable type. The survey runs during the open,
    // without a request.
    Adapter().multiSample = {{D3DMULTISAMPLE_NONMASKABLE, 6}, {2, 1}, {4, 1}};
    Open();
    EXPECT_EQ(d3d9Device.multiSample.largestType, 7u);
    EXPECT_EQ(d3d9Device.multiSample.qualityCount, 7u);
    EXPECT_EQ(d3d9Device.multiSample.requestedType, 1u);
}

}  // namespace
}  // namespace ox::testing
