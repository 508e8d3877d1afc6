/*
 * Checks that the null Direct3D 9 object answers enumeration, capability and format queries from
 * the adapter descriptions in the display that the fixture exposes. The scripted fixture replaces
 * the adapter list, then creates the IDirect3D9 object that its tests query. The later tests
 * create that object over the adapters left by the base fixture and ask adapter 0 about formats,
 * multisampling and depth matches. Only one test goes on to create a device; the rest stop at the
 * IDirect3D9 level.
 */
#include "platform/d3d9/tests/null_device_fixture.h"

#include <string>

namespace d3d9::testing {
namespace {

class ScriptedAdapterTest : public NullDeviceTest {
protected:
    void SetUp() override
    {
        NullDeviceTest::SetUp();
        // Both adapters start as copies of the default one, so a test that fails points at one of
        // the few fields changed here.
        NullAdapter software = DefaultNullAdapter();
        software.hardwareDevice = false;
        NullAdapter quirky = DefaultNullAdapter();
        quirky.description = "Quirky adapter";
        quirky.vendorId = 0x1002;
        quirky.deviceId = 0x5157;
        quirky.desktopMode = D3DDISPLAYMODE{800, 600, 75, D3DFMT_R5G6B5};
        // The two R5G6B5 modes differ only in refresh rate, which is how a test can tell which
        // index within the format it was given.
        quirky.modes = {{640, 480, 60, D3DFMT_R5G6B5}, {640, 480, 85, D3DFMT_R5G6B5}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
        quirky.caps.MaxTextureWidth = 1024;
        // The position in the list is the adapter ordinal: software is 0 and quirky is 1. The list
        // must be in place before Direct3DCreate9 so that the new object starts out with these
        // adapters.
        MutableNullDisplay().adapters = {software, quirky};
        m_direct3d = Ref<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
        ASSERT_TRUE(m_direct3d);
    }
};

TEST_F(ScriptedAdapterTest, AnswersAdaptersModesAndCapabilitiesFromTheDescription)
{
    EXPECT_EQ(m_direct3d->GetAdapterCount(), 2u);

    D3DCAPS9 caps{};
    // Ordinal 0 exists but has no hardware device, so the answer is D3DERR_NOTAVAILABLE. Ordinal 2
    // is past the end of the two adapters and gives D3DERR_INVALIDCALL instead; callers can tell
    // the two apart.
    EXPECT_EQ(m_direct3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3DERR_NOTAVAILABLE);
    ASSERT_EQ(m_direct3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.MaxTextureWidth, 1024u);
    EXPECT_EQ(caps.AdapterOrdinal, 1u);
    EXPECT_EQ(m_direct3d->GetDeviceCaps(2, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);

    D3DADAPTER_IDENTIFIER9 identifier{};
    ASSERT_EQ(m_direct3d->GetAdapterIdentifier(1, 0, &identifier), D3D_OK);
    EXPECT_EQ(std::string(identifier.Description), "Quirky adapter");
    EXPECT_EQ(identifier.VendorId, 0x1002u);
    EXPECT_EQ(identifier.DeviceId, 0x5157u);

    // Modes are counted per format: of the three scripted modes two are R5G6B5 and one is
    // X8R8G8B8. A format without modes counts as zero and is not an error.
    EXPECT_EQ(m_direct3d->GetAdapterModeCount(1, D3DFMT_R5G6B5), 2u);
    EXPECT_EQ(m_direct3d->GetAdapterModeCount(1, D3DFMT_X8R8G8B8), 1u);
    EXPECT_EQ(m_direct3d->GetAdapterModeCount(1, D3DFMT_A2R10G10B10), 0u);
    D3DDISPLAYMODE mode{};
    // The index runs within the modes of the requested format. Index 1 is therefore the 85 Hz
    // mode, and index 2 is one past the end even though the adapter has three modes in all.
    ASSERT_EQ(m_direct3d->EnumAdapterModes(1, D3DFMT_R5G6B5, 1, &mode), D3D_OK);
    EXPECT_EQ(mode.RefreshRate, 85u);
    EXPECT_EQ(m_direct3d->EnumAdapterModes(1, D3DFMT_R5G6B5, 2, &mode), D3DERR_INVALIDCALL);
    // No 800 x 600 mode is in the mode list, so this answer can only come from desktopMode.
    ASSERT_EQ(m_direct3d->GetAdapterDisplayMode(1, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 800u);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
}

TEST_F(ScriptedAdapterTest, CannotCreateADeviceOnAnAdapterWithoutAHardwareDevice)
{
    D3DPRESENT_PARAMETERS parameters = WindowedParameters();
    // Matches the desktop format of the quirky adapter, so that adapter 1 has no reason to refuse
    // the device. The same parameters go to both calls, which leaves the adapter ordinal as the
    // only difference.
    parameters.BackBufferFormat = D3DFMT_R5G6B5;
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(
        m_direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
        D3DERR_NOTAVAILABLE);
    ASSERT_EQ(
        m_direct3d->CreateDevice(1, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
        D3D_OK);
    EXPECT_EQ(NullDevice::From(device)->Adapter(), 1u);
    device->Release();
}

// One CheckDeviceFormat question in the order of the call's arguments, followed by the answer
// expected from adapter 0.
struct FormatCase {
    D3DFORMAT adapterFormat;
    DWORD usage;
    D3DRESOURCETYPE type;
    D3DFORMAT format;
    HRESULT expected;
};

class FormatCheckTest : public NullDeviceTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatCheckTest, AnswersFromTheAdapterFormatLists)
{
    m_direct3d = Ref<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    const FormatCase& c = GetParam();
    EXPECT_EQ(m_direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, c.adapterFormat, c.usage, c.type, c.format), c.expected);
}

// D3DOK_NOAUTOGEN is a success code: A4R4G4B4 can be a texture, but its mip levels are not
// generated. The last row shows that an adapter format that is not accepted gives
// D3DERR_INVALIDCALL, while an unsupported resource format gives D3DERR_NOTAVAILABLE.
INSTANTIATE_TEST_SUITE_P(
    DefaultAdapter, FormatCheckTest,
    ::testing::Values(
        FormatCase{D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3D_OK},
        FormatCase{D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_P8, D3DERR_NOTAVAILABLE},
        FormatCase{D3DFMT_X8R8G8B8, D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        FormatCase{D3DFMT_X8R8G8B8, D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, D3DOK_NOAUTOGEN},
        FormatCase{D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, D3DERR_NOTAVAILABLE},
        FormatCase{D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
        FormatCase{D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32, D3DERR_NOTAVAILABLE},
        FormatCase{D3DFMT_R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3DERR_INVALIDCALL}));

TEST_F(NullDeviceTest, AnswersBackBufferMultisampleAndDepthMatchChecks)
{
    m_direct3d = Ref<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    EXPECT_EQ(m_direct3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, TRUE), D3D_OK);
    // The back buffer format is the one accepted above; only the adapter format changes, so the
    // refusal is about the pairing of the two.
    EXPECT_EQ(m_direct3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_A8R8G8B8, TRUE),
              D3DERR_NOTAVAILABLE);

    DWORD quality = 0;
    EXPECT_EQ(m_direct3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                     D3DMULTISAMPLE_NONMASKABLE, &quality),
              D3D_OK);
    EXPECT_EQ(quality, 2u);
    EXPECT_EQ(m_direct3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, 8, &quality),
              D3DERR_NOTAVAILABLE);

    EXPECT_EQ(m_direct3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D24S8),
              D3D_OK);
    EXPECT_EQ(m_direct3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D32),
              D3DERR_NOTAVAILABLE);
}

}  // namespace
}  // namespace d3d9::testing
