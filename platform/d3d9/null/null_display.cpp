/*
 * Keeps the one display that the null back end reports from, and builds the capable default it
 * starts with. Readers, in-place edits, replacement and scoped replacement all reach the same
 * object through Current, so a change shows at the next read. Adapter lookups return pointers into
 * that object's list, so they must not be kept across a replacement or a change of the list.
 * Nothing here locks, so changes and reads from several threads need ordering by the caller.
 */
#include "platform/d3d9/null/null_display.h"

#include <utility>

namespace d3d9 {

namespace {

// Starts from an all-zero structure, so a capability that is not set here reads as absent. Code
// that begins to test another field needs it added here.
D3DCAPS9 CapableCaps()
{
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.Caps2 = D3DCAPS2_CANAUTOGENMIPMAP;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
    caps.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_WFOG;
    caps.TextureCaps = D3DPTEXTURECAPS_ALPHAPALETTE | D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    const DWORD filters = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
                          D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                          D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    caps.TextureFilterCaps = filters;
    caps.CubeTextureFilterCaps = filters;
    caps.StretchRectFilterCaps =
        D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    caps.MaxTextureWidth = 4096;
    caps.MaxTextureHeight = 4096;
    caps.MaxAnisotropy = 16;
    // The low word of FVFCaps is a count, not flags: 8 texture coordinate sets, in step with the 8
    // blend stages below.
    caps.FVFCaps = D3DFVFCAPS_PSIZE | 8;
    caps.TextureOpCaps = 0x03FFFFFF;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 8;
    caps.MaxActiveLights = 8;
    caps.MaxUserClipPlanes = 6;
    caps.MaxPointSize = 64.0f;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 16;
    caps.MaxStreamStride = 255;
    caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
    caps.MaxVertexShaderConst = 256;
    caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
    caps.PixelShader1xMaxValue = 8.0f;
    caps.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET;
    caps.DeclTypes = 0x3FF;
    caps.NumSimultaneousRTs = 4;
    return caps;
}

// The display is built on the first call, so static initializers elsewhere can use it whatever
// order they run in.
NullDisplay& Current()
{
    static NullDisplay display = DefaultNullDisplay();
    return display;
}

}  // namespace

// Fields left alone keep their defaults from the structure: both ids are zero and hardwareDevice
// is true.
NullAdapter DefaultNullAdapter()
{
    NullAdapter adapter;
    adapter.description = "Null display adapter";
    adapter.caps = CapableCaps();
    adapter.desktopMode = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
    // Order matters, because modes are numbered within one format. X8R8G8B8 has five here, and its
    // index 2 is 800 x 600 at 75 Hz; R5G6B5 has three.
    adapter.modes = {
        {640, 480, 60, D3DFMT_R5G6B5},    {800, 600, 60, D3DFMT_R5G6B5},     {1024, 768, 60, D3DFMT_R5G6B5},
        {640, 480, 60, D3DFMT_X8R8G8B8},  {800, 600, 60, D3DFMT_X8R8G8B8},   {800, 600, 75, D3DFMT_X8R8G8B8},
        {1024, 768, 60, D3DFMT_X8R8G8B8}, {1280, 1024, 60, D3DFMT_X8R8G8B8},
    };
    adapter.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,
                              D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_L8,       D3DFMT_A8L8,
                              D3DFMT_A8,       D3DFMT_V8U8,     D3DFMT_Q8W8V8U8, D3DFMT_DXT1,
                              D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,     D3DFMT_DXT5};
    adapter.cubeTextureFormats = adapter.textureFormats;
    adapter.renderTargetFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5};
    adapter.depthStencilFormats = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8};
    adapter.depthTextureFormats = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8};
    adapter.autoGenMipmapFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    // Each pair is display format first, then back buffer: an X8R8G8B8 display takes a back buffer
    // with or without alpha, while R5G6B5 takes only its own format.
    adapter.backBufferFormats = {{D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8},
                                 {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
                                 {D3DFMT_R5G6B5, D3DFMT_R5G6B5},
                                 {D3DFMT_A2R10G10B10, D3DFMT_A2R10G10B10}};
    adapter.multiSample = {{D3DMULTISAMPLE_NONMASKABLE, 2}, {2, 1}, {4, 1}};
    // 256 shifted left by 20 is 268,435,456 bytes, which still fits a 32-bit UINT.
    adapter.availableTextureMemory = 256u << 20;
    return adapter;
}

NullDisplay DefaultNullDisplay()
{
    NullDisplay display;
    display.adapters.push_back(DefaultNullAdapter());
    return display;
}

const NullDisplay& CurrentNullDisplay()
{
    return Current();
}

// Edits made through this reference last until the display is replaced; a ScopedNullDisplay around
// them undoes them at its end.
NullDisplay& MutableNullDisplay()
{
    return Current();
}

void SetNullDisplay(NullDisplay display)
{
    Current() = std::move(display);
}

// The exchange installs the new display and saves the old one in a single step. Nested scopes must
// end in reverse order of their start, or an outer display comes back too early.
ScopedNullDisplay::ScopedNullDisplay(NullDisplay display) : m_previous(std::exchange(Current(), std::move(display))) {}

// Whatever is current is overwritten, including edits and SetNullDisplay calls made during the
// scope.
ScopedNullDisplay::~ScopedNullDisplay()
{
    Current() = std::move(m_previous);
}

const NullAdapter* FindNullAdapter(UINT adapter)
{
    const NullDisplay& display = Current();
    return adapter < display.adapters.size() ? &display.adapters[adapter] : nullptr;
}

}  // namespace d3d9
