/*
 * Binds rasters and textures to the sampler stages and skips work the stage already has.
 * D3D9SetTexture unpacks a texture's filter and addressing word, applies what differs and hands
 * its raster to D3D9SetRaster, which sets the device texture and palette. The last values are kept
 * per stage in d3d9RenderStateCache.stages; sampler changes go on through D3D9SetSamplerState,
 * while textures go directly to the device. Those mirrors must match the device, or a needed
 * change is skipped.
 */
#include "engine/d3d9/d3d9_texture_binding.h"

#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "engine/d3d9/d3d9_raster_access.h"
#include "engine/d3d9/d3d9_render_state_cache.h"

namespace ox {

// Indexed by filter mode, each entry giving the min/mag filter and the mip filter. The first seven
// are plain; the next seven repeat them in the same order with anisotropic min/mag and the same
// mip filter, so the order must be kept.
const D3D9FilterEntry kD3D9FilterTable[kD3D9FilterModeCount] = {
    {D3DTEXF_NONE, D3DTEXF_NONE},          {D3DTEXF_POINT, D3DTEXF_NONE},         {D3DTEXF_LINEAR, D3DTEXF_NONE},
    {D3DTEXF_POINT, D3DTEXF_POINT},        {D3DTEXF_LINEAR, D3DTEXF_POINT},       {D3DTEXF_POINT, D3DTEXF_LINEAR},
    {D3DTEXF_LINEAR, D3DTEXF_LINEAR},      {D3DTEXF_ANISOTROPIC, D3DTEXF_NONE},   {D3DTEXF_ANISOTROPIC, D3DTEXF_NONE},
    {D3DTEXF_ANISOTROPIC, D3DTEXF_NONE},   {D3DTEXF_ANISOTROPIC, D3DTEXF_POINT},  {D3DTEXF_ANISOTROPIC, D3DTEXF_POINT},
    {D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR}, {D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR},
};

namespace {

D3D9StageMirror& Stage(DWORD stage)
{
    return d3d9RenderStateCache.stages[stage];
}

// The mode must be below kD3D9FilterModeCount, as it indexes the table unchecked; D3D9SetTexture
// tests this first.
void SetTextureFilter(DWORD stage, std::uint32_t mode)
{
    const D3D9FilterEntry entry = kD3D9FilterTable[mode];
    D3DTEXTUREFILTERTYPE magnification = entry.minMag;
    // Devices may support anisotropic minification but not magnification; those magnify with
    // linear filtering.
    if (entry.minMag == D3DTEXF_ANISOTROPIC &&
        (d3d9Device.caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFANISOTROPIC) == 0) {
        magnification = D3DTEXF_LINEAR;
    }
    D3D9SetSamplerState(stage, D3DSAMP_MINFILTER, entry.minMag);
    D3D9SetSamplerState(stage, D3DSAMP_MAGFILTER, magnification);
    D3D9SetSamplerState(stage, D3DSAMP_MIPFILTER, entry.mip);
    Stage(stage).filterMode = mode;
}

}  // namespace

// Zero lies below D3DTADDRESS_WRAP and is refused, so a texture with no addressing set leaves the
// stage's mode alone.
bool D3D9IsAddressingMode(DWORD mode)
{
    return mode >= D3DTADDRESS_WRAP && mode <= D3DTADDRESS_BORDER;
}

void D3D9SetStageAddressing(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD mode)
{
    // Any type other than D3DSAMP_ADDRESSU is tracked as the V direction.
    DWORD& mirror = type == D3DSAMP_ADDRESSU ? Stage(stage).addressU : Stage(stage).addressV;
    if (mode != mirror) {
        mirror = mode;
        D3D9SetSamplerState(stage, type, mode);
    }
}

int D3D9SetRaster(Raster* raster, DWORD stage)
{
    if (stage >= static_cast<DWORD>(kD3D9StageCount)) {
        return 0;
    }
    const D3D9RasterView* view = D3D9GetRasterView(raster);
    // Stage 0 alone decides the texture alpha state. This comes before the early return, so alpha
    // is brought up to date even when the same raster is bound again.
    if (stage == 0) {
        D3D9SetTextureAlpha(view != nullptr && view->hasAlpha);
    }
    if (raster == Stage(stage).raster) {
        return 1;
    }
    Stage(stage).raster = raster;
    IDirect3DBaseTexture9* texture = view != nullptr ? view->texture : nullptr;
    d3d9Device.device->SetTexture(stage, texture);
    // A negative index means no palette. The current palette belongs to the whole device, not to
    // one stage, so the last paletted raster bound sets it for all.
    if (view != nullptr && view->paletteIndex >= 0) {
        d3d9Device.device->SetCurrentTexturePalette(static_cast<UINT>(view->paletteIndex));
    }
    return 1;
}

Raster* D3D9GetRaster(DWORD stage)
{
    return stage < static_cast<DWORD>(kD3D9StageCount) ? Stage(stage).raster : nullptr;
}

int D3D9SetTexture(const Texture* texture, DWORD stage)
{
    if (stage >= static_cast<DWORD>(kD3D9StageCount)) {
        return 0;
    }
    // Unbinds the raster but leaves the stage's filter and addressing as they were.
    if (texture == nullptr) {
        if (stage == 0) {
            D3D9SetTextureAlpha(false);
        }
        if (Stage(stage).raster != nullptr) {
            Stage(stage).raster = nullptr;
            d3d9Device.device->SetTexture(stage, nullptr);
        }
        return 1;
    }
    const D3D9TextureAccess* access = D3D9GetTextureAccess();
    const std::uint32_t word = access->filterAddressing(texture);
    // The low byte is the filter, the next four bits U and the four above them V: 0x3106 gives
    // filter 6 (linear with linear mips), U 1 (wrap) and V 3 (clamp).
    const DWORD addressU = word >> 8 & 0xF;
    const DWORD addressV = word >> 12 & 0xF;
    std::uint32_t filterMode = word & 0xFF;
    if (D3D9IsAddressingMode(addressU)) {
        D3D9SetStageAddressing(stage, D3DSAMP_ADDRESSU, addressU);
    }
    if (D3D9IsAddressingMode(addressV)) {
        D3D9SetStageAddressing(stage, D3DSAMP_ADDRESSV, addressV);
    }
    if (d3d9RenderStateCache.anisotropyOffset != 0) {
        // Reads the byte at the registered offset from the start of the texture, so that offset
        // must lie inside every texture passed here.
        const DWORD anisotropy = reinterpret_cast<const std::uint8_t*>(texture)[d3d9RenderStateCache.anisotropyOffset];
        if (anisotropy != Stage(stage).maxAnisotropy) {
            Stage(stage).maxAnisotropy = anisotropy;
            D3D9SetSamplerState(stage, D3DSAMP_MAXANISOTROPY, anisotropy);
        }
        // Above 1, the mode moves to its anisotropic counterpart in the filter table.
        if (anisotropy > 1) {
            filterMode += kD3D9AnisotropicFilterStep;
        }
    }
    // A mode outside the table is ignored and the stage keeps its current filter.
    if (filterMode < kD3D9FilterModeCount && filterMode != Stage(stage).filterMode) {
        SetTextureFilter(stage, filterMode);
    }
    return D3D9SetRaster(access->raster(texture), stage);
}

}  // namespace ox
