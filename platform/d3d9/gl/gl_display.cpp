/*
 * Turns a probe report and SDL's view of display 0 into the adapter description that the null back
 * end checks calls against. GlAdapter fills it: GlCaps supplies the capabilities, SdlModes the
 * mode list, and RefreshRate replaces rates SDL does not know. The format lists are fixed except
 * for DXT, which depends on the report. Display queries run only once SDL's video subsystem is up;
 * before that a default desktop mode is used, so the result has at least one mode either way.
 */
#include "platform/d3d9/gl/gl_display.h"

#include <SDL.h>

#include <algorithm>

namespace d3d9 {

namespace {

// Used where SDL reports a rate of 0, its value for an unspecified rate, and for the default
// desktop mode.
constexpr UINT kFallbackRefreshRate = 60;
// The point size claimed at most, and never more than OpenGL draws.
constexpr float kLargestPointSize = 64.0f;

// The structure starts zeroed, so a capability not set here is reported as absent. Only the
// anisotropic filters and maximum, the texture size and the point size follow the report; the rest
// is the same on every machine.
D3DCAPS9 GlCaps(const GlReport& report)
{
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.Caps2 = D3DCAPS2_CANAUTOGENMIPMAP;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_WFOG;
    caps.TextureCaps = D3DPTEXTURECAPS_ALPHAPALETTE | D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    DWORD filters = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                    D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    // A maximum of 1 means no anisotropy, so the filter flags appear only above it. MaxAnisotropy
    // below is held to at least 1 for the same reason.
    if (report.maxAnisotropy > 1.0f) {
        filters |= D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    }
    caps.TextureFilterCaps = filters;
    caps.CubeTextureFilterCaps = filters;
    caps.StretchRectFilterCaps =
        D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    // Width and height share one limit: a reported 16384 is claimed as 8192, and a report of 0
    // still gives 256.
    const DWORD side = static_cast<DWORD>(std::clamp(report.maxTextureSize, 256, 8192));
    caps.MaxTextureWidth = side;
    caps.MaxTextureHeight = side;
    caps.MaxAnisotropy = static_cast<DWORD>(std::max(1.0f, report.maxAnisotropy));
    caps.FVFCaps = 8;
    caps.TextureOpCaps = D3DTEXOPCAPS_MODULATE2X;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 8;
    caps.MaxActiveLights = 8;
    caps.MaxUserClipPlanes = 6;
    caps.MaxPointSize = std::clamp(report.maxPointSize, 1.0f, kLargestPointSize);
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 16;
    caps.MaxStreamStride = 255;
    // What the shader translation runs: vertex shaders 2.0 without flow control (so vs_2_x is not
    // claimed), pixel shaders up to 1.4. The fixed-function combiners have no multiply-add.
    caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
    caps.MaxVertexShaderConst = 256;
    caps.VS20Caps.DynamicFlowControlDepth = 0;
    caps.VS20Caps.NumTemps = 12;
    caps.VS20Caps.StaticFlowControlDepth = 0;
    caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
    caps.PixelShader1xMaxValue = 8.0f;
    caps.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET;
    caps.DeclTypes = D3DDTCAPS_UBYTE4;
    caps.NumSimultaneousRTs = 1;
    return caps;
}

UINT RefreshRate(const SDL_DisplayMode& mode)
{
    return mode.refresh_rate > 0 ? static_cast<UINT>(mode.refresh_rate) : kFallbackRefreshRate;
}

// Lists display 0's modes twice, first as R5G6B5 and then as X8R8G8B8. SDL sorts its modes from
// largest to smallest, so walking the indices backwards puts the smallest size first within each
// format. If SDL returns an error instead of a count, the loop does not run and the list stays
// empty.
std::vector<D3DDISPLAYMODE> SdlModes()
{
    std::vector<D3DDISPLAYMODE> modes;
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) {
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = count - 1; i >= 0; --i) {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(0, i, &mode) != 0) {
                continue;
            }
            const D3DDISPLAYMODE entry{static_cast<UINT>(mode.w), static_cast<UINT>(mode.h), RefreshRate(mode), format};
            // SDL can list one size and rate several times with different pixel formats, which
            // this entry replaces with its own. Two 1920x1080 modes at 60 Hz therefore become one
            // entry per format here.
            const bool listed = std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& m) {
                return m.Width == entry.Width && m.Height == entry.Height && m.RefreshRate == entry.RefreshRate &&
                       m.Format == entry.Format;
            });
            if (!listed) {
                modes.push_back(entry);
            }
        }
    }
    return modes;
}

}  // namespace

// The report decides the name, part of the capabilities and the DXT formats; the modes come from
// SDL at the time of the call, so a later change of the desktop mode is not reflected in the
// returned adapter.
NullAdapter GlAdapter(const GlReport& report)
{
    NullAdapter adapter;
    adapter.description = report.renderer.empty() ? "OpenGL" : "OpenGL: " + report.renderer;
    adapter.caps = GlCaps(report);
    SDL_DisplayMode desktop{};
    // Stays in place when SDL's video subsystem is not running or the desktop query fails.
    adapter.desktopMode = D3DDISPLAYMODE{1024, 768, kFallbackRefreshRate, D3DFMT_X8R8G8B8};
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        adapter.desktopMode = D3DDISPLAYMODE{static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h),
                                             RefreshRate(desktop), D3DFMT_X8R8G8B8};
    }
    adapter.modes = SDL_WasInit(SDL_INIT_VIDEO) ? SdlModes() : std::vector<D3DDISPLAYMODE>{};
    // Keeps the list from being empty; this single mode is in X8R8G8B8 only.
    if (adapter.modes.empty()) {
        adapter.modes.push_back(adapter.desktopMode);
    }
    adapter.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
                              D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_R8G8B8, D3DFMT_L8,       D3DFMT_A8L8,
                              D3DFMT_A8,       D3DFMT_P8,       D3DFMT_A8P8,   D3DFMT_V8U8,     D3DFMT_Q8W8V8U8};
    if (report.s3tc) {
        for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5}) {
            adapter.textureFormats.push_back(format);
        }
    }
    // Copied after the DXT formats are appended, so cube textures offer them under the same
    // condition.
    adapter.cubeTextureFormats = adapter.textureFormats;
    adapter.renderTargetFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5};
    adapter.depthStencilFormats = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8};
    adapter.autoGenMipmapFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    adapter.backBufferFormats = {
        {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8}, {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}, {D3DFMT_R5G6B5, D3DFMT_R5G6B5}};
    // 256 shifted left by 20 is 268,435,456 bytes, a fixed figure that is not measured.
    adapter.availableTextureMemory = 256u << 20;
    return adapter;
}

}  // namespace d3d9
