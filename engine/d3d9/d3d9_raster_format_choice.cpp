/*
 * Asks the current Direct3D 9 device what it can hold and turns a raster request into the format
 * word the raster gets. The checks query the adapter, device type and display mode kept in
 * d3d9Device, so that state must be filled in before they are called. The choosers take the pixel
 * nibble of the request and step down to a simpler format when a check refuses.
 * D3D9RasterChooseFormat picks the chooser by raster type, and D3D9RasterSetFormat packs a word
 * with type and flags into a raster's byte fields.
 */
#include "engine/d3d9/d3d9_raster_format_choice.h"

#include <algorithm>

#include "engine/core/error.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_pixel_formats.h"
#include "platform/win32/window.h"

namespace ox {

namespace {

D3DFORMAT AdapterFormat()
{
    return d3d9Device.chosenMode.format;
}

HRESULT CheckFormat(DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format)
{
    return d3d9Device.direct3d->CheckDeviceFormat(d3d9Device.adapter, d3d9Device.deviceType, AdapterFormat(), usage,
                                                  type, format);
}

bool Usable(DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format)
{
    return SUCCEEDED(CheckFormat(usage, type, format));
}

bool Matches(D3DFORMAT renderTarget, D3DFORMAT depthStencil)
{
    return SUCCEEDED(d3d9Device.direct3d->CheckDepthStencilMatch(d3d9Device.adapter, d3d9Device.deviceType,
                                                                 AdapterFormat(), renderTarget, depthStencil));
}

// The caps bit is tested first, so a device without mip generation is not asked. D3DOK_NOAUTOGEN
// is a success code too, which SUCCEEDED would let through.
bool AutoMipmap(DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format)
{
    return (d3d9Device.caps.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP) != 0 &&
           CheckFormat(D3DUSAGE_AUTOGENMIPMAP | usage, type, format) == D3D_OK;
}

D3DFORMAT AutoDepthStencilFormat()
{
    return d3d9Device.presentParameters.AutoDepthStencilFormat;
}

std::int32_t LargestPowerOfTwoNotAbove(std::int32_t side)
{
    std::int32_t power = 1;
    // Comparing with half the side keeps the doubling from overflowing. A side of 300 stops at
    // 256, because 256 is above 150; a side of zero or less gives 1.
    while (power <= side / 2) {
        power *= 2;
    }
    return power;
}

std::int32_t Nibble(std::int32_t word)
{
    return word & kD3D9PixelNibbleMask;
}

bool Supported(std::int32_t nibble)
{
    return D3D9CheckTextureFormat(D3D9RasterFormatOf(nibble).format);
}

// The 16-bit format with alpha: 4444 when the device takes it, else 1555.
std::int32_t SixteenBitAlpha()
{
    return Supported(kD3D9Format4444) ? kD3D9Format4444 : kD3D9Format1555;
}

std::int32_t BestAlpha()
{
    return Supported(kD3D9Format8888) ? kD3D9Format8888 : SixteenBitAlpha();
}

// Bits outside the pixel nibble pass through, except the palette bit, which is dropped when the
// device cannot use the palette.
std::int32_t ChooseTextureFormat(std::int32_t request)
{
    if (Nibble(request) == 0) {
        if ((request & kD3D9FormatPalette8) != 0) {
            if (D3D9CheckTextureFormat(D3DFMT_P8)) {
                // The palette stays, and the nibble records whether its entries may carry alpha on
                // this device.
                return request | (D3D9PaletteHasAlpha() ? kD3D9Format8888 : kD3D9Format888);
            }
            request &= ~kD3D9FormatPalette8;
        }
        return request | BestAlpha();
    }
    request = D3D9WidenPalette4(request);
    const std::int32_t rest = request & ~kD3D9PixelNibbleMask;
    if ((request & kD3D9FormatPalette8) == 0) {
        switch (Nibble(request)) {
        case kD3D9Format8888:
            return rest | BestAlpha();
        case kD3D9Format888:
            return rest | (Supported(kD3D9Format888) ? kD3D9Format888 : kD3D9Format565);
        case kD3D9Format4444:
            return rest | SixteenBitAlpha();
        case kD3D9FormatLum8:
            if (Supported(kD3D9FormatLum8)) {
                return request;
            }
            return rest | (Supported(kD3D9Format888) ? kD3D9Format888 : kD3D9Format565);
        // Other nibbles, such as 565 or 1555, are answered as requested without asking the device.
        default:
            return request;
        }
    }
    // An indexed request survives if the device has P8, unless it wants alpha and the device's
    // palettes have none.
    if (D3D9CheckTextureFormat(D3DFMT_P8) && !(Nibble(request) == kD3D9Format8888 && !D3D9PaletteHasAlpha())) {
        return request;
    }
    // True colour replaces the palette from here, sized by the display. With a 16-bit display, a
    // palettised 8888 request becomes 4444, or 1555 where 4444 is refused.
    const std::int32_t plain = rest & ~kD3D9FormatPalette8;
    const bool deep = D3D9DisplayDepth() > 16;
    if (Nibble(request) == kD3D9Format888) {
        return plain | (deep && Supported(kD3D9Format888) ? kD3D9Format888 : kD3D9Format565);
    }
    return plain | (deep ? BestAlpha() : SixteenBitAlpha());
}

bool RenderTargetUsable(std::int32_t nibble)
{
    return D3D9CheckRenderTargetFormat(D3D9RasterFormatOf(nibble).format);
}

// Keeps the colour depth of the target in step with the automatic depth buffer: 16-bit colour with
// a 16-bit buffer, 32-bit colour otherwise. A device without such a buffer reports depth 0 and so
// takes the 32-bit branch.
std::int32_t ChooseCameraTextureFormat(std::int32_t request)
{
    const std::int32_t rest = request & ~kD3D9PixelNibbleMask;
    const bool shallow = D3D9DepthBufferDepth() == 16;
    if (Nibble(request) == 0) {
        return rest | (!shallow && RenderTargetUsable(kD3D9Format888) ? kD3D9Format888 : kD3D9Format565);
    }
    std::int32_t nibble = Nibble(request);
    const std::int32_t bits = D3D9RasterFormatOf(request).bits;
    if (shallow) {
        if (bits == 32) {
            nibble = nibble == kD3D9Format8888  ? kD3D9Format4444
                     : nibble == kD3D9Format888 ? kD3D9Format565
                                                : kD3D9Format565;
        }
        // The two tests form a chain, so their order matters: 4444 falls to 1555, which is then
        // tested itself and may fall to 565. The last is answered unchecked.
        if (nibble == kD3D9Format4444 && !RenderTargetUsable(nibble)) {
            nibble = kD3D9Format1555;
        }
        if (nibble == kD3D9Format1555 && !RenderTargetUsable(nibble)) {
            nibble = kD3D9Format565;
        }
        return rest | nibble;
    }
    // A 16-bit request is widened and keeps its alpha: 565 becomes 888, while 4444 and 1555 become
    // 8888.
    if (bits == 16) {
        nibble = nibble == kD3D9Format565                                   ? kD3D9Format888
                 : (nibble == kD3D9Format4444 || nibble == kD3D9Format1555) ? kD3D9Format8888
                                                                            : kD3D9Format888;
    }
    if (nibble == kD3D9Format8888 && !RenderTargetUsable(nibble)) {
        nibble = kD3D9Format888;
    }
    return rest | nibble;
}

// The return value looks like a normal choice, so the reported error is the sole sign of refusal.
std::int32_t RefuseRequest(std::int32_t request)
{
    ErrorReport(kPluginIdCore, kErrorImageFormatNotSupportedByDriver);
    return request;
}

}  // namespace

bool D3D9CheckDepthStencilFormat(D3DFORMAT format)
{
    return Usable(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format) && Matches(AdapterFormat(), format);
}

bool D3D9CheckTextureFormat(D3DFORMAT format)
{
    return Usable(0, D3DRTYPE_TEXTURE, format);
}

// The format must also pair with the automatic depth-stencil format, since a target usable alone
// may still not work with that buffer.
bool D3D9CheckRenderTargetFormat(D3DFORMAT format)
{
    return Usable(D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, format) && Matches(format, AutoDepthStencilFormat());
}

bool D3D9CheckDepthTextureFormat(D3DFORMAT format)
{
    return Usable(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, format) && Matches(AdapterFormat(), format);
}

bool D3D9CheckCubeTextureFormat(D3DFORMAT format)
{
    return Usable(0, D3DRTYPE_CUBETEXTURE, format);
}

bool D3D9CheckRenderTargetCubeFormat(D3DFORMAT format)
{
    return Usable(D3DUSAGE_RENDERTARGET, D3DRTYPE_CUBETEXTURE, format) && Matches(format, AutoDepthStencilFormat());
}

bool D3D9CheckAutoMipmapFormat(D3DFORMAT format)
{
    return AutoMipmap(0, D3DRTYPE_TEXTURE, format);
}

bool D3D9CheckAutoMipmapRenderTargetFormat(D3DFORMAT format)
{
    return AutoMipmap(D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, format);
}

bool D3D9CheckAutoMipmapCubeFormat(D3DFORMAT format)
{
    return AutoMipmap(0, D3DRTYPE_CUBETEXTURE, format);
}

bool D3D9CheckAutoMipmapRenderTargetCubeFormat(D3DFORMAT format)
{
    return AutoMipmap(D3DUSAGE_RENDERTARGET, D3DRTYPE_CUBETEXTURE, format);
}

std::int32_t D3D9DisplayDepth()
{
    return d3d9Device.chosenDepth;
}

std::int32_t D3D9DepthBufferDepth()
{
    switch (AutoDepthStencilFormat()) {
    case D3DFMT_UNKNOWN:
        return 0;
    case D3DFMT_D16_LOCKABLE:
    // D15S1 counts as 16 because its depth and stencil bits share one 16-bit word.
    case D3DFMT_D15S1:
    case D3DFMT_D16:
        return 16;
    default:
        return 32;
    }
}

D3DFORMAT D3D9BackBufferFormat()
{
    return d3d9Device.presentParameters.BackBufferFormat;
}

bool D3D9PaletteHasAlpha()
{
    return (d3d9Device.caps.TextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE) != 0;
}

void D3D9ClientSize(std::int32_t* width, std::int32_t* height)
{
    RECT client{};
    // A failing GetClientRect also falls through to the back buffer's size.
    if (d3d9Device.window != nullptr && GetClientRect(d3d9Device.window, &client)) {
        *width = client.right - client.left;
        *height = client.bottom - client.top;
        return;
    }
    *width = static_cast<std::int32_t>(d3d9Device.presentParameters.BackBufferWidth);
    *height = static_cast<std::int32_t>(d3d9Device.presentParameters.BackBufferHeight);
}

void D3D9AdjustTextureSize(std::int32_t* width, std::int32_t* height, std::int32_t formatWordWithType)
{
    const D3DCAPS9& caps = d3d9Device.caps;
    *width = std::min(*width, static_cast<std::int32_t>(caps.MaxTextureWidth));
    *height = std::min(*height, static_cast<std::int32_t>(caps.MaxTextureHeight));
    const bool powersOfTwo = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
    const bool conditional = (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0;
    const bool plain =
        (formatWordWithType & kRasterTypeMask) == kRasterTypeNormal || (formatWordWithType & kD3D9FormatMipmap) == 0;
    // With the conditional capability, sizes that are not powers of two are kept for normal
    // rasters and for those without mipmaps. Otherwise 640 by 480 becomes 512 by 256.
    if (powersOfTwo && (!plain || !conditional)) {
        *width = LargestPowerOfTwoNotAbove(*width);
        *height = LargestPowerOfTwoNotAbove(*height);
    }
    // Squaring follows the rounding, so the shared side is still a power of two: 512 by 256
    // becomes 256 by 256.
    if ((caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0) {
        *width = *height = std::min(*width, *height);
    }
}

std::int32_t D3D9RasterChooseFormat(std::int32_t type, std::int32_t creationFlags)
{
    // The low byte carries type and flags, which must not leak into the format word.
    const std::int32_t request = creationFlags & ~0xFF;
    switch (type) {
    case kRasterTypeNormal:
    case kRasterTypeTexture:
        return ChooseTextureFormat(request);
    case kRasterTypeZBuffer:
        if (Nibble(request) != 0) {
            return RefuseRequest(request);
        }
        // Without an automatic depth buffer the depth is 0 and the request comes back unchanged,
        // with no error.
        return D3D9DepthBufferDepth() == 16   ? kD3D9FormatDepth16
               : D3D9DepthBufferDepth() == 32 ? kD3D9FormatDepth32
                                              : request;
    case kRasterTypeCamera: {
        if (Nibble(request) != 0) {
            return RefuseRequest(request);
        }
        // A camera raster shares the back buffer's format; one missing from the format table gives
        // 0.
        const D3D9FormatInfo* info = D3D9GetFormatInfo(D3D9BackBufferFormat());
        return info != nullptr ? info->engineWord : 0;
    }
    case kRasterTypeCameraTexture:
        return ChooseCameraTextureFormat(request);
    default:
        return RefuseRequest(request);
    }
}

void D3D9RasterSetFormat(Raster* raster, std::int32_t creationFlags)
{
    raster->type = static_cast<std::uint8_t>(creationFlags & kRasterTypeMask);
    raster->flags = static_cast<std::uint8_t>(creationFlags & kRasterFlagsMask);
    // The cast keeps one byte, so bits above the format byte are lost here.
    raster->format = static_cast<std::uint8_t>(creationFlags >> kRasterFormatShift);
    raster->depth = D3D9RasterFormatOf(creationFlags).bits;
}

}  // namespace ox
