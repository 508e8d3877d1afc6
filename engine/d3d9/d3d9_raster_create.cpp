/*
 * Creates and destroys the Direct3D objects behind rasters. Creation has two steps: a choice per
 * raster type settles the format word and depth, and once the word is stored in the raster a
 * second function builds the object from it. Rasters that need rebuilding after a device reset go
 * on the restore list, and destruction takes them off it. Two other entry points start from a
 * Direct3D format instead: one makes a new raster around a texture, the other gives an existing
 * raster a cube texture.
 */
#include "engine/d3d9/d3d9_raster_create.h"

#include <algorithm>

#include "engine/core/error.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_pixel_formats.h"
#include "engine/d3d9/d3d9_raster_format_choice.h"
#include "engine/d3d9/d3d9_texture_binding.h"

namespace ox {

namespace {

constexpr DWORD kTextureStages = 8;

int Refuse(std::uint32_t code)
{
    ErrorReport(kPluginIdCore, code);
    return 0;
}

int RefuseFormat()
{
    return Refuse(kErrorImageFormatNotSupportedByDriver);
}

int RefuseWithMessage(const char* message)
{
    ErrorReport(kPluginIdCore, ErrorMakeCode(kErrorDriverMessage, message));
    return 0;
}

// Either bit alone does not count, hence the comparison with the full mask.
bool BothMipmapBits(std::int32_t word)
{
    return (word & kD3D9FormatBothMipmaps) == kD3D9FormatBothMipmaps;
}

// Zero asks Direct3D for the whole chain down to 1 by 1, which is 9 levels for an edge of 256.
UINT LevelsFor(std::int32_t word)
{
    return (word & kD3D9FormatMipmap) != 0 ? 0 : 1;
}

// Rebuilds the format word from the stored byte; the type and flag bits below the shift come back
// as zero.
std::int32_t FormatWord(const Raster* raster)
{
    return static_cast<std::int32_t>(raster->format) << kRasterFormatShift;
}

// The word and depth of a normal or texture raster; 0 when the device cannot make it.
int ChooseTextureWord(Raster* raster, std::int32_t* word, D3D9NativeRaster* data)
{
    *word = D3D9WidenPalette4(*word);
    const std::int32_t request = *word;
    const std::int32_t nibble = request & kD3D9PixelNibbleMask;
    // With a palette the pixel format describes the palette entries, not the texels, which is why
    // the depth is 8 whichever is chosen. An unnamed format becomes 8888 if palettes can hold
    // alpha and 888 if not; a named 8888 is refused without palette alpha.
    if ((request & kD3D9FormatPalette8) != 0) {
        if (!D3D9CheckTextureFormat(D3DFMT_P8)) {
            return 0;
        }
        if (nibble == 0) {
            *word = request | (D3D9PaletteHasAlpha() ? kD3D9Format8888 : kD3D9Format888);
        } else if (!(nibble == kD3D9Format888 || (nibble == kD3D9Format8888 && D3D9PaletteHasAlpha()))) {
            return 0;
        }
        raster->depth = 8;
        return 1;
    }
    // No format named: a display deeper than 16 bits tries 8888 first, then 4444, then 1555. The
    // 1555 choice is first tested by the general check below.
    if (nibble == 0) {
        const bool deep = D3D9DisplayDepth() > 16;
        if (deep && D3D9CheckTextureFormat(D3DFMT_A8R8G8B8)) {
            *word = request | kD3D9Format8888;
        } else {
            *word = request | (D3D9CheckTextureFormat(D3DFMT_A4R4G4B4) ? kD3D9Format4444 : kD3D9Format1555);
        }
    }
    const D3D9RasterFormatEntry& entry = D3D9RasterFormatOf(*word);
    // Depth formats have a device check of their own, because they are created with depth-stencil
    // usage.
    const bool usable = D3D9IsDepthFormat(entry.format) ? D3D9CheckDepthTextureFormat(entry.format)
                                                        : D3D9CheckTextureFormat(entry.format);
    if (entry.format == D3DFMT_UNKNOWN || !usable) {
        return 0;
    }
    raster->depth = entry.bits;
    // A device that cannot generate mipmaps does not refuse the raster; the flag just stays clear
    // and the texture is made without automatic generation.
    if (BothMipmapBits(*word) && D3D9CheckAutoMipmapFormat(entry.format)) {
        data->mip |= kD3D9DeviceMipFlag;
    }
    return 1;
}

int ChooseZBufferWord(Raster* raster, std::int32_t* word)
{
    const std::int32_t nibble = *word & kD3D9PixelNibbleMask;
    const std::int32_t depthBuffer = D3D9DepthBufferDepth();
    // An unnamed format follows the depth buffer. A depth other than 16 or 32 gives a zero word,
    // which still succeeds but leaves the raster's depth as it was.
    if (nibble == 0) {
        *word = depthBuffer == 16 ? kD3D9FormatDepth16 : depthBuffer == 32 ? kD3D9FormatDepth32 : 0;
    } else if (!(nibble == kD3D9FormatDepth16 && depthBuffer == 16) &&
               !(nibble == kD3D9FormatDepth32 && depthBuffer == 32)) {
        return RefuseFormat();
    }
    if (*word != 0) {
        raster->depth = depthBuffer;
    }
    return 1;
}

int ChooseCameraWord(Raster* raster, std::int32_t* word)
{
    const D3D9FormatInfo* info = D3D9GetFormatInfo(D3D9BackBufferFormat());
    const std::int32_t backBufferWord = info != nullptr ? info->engineWord : 0;
    const std::int32_t nibble = *word & kD3D9PixelNibbleMask;
    // A camera raster has the back buffer's format, so a request may name that format or none. If
    // the back-buffer format is unknown its word is 0 and a named format is refused.
    if (nibble != 0 && nibble != (backBufferWord & kD3D9PixelNibbleMask)) {
        return RefuseFormat();
    }
    *word = (*word & ~kD3D9PixelNibbleMask) | backBufferWord;
    raster->depth = D3D9DisplayDepth();
    return 1;
}

int ChooseCameraTextureWord(Raster* raster, std::int32_t* word, D3D9NativeRaster* data)
{
    const std::int32_t nibble = *word & kD3D9PixelNibbleMask;
    // Unnamed formats become 888 on a display deeper than 16 bits that can render to X8R8G8B8, and
    // otherwise 565, which is not tested here.
    if (nibble == 0) {
        const bool wide = D3D9DisplayDepth() > 16 && D3D9CheckRenderTargetFormat(D3DFMT_X8R8G8B8);
        *word |= wide ? kD3D9Format888 : kD3D9Format565;
    } else if (!D3D9CheckRenderTargetFormat(D3D9RasterFormatOf(*word).format)) {
        return RefuseFormat();
    }
    // Looked up after the word is settled, so that depth and mipmap support follow the final
    // format.
    const D3D9RasterFormatEntry& entry = D3D9RasterFormatOf(*word);
    raster->depth = entry.bits;
    if (BothMipmapBits(*word) && D3D9CheckAutoMipmapRenderTargetFormat(entry.format)) {
        data->mip |= kD3D9DeviceMipFlag;
    }
    return 1;
}

int CreateTexture(Raster* raster, D3D9NativeRaster* data)
{
    const std::int32_t word = FormatWord(raster);
    const std::int32_t nibble = word & kD3D9PixelNibbleMask;
    D3DFORMAT format = D3D9RasterFormatOf(word).format;
    if ((word & (kD3D9FormatPalette8 | kD3D9FormatPalette4)) != 0) {
        if (nibble != kD3D9Format888 && nibble != kD3D9Format8888) {
            return RefuseWithMessage("Palletized texture can only be oxRASTERFORMAT888 or oxRASTERFORMAT8888.");
        }
        // Taken before the texture exists, so a failed creation below has to give it back.
        data->palette = D3D9PaletteRecordTake();
        if (data->palette == nullptr) {
            return Refuse(kErrorOutOfMemory);
        }
        // The table describes the palette entries; the texture itself holds 8-bit indices.
        format = D3DFMT_P8;
    }
    data->hasAlpha = D3D9RasterFormatOf(word).alpha;
    // The size may be changed in place, so this has to come before the texture is created from it.
    D3D9AdjustTextureSize(&raster->width, &raster->height, word | raster->type);
    const bool depth = D3D9IsDepthFormat(format);
    IDirect3DTexture9* texture = nullptr;
    // Depth usage takes precedence over mipmap generation. Direct3D 9 does not accept
    // depth-stencil textures in the managed pool, so they go in the default pool, here with a
    // single level.
    const DWORD usage = depth                                   ? D3DUSAGE_DEPTHSTENCIL
                        : (data->mip & kD3D9DeviceMipFlag) != 0 ? D3DUSAGE_AUTOGENMIPMAP
                                                                : 0;
    const HRESULT result = d3d9Device.device->CreateTexture(
        static_cast<UINT>(raster->width), static_cast<UINT>(raster->height), depth ? 1 : LevelsFor(word), usage, format,
        depth ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &texture, nullptr);
    if (FAILED(result)) {
        if (data->palette != nullptr) {
            D3D9PaletteRecordGive(data->palette);
            data->palette = nullptr;
        }
        return RefuseWithMessage("Failed to create texture.");
    }
    data->object = texture;
    data->d3dFormat = format;
    // Managed textures survive a device reset and default-pool ones do not, so depth textures are
    // listed. Palettised textures are listed too, although they are managed.
    if (depth || data->palette != nullptr) {
        D3D9RestoreListAdd(raster);
    }
    return 1;
}

int CreateCameraTextureObject(Raster* raster, D3D9NativeRaster* data)
{
    const std::int32_t word = FormatWord(raster);
    if ((word & (kD3D9FormatPalette8 | kD3D9FormatPalette4)) != 0) {
        return RefuseWithMessage("oxRASTERTYPECAMERATEXTURE can not be palletized.");
    }
    const D3D9RasterFormatEntry& entry = D3D9RasterFormatOf(word);
    data->hasAlpha = entry.alpha;
    D3D9AdjustTextureSize(&raster->width, &raster->height, word | raster->type);
    // Pushing managed resources out of video memory first makes room for the default-pool
    // allocation.
    d3d9Device.device->EvictManagedResources();
    // Running out of video memory ends the attempt. Other failures lead to a second try in the
    // back buffer's format without render-target usage.
    HRESULT result = D3D9CreateCameraTexture(raster, entry.format, true);
    if (result == D3DERR_OUTOFVIDEOMEMORY) {
        return RefuseWithMessage("Out of video memory. Failed to create raster.");
    }
    if (FAILED(result)) {
        result = D3D9CreateCameraTexture(raster, D3D9BackBufferFormat(), false);
        if (FAILED(result)) {
            return RefuseWithMessage("Failed to create raster.");
        }
        const D3D9FormatInfo* info = D3D9GetFormatInfo(D3D9BackBufferFormat());
        const std::int32_t backBufferWord = info != nullptr ? info->engineWord : 0;
        // The raster must describe the format it really got, so the pixel bits of the old word are
        // swapped for the back buffer's and the other bits are kept.
        raster->format = static_cast<std::uint8_t>(((word & ~kD3D9PixelNibbleMask) | backBufferWord) >> 8);
        raster->depth = D3D9DisplayDepth();
        return 1;
    }
    return 1;
}

int CreateZBuffer(Raster* raster, D3D9NativeRaster* data)
{
    const D3DFORMAT format = D3D9ChooseDepthStencilFormat();
    data->hasAlpha = 0;
    std::int32_t clientWidth = 0;
    std::int32_t clientHeight = 0;
    D3D9ClientSize(&clientWidth, &clientHeight);
    // A z-buffer of exactly the client size shares the device's own depth surface. No reference is
    // added, so destruction must recognise this pointer and leave it unreleased.
    if (raster->width == clientWidth && raster->height == clientHeight && d3d9Device.depthStencil != nullptr) {
        data->object = d3d9Device.depthStencil;
        data->d3dFormat = d3d9Device.presentParameters.AutoDepthStencilFormat;
        return 1;
    }
    d3d9Device.device->EvictManagedResources();
    IDirect3DSurface9* surface = nullptr;
    // Direct3D 9 wants a depth surface to match the multisampling of the render target it is used
    // with, so the presentation settings are passed on.
    const HRESULT result = d3d9Device.device->CreateDepthStencilSurface(
        static_cast<UINT>(raster->width), static_cast<UINT>(raster->height), format,
        d3d9Device.presentParameters.MultiSampleType, d3d9Device.presentParameters.MultiSampleQuality, FALSE, &surface,
        nullptr);
    if (result == D3DERR_OUTOFVIDEOMEMORY) {
        return RefuseWithMessage("Out of video memory. Failed to create raster.");
    }
    if (FAILED(result)) {
        return RefuseWithMessage("Failed to create raster.");
    }
    data->object = surface;
    data->d3dFormat = format;
    return 1;
}

// A camera raster gets no object of its own: it records the back buffer's format and joins the
// restore list.
int CreateCamera(Raster* raster, D3D9NativeRaster* data)
{
    std::int32_t clientWidth = 0;
    std::int32_t clientHeight = 0;
    D3D9ClientSize(&clientWidth, &clientHeight);
    // The size limit is waived for rasters created with the don't-allocate flag.
    if ((raster->flags & kRasterFlagDontAllocate) == 0 &&
        (raster->width > clientWidth || raster->height > clientHeight)) {
        return RefuseWithMessage("Camera raster is too big.");
    }
    raster->depth = D3D9FormatDepth(D3D9BackBufferFormat());
    raster->stride = 0;
    raster->pixels = nullptr;
    // An assignment, not an OR: other flags passed at creation are dropped here.
    raster->flags = kRasterFlagDontAllocate;
    raster->savedWidth = raster->width;
    raster->savedHeight = raster->height;
    data->d3dFormat = D3D9BackBufferFormat();
    D3D9RestoreListAdd(raster);
    return 1;
}

// Clearing the pointer makes a second call harmless.
void ReleaseObject(D3D9NativeRaster* data)
{
    if (data->object != nullptr) {
        data->object->Release();
        data->object = nullptr;
    }
}

// Goes through all the stages without stopping at a match, because one raster may be bound to
// several.
void UnbindEverywhere(const Raster* raster)
{
    for (DWORD stage = 0; stage < kTextureStages; ++stage) {
        if (D3D9GetRaster(stage) == raster) {
            D3D9SetRaster(nullptr, stage);
        }
    }
}

// For a texture edge this equals the length of a full mipmap chain: 256 gives 9, 300 also gives 9,
// and 0 is raised to 1. The shift runs on an unsigned value so that it ends for negative input
// too.
std::int32_t SignificantBits(std::int32_t value)
{
    std::int32_t bits = 0;
    for (auto rest = static_cast<std::uint32_t>(value); rest != 0; rest >>= 1) {
        ++bits;
    }
    return std::max(bits, 1);
}

}  // namespace

// Formats with stencil are tried first. The last resort of either branch, D16 or D24X8, is
// returned without a check.
D3DFORMAT D3D9ChooseDepthStencilFormat()
{
    if (D3D9DepthBufferDepth() == 16) {
        return D3D9CheckDepthStencilFormat(D3DFMT_D15S1) ? D3DFMT_D15S1 : D3DFMT_D16;
    }
    for (const D3DFORMAT format : {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32}) {
        if (D3D9CheckDepthStencilFormat(format)) {
            return format;
        }
    }
    return D3DFMT_D24X8;
}

// Creates the default-pool texture or cube for a raster whose format, size and mipmap flag are
// already set. An object held before is overwritten, not released, so the caller must have let go
// of it. On failure the object is null and the recorded format stays unchanged.
HRESULT D3D9CreateCameraTexture(Raster* raster, D3DFORMAT format, bool renderTarget)
{
    D3D9NativeRaster* data = D3D9RasterData(raster);
    const DWORD usage = (renderTarget ? D3DUSAGE_RENDERTARGET : 0) |
                        ((data->mip & kD3D9DeviceMipFlag) != 0 ? D3DUSAGE_AUTOGENMIPMAP : 0);
    const UINT levels = LevelsFor(FormatWord(raster));
    HRESULT result = 0;
    if (D3D9RasterDataIsCube(data)) {
        IDirect3DCubeTexture9* cube = nullptr;
        // Cube faces are square, so the width alone gives the edge.
        result = d3d9Device.device->CreateCubeTexture(static_cast<UINT>(raster->width), levels, usage, format,
                                                      D3DPOOL_DEFAULT, &cube, nullptr);
        data->object = SUCCEEDED(result) ? cube : nullptr;
    } else {
        IDirect3DTexture9* texture = nullptr;
        result = d3d9Device.device->CreateTexture(static_cast<UINT>(raster->width), static_cast<UINT>(raster->height),
                                                  levels, usage, format, D3DPOOL_DEFAULT, &texture, nullptr);
        data->object = SUCCEEDED(result) ? texture : nullptr;
    }
    if (SUCCEEDED(result)) {
        data->d3dFormat = format;
    }
    return result;
}

int D3D9NativeRasterCreate(void*, void* in, std::int32_t creationFlags)
{
    auto* raster = static_cast<Raster*>(in);
    D3D9NativeRaster* data = D3D9RasterData(raster);
    raster->type = static_cast<std::uint8_t>(creationFlags & kRasterTypeMask);
    raster->flags = static_cast<std::uint8_t>(creationFlags & kRasterFlagsMask);
    raster->pixels = nullptr;
    raster->palette = nullptr;
    // The device fields are reset before anything can fail, so no stale pointer is left behind,
    // and the mipmap flag must be clear before the choice below sets it.
    data->object = nullptr;
    data->palette = nullptr;
    data->hasAlpha = 0;
    data->cube = 0;
    data->mip = 0;
    data->lockedSurface = nullptr;
    data->d3dFormat = D3DFMT_UNKNOWN;
    data->lockedLevel = kD3D9NoLockedLevel;

    // The low byte held the type and flags; what remains is the format word.
    std::int32_t word = creationFlags & ~0xFF;
    int chosen = 0;
    switch (raster->type) {
    case kRasterTypeNormal:
    case kRasterTypeTexture:
        chosen = ChooseTextureWord(raster, &word, data);
        break;
    case kRasterTypeZBuffer:
        chosen = ChooseZBufferWord(raster, &word);
        break;
    case kRasterTypeCamera:
        chosen = ChooseCameraWord(raster, &word);
        break;
    case kRasterTypeCameraTexture:
        chosen = ChooseCameraTextureWord(raster, &word, data);
        break;
    default:
        return RefuseFormat();
    }
    if (chosen == 0) {
        return 0;
    }
    // Stored before any object is made, because the creating functions read the word back from the
    // raster.
    raster->format = static_cast<std::uint8_t>(word >> kRasterFormatShift);

    // An empty raster succeeds without an object. Its depth falls back to 16 if none was chosen,
    // and a camera is still listed for restoring.
    if (raster->width == 0 || raster->height == 0) {
        raster->flags = kRasterFlagDontAllocate;
        raster->stride = 0;
        if (raster->depth == 0) {
            raster->depth = 16;
        }
        if (raster->type == kRasterTypeCamera) {
            D3D9RestoreListAdd(raster);
        }
        return 1;
    }
    // Handled before the don't-allocate test, since a camera must be set up and listed even when
    // that flag is given.
    if (raster->type == kRasterTypeCamera) {
        return CreateCamera(raster, data);
    }
    // Format and depth are settled, but the object stays null.
    if ((raster->flags & kRasterFlagDontAllocate) != 0) {
        return 1;
    }
    int created = 0;
    switch (raster->type) {
    case kRasterTypeZBuffer:
        created = CreateZBuffer(raster, data);
        break;
    case kRasterTypeCameraTexture:
        created = CreateCameraTextureObject(raster, data);
        break;
    default:
        // Returns directly because CreateTexture decides for itself whether the raster joins the
        // restore list.
        return CreateTexture(raster, data);
    }
    if (created != 0) {
        D3D9RestoreListAdd(raster);
    }
    return created;
}

int D3D9NativeRasterDestroy(void*, void* in, std::int32_t)
{
    auto* raster = static_cast<Raster*>(in);
    D3D9NativeRaster* data = D3D9RasterData(raster);
    // Done first, so that no texture stage keeps pointing at a raster that is going away.
    UnbindEverywhere(raster);
    // A sub-raster draws on its parent's object and releases nothing; a camera leaves the restore
    // list all the same.
    if (raster->parent != raster) {
        if (raster->type == kRasterTypeCamera) {
            D3D9RestoreListRemove(raster);
        }
        return 1;
    }
    switch (raster->type) {
    case kRasterTypeNormal:
    case kRasterTypeTexture:
        // Nothing was created for such a raster, so there is nothing to unlist or release.
        if ((raster->flags & kRasterFlagDontAllocate) != 0 && data->object == nullptr) {
            return 1;
        }
        D3D9RestoreListRemove(raster);
        if (data->palette != nullptr) {
            D3D9PaletteRecordGive(data->palette);
            data->palette = nullptr;
        }
        ReleaseObject(data);
        return 1;
    case kRasterTypeZBuffer:
        if ((raster->flags & kRasterFlagDontAllocate) != 0 && data->object == nullptr) {
            return 1;
        }
        D3D9RestoreListRemove(raster);
        // The shared surface belongs to the device; this raster took no reference to it and just
        // forgets the pointer.
        if (data->object != d3d9Device.depthStencil) {
            ReleaseObject(data);
        }
        data->object = nullptr;
        return 1;
    case kRasterTypeCamera:
        D3D9RestoreListRemove(raster);
        return 1;
    case kRasterTypeCameraTexture:
        D3D9RestoreListRemove(raster);
        ReleaseObject(data);
        return 1;
    default:
        return RefuseFormat();
    }
}

int D3D9NativeTextureSetRaster(void* out, void* in, std::int32_t)
{
    static_cast<Texture*>(out)->raster = static_cast<Raster*>(in);
    return 1;
}

int D3D9RasterGetNumLevels(void* out, void* in, std::int32_t)
{
    Raster* top = D3D9TopRaster(static_cast<Raster*>(in));
    // Z-buffers and cameras keep this single level.
    std::int32_t levels = 1;
    if (top->type == kRasterTypeNormal || top->type == kRasterTypeTexture || top->type == kRasterTypeCameraTexture) {
        const D3D9NativeRaster* data = D3D9RasterData(top);
        // Without an object the count is that of a full chain for the longer edge: 256 by 64 gives
        // 9.
        levels = data->object != nullptr
                     ? static_cast<std::int32_t>(static_cast<IDirect3DBaseTexture9*>(data->object)->GetLevelCount())
                     : SignificantBits(std::max(top->width, top->height));
    }
    *static_cast<std::int32_t*>(out) = levels;
    return 1;
}

Raster* D3D9RasterCreateFromD3DFormat(std::int32_t width, std::int32_t height, D3DFORMAT format,
                                      std::int32_t creationFlags)
{
    const std::int32_t type = creationFlags & kRasterTypeMask;
    // Normal and z-buffer rasters made this way have no mipmaps, so the bits go before the flags
    // are used.
    if (type == kRasterTypeNormal || type == kRasterTypeZBuffer) {
        creationFlags &= ~kD3D9FormatBothMipmaps;
    }
    // The don't-allocate flag asks for the record alone; the texture is created below in the exact
    // format given.
    Raster* raster = RasterCreate(width, height, 0, creationFlags | kRasterFlagDontAllocate);
    if (raster == nullptr) {
        return nullptr;
    }
    D3D9NativeRaster* data = D3D9RasterData(raster);
    if (BothMipmapBits(creationFlags) && D3D9CheckAutoMipmapFormat(format)) {
        data->mip |= kD3D9DeviceMipFlag;
    }
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_MANAGED;
    bool usable = false;
    // Render targets and depth textures must live in the default pool, so these two cases leave
    // the managed pool and are listed for restoring further down.
    if (type == kRasterTypeCameraTexture) {
        usable = D3D9CheckRenderTargetFormat(format);
        usage = D3DUSAGE_RENDERTARGET;
        pool = D3DPOOL_DEFAULT;
    } else if (D3D9IsDepthFormat(format)) {
        usable = D3D9CheckDepthTextureFormat(format);
        usage = D3DUSAGE_DEPTHSTENCIL;
        pool = D3DPOOL_DEFAULT;
    } else {
        usable = D3D9CheckTextureFormat(format);
    }
    IDirect3DTexture9* texture = nullptr;
    if (!usable || FAILED(d3d9Device.device->CreateTexture(
                       static_cast<UINT>(width), static_cast<UINT>(height), LevelsFor(creationFlags),
                       usage | ((data->mip & kD3D9DeviceMipFlag) != 0 ? D3DUSAGE_AUTOGENMIPMAP : 0), format, pool,
                       &texture, nullptr))) {
        // The record is destroyed with the failed texture, so a raster that is returned has an
        // object.
        RasterDestroy(raster);
        return nullptr;
    }
    data->object = texture;
    if (pool == D3DPOOL_DEFAULT) {
        D3D9RestoreListAdd(raster);
    }
    // The raster now has a texture of its own, so it no longer counts as unallocated.
    raster->flags &= static_cast<std::uint8_t>(~kRasterFlagDontAllocate);
    // Clears the pixel format chosen at creation so that the bits of the real format can be merged
    // in below.
    raster->format &= static_cast<std::uint8_t>(~kRasterFormatPixelMask);
    data->d3dFormat = format;
    // The digit is the highest byte of these four-character codes, so DXT1 to DXT5 are in
    // ascending order and a range test covers them.
    if (format >= D3DFMT_DXT1 && format <= D3DFMT_DXT5) {
        data->mip |= kD3D9CompressedFlag;
        raster->depth = 16;
        data->hasAlpha = format == D3DFMT_DXT1 ? 0 : 1;
        raster->format |= static_cast<std::uint8_t>((format == D3DFMT_DXT1 ? kD3D9Format565 : kD3D9Format4444) >> 8);
        return raster;
    }
    const D3D9FormatInfo* info = D3D9GetFormatInfo(format);
    // A format without an entry leaves the pixel bits clear and the depth as creation set it.
    if (info != nullptr) {
        data->hasAlpha = info->alpha;
        raster->depth = info->bits;
        raster->format |=
            static_cast<std::uint8_t>((info->engineWord & (kD3D9PixelNibbleMask | kD3D9FormatPalette8)) >> 8);
        if (format == D3DFMT_P8) {
            data->palette = D3D9PaletteRecordTake();
        }
    }
    return raster;
}

int D3D9RasterCreateCubeTexture(Raster* raster, D3DFORMAT format, UINT levels)
{
    // A cube's faces are square and take the width as their edge: a raster of another shape would
    // describe levels larger than the faces it has.
    if (raster->width != raster->height) {
        return 0;
    }
    D3D9NativeRaster* data = D3D9RasterData(raster);
    data->cube = kD3D9CubeFlag;
    data->d3dFormat = format;
    // Without support for mipmapped cubes the requested number of levels is cut to one.
    if ((d3d9Device.caps.TextureCaps & D3DPTEXTURECAPS_MIPCUBEMAP) == 0) {
        levels = 1;
    }
    IDirect3DCubeTexture9* cube = nullptr;
    const bool camera = raster->type == kRasterTypeCameraTexture;
    // Automatic mipmap generation is applied to camera textures alone; other cubes are managed and
    // have no special usage.
    const DWORD usage =
        camera ? D3DUSAGE_RENDERTARGET | ((data->mip & kD3D9DeviceMipFlag) != 0 ? D3DUSAGE_AUTOGENMIPMAP : 0) : 0;
    if (FAILED(d3d9Device.device->CreateCubeTexture(static_cast<UINT>(raster->width), levels, usage, format,
                                                    camera ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &cube, nullptr))) {
        return 0;
    }
    // Replaces the pointer without releasing it, so the raster must not already hold an object.
    data->object = cube;
    // The camera cube is in the default pool and has to be rebuilt after a device reset; a managed
    // cube does not.
    if (camera) {
        D3D9RestoreListAdd(raster);
    }
    raster->flags &= static_cast<std::uint8_t>(~kRasterFlagDontAllocate);
    return 1;
}

}  // namespace ox
